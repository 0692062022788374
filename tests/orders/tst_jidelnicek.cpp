#include "TProgramDatabase.h"
#include "base/Allergens.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "orders/TJidelnicek.h"

#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

// The menu with its allergens: reading, saving a day, copying a week, two seats on one day.
class TstJidelnicek : public QObject
{
    Q_OBJECT

private:
    TProgramDatabase m_db{u"jidelnicek"_s};
    // Monday 2 March 2026 and the week after.
    const QDate m_monday{2026, 3, 2};
    const QDate m_next{2026, 3, 9};

    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }

    static TMenuEntry Meal(int course, const QString &name, const QList<int> &allergens = {},
                           qint64 id = 0)
    {
        TMenuEntry entry;
        entry.id = id;
        entry.courseId = course;
        entry.name = name;
        entry.allergens = allergens;
        return entry;
    }

    // "day course name:allergens" of every stored row of the range, in the reader's order.
    static QString Menu(const QDate &from, const QDate &to)
    {
        const std::optional<QList<TMenuEntry>> entries = TJidelnicek::Read(from, to);
        if (!entries)
            return u"(chyba)"_s;
        QStringList lines;
        for (const TMenuEntry &e : *entries)
            lines << u"%1 %2 %3:%4"_s.arg(e.day.toString(u"d.M."_s))
                         .arg(e.courseId)
                         .arg(e.name, AllergenNumbers(e.allergens));
        return lines.join(u"; "_s);
    }

    static QString Orphans()
    {
        return Text(u"SELECT COUNT(*) FROM jidloalergeny a LEFT JOIN jidlo j ON j.id = a.JidloId "
                    "WHERE j.id IS NULL"_s);
    }

    static qint64 IdOf(const QDate &day, int course)
    {
        const std::optional<QList<TMenuEntry>> entries = TJidelnicek::Read(day, day);
        for (const TMenuEntry &e : entries.value_or(QList<TMenuEntry>()))
            if (e.courseId == course)
                return e.id;
        return 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        // The soup comes first on the menu although its id is higher; supper is not ordered at
        // the desk.
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO tchody (Chod_Id, ChodTxt, PoradiChodu, ZobrazitChod) VALUES "
                    "(1, 'Oběd', 2, 1), (5, 'Polévka', 1, 1), (7, 'Večeře', 3, 0)"_s})
                >= 0);
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void init()
    {
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM jidlo"_s, u"DELETE FROM jidloalergeny"_s})
                >= 0);
    }

    void allergenNames()
    {
        QCOMPARE(TJidelnicek::AllergenName(1), u"Obiloviny obsahující lepek"_s);
        QCOMPARE(TJidelnicek::AllergenName(14), u"Měkkýši"_s);
        QCOMPARE(TJidelnicek::AllergenName(15), QString());
        QCOMPARE(AllergenLabel(5), u"5 Jádra podzemnice olejné (arašídy)"_s);
        QCOMPARE(AllergenNumbers({9, 1, 7, 1, 0, 15}), u"1, 7, 9"_s);
    }

    // A day saved, read back in the courses' order with its allergens sorted; saved again with
    // the row's id: the same row changes, and an empty name deletes the row with its allergens.
    void saveReadAndDelete()
    {
        TJidelnicek::TResult result = TJidelnicek::SaveDay(
            m_monday, {Meal(1, u" Kuře na paprice, těstoviny "_s, {7, 1, 3, 7, 15}),
                       Meal(5, u"Hovězí vývar s nudlemi"_s, {9, 1, 3})});
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(result.written, 2);
        QCOMPARE(
            Menu(m_monday, m_monday),
            u"2.3. 5 Hovězí vývar s nudlemi:1, 3, 9; 2.3. 1 Kuře na paprice, těstoviny:1, 3, 7"_s);

        const qint64 lunch = IdOf(m_monday, 1);
        result = TJidelnicek::SaveDay(m_monday, {Meal(1, u"Kuře na kari, rýže"_s, {7}, lunch),
                                                 Meal(5, QString(), {}, IdOf(m_monday, 5))});
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(Menu(m_monday, m_monday), u"2.3. 1 Kuře na kari, rýže:7"_s);
        QCOMPARE(IdOf(m_monday, 1), lunch);
        QCOMPARE(Orphans(), u"0"_s);

        // A course the save does not name stays; a course nobody has is refused whole.
        result = TJidelnicek::SaveDay(m_monday, {Meal(5, u"Čočková"_s), Meal(99, u"Nic"_s)});
        QVERIFY(!result.ok);
        QVERIFY(!result.message.isEmpty());
        QCOMPARE(Menu(m_monday, m_monday), u"2.3. 1 Kuře na kari, rýže:7"_s);
    }

    // Rows the family's other programs wrote: two of one course, one of them unnamed. A save of
    // the course keeps one row (the first) and removes the rest with their allergens.
    void saveOverRowsOfOthers()
    {
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO jidlo (datum, cid, str, poradi) VALUES ('2026-03-03', 1, "
                    "'Guláš', 1), ('2026-03-03', 1, '', 2), ('2026-03-03', 5, 'Zelňačka', 1)"_s,
                    u"INSERT INTO jidloalergeny (JidloId, Alergen) SELECT id, 1 FROM jidlo"_s})
                >= 0);
        QCOMPARE(Menu(m_monday.addDays(1), m_monday.addDays(1)),
                 u"3.3. 5 Zelňačka:1; 3.3. 1 Guláš:1"_s);
        const TJidelnicek::TResult result = TJidelnicek::SaveDay(
            m_monday.addDays(1), {Meal(1, u"Guláš, houskový knedlík"_s, {1, 7})});
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(Menu(m_monday.addDays(1), m_monday.addDays(1)),
                 u"3.3. 5 Zelňačka:1; 3.3. 1 Guláš, houskový knedlík:1, 7"_s);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM jidlo WHERE cid = 1"_s), u"1"_s);
        QCOMPARE(Orphans(), u"0"_s);
    }

    void courses()
    {
        auto names = [](const QDate &day) {
            const std::optional<QList<TJidelnicek::TCourse>> courses
                = TJidelnicek::Courses(day, day);
            QStringList list;
            for (const TJidelnicek::TCourse &c : courses.value_or(QList<TJidelnicek::TCourse>()))
                list << c.name;
            return list.join(u',');
        };
        QCOMPARE(names(m_monday), u"Polévka,Oběd"_s);
        // Supper shows where it has a meal.
        QVERIFY(TJidelnicek::SaveDay(m_monday, {Meal(7, u"Chléb s pomazánkou"_s, {1, 7})}).ok);
        QCOMPARE(names(m_monday), u"Polévka,Oběd,Večeře"_s);
        QCOMPARE(names(m_next), u"Polévka,Oběd"_s);
    }

    void copyRefusals_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("message");
        QTest::newRow("same week")
            << QDate(2026, 3, 2) << QDate(2026, 3, 2) << u"Týden nelze zkopírovat sám na sebe."_s;
        QTest::newRow("another day of the same week")
            << QDate(2026, 3, 4) << QDate(2026, 3, 8) << u"Týden nelze zkopírovat sám na sebe."_s;
        QTest::newRow("a week without meals")
            << QDate(2026, 3, 16) << QDate(2026, 3, 2)
            << u"Týden od 16.3.2026 nemá jídelníček, není co kopírovat."_s;
    }
    void copyRefusals()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, message);
        QVERIFY(TJidelnicek::SaveDay(m_monday, {Meal(1, u"Rizoto"_s, {7})}).ok);
        const TJidelnicek::TResult result = TJidelnicek::CopyWeek(from, to);
        QVERIFY(!result.ok);
        QCOMPARE(result.message, message);
        QCOMPARE(Menu(m_monday, m_monday.addDays(13)), u"2.3. 1 Rizoto:7"_s);
    }

    // The target week's menu is replaced whole (its allergens too), the copied meals keep theirs
    // on the same weekdays, and the source week stays.
    void copyWeek()
    {
        QVERIFY(TJidelnicek::SaveDay(m_monday, {Meal(5, u"Česneková"_s, {1, 3, 7}),
                                                Meal(1, u"Smažený sýr, brambory"_s, {1, 3, 7})})
                    .ok);
        QVERIFY(
            TJidelnicek::SaveDay(m_monday.addDays(6), {Meal(1, u"Nedělní řízek"_s, {1, 3})}).ok);
        QVERIFY(TJidelnicek::SaveDay(m_next.addDays(1),
                                     {Meal(1, u"Starý plán"_s, {4}), Meal(5, u"Rybí"_s, {4, 9})})
                    .ok);
        const TJidelnicek::TResult result
            = TJidelnicek::CopyWeek(m_monday.addDays(2), m_next.addDays(4));
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(result.written, 3);
        QCOMPARE(Menu(m_next, m_next.addDays(6)),
                 u"9.3. 5 Česneková:1, 3, 7; 9.3. 1 Smažený sýr, brambory:1, 3, 7; "
                 "15.3. 1 Nedělní řízek:1, 3"_s);
        QCOMPARE(Menu(m_monday, m_monday.addDays(6)),
                 u"2.3. 5 Česneková:1, 3, 7; 2.3. 1 Smažený sýr, brambory:1, 3, 7; "
                 "8.3. 1 Nedělní řízek:1, 3"_s);
        QCOMPARE(Orphans(), u"0"_s);
    }

    // Another seat saving the same empty day holds the course when this seat saves: this save
    // waits, then changes the row that seat wrote instead of adding a second one.
    void secondSeatChangesTheRowTheFirstWrote()
    {
        QSqlDatabase other = m_db.Connection();
        QSqlQuery seat(other);
        QVERIFY(other.transaction());
        // A check that fails leaves neither the seat's lock nor the saving thread behind.
        TJidelnicek::TResult result;
        QThread *worker = nullptr;
        const auto cleanup = qScopeGuard([&] {
            other.rollback();
            if (worker) {
                worker->wait();
                delete worker;
            }
        });
        QVERIFY2(seat.exec(u"SELECT Chod_Id FROM tchody WHERE Chod_Id = 1 FOR UPDATE"_s),
                 qPrintable(seat.lastError().text()));
        worker = QThread::create([&result, this] {
            result = TJidelnicek::SaveDay(m_monday,
                                          {Meal(1, u"Svíčková, knedlík"_s, {1, 3, 7, 9, 10})});
        });
        worker->start();
        const QString waiting
            = u"SELECT COUNT(*) FROM information_schema.INNODB_TRX t JOIN "
              "information_schema.PROCESSLIST p ON p.ID = t.trx_mysql_thread_id WHERE "
              "t.trx_state = 'LOCK WAIT' AND p.DB = '%1'"_s.arg(m_db.DatabaseName());
        // Asked at a calm pace: a tight poll keeps the driver busy and the saving thread from
        // getting its connection.
        for (int i = 0; i < 150 && Text(waiting) != u"1"_s; ++i)
            QTest::qWait(200);
        QCOMPARE(Text(waiting), u"1"_s);
        QVERIFY(
            seat.exec(u"INSERT INTO jidlo (datum, cid, str) VALUES ('2026-03-02', 1, 'Guláš')"_s));
        QVERIFY(other.commit());
        QVERIFY(worker->wait());
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(Menu(m_monday, m_monday), u"2.3. 1 Svíčková, knedlík:1, 3, 7, 9, 10"_s);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM jidlo"_s), u"1"_s);
    }
};

QTEST_GUILESS_MAIN(TstJidelnicek)
#include "tst_jidelnicek.moc"

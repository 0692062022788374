/*
 * Runs TChipSeries::Generate against a database opened with the program's tables and reads tcipy
 * back with plain SQL. init empties tcipy before each test, so every comparison sees only the rows
 * that test made. The data-driven cases check the codes, ordinal numbers and states written, and
 * the error texts of refused input. The other cases check that codes already present are skipped,
 * and that two threads, each on its own cloned connection, writing overlapping series leave each
 * code once.
 */
#include "TProgramDatabase.h"
#include "app/TChipSeries.h"
#include "data/TDbConnection.h"

#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace Qt::StringLiterals;

// The chip series of the settings window on the program's own tables.
class TstChipSeries : public QObject
{
    Q_OBJECT

private:
    // Lists the rows matching the SQL condition as "code/ordinal/state" in code order; the default
    // condition 1 takes all rows. A failed query gives the single entry "chyba", which no expected
    // list holds.
    QStringList Chips(const QString &condition = u"1"_s)
    {
        QSqlQuery query(m_db.Connection());
        QStringList chips;
        if (!query.exec(u"SELECT CipKod, CipPoradCislo, CipStav FROM tcipy WHERE "_s + condition
                        + u" ORDER BY CipKod"_s))
            return {u"chyba"_s};
        while (query.next())
            chips.append(query.value(0).toString() + u'/' + query.value(1).toString() + u'/'
                         + query.value(2).toString());
        return chips;
    }

    bool Exec(const QString &sql)
    {
        QSqlQuery query(m_db.Connection());
        return query.exec(sql);
    }

private slots:
    void initTestCase() { QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText())); }
    void init() { QVERIFY(Exec(u"DELETE FROM tcipy"_s)); }

    void series_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("chips");
        // The number is zero-padded so that prefix and number make eight characters, the ordinal
        // is the code's last four characters and the state is 1; 98 with a count of 3 runs on to
        // 00000100.
        QTest::newRow("no prefix over a power of ten")
            << u""_s << 98 << 3
            << QStringList{u"00000098/0098/1"_s, u"00000099/0099/1"_s, u"00000100/0100/1"_s};
        QTest::newRow("prefix") << u"AB"_s << 12 << 1 << QStringList{u"AB000012/0012/1"_s};
        QTest::newRow("prefix filling all eight")
            << u"ABCDEF"_s << 99 << 1 << QStringList{u"ABCDEF99/EF99/1"_s};
    }

    void series()
    {
        QFETCH(QString, prefix);
        QFETCH(int, from);
        QFETCH(int, count);
        QFETCH(QStringList, chips);
        const TChipSeries::TResult result = TChipSeries::Generate(prefix, from, count);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.created, chips.size());
        QCOMPARE(Chips(), chips);
    }

    void existingCodesAreSkipped()
    {
        // Codes 11 and 13 already exist, 13 in lower case, so codes are compared ignoring case: of
        // 10 to 14, two are skipped and three created. The LENGTH filter keeps the seven-character
        // AB00001 out of the listing, and existing rows keep their ordinal and state.
        QVERIFY(Exec(u"INSERT INTO tcipy(CipKod, CipPoradCislo, CipStav) VALUES "
                     "('AB000011', 'x', 0), ('ab000013', 'y', 2), ('AB00001', 'z', 1)"_s));
        const TChipSeries::TResult result = TChipSeries::Generate(u"AB"_s, 10, 5);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.created, 3);
        QCOMPARE(result.skipped, 2);
        QCOMPARE(Chips(u"LENGTH(CipKod) = 8"_s),
                 (QStringList{u"AB000010/0010/1"_s, u"AB000011/x/0"_s, u"AB000012/0012/1"_s,
                              u"ab000013/y/2"_s, u"AB000014/0014/1"_s}));
    }

    void refused_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("error");
        // ABCDEF with 95 fits at first, but 104 at the series' end makes nine characters, so the
        // whole series is refused and no row is written.
        QTest::newRow("too long at the end of the series")
            << u"ABCDEF"_s << 95 << 10 << u"Předpona s číslem je delší než 8 znaků."_s;
        QTest::newRow("prefix of nine") << u"ABCDEFGHI"_s << 1 << 1
                                        << u"Předpona s číslem je delší než 8 znaků."_s;
        QTest::newRow("number zero") << u""_s << 0 << 1 << u"Číslo musí být od 1 do 999999."_s;
        QTest::newRow("no count") << u""_s << 1 << 0 << u"Počet musí být od 1 do 99999."_s;
    }

    void refused()
    {
        QFETCH(QString, prefix);
        QFETCH(int, from);
        QFETCH(int, count);
        QFETCH(QString, error);
        const TChipSeries::TResult result = TChipSeries::Generate(prefix, from, count);
        QVERIFY(!result.ok);
        QCOMPARE(result.error, error);
        QCOMPARE(Chips(), QStringList());
    }

    // Two seats generating overlapping series at the same moment: every code once.
    void twoSeatsAtOnce()
    {
        // Series 1 to 1500 and 1001 to 2500 share 500 codes, so the created counts add to 2500
        // only when each shared code is created by one seat. Each thread clones its connection
        // inside its own body, on the thread that uses it.
        std::atomic<int> created = 0;
        std::atomic<int> failures = 0;
        const auto seat = [&](int from) {
            return QThread::create([&, from] {
                const std::unique_ptr<TDbConnection> own = m_db.Program()->CloneForThisThread();
                const TChipSeries::TResult result = TChipSeries::Generate(u"S"_s, from, 1500, own.get());
                created += result.created;
                if (!result.ok)
                    ++failures;
            });
        };
        std::unique_ptr<QThread> one(seat(1));
        std::unique_ptr<QThread> two(seat(1001));
        one->start();
        two->start();
        QVERIFY(one->wait(60000));
        QVERIFY(two->wait(60000));
        QCOMPARE(failures.load(), 0);
        QCOMPARE(created.load(), 2500);
        QSqlQuery query(m_db.Connection());
        // Equal totals of rows and of distinct codes show that no code was written twice.
        QVERIFY(query.exec(u"SELECT COUNT(*), COUNT(DISTINCT CipKod) FROM tcipy"_s) && query.next());
        QCOMPARE(query.value(0).toInt(), 2500);
        QCOMPARE(query.value(1).toInt(), 2500);
    }

private:
    TProgramDatabase m_db{u"chipseries"_s};
};

QTEST_GUILESS_MAIN(TstChipSeries)
#include "tst_chipseries.moc"

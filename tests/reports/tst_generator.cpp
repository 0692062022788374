/*
 * Exercises TGenerator against a database that initTestCase fills with two courses, two tvydejny
 * rows, one boarder, a payment kind and three payment methods with counters and formats. Record
 * placeholders are expanded from a row loaded with LoadRecord or LoadQuery, plus the timeStamp and
 * the seat, operator and main set given at construction. Document numbers are taken from a
 * method's NextNum and Format four ways: as a preview, for real, from two threads at once, and
 * through TLedger::Renumber on tplatby.
 */
#include "data/SqlRoutines.h"
#include "ledger/TLedger.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "reports/TGenerator.h"
#include "schema/TVersionSteps.h"

#include "TDialogScript.h"
#include "TProgramDatabase.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

// The document template engine on a real database: the record placeholders, the meal lists,
// the document numbers taken by two seats at once and the renumbering.
class TstGenerator : public QObject
{
    Q_OBJECT

private:
    // Returns the first value of a query as text; used to read counters and document numbers back.
    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }

    TGenerator Generator()
    {
        // The three callbacks supply the seat, the operator name and the operator number, printed
        // by %P, %USR and %U as 3, pokladni and 17. m_mainSet is set only in initTestCase, so this
        // must not be called before it.
        return TGenerator({[] { return 3; }, [] { return u"pokladni"_s; }, [] { return 17; }, m_mainSet});
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        m_mainSet = m_db.MainSetFile();
        // Method 1 turns its counter 42 into a six-digit padded number plus the two-digit year,
        // method 2 has no format, and method 3 prefixes B. The tests that use these counters reset
        // them first.
        QVERIFY(ExecMulti(QStringList{
            u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu) VALUES (1, 'Oběd', 'O', 1), (2, 'Večeře', 'V', 2)"_s,
            u"INSERT INTO tvydejny (Vydejna_Id, VydejnaTxt) VALUES (1, 'Hlavní'), (2, 'Dílny')"_s,
            u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikJmeno, StravnikPrijmeni, StravnikLoginName, StravnikPassword) "
            "VALUES (5, 'Jan', 'Novák', 'jnovak', 'tajne')"_s,
            u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp, DruhPlatbyKonto) VALUES (1, 'Stravné', 1, 1)"_s,
            u"INSERT INTO tzpusobplatby (ZpusobPlatby_Id, ZpusobPlatbyTxt, ZpusobPlabtyHotovost, NextNum, Format) VALUES "
            "(1, 'Hotovost', 1, 42, '%Nm1(0,6,L)/%RR'), (2, 'Převod', 3, 7, ''), (3, 'Banka', 4, 1, 'B%Nm1')"_s}) >= 0);
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void recordPlaceholders_data()
    {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("expected");
        QTest::newRow("boarder") << u"%S_ID %SJM %SPR %IUSR/%IPSW"_s << u"5 Jan Novák jnovak/tajne"_s;
        // Amounts use a decimal comma and two places, and dates have no leading zeros: 125.5 gives
        // 125,50, -3 gives -3,00 and 2024-05-06 gives 6.5.2024.
        QTest::newRow("payment") << u"%CSTKA|%CDOKL|%DTPL|%DPL|%ZPL|%STKON"_s
                                 << u"125,50|D-1|6.5.2024|Stravné|Hotovost|-3,00"_s;
        // %USR must be matched before %U, or it would read as %U followed by SR.
        QTest::newRow("seat and operator, longer names first") << u"%P/%USR/%U"_s << u"3/pokladni/17"_s;
        QTest::newRow("payment time") << u"%CSPL"_s << u"10:07:08"_s;
        // %D takes its day from timeStamp (9 January), not from the payment date that %DTPL
        // prints.
        QTest::newRow("payment date before the day") << u"%DTPL %D"_s << u"6.5.2024 9"_s;
        // (*,8,L) pads on the left with * to eight characters: 125,50 has six, so two are added.
        QTest::newRow("padded amount") << u"[%CSTKA(*,8,L)]"_s << u"[**125,50]"_s;
        QTest::newRow("copy") << u"%KOPIE"_s << u"Kopie dokladu"_s;
        // %RSL gives the whole template text unexpanded, so its own %RSL appears once as it
        // stands.
        QTest::newRow("whole text") << u"a %RSL"_s << u"a a %RSL"_s;
    }

    void recordPlaceholders()
    {
        QFETCH(QString, templateText);
        QFETCH(QString, expected);
        TGenerator generator = Generator();
        TADOQueryX row;
        // One row carries the boarder fields and fixed payment values; it holds PRN = 2, and with
        // it %KOPIE yields the copy caption.
        QVERIFY(row.OpenText(u"SELECT s.Stravnik_Id AS STRAVNIK_ID, s.StravnikJmeno, s.StravnikPrijmeni, s.StravnikLoginName, "
                             "s.StravnikPassword, 125.5 AS Castka, 'D-1' AS CisloDokladu, DATE('2024-05-06') AS DatumPlatby, "
                             "TIME('10:07:08') AS CasPlatby, 'Stravné' AS DruhPlatbyTxt, 'Hotovost' AS ZpusobPlatbyTxt, "
                             "-3 AS StavKonta, 2 AS PRN FROM tstravnicistat s WHERE s.Stravnik_Id = 5"_s));
        generator.LoadRecord(row);
        // Set after loading; placeholders such as %D read it.
        generator.timeStamp = QDateTime(QDate(2024, 1, 9), QTime(8, 0));
        QCOMPARE(generator.ExpandTemplate(templateText), expected);
    }

    // Fields a data set lacks keep their values; an empty data set changes nothing.
    void loadKeepsWhatIsAbsent()
    {
        TGenerator generator = Generator();
        QVERIFY(generator.LoadQuery(u"SELECT 5 AS Stravnik_id, 'Jan' AS StravnikJmeno"_s));
        QVERIFY(generator.LoadQuery(u"SELECT 'Novák' AS StravnikPrijmeni"_s));
        // With no rows LoadQuery returns false, and boarder 5 stays loaded instead of 7.
        QVERIFY(!generator.LoadQuery(u"SELECT 7 AS Stravnik_id FROM tstravnicistat WHERE 1 = 0"_s));
        QCOMPARE(generator.ExpandTemplate(u"%S_ID %SJM %SPR"_s), u"5 Jan Novák"_s);
        // No payment time was ever loaded, so %CSPL shows midnight with an unpadded hour.
        QCOMPARE(generator.ExpandTemplate(u"%CSPL"_s), u"0:00:00"_s);
    }

    void mealLists()
    {
        const QDate today = QDate::currentDate();
        // Seven orders: three for today, one of them with zero pieces, and four between January
        // and March 2024. The call must report 7 rows.
        QVERIFY(ExecSQLFmt(u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu) VALUES "
                           "(5, '%0:s', 2, 2, 1), (5, '%0:s', 1, 1, 2), (5, '%1:s', 1, 1, 3), (5, '%0:s', 1, 2, 0), "
                           "(5, '2024-02-29', 1, 1, 1), (5, '2024-03-02', 2, 1, 2), (5, '2024-01-31', 1, 1, 1)"_s,
                           {today, QDate(2024, 2, 3)}) == 7);
        TGenerator generator = Generator();
        QVERIFY(generator.LoadQuery(u"SELECT 5 AS Stravnik_id, DATE('2024-02-20') AS DatumPlatby"_s));
        generator.timeStamp = QDateTime::currentDateTime();
        // %OBJD lists today's orders, Oběd before Večeře, one line each joined by CRLF; the
        // zero-piece order does not appear.
        QCOMPARE(generator.ExpandTemplate(u"%OBJD"_s),
                 u"Oběd 2 ks, Vydejna : Hlavní\r\nVečeře 1 ks, Vydejna : Dílny"_s);
        // 20 February: the months of 6 February to 5 March (the lunch of 31 January is left out),
        // grouped by course and month; one character for each day of the month.
        QCOMPARE(generator.ExpandTemplate(u"%OBJ"_s),
                 u"O-2.2024-oo3ooooooooooooooooooooooooo1\r\n"
                 "V-3.2024-o2ooooooooooooooooooooooooooooo"_s);
        // Removes the orders so later tests start without any.
        QVERIFY(ExecSQL(u"DELETE FROM tobjednavky"_s) >= 0);
    }

    void documentNumber_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("nextAfter");
        // Two-digit year, zero-padded: 2005 would give 05.
        const QString yy = QString::number(QDate::currentDate().year() % 100).rightJustified(2, u'0');
        QTest::newRow("padded counter and year") << 1 << u"000042/"_s + yy << 43;
        QTest::newRow("method without a format") << 2 << QString() << 7;
        QTest::newRow("no such method") << 99 << QString() << -1;
    }

    void documentNumber()
    {
        QFETCH(int, method);
        QFETCH(QString, expected);
        QFETCH(int, nextAfter);
        // Every row starts method 1 at 42, since an earlier row's MakeDocumentNumber advanced it.
        QVERIFY(ExecSQL(u"UPDATE tzpusobplatby SET NextNum = 42 WHERE ZpusobPlatby_Id = 1"_s) >= 0);
        TGenerator generator = Generator();
        // The preview must not use up the number: Make then returns the same 000042/yy and leaves
        // NextNum at 43.
        QCOMPARE(generator.PreviewDocumentNumber(method), expected);
        QCOMPARE(generator.MakeDocumentNumber(method), expected);
        // The unknown method 99 has no row, so its counter is not read.
        if (nextAfter >= 0)
            QCOMPARE(Text(u"SELECT NextNum FROM tzpusobplatby WHERE ZpusobPlatby_Id = %1"_s.arg(method)),
                     QString::number(nextAfter));
    }

    // Two seats numbering at the same moment, each on its own connection: every number once, and
    // the counter advanced by exactly the numbers given.
    void twoSeatsNeverShareANumber()
    {
        const int before = Text(u"SELECT NextNum FROM tzpusobplatby WHERE ZpusobPlatby_Id = 3"_s).toInt();
        QStringList numbers[2];
        QThread *threads[2];
        for (int seat = 0; seat < 2; ++seat) {
            // Each thread builds its own generator and appends only to its own list, so the lists
            // need no locking.
            threads[seat] = QThread::create([this, &numbers, seat] {
                TGenerator generator = Generator();
                for (int i = 0; i < 200; ++i)
                    numbers[seat].append(generator.MakeDocumentNumber(3));
            });
        }
        for (QThread *thread : threads)
            thread->start();
        for (QThread *thread : threads) {
            QVERIFY(thread->wait(120000));
            delete thread;
        }
        const QStringList all = numbers[0] + numbers[1];
        QCOMPARE(all.size(), 400);
        QVERIFY(!all.contains(QString()));
        // 400 distinct, non-empty numbers and a counter moved by exactly 400 show that no number
        // was handed out twice or skipped.
        QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 400);
        QCOMPARE(Text(u"SELECT NextNum FROM tzpusobplatby WHERE ZpusobPlatby_Id = 3"_s).toInt(), before + 400);
    }

    // Renumbering from a day: payments of a numbering method get new numbers in date order, the
    // others keep what was typed or imported, earlier payments are left alone.
    void renumber()
    {
        // Payments 1 and 2 use method 3 on 2 and 1 March, payment 3 uses the unformatted method 2,
        // and payment 4 falls before the start day. Method 3 restarts at 10 with format R%Nm1.
        QVERIFY(ExecMulti(QStringList{
            u"DELETE FROM tplatby"_s,
            u"UPDATE tzpusobplatby SET NextNum = 10, Format = 'R%Nm1' WHERE ZpusobPlatby_Id = 3"_s,
            u"INSERT INTO tplatby (Platba_Id, Stravnik_Id, DatumPlatby, ZpusobPlatby_Id, CisloDokladu) VALUES "
            "(1, 5, '2024-03-02', 3, 'x'), (2, 5, '2024-03-01', 3, 'y'), (3, 5, '2024-03-01', 2, 'typed'), "
            "(4, 5, '2024-02-28', 3, 'old')"_s}) >= 0);
        TGenerator generator = Generator();
        // Worked: payment 2 (1 March) gets R10 and payment 1 (2 March) gets R11, so two are
        // renumbered and NextNum ends at 12, while typed and old stay as they were.
        QCOMPARE(TLedger().Renumber(QDate(2024, 3, 1), generator), 2);
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(CisloDokladu ORDER BY Platba_Id) FROM tplatby"_s), u"R11,R10,typed,old"_s);
        QCOMPARE(Text(u"SELECT NextNum FROM tzpusobplatby WHERE ZpusobPlatby_Id = 3"_s), u"12"_s);
    }

private:
    TProgramDatabase m_db{u"generator"_s};
    QTemporaryDir m_dir;
    // Main settings file path, read once in initTestCase and given to every generator.
    QString m_mainSet;
};

QTEST_GUILESS_MAIN(TstGenerator)
#include "tst_generator.moc"

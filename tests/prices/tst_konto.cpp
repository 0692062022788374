#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TADOQueryTorvik.h"
#include "prices/TKonto.h"
#include "schema/TVersionSteps.h"

#include "TDialogScript.h"
#include "TProgramDatabase.h"
#include "TestPaths.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The account statements against figures worked out by hand on one boarder: a closing balance
// at the end of January, a price change on 15 March, orders in February outside every validity
// period, a payment kind that does not move the account, and an order the split has not covered.
class TstKonto : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        m_mainSet = m_db.MainSetFile();
        // Boarder 5 is the one worked out; boarder 6 has rows on the same days that must never
        // count for 5. Validity of 5: January to 10 February, and from March on.
        QVERIFY(ExecMulti(QStringList{
            u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu) VALUES (1, 'Oběd', 'O', 1), (2, 'Polévka', 'P', 2)"_s,
            u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt) VALUES (1, 'Zaměstnanci'), (2, 'Cizí')"_s,
            u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, PlatnostDo, Kategorie_Id) VALUES "
            "(5, '2026-01-01', '2026-02-10', 1), (5, '2026-03-01', '0000-00-00', 1), (6, '2025-01-01', NULL, 2)"_s,
            u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, PlatnostCenyDo, Cena1VcetneDPH, Cena2VcetneDPH) VALUES "
            "(1, 1, '2026-01-01', '2026-03-14', 30, 60), (1, 1, '2026-03-15', NULL, 35, 70), "
            "(1, 2, '2026-01-01', '0000-00-00', 10, 15), (2, 1, '2025-01-01', NULL, 1000, 1000)"_s,
            u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Kusu, KusuC1, KusuC2) VALUES "
            "(5, '2026-01-20', 1, 1, 1, 0), (5, '2026-01-21', 1, 2, 1, 1), (5, '2026-02-15', 1, 1, 1, 0), "
            "(5, '2026-03-10', 1, 1, 1, 0), (5, '2026-03-20', 1, 1, 1, 0), (5, '2026-03-20', 2, 2, 0, 2), "
            "(5, '2026-04-02', 1, 1, 0, 1), (5, '2026-04-03', 2, 1, 0, 0), "
            "(6, '2026-03-20', 1, 3, 3, 0), (6, '2026-01-20', 1, 1, 1, 0)"_s,
            u"INSERT INTO tuzaverka (Stravnik_Id, DatumUzaverky, ZustatekKontaUz) VALUES "
            "(5, '2026-01-31', 500), (6, '2026-01-31', 7777)"_s,
            u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp, DruhPlatbyKonto) VALUES "
            "(1, 'Stravné', 1, 1), (2, 'Záloha za čip', 2, 0)"_s,
            u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, Castka, DruhPlatby_Id) VALUES "
            "(5, '2026-01-10', 100, 1), (5, '2026-02-05', 200, 1), (5, '2026-02-06', 50, 2), "
            "(5, '2026-03-05', 300, 1), (5, '2026-04-01', -20, 1), (6, '2026-03-05', 999, 1)"_s}) >= 0);
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    // By hand, at the split's prices: January 30 + (30 + 60) = 120; February's order lies outside
    // the validity and is worth nothing; March 30 (old price) + 35 (new price) + 2 x 15 = 95;
    // April 70 + 15 (the order the split has not covered, at price 2) = 85. Payments counted:
    // 100 in January, 200 in February (the chip deposit of 50 does not count), 300 in March, -20
    // in April. The closing balance of 500 on 31 January holds January.
    // Without subsidies every piece costs price 1: January 90, March 30 + 35 + 20 = 85, April
    // 35 + 10 = 45.
    void account_data()
    {
        QTest::addColumn<bool>("bezDotace");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QList<double>>("expected"); // brought forward, ordered, paid, balance
        QTest::newRow("January: no closing before, from the beginning")
            << false << QDate(2026, 1, 1) << QDate(2026, 1, 31) << QList<double>{0, 120, 100, -20};
        QTest::newRow("February: outside the validity, non-account kind")
            << false << QDate(2026, 2, 1) << QDate(2026, 2, 28) << QList<double>{500, 0, 200, 700};
        QTest::newRow("March: price change in the middle")
            << false << QDate(2026, 3, 1) << QDate(2026, 3, 31) << QList<double>{700, 95, 300, 905};
        QTest::newRow("April: unsplit order at price 2")
            << false << QDate(2026, 4, 1) << QDate(2026, 4, 30) << QList<double>{905, 85, -20, 800};
        QTest::newRow("period starting on the closing day")
            << false << QDate(2026, 1, 31) << QDate(2026, 3, 9) << QList<double>{-20, 0, 500, 480};
        QTest::newRow("without subsidies, January")
            << true << QDate(2026, 1, 1) << QDate(2026, 1, 31) << QList<double>{0, 90, 100, 10};
        QTest::newRow("without subsidies, April")
            << true << QDate(2026, 4, 1) << QDate(2026, 4, 30) << QList<double>{500 + 500 - 85, 45, -20, 850};
    }

    void account()
    {
        QFETCH(bool, bezDotace);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QList<double>, expected);
        TKonto konto(m_mainSet, [bezDotace] { return bezDotace; });
        TDialogScript script;
        const auto stav = konto.Account(5, first, last);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QVERIFY(stav.has_value());
        QCOMPARE((QList<double>{stav->prevod, stav->objednano, stav->zaplaceno, stav->zustatek}), expected);
    }

    // The current balance: the closing balance, then everything after it, also meals ordered
    // ahead; it equals the balance at the end of the last month with rows.
    void balance_data()
    {
        QTest::addColumn<bool>("bezDotace");
        QTest::addColumn<int>("boarder");
        QTest::addColumn<double>("expected");
        QTest::newRow("with subsidies") << false << 5 << 800.0;
        QTest::newRow("without subsidies") << true << 5 << 850.0;
        QTest::newRow("other boarder: closing, March payment, order at his own price") << false << 6 << 7777.0 + 999 - 3000;
        QTest::newRow("boarder without rows") << false << 99 << 0.0;
    }

    void balance()
    {
        QFETCH(bool, bezDotace);
        QFETCH(int, boarder);
        QFETCH(double, expected);
        TKonto konto(m_mainSet, [bezDotace] { return bezDotace; });
        TDialogScript script;
        QCOMPARE(konto.AccountBalance(boarder), std::optional<double>(expected));
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
    }

    // The receivables of March: the lunch in two rows, one for each price; the totals add up to
    // what the account panel shows as ordered. Without subsidies every piece is at price 1.
    void receivables_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("split prices") << u"PohledavkaSQL"_s
            << QStringList{u"Oběd|1|30|30|0|60|0|30"_s, u"Oběd|1|35|35|0|70|0|35"_s, u"Polévka|0|10|0|2|15|30|30"_s};
        QTest::newRow("without subsidies") << u"PohledavkaSQL_C1"_s
            << QStringList{u"Oběd|1|30|30|0|60|0|30"_s, u"Oběd|1|35|35|0|70|0|35"_s, u"Polévka|2|10|20|0|15|0|20"_s};
    }

    void receivables()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, rows);
        TADOQueryTorvik query(nullptr, key);
        QVERIFY(query.DataSQLOpen(m_mainSet, u"SQLCommand"_s, 3,
                                  {5, QDate(2026, 3, 1), QDate(2026, 3, 31)}, key));
        QStringList read;
        for (query.First(); !query.Eof(); query.Next()) {
            QStringList values;
            for (const QString &field : {u"ChodTxt"_s, u"Pocet1"_s, u"Cena1VcetneDPH"_s, u"Celkem1"_s,
                                         u"Pocet2"_s, u"Cena2VcetneDPH"_s, u"Celkem2"_s, u"CelkemCel"_s})
                values.append(query.AsString(field));
            read.append(values.join(u'|'));
        }
        QCOMPARE(read, rows);
    }

    void paymentLists()
    {
        TADOQueryTorvik query(nullptr, u"PlatbaStravObd"_s);
        QVERIFY(query.DataSQLOpen(m_mainSet, u"SQLCommand"_s, 3,
                                  {5, QDate(2026, 2, 1), QDate(2026, 2, 28)}, u"PlatbaStravObd"_s));
        QCOMPARE(query.ColumnValues(u"Castka"_s), (QStringList{u"200"_s, u"50"_s}));
        QCOMPARE(query.ColumnValues(u"DruhPlatbyTxt"_s), (QStringList{u"Stravné"_s, u"Záloha za čip"_s}));
        QVERIFY(query.DataSQLOpen(m_mainSet, u"SQLCommand"_s, 1, {5}, u"PlatbaStravFull"_s));
        QCOMPARE(query.RecordCount(), 5);
        QCOMPARE(query.AsDate(u"DatumPlatby"_s), QDate(2026, 1, 10));
    }

    // velimo balance prints the same figures; bad usage ends with 2.
    void balanceCommand_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("out");
        QTest::newRow("balance") << QStringList{u"5"_s} << 0 << u"Zůstatek konta strávníka 5: 800,00\n"_s;
        QTest::newRow("with a period")
            << QStringList{u"5"_s, u"--from"_s, u"1.3.2026"_s, u"--to"_s, u"2026-03-31"_s} << 0
            << u"Zůstatek konta strávníka 5: 800,00\nObdobí 1.3.2026 - 31.3.2026\nPřevod : 700,00\n"
               "Objednáno : 95,00\nZaplaceno : 300,00\nZůstatek : 905,00\n"_s;
        QTest::newRow("period without its end") << QStringList{u"5"_s, u"--from"_s, u"1.3.2026"_s} << 2 << QString();
        QTest::newRow("no boarder") << QStringList{} << 2 << QString();
        QTest::newRow("boarder not a number") << QStringList{u"x"_s} << 2 << QString();
    }

    void balanceCommand()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exit);
        QFETCH(QString, out);
        QProcess tool;
        tool.start(TestPath(VELIMO_TOOL), QStringList{u"--dsn"_s, m_db.ConnectionString(), u"balance"_s} + arguments);
        QVERIFY(tool.waitForFinished(60000));
        const QString err = QString::fromUtf8(tool.readAllStandardError());
        QCOMPARE(tool.exitCode(), exit);
        if (exit == 0)
            QCOMPARE(QString::fromUtf8(tool.readAllStandardOutput()), out);
        else
            QVERIFY2(!err.isEmpty(), "a refusal says why");
    }

private:
    TProgramDatabase m_db{u"konto"_s};
    QTemporaryDir m_dir;
    QString m_mainSet;
};

QTEST_GUILESS_MAIN(TstKonto)
#include "tst_konto.moc"

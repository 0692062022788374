#include "TDialogScript.h"
#include "TProgramDatabase.h"
#include "TSimulatedExecutor.h"
#include "TSimulatedRouter.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TNamedLock.h"
#include "data/TSQLFuncions.h"
#include "data/TTransaction.h"
#include "prices/TKonto.h"
#include "terminals/TAktualizaceStrav.h"
#include "terminals/TIOTerminal.h"
#include "terminals/TTerminalLock.h"
#include "orders/TPendingBoarders.h"
#include "terminals/TSentRecords.h"
#include "terminals/TTerminalAnswer.h"
#include "terminals/TTerminalKD.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

using namespace Qt::StringLiterals;

// The terminal drivers and their layer on a small canteen: the records built from the export
// statement, a send and a download through the simulated router that rewrite orders and split
// their prices again, the rewrite's rules and its all-or-nothing per boarder, the queue driver
// against the simulated executor, and the routing of the layer.
//
// Week 1 starts Monday 2 March 2026, week 2 Monday 9 March. Courses: 1 and 2 are lunches "O"
// number 1 and 2 (selected symbols A and B), 3 is supper "V" 1 (C), 4 a snack "SV" 1 (D), 5 has
// no terminal symbol, 6 and 7 are both "S" number 1 (a number that is not unique).
class TstTerminals : public QObject
{
    Q_OBJECT

private:
    static QString Text(const QString &statement) { return TSQLFuncions().FirstText(statement); }

    // The boarder's orders as "day course kusu/vydano" sorted, for comparisons.
    static QStringList Orders(int boarderId)
    {
        TADOQueryX query;
        query.OpenFormat(u"SELECT Datum, Chod_Id, Kusu, VydanoKusu FROM tobjednavky WHERE "
                         "Stravnik_Id = %0:d ORDER BY Datum, Chod_Id"_s,
                         {boarderId});
        QStringList rows;
        for (query.First(); !query.Eof(); query.Next())
            rows << u"%1 %2 %3/%4"_s.arg(query.AsDate(u"Datum"_s).toString(u"dd.MM"_s))
                        .arg(query.AsInteger(u"Chod_Id"_s))
                        .arg(query.AsInteger(u"Kusu"_s))
                        .arg(query.AsInteger(u"VydanoKusu"_s));
        return rows;
    }

    // The boarder's orders with where they stand: serving point, source and the day written
    // ("dnes" for today), which a merge must keep for every order the terminal did not change.
    static QStringList Placed(int boarderId)
    {
        TADOQueryX query;
        query.OpenFormat(u"SELECT Datum, Chod_Id, Kusu, VydanoKusu, Vydejna_Id, ZdrojObj_Id, "
                         "DatumObj, DatumObj = CURDATE() AS Dnes FROM tobjednavky WHERE "
                         "Stravnik_Id = %0:d ORDER BY Datum, Chod_Id, Vydejna_Id"_s,
                         {boarderId});
        QStringList rows;
        for (query.First(); !query.Eof(); query.Next())
            rows << u"%1 %2 %3/%4 v%5 z%6 %7"_s.arg(query.AsDate(u"Datum"_s).toString(u"dd.MM"_s))
                        .arg(query.AsInteger(u"Chod_Id"_s))
                        .arg(query.AsInteger(u"Kusu"_s))
                        .arg(query.AsInteger(u"VydanoKusu"_s))
                        .arg(query.AsInteger(u"Vydejna_Id"_s))
                        .arg(query.AsInteger(u"ZdrojObj_Id"_s))
                        .arg(query.AsInteger(u"Dnes"_s) == 1
                                 ? u"dnes"_s
                                 : query.AsDate(u"DatumObj"_s).toString(u"dd.MM"_s));
        return rows;
    }

    static QString Line(const QString &kind, int boarder, const QString &first,
                        const QString &second, const QString &third)
    {
        return kind + u"%1"_s.arg(boarder, 4, 10, QChar(u'0')) + u"00A1B2C32"_s + first + second
               + third + QString(21, u' ');
    }

    void ResetOrders()
    {
        QVERIFY(
            ExecMulti(QStringList{
                u"DELETE FROM tobjednavky"_s,
                // Nothing sent yet: an answer is merged against the database alone.
                u"DELETE FROM tterminalodeslano"_s, u"DELETE FROM tterminalcekajici"_s,
                u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu, "
                "VydanoKusu, ZdrojObj_Id, DatumObj) VALUES (7, '2026-03-02', 1, 3, 1, 0, 1, "
                "'2026-02-20'), (7, '2026-03-04', 3, 3, 1, 1, 1, '2026-02-20'), "
                "(7, '2026-03-10', 4, 3, 1, 0, 1, '2026-02-20'), (7, '2026-03-03', 5, 3, 2, 0, 1, "
                "'2026-02-20'), (8, '2026-03-05', 1, 1, 1, 0, 1, '2026-02-20')"_s,
                // Split as saved: an order the merge leaves alone still adds up after it.
                u"UPDATE tobjednavky SET KusuC1 = Kusu, KusuC2 = 0"_s,
                u"UPDATE tzdrojeobj SET DataVT = 0, Datum1 = '2026-03-02', Datum2 = "
                "'2026-03-09' WHERE ZdrojObj_Id = 4"_s})
            >= 0);
    }

    // The terminals as a send leaves them: every record of the two weeks, kept as sent, and the
    // source marked.
    QStringList MarkSent(TTerminalKD &driver)
    {
        const QStringList sent = driver.Records(QDate(2026, 3, 2), QDate(2026, 3, 9), 0);
        if (!TSentRecords::ReplaceAll(4, sent)
            || ExecSQL(u"UPDATE tzdrojeobj SET DataVT = 1 WHERE ZdrojObj_Id = 4"_s) < 0)
            return {};
        return sent;
    }

    TTerminalKD Driver(const QString &folder, int sourceId = 4)
    {
        TTerminalKD driver(2, 1, folder, sourceId);
        driver.SetMainSetFile(m_db.MainSetFile());
        return driver;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        QVERIFY(
            ExecMulti(QStringList{
                u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu, CisloChodu, "
                "SymbolTerminalu, VybranySymbol, TypChodu) VALUES "
                "(1, 'Oběd 1', 'O1', 1, 1, 'O', 'A', 1), (2, 'Oběd 2', 'O2', 2, 2, 'O', 'B', 1), "
                "(3, 'Večeře', 'V', 3, 1, 'V', 'C', 2), (4, 'Svačina', 'SV', 4, 1, 'SV', 'D', 3), "
                "(5, 'Polévka', 'P', 5, 1, '', '', 4), (6, 'Snídaně 1', 'S1', 6, 1, 'S', 'E', 5), "
                "(7, 'Snídaně 2', 'S2', 7, 1, 'S', 'F', 5)"_s,
                u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt, CisloKateg, VelikostPorce) "
                "VALUES (1, 'Zaměstnanci', 1, 2)"_s,
                u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, PlatnostCenyDo, "
                "Cena1VcetneDPH, Cena2VcetneDPH) VALUES (1, 1, '2026-01-01', NULL, 30, 60), "
                "(1, 2, '2026-01-01', NULL, 30, 60), (1, 3, '2026-01-01', NULL, 25, 50), "
                "(1, 4, '2026-01-01', NULL, 10, 20), (1, 5, '2026-01-01', NULL, 5, 8)"_s,
                u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp, "
                "DruhPlatbyKonto) VALUES (1, 'Stravné', 1, 1)"_s,
                u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, Castka, DruhPlatby_Id) VALUES "
                "(7, '2026-03-01', 500.5, 1)"_s,
                u"INSERT INTO tcipy (Cip_Id, CipKod, CipPoradCislo, CipStav) VALUES "
                "(1, '00A1B2C3', '0001', 0), (2, '11223344', '0002', 2), (3, '99999999', '0003', "
                "0), "
                "(4, '55667788', '0004', 0), (5, '12121212', '0005', 3)"_s,
                u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno, "
                "DefaultVydejna) VALUES (7, 'Novák', 'Jan', 2), (8, 'Černá', 'Eva', 1), "
                "(12345, 'Dlouhý', 'Petr', 1), (9, 'Malý', 'Ota', 1), (11, 'Bezčipový', 'Jan', 1)"_s,
                u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, PlatnostDo, Kategorie_Id, "
                "Cip_Id, Vydejna_Id) VALUES (7, '2026-01-01', NULL, 1, 1, 3), "
                "(8, '2026-01-01', NULL, 1, 2, 1), (12345, '2026-01-01', NULL, 1, 3, 1), "
                "(9, '2025-01-01', '2025-12-31', 1, 4, 1), (9, '2026-01-01', NULL, 1, 5, 1), "
                "(11, '2026-01-01', NULL, 1, NULL, 1)"_s,
                u"INSERT INTO tzdrojeobj (ZdrojObj_Id, ZdrojObjTxt, DataVT, TOData, TOCom, "
                "TODataC, TOComC) VALUES (4, 'Terminály', 0, 2, 1, 2, 1)"_s})
            >= 0);
        ResetOrders();
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    // Boarder 7 has two lines (a snack needs the second), his balance is the account's; the
    // blocked chip of 8 is sent as one the terminals refuse; 12345 does not fit four places and
    // is left out; 9's chip of the current period is not blocked but lost, and is still his.
    void recordsFromTheExport()
    {
        ResetOrders();
        QTemporaryDir folder;
        TTerminalKD driver = Driver(folder.path());
        QStringList log;
        driver.SetOnLog([&log](const QString &text, int) { log << text; });
        const QStringList lines = driver.Records(QDate(2026, 3, 4), QDate(2026, 3, 11), 0);

        const std::optional<double> balance = TKonto(m_db.MainSetFile()).AccountBalance(7);
        QVERIFY(balance.has_value());
        const QString name = u"Novak_Jan     "_s;
        QCOMPARE(lines.value(0), u"Q000700A1B2C32"_s + u"10000000000000"_s + QString(14, u'*')
                                     + u"00C00000000000"_s + name + u"1"_s
                                     + TTerminalKD::BalanceText(*balance));
        QCOMPARE(lines.value(1),
                 u"R000700A1B2C32"_s + u"00000000100000"_s + QString(28, u'*') + QString(21, u' '));
        QVERIFY2(lines.value(2).startsWith(u"Q00080000000020001"_s), qPrintable(lines.value(2)));
        QVERIFY2(lines.value(3).startsWith(u"Q0009"_s), qPrintable(lines.value(3)));
        QCOMPARE(lines.size(), 4);
        QVERIFY(log.join(u'\n').contains(u"12345"_s));

        const QStringList one = driver.Records(QDate(2026, 3, 2), QDate(2026, 3, 9), 7);
        QCOMPARE(one, lines.mid(0, 2));
    }

    // The balance a record carries is the account's however prices, categories and a closing
    // cut the orders: boarder 13 closed his account on 15 February with 100, paid 400 after it;
    // lunch costs 33/66 instead of 30/60 from 5 March, and from 8 March he is a guest (lunch
    // 70, supper 45). After the closing: 30 + 30 + (33 + 66, one piece not split) + 70 + 45.
    void balanceAcrossPricesCategoriesAndAClosing()
    {
        ResetOrders();
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt, CisloKateg, "
                    "VelikostPorce) VALUES (2, 'Hosté', 2, 1)"_s,
                    u"UPDATE tcenik SET PlatnostCenyDo = '2026-03-04' WHERE Kategorie_Id = 1 "
                    "AND Chod_Id = 1"_s,
                    u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, PlatnostCenyDo, "
                    "Cena1VcetneDPH, Cena2VcetneDPH) VALUES (1, 1, '2026-03-05', NULL, 33, 66), "
                    "(2, 1, '2026-01-01', NULL, 70, 90), (2, 3, '2026-01-01', NULL, 45, 80)"_s,
                    u"INSERT INTO tcipy (Cip_Id, CipKod, CipPoradCislo, CipStav) VALUES "
                    "(6, '13131313', '0006', 0)"_s,
                    u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno, "
                    "DefaultVydejna) VALUES (13, 'Host', 'Karel', 1)"_s,
                    u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, PlatnostDo, Kategorie_Id, "
                    "Cip_Id, Vydejna_Id) VALUES (13, '2026-01-01', '2026-03-07', 1, 6, 1), "
                    "(13, '2026-03-08', NULL, 2, 6, 1)"_s,
                    u"INSERT INTO tuzaverka (Stravnik_Id, DatumUzaverky, ZustatekKontaUz) VALUES "
                    "(13, '2026-02-15', 100)"_s,
                    u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, Castka, DruhPlatby_Id) VALUES "
                    "(13, '2026-02-10', 999, 1), (13, '2026-02-20', 400, 1)"_s,
                    u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu, "
                    "KusuC1) VALUES (13, '2026-02-12', 1, 1, 1, 1), (13, '2026-02-16', 1, 1, 1, 1), "
                    "(13, '2026-03-04', 1, 1, 1, 1), (13, '2026-03-05', 1, 1, 2, 1), "
                    "(13, '2026-03-09', 1, 1, 1, 1), (13, '2026-03-10', 3, 1, 1, 1)"_s})
                >= 0);
        QTemporaryDir folder;
        TTerminalKD driver = Driver(folder.path());
        const QStringList all = driver.Records(QDate(2026, 3, 2), QDate(2026, 3, 9), 0);
        const QStringList his = all.filter(QRegularExpression(u"^Q0013"_s));
        const std::optional<double> balance = TKonto(m_db.MainSetFile()).AccountBalance(13);
        const bool cleaned
            = ExecMulti(QStringList{
                  u"DELETE FROM tobjednavky WHERE Stravnik_Id = 13"_s,
                  u"DELETE FROM tplatby WHERE Stravnik_Id = 13"_s, u"DELETE FROM tuzaverka"_s,
                  u"DELETE FROM tstravnici WHERE Stravnik_Id = 13"_s,
                  u"DELETE FROM tstravnicistat WHERE Stravnik_Id = 13"_s,
                  u"DELETE FROM tcipy WHERE Cip_Id = 6"_s,
                  u"DELETE FROM tcenik WHERE Kategorie_Id = 2 OR PlatnostCenyOd = '2026-03-05'"_s,
                  u"UPDATE tcenik SET PlatnostCenyDo = NULL"_s,
                  u"DELETE FROM tkategorie WHERE Kategorie_Id = 2"_s})
              >= 0;
        QVERIFY(cleaned);
        QCOMPARE(his.size(), 1);
        QVERIFY(balance.has_value());
        QCOMPARE(*balance, 226.0);
        QVERIFY2(his.constFirst().endsWith(TTerminalKD::BalanceText(226.0)),
                 qPrintable(his.constFirst()));
        // Guest category from 8 March: his record carries category 2.
        QCOMPARE(his.constFirst().at(70), u'2');
    }

    // Sending: block, copy, clear, the records, the check and unblock, then the state is the
    // terminals'. Downloading applies the answer: orders of the courses with a symbol are what
    // the terminals say, their prices split again, and the data are back in the PC.
    void sendAndDownloadRoundTrip()
    {
        ResetOrders();
        QTemporaryDir folder;
        TSimulatedRouter router(folder.path());
        TTerminalKD driver = Driver(folder.path());
        const QStringList records = driver.Records(QDate(2026, 3, 2), QDate(2026, 3, 9), 0);
        QCOMPARE(records.size(), 4);
        router.Script(TSimulatedRouter::Counts(1, 0));
        router.Script(TSimulatedRouter::Counts(1, 0));
        router.Script(TSimulatedRouter::Counts(1, 0));
        router.Script(TSimulatedRouter::Counts(4, 0));
        router.Script(TSimulatedRouter::Counts(1, 4, records));
        router.Script(TSimulatedRouter::Counts(1, 0));
        QCOMPARE(driver.TransferToTerminal(QDate(2026, 3, 4), QDate(2026, 3, 12)), 1);
        QCOMPARE(router.Requests(), (QStringList{u"O00"_s, u"Y"_s, u"C"_s, records.join(u"\r\n"_s),
                                                 u"Y"_s, u"O11"_s}));
        QCOMPARE(Text(u"SELECT CONCAT(DataVT, ' ', Datum1, ' ', Datum2) FROM tzdrojeobj WHERE "
                      "ZdrojObj_Id = 4"_s),
                 u"1 2026-03-02 2026-03-09"_s);

        // Monday's lunch 1 cancelled, lunch 2 ordered on Tuesday, supper dispensed on Wednesday,
        // the snack moved to week 2 Wednesday; the soup has no symbol and stays.
        const QString answerQ
            = Line(u"Q"_s, 7, u"02000000000000"_s, QString(14, u'*'), u"00C00000000000"_s);
        const QString answerR
            = Line(u"R"_s, 7, u"00000000010000"_s, QString(14, u'*'), QString(14, u'*'));
        router.Script(TSimulatedRouter::Counts(1, 0));
        router.Script(TSimulatedRouter::Counts(1, 2, {answerQ, answerR}));
        QCOMPARE(driver.Download(), 1);
        QCOMPARE(Orders(7), (QStringList{u"03.03 2 1/0"_s, u"03.03 5 2/0"_s, u"04.03 3 1/1"_s,
                                         u"11.03 4 1/0"_s}));
        // The boarder's default serving point, not the period's own column.
        QCOMPARE(Text(u"SELECT CONCAT(Vydejna_Id, ' ', ZdrojObj_Id) FROM tobjednavky WHERE "
                      "Stravnik_Id = 7 AND Chod_Id = 2"_s),
                 u"2 4"_s);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tobjednavky WHERE Stravnik_Id = 7 AND Chod_Id <> 5 "
                      "AND KusuC1 + KusuC2 <> Kusu"_s),
                 u"0"_s);
        QCOMPARE(Text(u"SELECT DataVT FROM tzdrojeobj WHERE ZdrojObj_Id = 4"_s), u"0"_s);
    }

    // The router stops answering after the terminals were blocked: nothing is rewritten and the
    // data stay in the terminals, so the download can be repeated.
    void routerDiesMidDownload()
    {
        ResetOrders();
        QVERIFY(ExecSQL(u"UPDATE tzdrojeobj SET DataVT = 1 WHERE ZdrojObj_Id = 4"_s) >= 0);
        const QStringList before = Orders(7);
        QTemporaryDir folder;
        TSimulatedRouter router(folder.path());
        TTerminalKD driver = Driver(folder.path());
        router.Script(TSimulatedRouter::Counts(1, 0));
        router.Script(TSimulatedRouter::Silence());
        QCOMPARE(driver.Download(), 4);
        QCOMPARE(Orders(7), before);
        QCOMPARE(Text(u"SELECT DataVT FROM tzdrojeobj WHERE ZdrojObj_Id = 4"_s), u"1"_s);
        QVERIFY(!QFile::exists(folder.filePath(u"Request.cfg"_s)));
    }

    // An answer that is not whole (fewer or more lines than the router counted out, or a
    // damaged line) is refused whole: nothing merged, the data stay in the terminals.
    void incompleteAnswerIsRefused_data()
    {
        QTest::addColumn<int>("out");
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<QString>("message");
        QTest::newRow("cut short") << 3 << false
                                   << u"Odpověď terminálů je neúplná (2 z 3 řádků), data nebyla převzata."_s;
        QTest::newRow("longer") << 1 << false
                                << u"Odpověď terminálů je neúplná (2 z 1 řádků), data nebyla převzata."_s;
        QTest::newRow("damaged line") << 2 << true
                                      << u"Odpověď terminálů je neúplná (1 z 2 řádků), data nebyla převzata."_s;
    }
    void incompleteAnswerIsRefused()
    {
        QFETCH(int, out);
        QFETCH(bool, damaged);
        QFETCH(QString, message);
        ResetOrders();
        QVERIFY(ExecSQL(u"UPDATE tzdrojeobj SET DataVT = 1, Datum1 = '2026-03-02', "
                        "Datum2 = '2026-03-09' WHERE ZdrojObj_Id = 4"_s) >= 0);
        const QStringList before = Orders(7);
        QTemporaryDir folder;
        TSimulatedRouter router(folder.path());
        TTerminalKD driver = Driver(folder.path());
        QString answerR = Line(u"R"_s, 7, QString(14, u'0'), QString(14, u'*'), QString(14, u'*'));
        if (damaged)
            answerR[0] = u'X';
        router.Script(TSimulatedRouter::Counts(1, 0));
        router.Script(TSimulatedRouter::Counts(
            1, out, {Line(u"Q"_s, 7, QString(14, u'0'), QString(14, u'0'), QString(14, u'0')), answerR}));
        QCOMPARE(driver.Download(), int(TTerminalKD::IncompleteAnswer));
        QCOMPARE(driver.LastError(), message);
        QCOMPARE(Orders(7), before);
        QCOMPARE(Text(u"SELECT DataVT FROM tzdrojeobj WHERE ZdrojObj_Id = 4"_s), u"1"_s);
    }

    // The three ways of a cell: what was sent, what the terminal shows, what the database holds
    // now. Boarder 7 as sent: lunch 1 on Monday, supper dispensed on Wednesday, the snack in week
    // 2; the desk changes Monday's lunch (or adds one on Tuesday) after the send without writing
    // the terminals, the terminal shows Monday's lunch as given.
    void threeWayMerge_data()
    {
        QTest::addColumn<QStringList>("desk");
        QTest::addColumn<QString>("monday");
        QTest::addColumn<QStringList>("orders");
        QTest::addColumn<int>("conflicts");
        const QString monday = u"02.03 1 1/0"_s;
        const QString soup = u"03.03 5 2/0"_s;
        const QString supper = u"04.03 3 1/1"_s;
        const QString snack = u"10.03 4 1/0"_s;
        const QString cancel = u"DELETE FROM tobjednavky WHERE Stravnik_Id = 7 AND Chod_Id = 1"_s;
        QTest::newRow("nothing changed") << QStringList{} << u"1"_s
                                         << QStringList{monday, soup, supper, snack} << 0;
        QTest::newRow("cancelled at the desk") << QStringList{cancel} << u"1"_s
                                               << QStringList{soup, supper, snack} << 0;
        QTest::newRow("added at the desk")
            << QStringList{u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, "
                           "Kusu, KusuC1, ZdrojObj_Id, DatumObj) VALUES (7, '2026-03-03', 2, 3, 1, "
                           "1, 1, '2026-03-01')"_s}
            << u"1"_s << QStringList{monday, u"03.03 2 1/0"_s, soup, supper, snack} << 0;
        QTest::newRow("a zero order at the desk")
            << QStringList{u"UPDATE tobjednavky SET Kusu = 0, KusuC1 = 0 WHERE Stravnik_Id = 7 "
                           "AND Chod_Id = 1"_s}
            << u"1"_s << QStringList{u"02.03 1 0/0"_s, soup, supper, snack} << 0;
        QTest::newRow("cancelled at the terminal") << QStringList{} << u"0"_s
                                                   << QStringList{soup, supper, snack} << 0;
        QTest::newRow("course changed at the terminal")
            << QStringList{} << u"2"_s << QStringList{u"02.03 2 1/0"_s, soup, supper, snack} << 0;
        QTest::newRow("cancelled at both") << QStringList{cancel} << u"0"_s
                                           << QStringList{soup, supper, snack} << 0;
        QTest::newRow("both changed: the desk's course stands")
            << QStringList{u"UPDATE tobjednavky SET Chod_Id = 2 WHERE Stravnik_Id = 7 AND "
                           "Chod_Id = 1"_s}
            << u"0"_s << QStringList{u"02.03 2 1/0"_s, soup, supper, snack} << 1;
        QTest::newRow("both changed: a dispensing stands")
            << QStringList{cancel} << u"A"_s << QStringList{u"02.03 1 1/1"_s, soup, supper, snack}
            << 1;
    }
    void threeWayMerge()
    {
        QFETCH(QStringList, desk);
        QFETCH(QString, monday);
        QFETCH(QStringList, orders);
        QFETCH(int, conflicts);
        ResetOrders();
        QTemporaryDir folder;
        TSimulatedRouter router(folder.path());
        TTerminalKD driver = Driver(folder.path());
        const QStringList sent = MarkSent(driver);
        QCOMPARE(sent.size(), 4);
        if (!desk.isEmpty())
            QVERIFY(ExecMulti(desk) >= 0);
        QStringList answer = sent.filter(QRegularExpression(u"^[QR]0007"_s));
        QCOMPARE(answer.size(), 2);
        for (QString &line : answer) {
            if (line.startsWith(u'Q'))
                line[TTerminalAnswer::DataStart] = monday.at(0);
        }
        router.Script(TSimulatedRouter::Counts(1, int(answer.size()), answer));
        QCOMPARE(driver.ReadBoarder(7), 1);
        QCOMPARE(Orders(7), orders);
        QCOMPARE(driver.LastConflicts(), conflicts);
        // What `velimo terminal status` tells of the last merge.
        const QList<TSentRecords::TMerge> merges = TSentRecords::LastMerges();
        QCOMPARE(merges.size(), 1);
        QCOMPARE(merges.constFirst().boarders, 1);
        QCOMPARE(merges.constFirst().conflicts, conflicts);
        // The terminal's answer is the base of the next merge: read again, nothing moves.
        router.Script(TSimulatedRouter::Counts(1, int(answer.size()), answer));
        QCOMPARE(driver.ReadBoarder(7), 1);
        QCOMPARE(Orders(7), orders);
    }

    // Another seat's save holds boarder 7's Monday lunch (changed to course 2) while the
    // terminal's cancellation of it is being written: the write waits for the save, reads the
    // database's side of the merge again and keeps the desk's course as a conflict. Merged from
    // what it read before the save committed, the cancellation would have deleted the desk's
    // order.
    void deskSaveInFlightStands()
    {
        ResetOrders();
        QTemporaryDir folder;
        TSimulatedRouter router(folder.path());
        TTerminalKD driver = Driver(folder.path());
        const QStringList sent = MarkSent(driver);
        QStringList answer = sent.filter(QRegularExpression(u"^[QR]0007"_s));
        QCOMPARE(answer.size(), 2);
        for (QString &line : answer)
            if (line.startsWith(u'Q'))
                line[TTerminalAnswer::DataStart] = u'0';

        std::unique_ptr<TDbConnection> seatB = m_db.Connect();
        std::optional<TTransaction> save(std::in_place, seatB.get());
        QVERIFY(save->Active());
        TADOQueryX update;
        update.SetConnection(seatB.get());
        QVERIFY(update.ExecText(u"UPDATE tobjednavky SET Chod_Id = 2 WHERE Stravnik_Id = 7 AND "
                                "Chod_Id = 1"_s)
                == 1);
        QTimer::singleShot(1000, [&save] { QVERIFY(save->Commit()); });
        router.Script(TSimulatedRouter::Counts(1, int(answer.size()), answer));
        QCOMPARE(driver.ReadBoarder(7), 1);
        QVERIFY(!save->Active());
        QCOMPARE(Orders(7), (QStringList{u"02.03 2 1/0"_s, u"03.03 5 2/0"_s, u"04.03 3 1/1"_s,
                                         u"10.03 4 1/0"_s}));
        QCOMPARE(driver.LastConflicts(), 1);
    }

    // Another seat brought the terminals' data back between this seat's look and its turn: the
    // terminals still answer with it, but it is not merged again (without its base it would be
    // merged against the database alone, and the desk's order added since would be deleted).
    void dataTakenBackByAnotherSeatIsNotMergedAgain()
    {
        ResetOrders();
        QTemporaryDir folder;
        TSimulatedRouter router(folder.path());
        TTerminalKD driver = Driver(folder.path());
        const QStringList sent = MarkSent(driver);
        QCOMPARE(sent.size(), 4);
        router.Script(TSimulatedRouter::Counts(1, 0));
        router.Script(TSimulatedRouter::Counts(1, int(sent.size()), sent));
        QCOMPARE(driver.Download(), 1);
        QVERIFY(ExecSQL(u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu, "
                        "KusuC1, ZdrojObj_Id, DatumObj) VALUES (7, '2026-03-03', 2, 3, 1, 1, 1, "
                        "CURDATE())"_s)
                == 1);
        const QStringList before = Orders(7);
        router.Script(TSimulatedRouter::Counts(1, 0));
        router.Script(TSimulatedRouter::Counts(1, int(sent.size()), sent));
        QCOMPARE(driver.Download(), 1);
        QCOMPARE(Orders(7), before);
        QVERIFY(before.contains(u"03.03 2 1/0"_s));
    }

    // Another seat saves an order while this one's download waits for the terminals' answer:
    // the terminals never saw it, and it survives the merge.
    void orderSavedDuringADownloadSurvives()
    {
        ResetOrders();
        QTemporaryDir folder;
        TSimulatedRouter router(folder.path());
        TTerminalKD driver = Driver(folder.path());
        const QStringList sent = MarkSent(driver);
        QCOMPARE(sent.size(), 4);
        std::unique_ptr<TDbConnection> seatB = m_db.Connect();
        QTimer::singleShot(150, [&seatB] {
            TADOQueryX insert;
            insert.SetConnection(seatB.get());
            insert.ExecText(u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, "
                            "Kusu, KusuC1, ZdrojObj_Id, DatumObj) VALUES (7, '2026-03-03', 2, 3, "
                            "1, 1, 1, CURDATE())"_s);
        });
        router.Script(TSimulatedRouter::Counts(1, 0));
        router.Script(TSimulatedRouter::Counts(1, int(sent.size()), sent, 600));
        QCOMPARE(driver.Download(), 1);
        QVERIFY(Orders(7).contains(u"03.03 2 1/0"_s));
        QCOMPARE(Text(u"SELECT CONCAT(DataVT, ':', (SELECT COUNT(*) FROM tterminalodeslano)) "
                      "FROM tzdrojeobj WHERE ZdrojObj_Id = 4"_s),
                 u"0:0"_s);
    }

    // Writing one boarder waits while another seat has the source: it goes once the other
    // lets go, and is refused only when the wait runs out.
    void oneBoarderWaitsForTheSource()
    {
        ResetOrders();
        QTemporaryDir folder;
        TSimulatedRouter router(folder.path());
        TTerminalKD driver = Driver(folder.path());
        driver.SetLockWait(1);
        std::unique_ptr<TDbConnection> seatB = m_db.Connect();
        std::optional<TNamedLock> held(std::in_place, TTerminalLock::Name(4), 0, seatB.get());
        QVERIFY(held->Held());
        QTimer::singleShot(400, [&held] { held.reset(); });
        router.Script(TSimulatedRouter::Counts(2, 0));
        QCOMPARE(driver.WriteBoarder(7), 1);
        QCOMPARE(router.Requests().size(), 1);

        held.emplace(TTerminalLock::Name(4), 0, seatB.get());
        QVERIFY(held->Held());
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(driver.WriteBoarder(7), int(TTerminalKD::SourceBusy));
        QVERIFY(waited.elapsed() >= 1000);
        QCOMPARE(router.Requests().size(), 1);

        // The refused boarder waits; the next exchange of the source writes him.
        QCOMPARE(TPendingBoarders::Of(4), QList<int>{7});
        held.reset();
        const QStringList answer = MarkSent(driver).filter(QRegularExpression(u"^[QR]0007"_s));
        QCOMPARE(answer.size(), 2);
        router.Script(TSimulatedRouter::Counts(1, int(answer.size()), answer));
        router.Script(TSimulatedRouter::Counts(2, 0));
        QCOMPARE(driver.ReadBoarder(7), 1);
        QCOMPARE(router.Requests().size(), 3);
        QVERIFY(router.Requests().constLast().startsWith(u"Q0007"_s));
        QVERIFY(TPendingBoarders::Of(4).isEmpty());
    }

    // A bulk change leaves many boarders waiting: they go in one packet of all their records,
    // those without a record (no chip, no such boarder) leave the list with nothing to write.
    void manyWaitingBoardersGoInPackets()
    {
        ResetOrders();
        QTemporaryDir folder;
        TSimulatedRouter router(folder.path());
        TTerminalKD driver = Driver(folder.path());
        const QStringList sent = MarkSent(driver);
        QCOMPARE(sent.size(), 4);
        QList<int> waiting{7, 8, 9, 11};
        for (int id = 100; id < 125; ++id)
            waiting << id;
        QVERIFY(TPendingBoarders::Add(4, waiting));
        QVERIFY(ExecSQL(u"DELETE FROM tobjednavky WHERE Stravnik_Id = 8"_s) >= 0);
        router.Script(TSimulatedRouter::Counts(4, 0));
        QCOMPARE(driver.FlushPending(), 1);
        QCOMPARE(router.Requests().size(), 1);
        const QStringList written = router.Requests().constFirst().split(u"\r\n"_s);
        QCOMPARE(written.size(), 4);
        QVERIFY(TPendingBoarders::Of(4).isEmpty());
        // What was written is the base of the next merge.
        TSentRecords::TData base;
        QVERIFY(TSentRecords::Load(4, base));
        QCOMPARE(base, TSentRecords::Parse(written));
    }

    void missingSourceStopsEverything()
    {
        QTemporaryDir folder;
        TTerminalKD driver = Driver(folder.path(), 77);
        QCOMPARE(driver.UpdateFromTerminal(), 10);
        QCOMPARE(driver.WriteBoarder(7), 10);
        QCOMPARE(driver.Download(), 10);
        QCOMPARE(driver.TransferToTerminal(QDate(2026, 3, 2), QDate(2026, 3, 9)), 10);
        QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    }

    // Reading one boarder asks by his number and chip and applies his answer.
    void readOneBoarder()
    {
        ResetOrders();
        QTemporaryDir folder;
        TSimulatedRouter router(folder.path());
        TTerminalKD driver = Driver(folder.path());
        router.Script(TSimulatedRouter::Counts(
            1, 1, {Line(u"Q"_s, 7, u"00000000000001"_s, QString(14, u'*'), QString(14, u'0'))}));
        QCOMPARE(driver.ReadBoarder(7), 1);
        QCOMPARE(router.Requests(), QStringList{u"P000700A1B2C3"_s});
        QCOMPARE(Orders(7), (QStringList{u"03.03 5 2/0"_s, u"10.03 4 1/0"_s, u"15.03 1 1/0"_s}));
    }

    // One boarder read through the router: only what the answer contradicts is rewritten.
    // Sent for boarder 7 as the orders stand: O "10000000000000", S none, V "00C00000000000".
    void mergeFromTheTerminal_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("lunch");
        QTest::addColumn<QString>("breakfast");
        QTest::addColumn<QStringList>("orders");
        QTest::addColumn<QString>("logged");
        const QString stars = QString(14, u'*');
        const QString lunch = u"10000000000000"_s;
        const QString monday = u"02.03 1 1/0 v3 z1 20.02"_s;
        const QString soup = u"03.03 5 2/0 v3 z1 20.02"_s;
        const QString supper = u"04.03 3 1/1 v3 z1 20.02"_s;
        const QString snack = u"10.03 4 1/0 v3 z1 20.02"_s;
        const QString zeroOrder = u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, "
                                  "Vydejna_Id, Kusu, ZdrojObj_Id, DatumObj) VALUES (7, "
                                  "'2026-03-05', 2, 1, 0, 1, '2026-02-20')"_s;
        QTest::newRow("the answer as sent changes nothing")
            << QStringList{} << lunch << stars << QStringList{monday, soup, supper, snack}
            << QString();
        QTest::newRow("two pieces are kept")
            << QStringList{u"UPDATE tobjednavky SET Kusu = 2, KusuC1 = 2 WHERE Stravnik_Id = 7 AND "
                           "Chod_Id = 1"_s}
            << lunch << stars << QStringList{u"02.03 1 2/0 v3 z1 20.02"_s, soup, supper, snack}
            << QString();
        QTest::newRow("a zero order is kept")
            << QStringList{zeroOrder} << lunch << stars
            << QStringList{monday, soup, supper, u"05.03 2 0/0 v1 z1 20.02"_s, snack} << QString();
        QTest::newRow("a zero order ordered at the terminal gets one piece")
            << QStringList{zeroOrder} << u"10020000000000"_s << stars
            << QStringList{monday, soup, supper, u"05.03 2 1/0 v1 z1 20.02"_s, snack} << QString();
        QTest::newRow("cancelled at the terminal") << QStringList{} << u"00000000000000"_s << stars
                                                   << QStringList{soup, supper, snack} << QString();
        QTest::newRow("new at the terminal lands on the default serving point")
            << QStringList{} << u"10000000200000"_s << stars
            << QStringList{monday, soup, supper, u"10.03 2 1/0 v2 z4 dnes"_s, snack} << QString();
        QTest::newRow("dispensing is updated")
            << QStringList{} << u"A0000000000000"_s << stars
            << QStringList{u"02.03 1 1/1 v3 z1 20.02"_s, soup, supper, snack} << QString();
        QTest::newRow("another course chosen at the terminal")
            << QStringList{} << u"20000000000000"_s << stars
            << QStringList{u"02.03 2 1/0 v2 z4 dnes"_s, soup, supper, snack} << QString();
        QTest::newRow("a second course of the slot stays beside the one sent")
            << QStringList{u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, "
                           "Kusu, KusuC1, ZdrojObj_Id, DatumObj) VALUES (7, '2026-03-02', 2, 3, 1, "
                           "1, 1, '2026-02-20')"_s}
            << u"20000000000000"_s << stars
            << QStringList{monday, u"02.03 2 1/0 v3 z1 20.02"_s, soup, supper, snack} << QString();
        QTest::newRow("a number two courses share leaves the day alone")
            << QStringList{} << lunch << u"10000000000000"_s
            << QStringList{monday, soup, supper, snack} << u"neodpovídá právě jeden chod"_s;
        QTest::newRow("a lower-case letter is logged, not written")
            << QStringList{} << u"a0000000000000"_s << stars
            << QStringList{monday, soup, supper, snack} << u"nedefinovaný znak"_s;
    }

    void mergeFromTheTerminal()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, lunch);
        QFETCH(QString, breakfast);
        QFETCH(QStringList, orders);
        QFETCH(QString, logged);
        ResetOrders();
        if (!setup.isEmpty())
            QVERIFY(ExecMulti(setup) >= 0);
        QTemporaryDir folder;
        TSimulatedRouter router(folder.path());
        TTerminalKD driver = Driver(folder.path());
        QStringList log;
        driver.SetOnLog([&log](const QString &text, int) { log << text; });
        router.Script(TSimulatedRouter::Counts(
            1, 1, {Line(u"Q"_s, 7, lunch, breakfast, u"00C00000000000"_s)}));
        QCOMPARE(driver.ReadBoarder(7), 1);
        QCOMPARE(router.Requests(), QStringList{u"P000700A1B2C3"_s});
        QCOMPARE(Placed(7), orders);
        // Whatever was merged is split again: every order of a charged course adds up.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tobjednavky WHERE Stravnik_Id = 7 AND Chod_Id <> 5 "
                      "AND KusuC1 + KusuC2 <> Kusu"_s),
                 u"0"_s);
        if (!logged.isEmpty())
            QVERIFY2(log.join(u'\n').contains(logged), qPrintable(log.join(u'\n')));
    }

    // A record holds one piece of one course per day and slot: an order beyond that is named in
    // the export log and counted, and the terminal gets one piece of it.
    void uncarriedOrdersAreNoted()
    {
        ResetOrders();
        QVERIFY(ExecMulti(QStringList{
                    u"UPDATE tobjednavky SET Kusu = 2 WHERE Stravnik_Id = 7 AND Chod_Id = 1"_s,
                    u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu) "
                    "VALUES (7, '2026-03-03', 1, 1, 1), (7, '2026-03-03', 2, 1, 1)"_s})
                >= 0);
        QTemporaryDir folder;
        TTerminalKD driver = Driver(folder.path());
        QStringList log;
        driver.SetOnLog([&log](const QString &text, int) { log << text; });
        TRecordNotes notes;
        const QStringList lines = driver.Records(QDate(2026, 3, 2), QDate(2026, 3, 9), 0, &notes);
        QCOMPARE(notes.uncarried, QList<int>{7});
        QCOMPARE(lines.value(0).mid(14, 14), u"12000000000000"_s);
        QVERIFY2(log.join(u'\n').contains(
                     u"Strávník 7: záznam terminálu nepřenese celé objednávky: 2.3.2026 O (více "
                     "kusů), 3.3.2026 O (více chodů)"_s),
                 qPrintable(log.join(u'\n')));
        QCOMPARE(notes.skipped.size(), 1);
        QCOMPARE(notes.skipped.constFirst().first, 12345);
    }

    // A monthly limit counts from the first of the month: a download in the second half of March
    // splits the whole month again, so ten subsidised lunches before the weeks and ten in them
    // give fifteen subsidised, not twenty.
    void downloadSplitsWholeMonths()
    {
        ResetOrders();
        QVERIFY(
            ExecMulti(QStringList{
                u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt, CisloKateg, PocetDot, DM) "
                "VALUES (2, 'Limit', 2, 15, 1)"_s,
                u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, DotChod, "
                "PocetKusuDo, Cena1VcetneDPH, Cena2VcetneDPH) VALUES (2, 1, '2026-01-01', 1, "
                "99, 30, 60)"_s,
                u"INSERT INTO tcipy (Cip_Id, CipKod, CipStav) VALUES (6, '66778899', 0)"_s,
                u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno) "
                "VALUES (20, 'Limitní', 'Ema')"_s,
                u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, Kategorie_Id, Cip_Id) "
                "VALUES (20, '2026-01-01', 2, 6)"_s,
                // Ten weekdays from 2 to 13 March charged subsidised, ten more in the weeks
                // from 16 March not split yet.
                u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu, "
                "KusuC1, KusuC2) SELECT 20, d, 1, 1, 1, IF(d < '2026-03-16', 1, 0), 0 FROM "
                "(SELECT '2026-03-02' + INTERVAL n DAY AS d FROM (SELECT 0 n UNION SELECT 1 "
                "UNION SELECT 2 UNION SELECT 3 UNION SELECT 4 UNION SELECT 7 UNION SELECT 8 "
                "UNION SELECT 9 UNION SELECT 10 UNION SELECT 11 UNION SELECT 14 UNION SELECT "
                "15 UNION SELECT 16 UNION SELECT 17 UNION SELECT 18 UNION SELECT 21 UNION "
                "SELECT 22 UNION SELECT 23 UNION SELECT 24 UNION SELECT 25) k) days"_s,
                u"UPDATE tzdrojeobj SET DataVT = 1, Datum1 = '2026-03-16', Datum2 = "
                "'2026-03-23' WHERE ZdrojObj_Id = 4"_s})
            >= 0);
        QCOMPARE(Text(u"SELECT SUM(KusuC1) FROM tobjednavky WHERE Stravnik_Id = 20"_s), u"10"_s);
        QTemporaryDir folder;
        TSimulatedRouter router(folder.path());
        TTerminalKD driver = Driver(folder.path());
        router.Script(TSimulatedRouter::Counts(1, 0));
        router.Script(
            TSimulatedRouter::Counts(1, 1,
                                     {u"Q002066778899"_s + u"0AAAAA00AAAAA00"_s + QString(28, u'*')
                                      + u"Limitni_Ema   2"_s + TTerminalKD::BalanceText(0)}));
        QCOMPARE(driver.Download(), 1);
        QCOMPARE(Text(u"SELECT CONCAT(SUM(VydanoKusu), ' ', SUM(KusuC1), ' ', SUM(KusuC2)) FROM "
                      "tobjednavky WHERE Stravnik_Id = 20"_s),
                 u"10 15 5"_s);
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM tobjednavky WHERE Stravnik_Id = 20"_s,
                                      u"DELETE FROM tstravnici WHERE Stravnik_Id = 20"_s})
                >= 0);
    }

    // A statement failing in the middle of a boarder leaves him as he was.
    void failedRewriteKeepsTheBoarder()
    {
        ResetOrders();
        const QStringList before = Orders(7);
        TTerminalAnswer answer(u"insert into no_such_table values (%0:d)"_s, 4);
        TDialogScript script;
        script.Expect(u"no_such_table"_s, u"Ok"_s);
        QCOMPARE(answer.Apply(
                     {Line(u"Q"_s, 7, u"20000000000000"_s, QString(14, u'*'), QString(14, u'*'))},
                     QDate(2026, 3, 2), QDate(2026, 3, 9)),
                 99);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(Orders(7), before);
    }

    // The terminals' answer becomes the base of the next merge with each boarder's orders, in
    // one commit: boarder 7's cancellation is written and so is his base; boarder 8's new
    // order fails, and his base stays what the terminals were given, so the next answer is
    // merged against what they really held.
    void baseMovesWithTheOrders()
    {
        ResetOrders();
        QTemporaryDir folder;
        TTerminalKD driver = Driver(folder.path());
        const QStringList sent = MarkSent(driver);
        QStringList answer = sent.filter(QRegularExpression(u"^[QR]000[78]"_s));
        QCOMPARE(answer.size(), 3);
        for (QString &line : answer) {
            if (line.startsWith(u"Q0007"_s))
                line[TTerminalAnswer::DataStart] = u'0';
            if (line.startsWith(u"Q0008"_s))
                line[TTerminalAnswer::DataStart] = u'1';
        }
        const TSentRecords::TData before = TSentRecords::Parse(sent);
        TTerminalAnswer merge(u"insert into no_such_table values (%0:d)"_s, 4);
        merge.SetThreeWay(before, before);
        TDialogScript script;
        script.Expect(u"no_such_table"_s, u"Ok"_s);
        QCOMPARE(merge.Apply(answer, QDate(2026, 3, 2), QDate(2026, 3, 9)), 99);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(Orders(7), (QStringList{u"03.03 5 2/0"_s, u"04.03 3 1/1"_s, u"10.03 4 1/0"_s}));
        QCOMPARE(Orders(8), QStringList{u"05.03 1 1/0"_s});

        TSentRecords::TData base;
        QVERIFY(TSentRecords::Load(4, base));
        const TSentRecords::TData answered = TSentRecords::Parse(answer);
        QCOMPARE(base.value(7), answered.value(7));
        QCOMPARE(base.value(8), before.value(8));
        QVERIFY(base.value(8) != answered.value(8));
    }

    // On-line work does nothing and always succeeds; the chip states change all the same, and
    // unblocking leaves a lost chip lost.
    void layerOnline()
    {
        ResetOrders();
        QVERIFY(ExecSQL(u"UPDATE tcipy SET CipStav = 0 WHERE Cip_Id = 4"_s) >= 0);
        TAktualizaceStrav layer;
        layer.SetMode(TAktualizaceStrav::Online);
        TDialogScript script;
        QVERIFY(layer.Transfer(QDate(2026, 3, 2), QDate(2026, 3, 9)));
        QVERIFY(layer.Download() && layer.Update() && layer.ReadBoarder(7)
                && layer.WriteBoarder(7));
        QVERIFY(!layer.DataInTerminal());
        QVERIFY(layer.BlockChip(9));
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(CipStav ORDER BY Cip_Id) FROM tcipy WHERE Cip_Id IN "
                      "(4, 5)"_s),
                 u"2,2"_s);
        QVERIFY(ExecSQL(u"UPDATE tcipy SET CipStav = 3 WHERE Cip_Id = 5"_s) >= 0);
        QVERIFY(layer.UnblockChip(9));
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(CipStav ORDER BY Cip_Id) FROM tcipy WHERE Cip_Id IN "
                      "(4, 5)"_s),
                 u"0,3"_s);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
    }

    // Through the router: with the data in the PC a boarder is neither read nor written; a send
    // over data still in the terminals is refused; an unanswered write is an error, not success.
    void layerRouter()
    {
        ResetOrders();
        QTemporaryDir folder;
        TSimulatedRouter router(folder.path());
        TTerminalKD driver = Driver(folder.path());
        TAktualizaceStrav layer;
        layer.SetMode(TAktualizaceStrav::Router);
        layer.SetRouterDriver(&driver);
        {
            TDialogScript script;
            QVERIFY(layer.ReadBoarder(7) && layer.WriteBoarder(7));
            QVERIFY(router.Requests().isEmpty());
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QVERIFY(ExecSQL(u"UPDATE tzdrojeobj SET DataVT = 1 WHERE ZdrojObj_Id = 4"_s) >= 0);
        QVERIFY(layer.DataInTerminal());
        {
            TDialogScript script;
            script.Expect(u"Chyba při komunikaci s terminálem !!!"_s, u"Ok"_s);
            QVERIFY(!layer.Transfer(QDate(2026, 3, 2), QDate(2026, 3, 9)));
            QVERIFY(router.Requests().isEmpty());
            script.Expect(u"Chyba pri komunikaci s terminalem !!!"_s, u"Ok"_s);
            QVERIFY(!layer.WriteBoarder(7));
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        {
            // Without a chip a boarder is nobody to the terminals: nothing to read or write, and
            // no error after every save. A number too long for the record is refused by name.
            TDialogScript script;
            QVERIFY(layer.WriteBoarder(11));
            QVERIFY(layer.ReadBoarder(11));
            script.Expect(u"číslo strávníka má více než čtyři číslice"_s, u"Ok"_s);
            QVERIFY(!layer.WriteBoarder(12345));
            QVERIFY(router.Requests().isEmpty());
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        router.Script(TSimulatedRouter::Counts(2, 0));
        TDialogScript script;
        QVERIFY(layer.WriteBoarder(7));
        QCOMPARE(router.Requests().size(), 1);
        QVERIFY(router.Requests().constFirst().startsWith(u"Q0007"_s));
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
    }

    // The queue: what each command writes, the answers it takes, and a late answer after "Ano".
    void queueCommands()
    {
        std::unique_ptr<TDbConnection> own = m_db.Connect();
        QVERIFY(own && own->IsOpen());
        TSimulatedExecutor executor(own.get());
        TIOTerminal queue(4);
        TDialogScript script;

        executor.Script(TSimulatedExecutor::Result(1));
        QCOMPARE(queue.TransferToTerminal(QDate(2026, 3, 16), QDate(2026, 3, 23)), 1);
        executor.Script(TSimulatedExecutor::Result(1));
        QCOMPARE(queue.TransferToTerminal(QDate(), QDate(2026, 3, 23)), 1);
        TSimulatedExecutor::TAnswer status = TSimulatedExecutor::Result(2);
        status.week1 = QDate(2026, 4, 6);
        status.week2 = QDate(2026, 4, 13);
        executor.Script(status);
        QVERIFY(!queue.QueryStatus());
        QCOMPARE(queue.Week1(), QDate(2026, 4, 6));
        QCOMPARE(queue.Week2(), QDate(2026, 4, 13));
        TSimulatedExecutor::TAnswer time = TSimulatedExecutor::Result(1);
        time.terminalTime = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9));
        executor.Script(time);
        QCOMPARE(queue.GetTerminalDateTime(), time.terminalTime);
        executor.Script(TSimulatedExecutor::Result(1));
        QCOMPARE(queue.WriteBoarder(7), 1);
        executor.Script(TSimulatedExecutor::Result(9));
        QCOMPARE(queue.SetBlocking(1), 9);
        QCOMPARE(queue.SetBlocking(4), 0);

        const QList<TSimulatedExecutor::TCommand> taken = executor.Taken();
        QCOMPARE(taken.size(), 6);
        QCOMPARE(taken[0].type, 5);
        QCOMPARE(taken[0].week1, QDate(2026, 3, 16));
        QCOMPARE(taken[0].week2, QDate(2026, 3, 23));
        QVERIFY(taken[0].stamped);
        QVERIFY(!taken[1].week1.isValid() && !taken[1].week2.isValid());
        QCOMPARE(taken[4].type, 2);
        QCOMPARE(taken[4].boarderId, 7);
        QCOMPARE(taken[4].sourceId, 4);
        QCOMPARE(taken[4].priority, 1);
        QCOMPARE(taken[5].type, 12);
        QVERIFY(queue.IsDataInTerminal());
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QVERIFY(ExecSQL(u"UPDATE tzdrojeobj SET DataVT = 0 WHERE ZdrojObj_Id = 4"_s) >= 0);
    }

    void queueTimeout()
    {
        std::unique_ptr<TDbConnection> own = m_db.Connect();
        TSimulatedExecutor executor(own.get());
        TIOTerminal queue(4);
        {
            // Answered after the first wait of about two seconds ran out and "Ano" was chosen.
            executor.Script(TSimulatedExecutor::Result(1, 2600));
            TDialogScript script;
            script.Expect(u"Timeout : 1 s"_s, u"Ano"_s);
            QCOMPARE(queue.SetBlocking(0), 1);
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        {
            TSimulatedExecutor::TAnswer never;
            never.silent = true;
            executor.Script(never);
            TDialogScript script;
            script.Expect(u"Opakovat příkaz ?"_s, u"Ne"_s);
            // The question is asked with the source free for the other seats.
            QString lockWhileAsking;
            SetDialogHook([&](const QString &message, int, const QString &) {
                if (message.contains(u"Opakovat příkaz ?"_s))
                    lockWhileAsking = Text(u"SELECT IS_FREE_LOCK(%1)"_s.arg(
                        TNamedLock::ServerName(TTerminalLock::Name(4))));
            });
            QCOMPARE(queue.ReadBoarder(7), 0);
            SetDialogHook({});
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
            QCOMPARE(lockWhileAsking, u"1"_s);
            QCOMPARE(Text(u"SELECT Vysledek FROM tpovelyio WHERE PovelyIO_Id = %1"_s.arg(
                         queue.LastCommandId())),
                     u"0"_s);
        }
    }

private:
    TProgramDatabase m_db{u"terminals"_s};
};

QTEST_GUILESS_MAIN(TstTerminals)
#include "tst_terminals.moc"

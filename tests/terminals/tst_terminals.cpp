#include "TDialogScript.h"
#include "TProgramDatabase.h"
#include "TSimulatedExecutor.h"
#include "TSimulatedRouter.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "prices/TKonto.h"
#include "terminals/TAktualizaceStrav.h"
#include "terminals/TIOTerminal.h"
#include "terminals/TTerminalAnswer.h"
#include "terminals/TTerminalKD.h"

#include <QFile>
#include <QTemporaryDir>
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
                u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu, "
                "VydanoKusu) VALUES (7, '2026-03-02', 1, 3, 1, 0), (7, '2026-03-04', 3, 3, 1, 1), "
                "(7, '2026-03-10', 4, 3, 1, 0), (7, '2026-03-03', 5, 3, 2, 0), "
                "(8, '2026-03-05', 1, 1, 1, 0)"_s,
                u"UPDATE tzdrojeobj SET DataVT = 0, Datum1 = '2026-03-02', Datum2 = "
                "'2026-03-09' WHERE ZdrojObj_Id = 4"_s})
            >= 0);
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
                u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno) "
                "VALUES (7, 'Novák', 'Jan'), (8, 'Černá', 'Eva'), (12345, 'Dlouhý', 'Petr'), "
                "(9, 'Malý', 'Ota')"_s,
                u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, PlatnostDo, Kategorie_Id, "
                "Cip_Id, Vydejna_Id) VALUES (7, '2026-01-01', NULL, 1, 1, 3), "
                "(8, '2026-01-01', NULL, 1, 2, 1), (12345, '2026-01-01', NULL, 1, 3, 1), "
                "(9, '2025-01-01', '2025-12-31', 1, 4, 1), (9, '2026-01-01', NULL, 1, 5, 1)"_s,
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
        router.Script(TSimulatedRouter::Counts(1, 4));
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
        QCOMPARE(Text(u"SELECT CONCAT(Vydejna_Id, ' ', ZdrojObj_Id) FROM tobjednavky WHERE "
                      "Stravnik_Id = 7 AND Chod_Id = 2"_s),
                 u"3 4"_s);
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

    void rewriteRules_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("orders");
        QTest::addColumn<QString>("logged");
        const QString stars = QString(14, u'*');
        const QStringList untouched{u"02.03 1 1/0"_s, u"03.03 5 2/0"_s, u"04.03 3 1/1"_s,
                                    u"10.03 4 1/0"_s};
        QTest::newRow("all asterisks leave the boarder alone")
            << QStringList{Line(u"Q"_s, 7, stars, stars, stars)} << untouched << QString();
        QTest::newRow("a line of another kind is skipped")
            << QStringList{Line(u"X"_s, 7, u"10000000000000"_s, stars, stars)} << untouched
            << u"Neznámý řádek"_s;
        QTest::newRow("a number two courses share writes nothing")
            << QStringList{Line(u"Q"_s, 7, stars, u"10000000000000"_s, stars)}
            << QStringList{u"03.03 5 2/0"_s, u"10.03 4 1/0"_s} << u"neodpovídá právě jeden chod"_s;
        QTest::newRow("a lower-case letter is logged, not written")
            << QStringList{Line(u"Q"_s, 7, u"a0000000000000"_s, stars, stars)}
            << QStringList{u"03.03 5 2/0"_s, u"10.03 4 1/0"_s} << u"nedefinovaný znak"_s;
        QTest::newRow("the second line does not undo the first")
            << QStringList{Line(u"Q"_s, 7, u"B0000000000000"_s, stars, stars),
                           Line(u"R"_s, 7, u"01000000000000"_s, stars, stars)}
            << QStringList{u"02.03 2 1/1"_s, u"03.03 4 1/0"_s, u"03.03 5 2/0"_s} << QString();
    }

    void rewriteRules()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, orders);
        QFETCH(QString, logged);
        ResetOrders();
        QStringList log;
        TTerminalAnswer answer(ReadTerminal(u"ComDelete"_s), ReadTerminal(u"ComInsert"_s), 4,
                               [&log](const QString &text) { log << text; });
        QCOMPARE(answer.Apply(lines, QDate(2026, 3, 2), QDate(2026, 3, 9)), 1);
        QCOMPARE(Orders(7), orders);
        if (!logged.isEmpty())
            QVERIFY2(log.join(u'\n').contains(logged), qPrintable(log.join(u'\n')));
    }

    // A statement failing in the middle of a boarder leaves him as he was.
    void failedRewriteKeepsTheBoarder()
    {
        ResetOrders();
        const QStringList before = Orders(7);
        TTerminalAnswer answer(ReadTerminal(u"ComDelete"_s),
                               u"insert into no_such_table values (%0:d)"_s, 4);
        TDialogScript script;
        script.Expect(u"no_such_table"_s, u"Ok"_s);
        QCOMPARE(answer.Apply(
                     {Line(u"Q"_s, 7, u"20000000000000"_s, QString(14, u'*'), QString(14, u'*'))},
                     QDate(2026, 3, 2), QDate(2026, 3, 9)),
                 99);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(Orders(7), before);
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
            QCOMPARE(queue.ReadBoarder(7), 0);
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
            QCOMPARE(Text(u"SELECT Vysledek FROM tpovelyio WHERE PovelyIO_Id = %1"_s.arg(
                         queue.LastCommandId())),
                     u"0"_s);
        }
    }

private:
    QString ReadTerminal(const QString &key) const;

    TProgramDatabase m_db{u"terminals"_s};
};

#include "base/NamedTexts.h"

QString TstTerminals::ReadTerminal(const QString &key) const
{
    return ReadNamedText(m_db.MainSetFile(), u"Terminal"_s, key).toLower();
}

QTEST_GUILESS_MAIN(TstTerminals)
#include "tst_terminals.moc"

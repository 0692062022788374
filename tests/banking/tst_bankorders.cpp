#include "TProgramDatabase.h"
#include "TStatementWriter.h"
#include "banking/TImportPlatby.h"
#include "banking/TBankOrders.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryTorvik.h"
#include "data/TDbConnection.h"
#include "data/TMoneyLog.h"
#include "base/DecimalRounding.h"
#include "data/TSQLFuncions.h"
#include "prices/TKonto.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The statements behind the bank order files on a small canteen, and what a run with problems
// leaves behind.
class TstBankOrders : public QObject
{
    Q_OBJECT

private:
    TBankOrders Orders(bool bezDotace = false) const
    {
        return TBankOrders({m_db.MainSetFile(), [bezDotace] { return bezDotace; }, m_dir.path()});
    }

    TExportPlateb::TTransferInput TransferInput() const
    {
        TExportPlateb::TTransferInput input;
        input.canteen = *Orders().Canteen();
        input.constantSymbol = u"558"_s;
        input.message = u"Přeplatek"_s;
        input.due = QDate(2026, 4, 2);
        input.now = QDateTime(QDate(2026, 4, 1), QTime(8, 0));
        return input;
    }

    // Stravnik_id → amount of "UhradaBK" as of the day with the clause (and the branches).
    QHash<int, double> Transfer(const QString &clause, const QDate &asOf, bool c1 = false,
                                const QString &branches = {}) const
    {
        TADOQueryTorvik query(nullptr, u"UhradaBK"_s);
        const TFmtArgs args = {TSqlFragment{clause}, asOf, TSqlFragment{branches}};
        if (!query.DataSQLOpen(m_db.MainSetFile(), u"SQLCommand"_s, 3, args,
                               c1 ? u"UhradaBK_C1"_s : u"UhradaBK"_s))
            return {};
        QHash<int, double> amounts;
        for (query.First(); !query.Eof(); query.Next())
            amounts.insert(query.AsIntegerDef(u"Stravnik_id"_s), query.AsFloatDef(u"Zustatekkont"_s));
        return amounts;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        // Balances as of 31 March: 1 has 0,01 (class 11), 2 has 549 and 3 has 550 (class 1),
        // 4 owes 100 and collects by "Inkaso" (at most 80), 5 owes 20 below his minimum 50,
        // 6 owes 10 without a bank code, 7 left in 2025 with 30 (class 11). Boarder 1 pays
        // 1000 in April, after the day.
        QVERIFY(ExecMulti(QStringList{
            u"DELETE FROM tzpusobplatby"_s, u"DELETE FROM tdruhplatby"_s,
            u"INSERT INTO tzpusobplatby (ZpusobPlatby_Id, ZpusobPlatbyTxt, ZpusobPlabtyHotovost) VALUES "
            "(1, 'Hotovost', 1), (5, 'Inkaso', 5)"_s,
            u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp, DruhPlatbyKonto) VALUES "
            "(1, 'Stravné', 1, 1)"_s,
            u"INSERT INTO ttridy (Trida_Id, TridaTxt) VALUES (1, '1.A'), (11, 'Odchod'), (50, 'Chybné účty')"_s,
            u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu) VALUES (1, 'Oběd', 'O', 1)"_s,
            u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt) VALUES (1, 'Žáci')"_s,
            u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, Cena1VcetneDPH, Cena2VcetneDPH) VALUES "
            "(1, 1, '2025-01-01', 30, 60)"_s,
            u"INSERT INTO dodavatel (nazev, cislo_uctu, kod_banky, provozovna) VALUES "
            "('Školní jídelna', '27-4455678', '0100', 1)"_s,
            u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno, InkMin, InkMax) VALUES "
            "(1, 'Adam', 'Jan', 0, 0), (2, 'Bureš', 'Petr', 0, 0), (3, 'Cibulka', 'Ota', 0, 0), "
            "(4, 'Dolejš', 'Eva', 0, 80), (5, 'Elias', 'Jiří', 50, 0), (6, 'Fiala', 'Ivo', 0, 0), "
            "(7, 'Gregor', 'Aleš', NULL, NULL)"_s,
            u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, PlatnostDo, Kategorie_Id, Trida_Id, "
            "ZpusobPlatbyMenu_Id, StravnikVarSymbol, StravnikSpecSymbol, StravnikPredcisli, "
            "StravnikCisloUctu, StravnikKodBanky) VALUES "
            "(1, '2026-01-01', NULL, 1, 11, 1, '101', '', '', '19-123', '0800'), "
            "(2, '2026-01-01', NULL, 1, 1, 1, '102', '', NULL, '123', '0800'), "
            "(3, '2025-09-01', '2025-12-31', 1, 5, 1, '103', '', NULL, '123', '0800'), "
            "(3, '2026-01-01', NULL, 1, 1, 1, '103', '9', '35', '1234567899', '0300'), "
            "(4, '2026-01-01', NULL, 1, 5, 5, '104', '', '', '2000145399', '0800'), "
            "(5, '2026-01-01', NULL, 1, 5, 5, '105', '', '', '123', '0800'), "
            "(6, '2026-01-01', NULL, 1, 5, 5, '106', '', '', '123', ''), "
            "(7, '2025-01-01', '2025-06-30', 1, 11, 1, '107', '', '', '123', '0800')"_s,
            u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Kusu, KusuC1, KusuC2) VALUES "
            "(4, '2026-03-02', 1, 5, 5, 0), (5, '2026-03-02', 1, 1, 1, 0), (6, '2026-03-02', 1, 1, 1, 0), "
            "(2, '2026-03-03', 1, 1, 0, 1), (3, '2026-03-03', 1, 1, 0, 1)"_s,
            u"INSERT INTO tuzaverka (Stravnik_Id, DatumUzaverky, ZustatekKontaUz) VALUES "
            "(7, '2025-06-30', 30)"_s,
            u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, Castka, DruhPlatby_Id) VALUES "
            "(1, '2026-02-01', 0.01, 1), (2, '2026-02-01', 609, 1), (3, '2026-02-01', 610, 1), "
            "(4, '2026-02-01', 50, 1), (5, '2026-02-01', 10, 1), (6, '2026-02-01', 20, 1), "
            "(1, '2026-04-05', 1000, 1)"_s}) >= 0);
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    // Every case starts without batches: a batch left waiting keeps its boarders out.
    void init() { QVERIFY(ExecMulti(QStringList{u"DELETE FROM tdavky"_s, u"DELETE FROM tdavkyradky"_s}) >= 0); }

    // A batch the bank has paid in part stays: cancelled, the next batch would order the boarders
    // it paid again.
    void partlySettledBatchStays()
    {
        const qint64 batch = InsertGetIdFmt(u"INSERT INTO tdavky (Typ, Datum, Pocet, Castka, Stav) "
                                            "VALUES (2, '2026-03-01', 2, 100, 0)"_s,
                                            {});
        QVERIFY(ExecSQLFmt(u"INSERT INTO tdavkyradky (Davka_Id, Stravnik_Id, Castka, Platba_Id) "
                           "VALUES (%0:d, 1, 50, 999), (%0:d, 2, 50, NULL)"_s,
                           {batch})
                == 2);
        QCOMPARE(Orders().CancelBatch(int(batch)),
                 u"Dávka %1 je již zčásti vyrovnána (1 z 2 řádků), zrušit ji nelze."_s.arg(batch));
        QCOMPARE(TSQLFuncions().FirstText(
                     u"SELECT Stav FROM tdavky WHERE Davka_Id = %1"_s.arg(batch)),
                 u"0"_s);
    }

    // A refund paid after the day lowers what a run as of that day pays back: never more than
    // the account holds now, so a run as of an earlier day pays nothing twice.
    void refundNeverAboveThePresent()
    {
        QVERIFY(ExecSQL(u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, Castka, DruhPlatby_Id) "
                        "VALUES (3, '2026-04-10', -30, 1)"_s)
                == 1);
        const QHash<int, double> selected = Transfer(
            TBankOrders::TransferClause, QDate(2026, 3, 31), false, TBankOrders::TransferBranches);
        QVERIFY(ExecSQL(u"DELETE FROM tplatby WHERE DatumPlatby = '2026-04-10'"_s) == 1);
        // Boarder 3 held 550 as of the day; 30 went back since: 520 less the 500 kept is 20,
        // below the minimum of 50.
        QCOMPARE(selected, (QHash<int, double>{{1, 0.01}, {7, 30.0}}));
    }

    // The fixed selection: class 11 from 0,01 on, class 1 keeps 500 and pays back from 50 on
    // (boarder 2's 549 would pay 49: left out); the leaver with his latest period; nothing dated
    // after the day counts.
    void transferSelection()
    {
        const QHash<int, double> selected = Transfer(
            TBankOrders::TransferClause, QDate(2026, 3, 31), false, TBankOrders::TransferBranches);
        QCOMPARE(selected, (QHash<int, double>{{1, 0.01}, {3, 50.0}, {7, 30.0}}));
        const TExportPlateb::TFile file = Orders().Transfer(TransferInput(), QDate(2026, 3, 31));
        QVERIFY2(file.refusal.isEmpty(), qPrintable(file.refusal));
        QVERIFY2(file.problems.isEmpty(), qPrintable(file.problems.join(u'\n')));
        // Class 1 keeps 500 on the account: boarder 3 gets 50.
        QCOMPARE(file.count, 3);
        QCOMPARE(file.totalHellers, qint64(8001));
        // Boarder 3's account with the prefix of his current period.
        QVERIFY(file.bytes.contains("03000000351234567899"));
    }

    // The balance is the account statement's, for every boarder, with and without subsidies.
    void balancesEqualTheAccount_data()
    {
        QTest::addColumn<bool>("bezDotace");
        QTest::newRow("subsidised") << false;
        QTest::newRow("without subsidies") << true;
    }
    void balancesEqualTheAccount()
    {
        QFETCH(bool, bezDotace);
        const QHash<int, double> all = Transfer(u"WHERE 1 = 1"_s, QDate(9999, 12, 31), bezDotace);
        QCOMPARE(all.size(), 7);
        const TKonto konto(m_db.MainSetFile(), [bezDotace] { return bezDotace; });
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            QCOMPARE(it.value(), *konto.AccountBalance(it.key()));
    }

    // Only the debt of boarders paying by "Inkaso" with an account and a bank code, capped at
    // their maximum and left out below their minimum; the total is that of the rows written.
    void collection()
    {
        const TExportPlateb::TFile file = Orders().Collection(
            u"0308"_s, QDate(2026, 4, 10), QDateTime(QDate(2026, 4, 1), QTime(8, 0)));
        QVERIFY2(file.refusal.isEmpty(), qPrintable(file.refusal));
        QCOMPARE(file.count, 1);
        QCOMPARE(file.totalHellers, qint64(8000));
        QVERIFY(file.bytes.contains("000000-2000145399 000000008000 0000000104 08000308"));
        // The statement also serves inside the sum the collection page once asked for.
        TADOQueryTorvik sum(nullptr, u"Inkaso"_s);
        QVERIFY(sum.DataSQLOpen(m_db.MainSetFile(), u"SQLCommand"_s, 1, {QDate(2026, 4, 1)},
                                u"Inkaso"_s));
        const QString statement = sum.SQL();
        QVERIFY(!statement.isEmpty());
        TADOQueryTorvik wrapped(nullptr, u"Inkaso"_s);
        QVERIFY(wrapped.OpenText(u"select sum(zaplat)as zaplatsum from("_s + statement + u")as sm"_s));
        QCOMPARE(wrapped.AsFloatDef(u"zaplatsum"_s), 80.0);
    }

    // "velimo bank orders" as a technician runs it, in a folder of its own.
    void command_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QString>("writes");
        QTest::newRow("no file kind") << QStringList{} << 2 << u"chybí inkaso nebo uhrada"_s << QString();
        QTest::newRow("wrong date") << QStringList{u"inkaso"_s, u"--due"_s, u"31.2.2026"_s} << 2
                                    << u"chybné datum 31.2.2026"_s << QString();
        QTest::newRow("payment orders asked only")
            << QStringList{u"uhrada"_s, u"--as-of"_s, u"2026-03-31"_s} << 0
            << u"Úhrady celkem : 80,01"_s << QString();
        QTest::newRow("invalid canteen account")
            << QStringList{u"uhrada"_s, u"--account"_s, u"27-4455667"_s, u"--yes"_s} << 1
            << u"Účet provozovny je chybný : 27-4455667"_s << QString();
        QTest::newRow("payment orders")
            << QStringList{u"uhrada"_s, u"--as-of"_s, u"31.3.2026"_s, u"--yes"_s, u"--out"_s, u"u.ikm"_s}
            << 0 << u"Úhrad: 3, celkem 80,01"_s << u"u.ikm"_s;
        QTest::newRow("collection")
            << QStringList{u"inkaso"_s, u"--due"_s, u"2026-04-10"_s, u"--out"_s, u"i.kpc"_s} << 0
            << u"Příkazů: 1, celkem 80,00"_s << u"i.kpc"_s;
    }
    void command()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exit);
        QFETCH(QString, says);
        QFETCH(QString, writes);
        QTemporaryDir folder;
        QProcess tool;
        tool.setWorkingDirectory(folder.path());
        tool.start(TestPath(VELIMO_TOOL), QStringList{u"--dsn"_s, m_db.ConnectionString(),
                                                            u"bank"_s, u"orders"_s} + arguments);
        QVERIFY(tool.waitForFinished(60000));
        const QString out = QString::fromUtf8(tool.readAllStandardOutput());
        const QString err = QString::fromUtf8(tool.readAllStandardError());
        QCOMPARE(tool.exitCode(), exit);
        QVERIFY2((out + err).contains(says), qPrintable(out + err));
        QStringList files = QDir(folder.path()).entryList(QDir::Files);
        QCOMPARE(files, writes.isEmpty() ? QStringList() : QStringList{writes});
        if (writes == u"i.kpc"_s)
            QCOMPARE(QDir(folder.filePath(u"Inkaso"_s)).entryList(QDir::Files).size(), 1);
    }

    // A boarder without a bank code: the problem file, his periods in class 50 with an operator's
    // line, no orders, and a payment-order file already there kept byte for byte.
    void problemsMoveToClass50AndKeepAnExistingFile()
    {
        QStringList log;
        TMoneyLog::SetSink([&log](const QString &line) { log << line; });
        const auto noSink = qScopeGuard([] { TMoneyLog::SetSink({}); });
        QVERIFY(ExecSQL(u"UPDATE tstravnici SET StravnikKodBanky = '' WHERE Stravnik_Id = 3"_s) >= 0);
        const TBankOrders orders = Orders();
        const TExportPlateb::TFile file = orders.Transfer(TransferInput(), QDate(2026, 3, 31));
        QCOMPARE(file.problems,
                 QStringList{u"Cibulka Ota (1.A) Účet : 35-1234567899 / , VS : 103, Částka : 50"_s});
        const QString target = m_dir.filePath(u"uhrada_01-04-2026.ikm"_s);
        {
            QFile good(target);
            QVERIFY(good.open(QIODevice::WriteOnly));
            good.write("GOOD\r\n");
        }
        QCOMPARE(orders.SettleProblems(file, target), QString());
        QFile problems(orders.ProblemFilePath());
        QVERIFY(problems.open(QIODevice::ReadOnly));
        QCOMPARE(problems.readAll(),
                 QByteArray("Cibulka Ota (1.A) \xda" "\xe8" "et : 35-1234567899 / , VS : 103, "
                            "\xc8\xe1" "stka : 50\r\n"));
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("GOOD\r\n"));
        QCOMPARE(TSQLFuncions().FirstText(
                     u"SELECT GROUP_CONCAT(DISTINCT Trida_Id) FROM tstravnici WHERE Stravnik_Id = 3"_s),
                 u"50"_s);
        // Where no file was, an empty one.
        const QString fresh = m_dir.filePath(u"jiny.ikm"_s);
        QCOMPARE(orders.SettleProblems(file, fresh), QString());
        QVERIFY(QFile::exists(fresh));
        QCOMPARE(QFileInfo(fresh).size(), 0);
        // Each move names the operator and the boarders moved.
        QTRY_COMPARE(log.size(), 2);
        QVERIFY2(log.at(0).startsWith(u"Operátor "_s)
                     && log.at(0).endsWith(u"přesunuti do třídy 50: 3"_s),
                 qPrintable(log.at(0)));
    }

    // Meals ordered after the day are not paid back: the leaver of class 11 with 30 and a
    // lunch of 60 ahead gets nothing, never a negative balance; with one of 20 ahead, 10.
    void refundLessMealsAhead_data()
    {
        QTest::addColumn<double>("ahead");
        QTest::addColumn<double>("paid");
        QTest::newRow("more ahead than the balance") << 60.0 << 0.0;
        QTest::newRow("part ahead") << 20.0 << 10.0;
    }
    void refundLessMealsAhead()
    {
        QFETCH(double, ahead);
        QFETCH(double, paid);
        QVERIFY(ExecSQLFmt(u"UPDATE tcenik SET Cena2VcetneDPH = %0:s WHERE Kategorie_Id = 1"_s,
                              {QString::number(ahead)}) >= 0);
        QVERIFY(ExecSQL(u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, PlatnostDo, Kategorie_Id, "
                        "Trida_Id, StravnikVarSymbol, StravnikCisloUctu, StravnikKodBanky) VALUES "
                        "(7, '2026-04-01', '2026-04-30', 1, 11, '107', '123', '0800')"_s) >= 0);
        QVERIFY(ExecSQL(u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Kusu, KusuC1, KusuC2) "
                        "VALUES (7, '2026-04-02', 1, 1, 0, 1)"_s) >= 0);
        const TExportPlateb::TFile file = Orders().Transfer(TransferInput(), QDate(2026, 3, 31));
        QVERIFY2(file.refusal.isEmpty(), qPrintable(file.refusal));
        qint64 boarder7 = 0;
        for (const TExportPlateb::TRow &row : file.written)
            if (row.boarderId == 7)
                boarder7 = ToHellers(row.amount);
        QCOMPARE(boarder7, ToHellers(paid));
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM tobjednavky WHERE Stravnik_Id = 7"_s,
                    u"DELETE FROM tstravnici WHERE Stravnik_Id = 7 AND PlatnostOd = '2026-04-01'"_s,
                    u"UPDATE tcenik SET Cena2VcetneDPH = 60 WHERE Kategorie_Id = 1"_s}) >= 0);
    }

    // A collection written is a batch; until a statement pairs it, its boarders stay out of the
    // next run, which says so; cancelling the batch lets them in again. An existing file is
    // kept unless replaced on purpose. One money log line per batch written or cancelled.
    void batchesLeaveOutWaitingBoarders()
    {
        QStringList log;
        TMoneyLog::SetSink([&log](const QString &line) { log << line; });
        const TBankOrders orders = Orders();
        const QDateTime now(QDate(2026, 4, 1), QTime(8, 0));
        const QString target = m_dir.filePath(u"inkaso.kpc"_s);
        TExportPlateb::TFile file = orders.Collection(u"0308"_s, QDate(2026, 4, 10), now);
        QCOMPARE(file.count, 1);
        int davka = 0;
        QCOMPARE(orders.WriteBatch(TBankOrders::Inkaso, file, QDate(2026, 4, 10), target, false, 7,
                                   &davka),
                 QString());
        QCOMPARE(TSQLFuncions().FirstText(u"SELECT CONCAT(Stravnik_Id, ':', Castka, ':', VSymbol, "
                                          "':', Ucet) FROM tdavkyradky"_s),
                 u"4:80.00:104:2000145399"_s);

        file = orders.Collection(u"0308"_s, QDate(2026, 4, 10), now);
        QCOMPARE(file.count, 0);
        QCOMPARE(file.pending,
                 QStringList{u"1 strávníků je v dávce %1 z %2, která ještě nebyla spárována."_s.arg(
                     davka).arg(QDate::currentDate().toString(u"d.M.yyyy"_s))});

        QCOMPARE(orders.CancelBatch(davka), QString());
        file = orders.Collection(u"0308"_s, QDate(2026, 4, 10), now);
        QCOMPARE(file.count, 1);
        QVERIFY(file.pending.isEmpty());
        QFile::resize(target, 3);
        QCOMPARE(orders.WriteBatch(TBankOrders::Inkaso, file, QDate(2026, 4, 10), target, false, 7),
                 TBankOrders::ExistingFileRefusal(target));
        QCOMPARE(QFileInfo(target).size(), 3);
        QCOMPARE(TSQLFuncions().FirstText(u"SELECT COUNT(*) FROM tdavky"_s), u"1"_s);
        QCOMPARE(orders.WriteBatch(TBankOrders::Inkaso, file, QDate(2026, 4, 10), target, true, 7),
                 QString());
        QCOMPARE(QFileInfo(target).size(), qint64(file.bytes.size()));
        QTRY_COMPARE(log.size(), 3);
        QVERIFY2(log.at(0).contains(u"dávka inkasa"_s) && log.at(0).contains(u"80,00 Kč"_s),
                 qPrintable(log.at(0)));
        QVERIFY2(log.at(1).contains(u"zrušena"_s), qPrintable(log.at(1)));
        TMoneyLog::SetSink({});
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM tdavky"_s, u"DELETE FROM tdavkyradky"_s}) >= 0);
    }

    // Pairing a statement settles the rows of waiting batches: a collection row by its boarder's
    // credit of the row's amount, a refund row by a debit to its account of its amount; a batch
    // is paired once every row is settled, and its boarders then come into
    // the next run again. The statement's import and pairing each leave an operator's line.
    void pairingSettlesBatches()
    {
        QStringList log;
        TMoneyLog::SetSink([&log](const QString &line) { log << line; });
        const auto cleanup = qScopeGuard([] {
            TMoneyLog::SetSink({});
            ExecMulti(QStringList{u"DELETE FROM tplatby WHERE ImportPlatby_Id IS NOT NULL"_s,
                                  u"DELETE FROM timportplatby"_s,
                                  u"DELETE FROM tzpusobplatby WHERE ZpusobPlatby_Id = 2"_s,
                                  u"DELETE FROM tdavky"_s, u"DELETE FROM tdavkyradky"_s});
        });
        QVERIFY(ExecSQL(u"INSERT INTO tzpusobplatby (ZpusobPlatby_Id, ZpusobPlatbyTxt, "
                        "ZpusobPlabtyHotovost) VALUES (2, 'Banka', 4)"_s) == 1);
        const TBankOrders orders = Orders();
        const QDateTime now(QDate(2026, 4, 1), QTime(8, 0));
        const QDate asOf(2026, 3, 31);
        int collection = 0;
        int refunds = 0;
        const TExportPlateb::TFile collected = orders.Collection(u"0308"_s, asOf, now);
        QCOMPARE(orders.WriteBatch(TBankOrders::Inkaso, collected, asOf,
                                   m_dir.filePath(u"p.kpc"_s), true, 7, &collection),
                 QString());
        const TExportPlateb::TFile refunded = orders.Transfer(TransferInput(), asOf);
        // Boarders 1 and 7; boarder 3 is in class 50 by now.
        QCOMPARE(refunded.count, 2);
        QCOMPARE(orders.WriteBatch(TBankOrders::Uhrada, refunded, asOf, m_dir.filePath(u"p.ikm"_s),
                                   true, 7, &refunds),
                 QString());

        // Booked on the day, so that the refunds count in a run as of it.
        // Statements of the canteen's account, each opening with the balance the one before
        // closed with.
        qint64 balance = 0;
        const auto pair = [this, &balance](const QDate &date,
                                           const QList<std::tuple<QString, QString, int>> &items) {
            TStatementWriter writer(2);
            TStatementWriter::TTotals totals;
            totals.account = u"0000270004455678"_s;
            totals.opening = balance;
            writer.AddStatement(date, totals);
            for (const auto &[code, symbol, hellers] : items) {
                balance += code == u"1"_s ? -hellers : hellers;
                auto item = writer.Credit(hellers / 100, hellers % 100);
                item.code = code;
                item.symbol = symbol;
                // Debits pair by the refund row's account: boarder 1's is 19-123, 7's 123.
                item.account = symbol == u"101"_s ? u"0000190000000123"_s : u"0000000000000123"_s;
                item.bankCode = u"0800"_s;
                item.booking = QDate(2026, 3, 31);
                writer.AddItem(item);
            }
            const QString name = m_dir.filePath(date.toString(u"yyyyMMdd"_s) + u".gpc"_s);
            TImportPlatby import(m_db.MainSetFile());
            return writer.Save(name) && import.ImportStatement(2, name, date).ok
                   && import.PairStatement(date, false, 1, 7).ok;
        };
        const auto states = [] {
            return TSQLFuncions().FirstText(
                u"SELECT GROUP_CONCAT(CONCAT(d.Davka_Id, ':', d.Stav, ':', r.Stravnik_Id, ':', "
                "r.Platba_Id IS NOT NULL) ORDER BY d.Davka_Id, r.Stravnik_Id) FROM tdavky d JOIN "
                "tdavkyradky r ON r.Davka_Id = d.Davka_Id"_s);
        };
        // The collection is paid; of the refunds boarder 1's; boarder 7's with 1,00 less is no
        // refund of the batch and waits for the operator.
        QVERIFY(pair(QDate(2026, 4, 2), {{u"2"_s, u"104"_s, 8000}, {u"1"_s, u"101"_s, 1},
                                         {u"1"_s, u"107"_s, 2900}}));
        QCOMPARE(states(), u"%1:1:4:1,%2:0:1:1,%2:0:7:0"_s.arg(collection).arg(refunds));
        // Boarder 4 is collected again for what he still owes; 7 waits for his refund.
        TExportPlateb::TFile file = orders.Collection(u"0308"_s, asOf, now);
        QVERIFY(file.pending.isEmpty());
        QCOMPARE(file.count, 1);
        QCOMPARE(file.totalHellers, 2000);
        file = orders.Transfer(TransferInput(), asOf);
        QCOMPARE(file.count, 0);
        QCOMPARE(file.pending,
                 QStringList{u"1 strávníků je v dávce %1 z %2, která ještě nebyla spárována."_s.arg(
                     refunds).arg(QDate::currentDate().toString(u"d.M.yyyy"_s))});

        QVERIFY(pair(QDate(2026, 4, 3), {{u"1"_s, u"107"_s, 3000}}));
        QCOMPARE(states(), u"%1:1:4:1,%2:1:1:1,%2:1:7:1"_s.arg(collection).arg(refunds));
        file = orders.Transfer(TransferInput(), asOf);
        QVERIFY(file.pending.isEmpty());

        QTRY_COMPARE(log.size(), 6);
        for (const QString &line : log)
            QVERIFY2(line.startsWith(u"Operátor "_s), qPrintable(line));
        QVERIFY2(log.at(2).contains(u"výpis 2.4.2026 importován: 3 položek"_s), qPrintable(log.at(2)));
        QVERIFY2(log.at(3).contains(u"výpis 2.4.2026 spárován: 2 plateb"_s), qPrintable(log.at(3)));
    }

    // The command refuses to replace a file that is there.
    void commandKeepsExistingFile()
    {
        QTemporaryDir folder;
        QFile existing(folder.filePath(u"i.kpc"_s));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("OLD");
        existing.close();
        QProcess tool;
        tool.setWorkingDirectory(folder.path());
        tool.start(TestPath(VELIMO_TOOL),
                   QStringList{u"--dsn"_s, m_db.ConnectionString(), u"bank"_s, u"orders"_s,
                               u"inkaso"_s, u"--out"_s, u"i.kpc"_s});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 1);
        QVERIFY(QString::fromUtf8(tool.readAllStandardError())
                    .contains(u"Soubor i.kpc již existuje a nebyl nahrazen."_s));
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("OLD"));
    }

private:
    TProgramDatabase m_db{u"bankorders"_s};
    QTemporaryDir m_dir;
};

QTEST_MAIN(TstBankOrders)
#include "tst_bankorders.moc"

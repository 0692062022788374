#include "TProgramDatabase.h"
#include "TestPaths.h"
#include "banking/TImportPlatby.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TNamedLock.h"
#include "data/TSQLFuncions.h"
#include "data/TTransaction.h"
#include "ledger/TLedger.h"
#include "payments/TPokladna.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

// Where money paths cross: a bank item undone and assigned again in a day a hand-over closed,
// a document's payment deleted in the journal, cash into a closed day, a refund batch row
// reopened while a newer batch waits. Each sequence ends with the accountant's proof, run by the
// real tool.
class TstLedger : public QObject
{
    Q_OBJECT

private:
    struct TResult
    {
        int exit = -1;
        QString out;
        QString err;
    };

    TResult Velimo(const QStringList &arguments) const
    {
        QProcess tool;
        tool.setWorkingDirectory(m_dir.path());
        tool.start(TestPath(VELIMO_TOOL),
                   QStringList{u"--dsn"_s, m_db.ConnectionString()} + arguments);
        if (!tool.waitForFinished(60000))
            return {-1, {}, u"the tool did not finish"_s};
        return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
                QString::fromUtf8(tool.readAllStandardOutput()),
                QString::fromUtf8(tool.readAllStandardError())};
    }

    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }
    // The boarder's payments summed, as his account sees them ("0" when none).
    static QString Balance(int boarder)
    {
        return Text(
            u"SELECT IFNULL(ROUND(SUM(Castka), 2), 0) FROM tplatby WHERE Stravnik_Id = %1"_s.arg(
                boarder));
    }
    void LedgerClean() const
    {
        const TResult check = Velimo({u"ledger"_s, u"check"_s});
        QVERIFY2(check.exit == 0, qPrintable(check.out + check.err));
    }
    // A printed hand-over of desk 1 dated the day: the desk is closed up to it.
    static qint64 HandOver(const QDate &day)
    {
        return InsertGetIdFmt(u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, Castka, "
                              "ZpusobPlatby_Id, DruhPlatby_Id, Pokladna_id, PRN, Doklad) VALUES "
                              "(0, '%0:s', -100, 1, 4, 1, 1, 8)"_s,
                              {day});
    }
    static qint64 BankItem(double amount)
    {
        return InsertGetIdFmt(u"INSERT INTO timportplatby (BankaID, Typ, Datum, VypisDatum, "
                              "Castka, StavImportu) VALUES (1, 1, '2026-03-02', '2026-03-02', "
                              "'%0:s', 0)"_s,
                              {QString::number(amount, 'f', 2)});
    }
    TImportPlatby Bank() const { return TImportPlatby(m_db.MainSetFile()); }
    // A payment of boarder 1 for meals (kind 1) by the method, at desk 1.
    static TLedgerEntry Entry(const QDate &date, qint64 hellers, int methodId,
                              TLedgerSource source = TLedgerSource::Desk, qint64 sourceId = 0)
    {
        TLedgerEntry entry;
        entry.boarderId = 1;
        entry.date = date;
        entry.hellers = hellers;
        entry.methodId = methodId;
        entry.kindId = 1;
        entry.deskId = 1;
        entry.source = source;
        entry.sourceId = sourceId;
        return entry;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void init()
    {
        QVERIFY(
            ExecMulti(QStringList{
                u"DELETE FROM tplatby"_s, u"DELETE FROM timportplatby"_s, u"DELETE FROM tdavky"_s,
                u"DELETE FROM tdavkyradky"_s, u"DELETE FROM tzpusobplatby"_s,
                u"DELETE FROM tdruhplatby"_s, u"DELETE FROM bufpokladny"_s,
                u"DELETE FROM tstravnici"_s, u"DELETE FROM tstravnicistat"_s,
                u"INSERT INTO tzpusobplatby (ZpusobPlatby_Id, ZpusobPlatbyTxt, "
                "ZpusobPlabtyHotovost) VALUES (1, 'Hotovost', 1), (4, 'Převodem', 4)"_s,
                u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp, "
                "DruhPlatbyKonto) VALUES (1, 'Stravné', 1, 1), (4, 'Pokladna', 4, 0)"_s,
                u"INSERT INTO bufpokladny (id, nazev) VALUES (1, 'Hlavní')"_s,
                u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno) "
                "VALUES (1, 'Adam', 'Jan'), (2, 'Bureš', 'Petr')"_s,
                u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, Kategorie_Id) VALUES "
                "(1, '2026-01-01', 1), (2, '2026-01-01', 1)"_s})
            >= 0);
    }

    // Pair, undo, assign to another boarder, undo, all in a day a hand-over closed: each undo
    // reverses the payments of the boarder they credited, so both end where they started and
    // the item is free once more.
    void unpairAfterAssignInClosedDay()
    {
        const qint64 item = BankItem(500);
        HandOver(QDate(2026, 3, 5));
        QVERIFY(Bank().AssignItem(item, 1, 1, 0).ok);
        TImportPlatby::TPairResult undone = Bank().UnpairItem(item, 1, 0);
        QVERIFY2(undone.ok, qPrintable(undone.message + undone.detail));
        QVERIFY(Bank().AssignItem(item, 2, 1, 0).ok);
        QCOMPARE(Balance(1), u"0"_s);
        QCOMPARE(Balance(2), u"500"_s);
        undone = Bank().UnpairItem(item, 1, 0);
        QVERIFY2(undone.ok, qPrintable(undone.message + undone.detail));
        QCOMPARE(Balance(1), u"0"_s);
        QCOMPARE(Balance(2), u"0"_s);
        // Every counter-entry answers one payment of its own boarder.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby r JOIN tplatby p ON p.Platba_Id = r.Storno_Id "
                      "AND p.Stravnik_Id = r.Stravnik_Id AND p.Castka = -r.Castka"_s),
                 u"2"_s);
        QCOMPARE(Bank().UnpairItem(item, 1, 0).message, u"Položka %1 není spárována."_s.arg(item));
        LedgerClean();
    }

    // An item still marked paired after its payment went missing (before the ledger kept
    // payments with their items) is free by its payments: it can be assigned again.
    void assignAfterPaymentGone()
    {
        const qint64 item = BankItem(300);
        QVERIFY(ExecSQLFmt(u"UPDATE timportplatby SET StavImportu = 1 WHERE ImportPlatby_Id = "
                           "%0:d"_s,
                           {item})
                == 1);
        const TImportPlatby::TPairResult assigned = Bank().AssignItem(item, 2, 1, 0);
        QVERIFY2(assigned.ok, qPrintable(assigned.message + assigned.detail));
        QCOMPARE(Balance(2), u"300"_s);
        LedgerClean();
    }

    // The journal deletes a payment of a document never alone: it names the way.
    void journalDeleteRefusesDocuments_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("bank") << int(TLedgerSource::BankItem)
                              << u"Platba patří k výpisu z banky (položka 7) – zrušte spárování."_s;
        QTest::newRow("invoice") << int(TLedgerSource::Invoice)
                                 << u"Platba patří k faktuře (č. 7) – vystavte opravný doklad."_s;
        QTest::newRow("payroll") << int(TLedgerSource::Payroll)
                                 << u"Platba patří k srážkám (zápis č. 7) – zrušte zápis srážek."_s;
        QTest::newRow("desk") << int(TLedgerSource::Desk) << QString();
    }
    void journalDeleteRefusesDocuments()
    {
        QFETCH(int, source);
        QFETCH(QString, refusal);
        const qint64 id
            = TLedger().Post(Entry(QDate(2026, 3, 2), 25000, 4, TLedgerSource(source), 7));
        QVERIFY(id > 0);
        // Written by a tool with no one logged in: the system user is named, never "?".
        QVERIFY(!Text(u"SELECT Zapsal FROM tplatby WHERE Platba_Id = %1"_s.arg(id)).isEmpty());
        QVERIFY(Text(u"SELECT Zapsal FROM tplatby WHERE Platba_Id = %1"_s.arg(id)) != u"?"_s);
        const TResult deleted = Velimo({u"journal"_s, u"delete"_s, QString::number(id)});
        if (refusal.isEmpty()) {
            QVERIFY2(deleted.exit == 0, qPrintable(deleted.err));
            QCOMPARE(Balance(1), u"0"_s);
        } else {
            QCOMPARE(deleted.exit, 1);
            QVERIFY2(deleted.err.contains(refusal), qPrintable(deleted.err));
            QCOMPARE(Balance(1), u"250"_s);
        }
    }

    // A cash entry, its reversal and its removal are refused on or before a printed hand-over of
    // its desk, by every writer alike; after it they go.
    void cashNeverIntoClosedDay()
    {
        const qint64 handOver = HandOver(QDate(2026, 3, 5));
        const QString closed
            = u"Pokladna Hlavní je k 5.3.2026 uzavřena předávacím dokladem %1."_s.arg(handOver);
        TLedgerEntry entry = Entry(QDate(2026, 3, 5), 10000, 1, TLedgerSource::Payroll, 3);
        {
            TTransaction transaction;
            TLedger ledger;
            QCOMPARE(ledger.Post(entry), qint64(0));
            QCOMPARE(ledger.Refusal(), closed);
        }
        entry.date = QDate(2026, 3, 6);
        const qint64 id = TLedger().Post(entry);
        QVERIFY(id > 0);
        TLedger ledger;
        TLedger::TReversal back;
        back.date = QDate(2026, 3, 4);
        back.deskId = 1;
        QCOMPARE(ledger.Reverse({id}, back), -1);
        QCOMPARE(ledger.Refusal(), closed);
        back.date = QDate(2026, 3, 7);
        QCOMPARE(ledger.Reverse({id}, back), 1);
        // Never twice.
        QCOMPARE(ledger.Reverse({id}, back), -1);
        QCOMPARE(ledger.Refusal(),
                 u"Platba %1 je již stornována platbou %2."_s.arg(id).arg(
                     Text(u"SELECT Platba_Id FROM tplatby WHERE Storno_Id = %1"_s.arg(id))));
        QCOMPARE(Balance(1), u"0"_s);
        LedgerClean();
    }

    // Undoing a refund's pairing would reopen its batch row while the boarder already waits in
    // a newer batch: both would pay him. Refused, naming the newer batch.
    void undoWithNewerBatchRefused()
    {
        const qint64 older = InsertGetIdFmt(u"INSERT INTO tdavky (Typ, Datum, Pocet, Castka, Stav) "
                                            "VALUES (2, '2026-03-01', 1, 300, 0)"_s,
                                            {});
        QVERIFY(ExecSQLFmt(u"INSERT INTO tdavkyradky (Davka_Id, Stravnik_Id, Castka) VALUES "
                           "(%0:d, 1, 300)"_s,
                           {older})
                == 1);
        const qint64 item = BankItem(-300);
        const TImportPlatby::TPairResult assigned = Bank().AssignItem(item, 1, 1, 0);
        QVERIFY2(assigned.ok, qPrintable(assigned.message + assigned.detail));
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tdavkyradky WHERE Platba_Id IS NOT NULL"_s), u"1"_s);
        const qint64 newer = InsertGetIdFmt(u"INSERT INTO tdavky (Typ, Datum, Pocet, Castka, Stav) "
                                            "VALUES (2, '2026-03-20', 1, 300, 0)"_s,
                                            {});
        QVERIFY(ExecSQLFmt(u"INSERT INTO tdavkyradky (Davka_Id, Stravnik_Id, Castka) VALUES "
                           "(%0:d, 1, 300)"_s,
                           {newer})
                == 1);
        const TImportPlatby::TPairResult undone = Bank().UnpairItem(item, 1, 0);
        QVERIFY(!undone.ok);
        QVERIFY2(undone.message.contains(u"novější dávce č. %1"_s.arg(newer)),
                 qPrintable(undone.message));
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tdavkyradky WHERE Platba_Id IS NOT NULL"_s), u"1"_s);
        LedgerClean();
    }

    // One seat undoes an item's pairing while another assigns it to a boarder: held at the
    // same lock, one goes first and the other sees what it left; the ledger stays whole.
    void unpairAndAssignAtOnce()
    {
        const qint64 item = BankItem(400);
        QVERIFY(Bank().AssignItem(item, 1, 1, 0).ok);
        QSqlQuery holder(m_db.Connection());
        const QString lockName = TNamedLock::ServerName(TImportPlatby::LockName());
        QVERIFY(holder.exec(u"SELECT GET_LOCK(%1, 5)"_s.arg(lockName)));
        std::atomic<int> unpaired = 0;
        std::atomic<int> assigned = 0;
        std::unique_ptr<QThread> undo(QThread::create([&] {
            unpaired += TImportPlatby(m_db.MainSetFile()).UnpairItem(item, 1, 0).ok ? 1 : 0;
        }));
        std::unique_ptr<QThread> assign(QThread::create([&] {
            assigned += TImportPlatby(m_db.MainSetFile()).AssignItem(item, 2, 1, 0).ok ? 1 : 0;
        }));
        undo->start();
        assign->start();
        QTest::qWait(300);
        QVERIFY(holder.exec(u"SELECT RELEASE_LOCK(%1)"_s.arg(lockName)));
        QVERIFY(undo->wait(30000));
        QVERIFY(assign->wait(30000));
        // Undone first, the item went to boarder 2; assigned first (refused: paired already),
        // the undo left it free. Either way the item is credited once at most.
        QCOMPARE(unpaired.load(), 1);
        QCOMPARE(Balance(1), u"0"_s);
        QCOMPARE(Balance(2), assigned.load() == 1 ? u"400"_s : u"0"_s);
        LedgerClean();
    }

    // A printed hand-over keeps the desk state it printed; a cash row slipped into its days past
    // the gate is what the proof finds.
    void handOverKeepsItsState()
    {
        QVERIFY(TLedger().Post(Entry(QDate(2026, 3, 1), 100000, 1)) > 0);
        TPaymentContext context;
        context.mainSetFile = m_db.MainSetFile();
        const qint64 handOver = TPokladna(context).Write(TPokladna::TOperation::Odvod, 1,
                                                         QDate(2026, 3, 2), u"300"_s);
        QVERIFY(handOver > 0);
        QVERIFY(TPokladna::MarkHandOverPrinted(handOver));
        QCOMPARE(Text(u"SELECT StavPokladny FROM tplatby WHERE Platba_Id = %1"_s.arg(handOver)),
                 u"700"_s);
        LedgerClean();
        QVERIFY(ExecSQL(u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, Castka, ZpusobPlatby_Id, "
                        "DruhPlatby_Id, Pokladna_id, Doklad) VALUES (2, '2026-03-01', 50, 1, 1, 1, "
                        "1)"_s)
                == 1);
        const TResult check = Velimo({u"ledger"_s, u"check"_s});
        QCOMPARE(check.exit, 1);
        QVERIFY2(check.out.contains(u"Předávací doklad %1 vytiskl stav pokladny 700,00 Kč, ale "
                                    "platby jeho dnů dávají nyní 750,00 Kč."_s.arg(handOver)),
                 qPrintable(check.out));
    }

    // The proof finds what a writer past the gate leaves: a paired item without its payment, a
    // counter-entry of another boarder, an entry of no known source.
    void checkFindsBrokenLedger()
    {
        const qint64 item = BankItem(500);
        QVERIFY(Bank().AssignItem(item, 1, 1, 0).ok);
        QVERIFY(ExecSQLFmt(u"DELETE FROM tplatby WHERE ImportPlatby_Id = %0:d"_s, {item}) == 1);
        const qint64 lone
            = InsertGetIdFmt(u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, Castka, "
                             "ZpusobPlatby_Id, DruhPlatby_Id) VALUES (1, "
                             "'2026-03-02', 10, 1, 1)"_s,
                             {});
        const TResult check = Velimo({u"ledger"_s, u"check"_s});
        QCOMPARE(check.exit, 1);
        QVERIFY2(check.out.contains(u"Položka výpisu %1 je spárována na 500,00 Kč, ale její platby "
                                    "dávají 0,00 Kč."_s.arg(item)),
                 qPrintable(check.out));
        QVERIFY2(check.out.contains(u"Platba %1 nemá známý doklad (druh 0)."_s.arg(lone)),
                 qPrintable(check.out));
    }

private:
    QTemporaryDir m_dir;
    TProgramDatabase m_db{u"ledger"_s};
};

QTEST_MAIN(TstLedger)
#include "tst_ledger.moc"

// The soak of the whole desk: several seats on their own connections doing a seeded random mix
// of the desk's operations at once, boarders ordering over the web beside them, the server
// restarted midway (or, on a Galera cluster behind HAProxy, the writer node killed), and the
// data checked at every checkpoint and at the end against the rules
// they must keep and against what every seat and web client was told it wrote. Exit status 1
// on any violation or when fewer than 99.9 % of the operations outside the restart succeeded,
// 2 when the soak itself cannot run.

#include "TProgramDatabase.h"
#include "TSimulatedRouter.h"
#include "TSoakChecks.h"
#include "TSoakCluster.h"
#include "TSoakDialogs.h"
#include "TSoakLedger.h"
#include "TSoakModel.h"
#include "TSoakSeat.h"
#include "TSoakServer.h"
#include "TSoakWebClient.h"
#include "TestPaths.h"
#include "base/TWebCredentials.h"
#include "boarders/TBoarderRecords.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryTorvik.h"
#include "data/TDbConnection.h"
#include "data/TUnitOfWork.h"
#include "platform/OdbcInstaller.h"
#include "schema/ProgramTables.h"
#include "web/TWebServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Writes the line and flushes at once, so progress lines appear while the worker threads still
// run, even when standard output is a pipe and would otherwise be buffered.
void Print(const QString &text)
{
    std::fputs(qPrintable(text + u'\n'), stdout);
    std::fflush(stdout);
}

// The canteen the seats work in: two courses of one category, the first subsidised for one
// piece a day, cash numbered by its counter, two desks, chip numbers from 1.
bool SeedCanteen()
{
    // Rows with fixed ids go in by REPLACE, so seeding the same keys again overwrites them; the
    // price list and the template are plain INSERTs. The settings row is added only when
    // tnastaveni is empty, and then NaslCislo is set on every row, so an empty table and a filled
    // one end alike. A negative result from ExecMulti counts as failure.
    return ExecMulti(QStringList{
               u"REPLACE INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu, ZobrazitChod, "
               "TypChodu, CisloChodu, SymbolTerminalu, VybranySymbol) VALUES (1, 'Oběd', 'O', 1, "
               "1, 2, 1, 'O', 'A'), (2, 'Polévka', 'P', 2, 1, 1, 2, 'P', 'B')"_s,
               u"REPLACE INTO tzdrojeobj (ZdrojObj_Id, ZdrojObjTxt, DataVT, TOData, TOCom) "
               "VALUES (4, 'Terminály', 0, 30, 10)"_s,
               u"REPLACE INTO tkategorie (Kategorie_Id, KategorieTxt, PocetDot, DM, "
               "FirmaCipy_Id) VALUES (1, 'Zaměstnanci', 1, 0, 2)"_s,
               u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, DotChod, PocetKusuDo, "
               "PlatnostCenyOd, PlatnostCenyDo, Cena1VcetneDPH, Cena2VcetneDPH, Prisp1BezDPH, "
               "Prisp1SazbaDPH, Prisp1DPH, Prisp1VcetneDPH, FirmaP1) VALUES "
               "(1, 1, 1, 1, '2026-01-01', NULL, 30, 65, 8.93, 1.07, 12, 10, 2), "
               "(1, 2, 0, 0, '2026-01-01', NULL, 12, 15, 0, 0, 0, 0, 0)"_s,
               u"REPLACE INTO dodavatel (id, nazev, ulice, obec, psc, ico, dico, cislo_uctu, "
               "kod_banky, nazev_banky, telefon, email, pracovnik, ss, provozovna) VALUES "
               "(1, 'Jídelna Velimo s.r.o.', 'Polní 12', 'Brno', '60200', '12345678', "
               "'CZ12345678', '2000145399', '0800', 'Česká spořitelna', '', '', '', 0, 1), "
               "(2, 'Strojírny a.s.', 'Tovární 1', 'Blansko', '67801', '25000002', "
               "'CZ25000002', '', '', '', '', '', '', 0, 0)"_s,
               u"REPLACE INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp, "
               "DruhPlatbyKonto) VALUES (1, 'Stravné', 1, 1), (2, 'Záloha za čip', 2, 0), "
               "(4, 'Odvody, příjmy', 4, 0)"_s,
               u"REPLACE INTO tzpusobplatby (ZpusobPlatby_Id, ZpusobPlatbyTxt, "
               "ZpusobPlabtyHotovost, NextNum, Format) VALUES (1, 'Hotovost', 1, 1, "
               "'%Nm1(0,6,L)/%RR'), (2, 'Faktura', 2, 1, ''), (4, 'Bankovní převod', 4, 1, "
               "'B%Nm1')"_s,
               u"REPLACE INTO bufpokladny (id, nazev) VALUES (1, 'Hlavní pokladna'), "
               "(2, 'Bufet')"_s,
               u"INSERT INTO tsablony (SablonaTxt, TypSablony, Vlastnik_Id, Chod_Id, LichyTyden, "
               "SudyTyden) VALUES ('Obědy', 0, 0, 1, '11111--', '11111--')"_s,
               u"REPLACE INTO tvydejny (Vydejna_Id, VydejnaTxt) VALUES (1, 'Jídelna')"_s,
               u"REPLACE INTO ttridy (Trida_Id, TridaTxt, ZkrT) VALUES (5, 'Vrácení "
               "přeplatků', 'VP')"_s,
               u"INSERT INTO tnastaveni (NaslCislo) SELECT 1 FROM DUAL WHERE NOT EXISTS (SELECT "
               "1 FROM tnastaveni)"_s,
               u"UPDATE tnastaveni SET NaslCislo = 1"_s})
           >= 0;
}

// The group every seat and web client orders for at once: boarders whose symbol is their id,
// each with a log-in and a hashed password for the web.
bool MakeSharedGroup(int count, const QDate &from, QList<int> &boarders, QStringList &logins,
                     QStringList &passwords)
{
    // Each boarder is made from `from`. Any failure returns false at once and leaves the three
    // lists partly filled; the caller then gives up with status 2.
    for (int i = 1; i <= count; ++i) {
        const auto made = TBoarderRecords::Create(u"Společná"_s, u"Skupina %1"_s.arg(i), from);
        // A non-positive id from Create counts as a failed creation.
        if (made.boarderId <= 0)
            return false;
        const QString login = u"spolecna%1"_s.arg(i);
        const QString password = u"heslo-%1-soak"_s.arg(i);
        // Category 1 is the one SeedCanteen made, and the variable symbol is the boarder id as
        // text. Only the hash of the password is stored; the plain password stays in the list for
        // the web clients to log in with. For i = 3 the login is spolecna3 and the password
        // heslo-3-soak.
        if (ExecSQLFmt(u"UPDATE tstravnici SET Kategorie_Id = 1, StravnikVarSymbol = \"%1:s\" "
                       "WHERE Stravnici_Id = %0:d"_s,
                       {made.periodId, QString::number(made.boarderId)})
                < 0
            || ExecSQLFmt(u"UPDATE tstravnicistat SET StravnikLoginName = \"%1:s\", "
                          "StravnikPassword = \"%2:s\", defaultVydejna = 1 WHERE Stravnik_Id = "
                          "%0:d"_s,
                          {made.boarderId, login, TWebCredentials::Hash(password)})
                   < 0)
            return false;
        // The three lists grow in step, so entry k of each one belongs to the same boarder, which
        // the web client's setup relies on.
        boarders.append(made.boarderId);
        logins.append(login);
        passwords.append(password);
    }
    return true;
}

// The other canteen system: a database of its own on the soak's server behind a data source of
// its own, with its two kinds of meal; and three boarders it knows by their personal number.
bool MakeVisSystem(const QString &database, const QString &source, const QDate &from,
                   QList<int> &boarders)
{
    // Every field of the data source comes from the test DSN in VELIMO_TEST_DSN, each one picked
    // out by its key through OdbcInstaller::Setting. The database is the only field set here.
    const QString server = qEnvironmentVariable("VELIMO_TEST_DSN");
    // The data source is written in the user's scope.
    OdbcInstaller::SetScope(OdbcInstaller::TScope::UserOnly);
    if (!OdbcInstaller::WriteDataSource(
            source, u"MariaDB Unicode"_s,
            {{u"Server"_s, OdbcInstaller::Setting(server, u"SERVER"_s)},
             {u"Port"_s, OdbcInstaller::Setting(server, u"PORT"_s)},
             {u"Socket"_s, OdbcInstaller::Setting(server, u"SOCKET"_s)},
             {u"User"_s, OdbcInstaller::Setting(server, u"UID"_s)},
             {u"Password"_s, OdbcInstaller::Setting(server, u"PWD"_s)},
             {u"Database"_s, database},
             {u"CHARSET"_s, u"utf8mb4"_s}}))
        return false;
    // The database name reaches each statement through the %0:s placeholder as a fragment.
    const TSqlFragment db{database};
    // The tables are created without IF NOT EXISTS, so this step needs a database name not used
    // before, which the process id in the name provides. OBV_AKCE gets one row for each of the two
    // meal kinds, OB and VE.
    if (ExecSQLFmt(u"CREATE DATABASE IF NOT EXISTS %0:s"_s, {db}) < 0
        || ExecSQLFmt(u"CREATE TABLE %0:s.OBV_AKCE (druh VARCHAR(10), ev_cislo VARCHAR(20), "
                      "tyden VARCHAR(14), datum_od DATE, datum_do DATE) DEFAULT CHARSET=utf8mb4"_s,
                      {db})
               < 0
        || ExecSQLFmt(u"CREATE TABLE %0:s.OBJEDNAV (Datum DATE, ev_cislo VARCHAR(20), druh "
                      "VARCHAR(10), datcas_obj DATETIME, Pocet INT, Misto_vyd INT) DEFAULT "
                      "CHARSET=utf8mb4"_s,
                      {db})
               < 0
        || ExecSQLFmt(u"INSERT INTO %0:s.OBV_AKCE (druh, ev_cislo, tyden) VALUES ('OB', '', ''), "
                      "('VE', '', '')"_s,
                      {db})
               < 0)
        return false;
    // Three boarders each get their own id as StravnikCis (the %1 argument), the number the other
    // system knows them by.
    for (int i = 1; i <= 3; ++i) {
        const auto made = TBoarderRecords::Create(u"Odjinud"_s, u"Vis %1"_s.arg(i), from);
        if (made.boarderId <= 0
            || ExecSQLFmt(u"UPDATE tstravnici SET Kategorie_Id = 1, StravnikCis = %1:d WHERE "
                          "Stravnici_Id = %0:d"_s,
                          {made.periodId, made.boarderId})
                   < 0)
            return false;
        boarders.append(made.boarderId);
    }
    return true;
}

// The program tables of the connected database without a primary key: a cluster node applies
// the other node's changes of a row by its key.
QStringList TablesWithoutPrimaryKey()
{
    // Lists the base tables of the current schema that have no PRIMARY KEY constraint.
    TADOQueryTorvik query(nullptr, u"BezKlice"_s);
    // If the query fails, a single placeholder entry is returned instead of an empty list. On a
    // cluster run it then becomes a violation rather than passing unnoticed.
    if (!query.OpenText(u"SELECT t.TABLE_NAME AS name FROM information_schema.TABLES t WHERE "
                        "t.TABLE_SCHEMA = DATABASE() AND t.TABLE_TYPE = 'BASE TABLE' AND NOT "
                        "EXISTS (SELECT 1 FROM information_schema.TABLE_CONSTRAINTS c WHERE "
                        "c.TABLE_SCHEMA = t.TABLE_SCHEMA AND c.TABLE_NAME = t.TABLE_NAME AND "
                        "c.CONSTRAINT_TYPE = 'PRIMARY KEY')"_s))
        return {u"(nelze zjistit)"_s};
    QStringList tables;
    // Only tables in ProgramTables() count, so other tables in the schema are ignored.
    for (const QVariantList &row : query.Rows()) {
        if (ProgramTables().contains(row.value(0).toString()))
            tables << row.value(0).toString();
    }
    return tables;
}

// The node HAProxy sends the program connection to (1-3), 0 when it cannot be asked.
int WriterNode()
{
    // Asks the node the program connection reaches for its node name.
    TADOQueryTorvik query(nullptr, u"Uzel"_s);
    if (!query.OpenText(u"SELECT @@wsrep_node_name AS node"_s) || !query.HasRecords())
        return 0;
    const QString name = query.Value(u"node"_s).toString();
    // A name such as node2 gives 2. A bare "node", any other name, or no row gives 0, and main
    // treats 0 as a node it cannot kill.
    return name.startsWith(u"node"_s) ? name.mid(4).toInt() : 0;
}

// The main thread's connection, opened again when the restart took it.
void ReviveProgramConnection()
{
    // A cheap probe: when the connection still answers SELECT 1, nothing is reopened.
    TDbConnection *program = TDbConnection::Program();
    QSqlQuery probe(program->Database());
    if (probe.exec(u"SELECT 1"_s))
        return;
    // Otherwise it makes up to 120 reopen attempts 500 ms apart, about a minute in all. After that
    // it returns without reporting, and the caller goes on regardless.
    for (int attempt = 0; attempt < 120; ++attempt) {
        if (program->Open(program->Source()))
            return;
        QThread::msleep(500);
    }
}

} // namespace

// Parses the options and starts either one server or a cluster. It seeds the canteen, the shared
// group and the other system, then brings up the terminal router and, if asked, the web server.
// Next it starts every worker thread and polls them from this thread, disrupting and checking on
// the way. At the end it runs the final checks, reports, and returns 0 or 1. Setup failures return
// 2 earlier.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Zátěžová zkouška: místa najednou píší objednávky, platby, čipy a pokladnu, server se "
        "uprostřed restartuje a na konci se kontroluje, že data souhlasí."_s);
    parser.addHelpOption();
    const QCommandLineOption seatsOption(u"seats"_s, u"Počet míst (4)."_s, u"N"_s, u"4"_s);
    const QCommandLineOption opsOption(u"ops"_s, u"Operací na místo (10000)."_s, u"N"_s,
                                       u"10000"_s);
    const QCommandLineOption seedOption(u"seed"_s, u"Semínko náhody (1)."_s, u"N"_s, u"1"_s);
    const QCommandLineOption restartOption(
        u"restart-at"_s, u"Po kolika operacích celkem restartovat server (0: nikdy)."_s, u"N"_s,
        u"0"_s);
    const QCommandLineOption checkpointOption(
        u"checkpoint"_s, u"Kontrola po každých N operacích celkem (0: jen na konci)."_s, u"N"_s,
        u"0"_s);
    const QCommandLineOption webOption(u"web"_s, u"Počet webových klientů (0)."_s, u"N"_s, u"0"_s);
    const QCommandLineOption webOpsOption(u"web-ops"_s, u"Operací na webového klienta (2000)."_s,
                                          u"N"_s, u"2000"_s);
    const QCommandLineOption clusterOption(
        u"cluster"_s, u"Cluster Galera ze tří uzlů za HAProxy místo jednoho serveru."_s);
    const QCommandLineOption killOption(
        u"kill-at"_s, u"Po kolika operacích celkem zabít zapisující uzel clusteru (0: nikdy)."_s,
        u"N"_s, u"0"_s);
    parser.addOptions({seatsOption, opsOption, seedOption, restartOption, checkpointOption,
                       webOption, webOpsOption, clusterOption, killOption});
    parser.process(app);
    // toInt gives 0 for text that is not a number, so `--seats abc` becomes 0 and is refused
    // below. `--restart-at abc` becomes 0 too, which means never.
    const int seats = parser.value(seatsOption).toInt();
    const int ops = parser.value(opsOption).toInt();
    const unsigned seed = parser.value(seedOption).toUInt();
    const long long restartAt = parser.value(restartOption).toLongLong();
    const long long checkpoint = parser.value(checkpointOption).toLongLong();
    const int webClients = parser.value(webOption).toInt();
    const int webOps = parser.value(webOpsOption).toInt();
    const bool onCluster = parser.isSet(clusterOption);
    const long long killAt = parser.value(killOption).toLongLong();
    // A negative count, or fewer than one seat or one operation, ends the run with status 2 before
    // any server is started.
    if (seats < 1 || ops < 1 || restartAt < 0 || checkpoint < 0 || webClients < 0 || webOps < 0
        || killAt < 0) {
        Print(u"Chybné volby: --seats a --ops musí být aspoň 1."_s);
        return 2;
    }
    // A kill needs the cluster and a restart needs the single server. A cluster run with
    // `--kill-at 0` is allowed and has no disruption at all.
    if ((killAt > 0 && !onCluster) || (onCluster && restartAt > 0)) {
        Print(u"Chybné volby: --kill-at patří ke --cluster, --restart-at k jednomu serveru."_s);
        return 2;
    }
    // The restart's window and figures serve the kill alike: the moment the writer went.
    const long long disruptAt = onCluster ? killAt : restartAt;

    TSoakDialogs dialogs;
    // The process id goes into the data folder, the database name and the second system's names,
    // so soaks running at the same time on one machine stay apart.
    const QString id = QString::number(QCoreApplication::applicationPid());
    // Only one of the two is ever constructed. Whether `cluster` holds a value later decides
    // between a kill and a restart.
    std::optional<TSoakServer> server;
    std::optional<TSoakCluster> cluster;
    if (onCluster) {
        cluster.emplace(TestPath(VELIMO_CLUSTER_SCRIPT),
                        TestPath(SOAK_DIR) + u"/soak-cluster-"_s + id, u"velimo_soak_"_s + id);
        if (!cluster->Start()) {
            Print(cluster->ErrorText());
            return 2;
        }
    } else {
        server.emplace(TestPath(VELIMO_DB_SCRIPT), TestPath(SOAK_DIR) + u"/soak-db-"_s + id,
                       u"velimo_soak_"_s + id);
        if (!server->Start()) {
            Print(server->ErrorText());
            return 2;
        }
    }
    // Declared outside the block so the result outlives the database, the threads and the web
    // server, which are all destroyed at the block's closing brace.
    int status = 0;
    {
        // Returning 2 from inside this block still runs the destructors of everything made in it
        // so far.
        TProgramDatabase db(u"soak"_s);
        if (!db.OpenWithTables() || !SeedCanteen()) {
            Print(u"Databázi nelze připravit: "_s + db.ErrorText());
            return 2;
        }
        // Found before any worker writes. It is printed on every run, but it counts as violations
        // only on a cluster.
        const QStringList withoutKey = TablesWithoutPrimaryKey();
        Print(u"Tabulky programu bez primárního klíče: %1"_s.arg(
            withoutKey.isEmpty() ? u"žádné"_s : withoutKey.join(u", "_s)));
        const QDate first(2026, 9, 1);
        const QDate last(2026, 12, 31);
        TSoakLedger ledger;
        TSoakModel model;
        QList<int> shared;
        QStringList logins;
        QStringList passwords;
        QList<int> visBoarders;
        const QString visDatabase = u"velimo_soak_vis_"_s + id;
        const QString visSource = u"velimo_soak_vis_"_s + id;
        // The shared group has six boarders, whom every seat and web client orders for.
        if (!MakeSharedGroup(6, first, shared, logins, passwords)
            || !MakeVisSystem(visDatabase, visSource, first, visBoarders)) {
            Print(u"Společnou skupinu nebo druhý systém nelze připravit."_s);
            return 2;
        }
        // The model and ledger learn of the shared and other-system boarders here, before any
        // worker thread is started.
        ledger.SetShared(shared);
        for (const int boarderId : std::as_const(shared)) {
            model.Model(boarderId);
            ledger.AddWithSymbol(boarderId);
        }
        for (const int boarderId : std::as_const(visBoarders))
            model.Model(boarderId);
        // The terminals, played by the router on this thread while the seats run.
        QTemporaryDir routerFolder;
        // Declared after its temporary folder, so the router is destroyed before the folder is
        // removed.
        TSimulatedRouter router(routerFolder.path());
        router.PlayTerminals(true);
        // The web server on a thread of its own with its event loop; its clock stands before
        // the months ordered, so that no deadline has passed.
        quint16 port = 0;
        // The anchor is moved to the web thread, so a lambda invoked on it runs there. The web
        // server is thus created and destroyed on its own thread. BlockingQueuedConnection waits
        // for the lambda, so `port` and `webServer` are set when the call returns.
        QThread webThread;
        QObject webAnchor;
        std::unique_ptr<TWebServer> webServer;
        if (webClients > 0) {
            TWebApp::TContext context;
            context.mainSetFile = db.MainSetFile();
            context.source = TWebApp::EnsureSource();
            // The fixed clock of 20 August 2026 stands before `first` (1 September), so no
            // deadline has passed for any day ordered.
            context.clock = [] { return QDateTime(QDate(2026, 8, 20), QTime(10, 0)); };
            webThread.start();
            webAnchor.moveToThread(&webThread);
            QMetaObject::invokeMethod(
                &webAnchor,
                [&] {
                    webServer = std::make_unique<TWebServer>(context);
                    port = webServer->Listen(QHostAddress::LocalHost, 0);
                },
                Qt::BlockingQueuedConnection);
            // A port of 0 from Listen is taken as a failure to listen.
            if (port == 0) {
                Print(u"Webový server nenaslouchá."_s);
                return 2;
            }
        }
        // Destroys the server on its own thread, then stops that thread's event loop and waits for
        // it. Without web clients the thread never started, and nothing is done.
        const auto stopWeb = [&] {
            if (!webThread.isRunning())
                return;
            QMetaObject::invokeMethod(&webAnchor, [&] { webServer.reset(); },
                                      Qt::BlockingQueuedConnection);
            webThread.quit();
            webThread.wait();
        };
        // The objects are held by unique_ptr, so their addresses stay fixed while the vectors
        // grow; each thread's lambda keeps a raw pointer.
        std::vector<std::unique_ptr<TSoakSeat>> seatObjects;
        std::vector<std::unique_ptr<TSoakWebClient>> webObjects;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int seat = 0; seat < seats; ++seat) {
            TSoakSeat::TSetup setup;
            setup.seat = seat + 1;
            setup.seats = seats;
            setup.operations = ops;
            // Seat s gets seed·1000 + s and web client c gets seed·1000 + 500 + c; for seed 1 that
            // is 1000, 1001, … and 1500, 1501, …. Seeds stay distinct while there are fewer than
            // 500 seats.
            setup.seed = seed * 1000 + unsigned(seat);
            setup.mainSetFile = db.MainSetFile();
            setup.velimo = TestPath(VELIMO_TOOL);
            setup.connection = db.ConnectionString();
            setup.routerFolder = routerFolder.path();
            setup.first = first;
            setup.last = last;
            setup.visSource = visSource;
            setup.visDatabase = visDatabase;
            setup.visBoarders = visBoarders;
            seatObjects.push_back(std::make_unique<TSoakSeat>(setup, ledger, model));
            TSoakSeat *object = seatObjects.back().get();
            // QThread::create only builds the thread, so all of them start together later, just
            // after the clock.
            threads.emplace_back(QThread::create([object] { object->Run(); }));
        }
        for (int client = 0; client < webClients; ++client) {
            TSoakWebClient::TSetup setup;
            setup.client = client + 1;
            setup.operations = webOps;
            setup.seed = seed * 1000 + 500 + unsigned(client);
            setup.port = port;
            // Every client gets the same boarders and credentials, so the clients and the seats
            // write the same boarders' orders at once.
            setup.boarders = shared;
            setup.logins = logins;
            setup.passwords = passwords;
            setup.first = first;
            setup.last = last;
            webObjects.push_back(std::make_unique<TSoakWebClient>(setup, ledger, model));
            TSoakWebClient *object = webObjects.back().get();
            threads.emplace_back(QThread::create([object] { object->Run(); }));
        }
        // The number of workers the ledger waits for at each checkpoint pause.
        const int workers = seats + webClients;
        // Only the repeats made from here on are reported, so any made during setup are left out.
        const long long retriesBefore = TUnitOfWork::Repeats();
        TSoakChecks checks(db.MainSetFile(), ledger, model, first, last);
        QStringList violations;
        QElapsedTimer clock;
        qint64 checking = 0;
        clock.start();
        for (auto &thread : threads)
            thread->start();
        // With no disruption asked, the flag starts true and neither disruption branch can fire.
        bool restarted = disruptAt == 0;
        int killedNode = 0;
        // -1 turns checkpoints off, because the loop tests for a positive value.
        long long nextCheckpoint = checkpoint > 0 ? checkpoint : -1;
        const auto running = [&threads] {
            for (const auto &thread : threads) {
                if (!thread->isFinished())
                    return true;
            }
            return false;
        };
        while (running()) {
            // The seats' query components show their error boxes on this thread.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(20);
            // A kill is chosen when `cluster` holds a value; otherwise the single server is
            // restarted.
            if (!restarted && ledger.Total() >= disruptAt && cluster) {
                restarted = true;
                // The writer is the node the main thread's connection is sent to: the same
                // first healthy node HAProxy sends the seats to.
                killedNode = WriterNode();
                Print(u"Zabití zapisujícího uzlu %1 po %2 operacích"_s.arg(killedNode).arg(
                    ledger.Total()));
                // The bracket marks the window whose operations the ledger counts apart as
                // inRestart. Those are left out of the success floor below.
                ledger.RestartBegan();
                // A node of 0 skips the Kill call and is reported as a violation.
                if (killedNode == 0 || !cluster->Kill(killedNode))
                    violations.append(u"zapisující uzel nelze zabít: "_s + cluster->ErrorText());
                ledger.RestartEnded();
            } else if (!restarted && ledger.Total() >= disruptAt) {
                restarted = true;
                Print(u"Restart serveru po %1 operacích"_s.arg(ledger.Total()));
                ledger.RestartBegan();
                // If Stop fails, StartServer is not tried, and a single violation is recorded.
                if (!server->Stop() || !server->StartServer())
                    violations.append(u"server nelze restartovat: "_s + server->ErrorText());
                ledger.RestartEnded();
            }
            // The pause passes an event pump, so the seats' error boxes are still served here
            // while the workers come to rest. The connection is revived before checking, since a
            // restart may have taken it. The time held is added to `checking` and so kept out of
            // the throughput. The next checkpoint grows by the step and not from the current
            // total: with a step of 1000, a check at 1030 is followed by one at 2000.
            if (nextCheckpoint > 0 && ledger.Total() >= nextCheckpoint) {
                QElapsedTimer held;
                held.start();
                ledger.Pause(workers,
                             [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); });
                ReviveProgramConnection();
                const QStringList found = checks.Run();
                Print(u"Kontrola po %1 operacích: %2 porušení"_s.arg(ledger.Total())
                          .arg(found.size()));
                violations += found;
                ledger.Resume();
                checking += held.elapsed();
                nextCheckpoint += checkpoint;
            }
        }
        // Every worker must have finished before the web server goes, because the clients talk to
        // it.
        for (auto &thread : threads)
            thread->wait();
        stopWeb();
        // Handles any events still queued for this thread before the final checks.
        QCoreApplication::processEvents();
        // The working time leaves out the checkpoints; the final check is timed on its own clock.
        const qint64 working = clock.elapsed() - checking;
        ReviveProgramConnection();
        QElapsedTimer finalClock;
        finalClock.start();
        violations += checks.Run();
        violations += ledger.Violations();
        // Galera applies another node's change of a row by its key: a table without one may
        // end up different on the nodes.
        if (onCluster) {
            // Each keyless table is one violation, and so is the placeholder entry when the lookup
            // failed.
            for (const QString &table : withoutKey)
                violations << u"tabulka %1 nemá primární klíč"_s.arg(table);
        }
        int writerAfter = 0;
        QStringList differing;
        if (onCluster) {
            // The writer is asked for before the killed node rejoins.
            writerAfter = WriterNode();
            // The killed node joins again and takes what it missed; then all three must hold
            // the same, table by table.
            if (!cluster->Rejoin()) {
                violations << u"zabitý uzel se nepřipojil zpět: "_s + cluster->ErrorText();
            } else {
                differing = cluster->Differences(db.DatabaseName(), ProgramTables());
                for (const QString &table : std::as_const(differing))
                    violations << u"uzly se liší v tabulce "_s + table;
            }
        }
        // A fault the checkpoints found and that is still there is told once.
        violations.removeDuplicates();

        Print(u"\nOperace podle druhu (provedeno / odmítnuto / selhalo / přerušeno; z toho při "
              "restartu):"_s);
        // value() gives a default TCounts for a kind that never ran, so every kind of both lists
        // gets its own line.
        const auto counts = ledger.Counts();
        for (const QString &kind : TSoakSeat::Kinds() + TSoakWebClient::Kinds()) {
            const TSoakLedger::TCounts c = counts.value(kind);
            Print(u"  %1: %2 / %3 / %4 / %5; %6"_s.arg(kind)
                      .arg(c.done)
                      .arg(c.refused)
                      .arg(c.failed)
                      .arg(c.cut)
                      .arg(c.inRestart));
        }
        Print(u"\nSelhání (%1 druhů):"_s.arg(ledger.Failures().size()));
        const auto failures = ledger.Failures();
        for (auto it = failures.cbegin(); it != failures.cend(); ++it)
            Print(u"  %1× %2"_s.arg(it.value()).arg(it.key()));
        // The argument goes in as a raw fragment, so a WHERE clause can come with the table name,
        // as in "tplatby WHERE Faktura_Id > 0".
        const auto count = [](const QString &table) {
            return OpenFmtInteger(u"SELECT COUNT(*) AS N FROM %0:s"_s, u"N"_s,
                                  {TSqlFragment{table}});
        };
        Print(
            u"\nV databázi: %1 strávníků, %2 platností, %3 objednávek, %4 plateb (%5 z výpisů, "
            "%6 z faktur), %7 faktur, %8 čipů, %9 položek výpisů"_s.arg(count(u"tstravnicistat"_s))
                .arg(count(u"tstravnici"_s))
                .arg(count(u"tobjednavky"_s))
                .arg(count(u"tplatby"_s))
                .arg(count(u"tplatby WHERE ImportPlatby_Id > 0"_s))
                .arg(count(u"tplatby WHERE Faktura_Id > 0"_s))
                .arg(count(u"tfaktury"_s))
                .arg(count(u"tcipy"_s))
                .arg(count(u"timportplatby WHERE Typ = 1"_s)));
        // Each distinct forwarded message is shown with its count and cut to 300 characters.
        const auto forwarded = dialogs.ForwardedErrors();
        Print(u"\nChybová hlášení (%1 různých):"_s.arg(forwarded.size()));
        for (auto it = forwarded.cbegin(); it != forwarded.cend(); ++it)
            Print(u"  %1× %2"_s.arg(it.value()).arg(it.key().left(300)));
        Print(u"\nPorušení (%1):"_s.arg(violations.size()));
        for (const QString &violation : std::as_const(violations))
            Print(u"  "_s + violation);
        // Floored at 1 ms, so the rate never divides by zero.
        const double seconds = std::max<qint64>(working, 1) / 1000.0;
        const TSoakLedger::TCounts sum = ledger.Sum();
        // Operations in the restart window are taken out of both the total and the failures. With
        // a total of 40000, 30 in the window, 12 failed and 25 cut, `outside` is 39970,
        // `failedOutside` is 7, and the success rate is 99.982 %.
        const long long outside = sum.Total() - sum.inRestart;
        const long long failedOutside = sum.failed + sum.cut - sum.inRestart;
        // Shown as 0 when no operation ran outside the window.
        const double succeeded
            = outside > 0 ? 100.0 * double(outside - failedOutside) / double(outside) : 0.0;
        const long long retries = TUnitOfWork::Repeats() - retriesBefore;
        Print(u"\n%1 operací za %2 s (bez kontrol): %3 operací/s; kontroly %4 s, závěrečná %5 s"_s
                  .arg(ledger.Total())
                  .arg(seconds, 0, 'f', 1)
                  .arg(ledger.Total() / seconds, 0, 'f', 1)
                  .arg(checking / 1000.0, 0, 'f', 1)
                  .arg(finalClock.elapsed() / 1000.0, 0, 'f', 1));
        Print(u"Zápisů objednávek v modelu: %1; strávníků, jejichž zůstatek nešel určit: %2"_s
                  .arg(model.Writes())
                  .arg(checks.Unsettled()));
        Print(u"Dávky úhrad: %1 čeká, %2 zrušeno"_s
                  .arg(OpenFmtInteger(u"SELECT COUNT(*) AS N FROM tdavky WHERE Stav = 0"_s,
                                      u"N"_s, {}))
                  .arg(OpenFmtInteger(u"SELECT COUNT(*) AS N FROM tdavky WHERE Stav = 2"_s,
                                      u"N"_s, {})));
        if (onCluster) {
            // A negative value means no write succeeded after the kill and is shown as a dash;
            // otherwise milliseconds are shown as seconds.
            const qint64 firstWrite = ledger.FirstDoneAfterRestart();
            Print(u"Zabití uzlu %1: okno %2; první úspěšný zápis po %3 s; operací v okně %4 "
                  "neprovedeno; zapisuje uzel %5; uzly se liší v %6 tabulkách"_s
                      .arg(killedNode)
                      .arg(killAt > 0 ? ledger.RestartWindowText() : u"žádné"_s)
                      .arg(firstWrite < 0 ? u"–"_s : QString::number(firstWrite / 1000.0, 'f', 2))
                      .arg(sum.inRestart)
                      .arg(writerAfter)
                      .arg(differing.size()));
        } else {
            Print(u"Restart: %1; operací v jeho okně %2 neprovedeno"_s.arg(
                restartAt > 0 ? ledger.RestartWindowText() : u"žádný"_s).arg(sum.inRestart));
        }
        Print(u"Selhalo po opakováních mimo restart: %1 z %2 (úspěšných %3 %)"_s.arg(failedOutside)
                  .arg(outside)
                  .arg(succeeded, 0, 'f', 3));
        // The divisor is at least 1, so a run with no operations still prints a rate.
        Print(u"Opakování jednotek práce: %1, na 1000 operací %2"_s.arg(retries).arg(
            1000.0 * double(retries) / double(std::max<long long>(sum.Total(), 1)), 0, 'f', 2));
        Print(u"Porušení: %1"_s.arg(violations.size()));
        // Fewer than 999 of 1000 operations outside the restart done or refused for a reason the
        // operator is told: the desk fails its users, whatever the data say.
        const bool floorKept = outside > 0 && (outside - failedOutside) * 1000 >= outside * 999;
        if (!floorKept)
            Print(u"NESPLNĚNO: úspěšných operací mimo restart %1 %, požadováno aspoň 99,9 %"_s.arg(
                succeeded, 0, 'f', 3));
        // 1 for any violation or a missed floor, 0 otherwise.
        status = violations.isEmpty() && floorKept ? 0 : 1;
        // The program connection is cleared before `db` is destroyed at the closing brace.
        TDbConnection::SetProgram(nullptr);
    }
    // Only 0 or 1 leave here; every setup failure has already returned 2.
    return status;
}

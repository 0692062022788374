// The soak of the whole desk: several seats on their own connections doing a seeded random mix
// of the desk's operations at once, the server restarted midway, and the rules the data must
// keep checked at every checkpoint and at the end. Exit status 1 on any violation, 2 when the
// soak itself cannot run.

#include "TProgramDatabase.h"
#include "TSimulatedRouter.h"
#include "TSoakChecks.h"
#include "TSoakDialogs.h"
#include "TSoakLedger.h"
#include "TSoakSeat.h"
#include "TSoakServer.h"
#include "TestPaths.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

void Print(const QString &text)
{
    std::fputs(qPrintable(text + u'\n'), stdout);
    std::fflush(stdout);
}

// The canteen the seats work in: two courses of one category, the first subsidised for one
// piece a day, cash numbered by its counter, two desks, chip numbers from 1.
bool SeedCanteen()
{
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
               "'CZ12345678', '123456789', '0100', 'Komerční banka', '', '', '', 0, 1), "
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
               u"INSERT INTO tnastaveni (NaslCislo) SELECT 1 FROM DUAL WHERE NOT EXISTS (SELECT "
               "1 FROM tnastaveni)"_s,
               u"UPDATE tnastaveni SET NaslCislo = 1"_s})
           >= 0;
}

// The main thread's connection, opened again when the restart took it.
void ReviveProgramConnection()
{
    TDbConnection *program = TDbConnection::Program();
    QSqlQuery probe(program->Database());
    if (probe.exec(u"SELECT 1"_s))
        return;
    for (int attempt = 0; attempt < 120; ++attempt) {
        if (program->Open(program->Source()))
            return;
        QThread::msleep(500);
    }
}

} // namespace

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
    parser.addOptions({seatsOption, opsOption, seedOption, restartOption, checkpointOption});
    parser.process(app);
    const int seats = parser.value(seatsOption).toInt();
    const int ops = parser.value(opsOption).toInt();
    const unsigned seed = parser.value(seedOption).toUInt();
    const long long restartAt = parser.value(restartOption).toLongLong();
    const long long checkpoint = parser.value(checkpointOption).toLongLong();
    if (seats < 1 || ops < 1 || restartAt < 0 || checkpoint < 0) {
        Print(u"Chybné volby: --seats a --ops musí být aspoň 1."_s);
        return 2;
    }

    TSoakDialogs dialogs;
    const QString id = QString::number(QCoreApplication::applicationPid());
    TSoakServer server(TestPath(VELIMO_DB_SCRIPT), TestPath(SOAK_DIR) + u"/soak-db-"_s + id,
                       u"velimo_soak_"_s + id);
    if (!server.Start()) {
        Print(server.ErrorText());
        return 2;
    }
    int status = 0;
    {
        TProgramDatabase db(u"soak"_s);
        if (!db.OpenWithTables() || !SeedCanteen()) {
            Print(u"Databázi nelze připravit: "_s + db.ErrorText());
            return 2;
        }
        const QDate first(2026, 9, 1);
        const QDate last(2026, 12, 31);
        // The terminals, played by the router on this thread while the seats run.
        QTemporaryDir routerFolder;
        TSimulatedRouter router(routerFolder.path());
        router.PlayTerminals(true);
        TSoakLedger ledger;
        std::vector<std::unique_ptr<TSoakSeat>> seatObjects;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int seat = 0; seat < seats; ++seat) {
            TSoakSeat::TSetup setup;
            setup.seat = seat + 1;
            setup.seats = seats;
            setup.operations = ops;
            setup.seed = seed * 1000 + unsigned(seat);
            setup.mainSetFile = db.MainSetFile();
            setup.velimo = TestPath(VELIMO_TOOL);
            setup.connection = db.ConnectionString();
            setup.routerFolder = routerFolder.path();
            setup.first = first;
            setup.last = last;
            seatObjects.push_back(std::make_unique<TSoakSeat>(setup, ledger));
            TSoakSeat *object = seatObjects.back().get();
            threads.emplace_back(QThread::create([object] { object->Run(); }));
        }
        TSoakChecks checks(db.MainSetFile(), ledger, first, last);
        QStringList violations;
        QElapsedTimer clock;
        qint64 checking = 0;
        clock.start();
        for (auto &thread : threads)
            thread->start();
        bool restarted = restartAt == 0;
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
            if (!restarted && ledger.Total() >= restartAt) {
                restarted = true;
                Print(u"Restart serveru po %1 operacích"_s.arg(ledger.Total()));
                if (!server.Stop() || !server.StartServer())
                    violations.append(u"server nelze restartovat: "_s + server.ErrorText());
            }
            if (nextCheckpoint > 0 && ledger.Total() >= nextCheckpoint) {
                QElapsedTimer held;
                held.start();
                ledger.Pause(seats,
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
        for (auto &thread : threads)
            thread->wait();
        QCoreApplication::processEvents();
        const qint64 working = clock.elapsed() - checking;
        ReviveProgramConnection();
        QElapsedTimer finalClock;
        finalClock.start();
        violations += checks.Run();
        violations += ledger.Violations();

        Print(u"\nOperace podle druhu (provedeno / odmítnuto / přerušeno):"_s);
        const auto done = ledger.Done();
        const auto failed = ledger.Failed();
        for (const QString &kind : TSoakSeat::Kinds())
            Print(u"  %1: %2 / %3 / %4"_s.arg(kind)
                      .arg(done.value(kind))
                      .arg(done.value(kind + u" (odmítnuto)"_s))
                      .arg(failed.value(kind)));
        Print(u"\nSelhání (%1 druhů):"_s.arg(ledger.Failures().size()));
        const auto failures = ledger.Failures();
        for (auto it = failures.cbegin(); it != failures.cend(); ++it)
            Print(u"  %1× %2"_s.arg(it.value()).arg(it.key()));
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
        const auto forwarded = dialogs.ForwardedErrors();
        Print(u"\nChybová hlášení (%1 různých):"_s.arg(forwarded.size()));
        for (auto it = forwarded.cbegin(); it != forwarded.cend(); ++it)
            Print(u"  %1× %2"_s.arg(it.value()).arg(it.key().left(300)));
        Print(u"\nPorušení: %1"_s.arg(violations.size()));
        for (const QString &violation : std::as_const(violations))
            Print(u"  "_s + violation);
        const double seconds = std::max<qint64>(working, 1) / 1000.0;
        Print(u"\n%1 operací za %2 s (bez kontrol), %3 operací/s; kontroly %4 s, závěrečná %5 s"_s
                  .arg(ledger.Total())
                  .arg(seconds, 0, 'f', 1)
                  .arg(ledger.Total() / seconds, 0, 'f', 1)
                  .arg(checking / 1000.0, 0, 'f', 1)
                  .arg(finalClock.elapsed() / 1000.0, 0, 'f', 1));
        status = violations.isEmpty() ? 0 : 1;
        TDbConnection::SetProgram(nullptr);
    }
    return status;
}

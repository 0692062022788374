// The subsidised-price preparation for one month of all boarders of a large canteen, against
// its bound: the same rows written by one UPDATE ... JOIN from a temporary table. Also the
// second preparation, when nothing has changed and nothing is written. A third of the boarders
// have an imported entitlement for the month, which caps their subsidised pieces.
#include "TBenchDatabase.h"
#include "TCanteenGenerator.h"
#include "base/TVersionInfo.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TTransaction.h"
#include "prices/TDotCeny.h"
#include "schema/TVersionSteps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Back to the orders as generated (unsplit), so that the timed runs start from the same state.
void Unsplit(const QDate &first, const QDate &last)
{
    ExecSQLFmt(
        u"UPDATE tobjednavky SET KusuC1 = 0, KusuC2 = 0 WHERE Datum BETWEEN '%0:s' AND '%1:s'"_s,
        {first, last});
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        out << "usage: bench_prices DSN [BOARDERS]\n";
        return 2;
    }
    const int boarders = args.size() > 2 ? args.at(2).toInt() : 3000;

    // VELIMO_BENCH_REUSE takes the canteen a run with VELIMO_BENCH_KEEP left behind, when there
    // is one, instead of generating it again.
    TBenchDatabase database(u"velimo_bench_prices"_s);
    if (!database.Open(args.at(1), out))
        return 1;
    const bool reuse = database.Reused();
    const QString mainSet = database.MainSetFile();
    QElapsedTimer timer;
    timer.start();
    if (!reuse) {
        if (!TCanteenGenerator::Fill({boarders, QDate(2026, 1, 1), 12, true})) {
            out << "the canteen could not be generated\n";
            return 1;
        }
        out << "generated:         " << boarders << " boarders, 12 months in " << timer.elapsed()
            << " ms\n";
    } else {
        out << "reused:            the canteen of an earlier run\n";
    }

    const QDate first(2026, 6, 1);
    const QDate last(2026, 6, 30);
    out << "orders of the month: "
        << OpenFmtInteger(
               u"SELECT COUNT(*) AS n FROM tobjednavky WHERE Datum BETWEEN '%0:s' AND '%1:s'"_s,
               u"n"_s, {first, last})
        << " (all months: "
        << OpenFmtInteger(u"SELECT COUNT(*) AS n FROM tobjednavky"_s, u"n"_s, {}) << ")\n";

    // Every third boarder's symbol gets an entitlement of 12 pieces for the month.
    if (ExecSQL(u"DELETE FROM timport"_s) < 0
        || ExecSQLFmt(u"INSERT INTO timport (StravnikVarSymbol, Pocet, DatumOd, DatumDo) "
                      "SELECT DISTINCT StravnikVarSymbol, 12, '%0:s', '%1:s' FROM tstravnici "
                      "WHERE MOD(Stravnik_Id, 3) = 0 AND StravnikVarSymbol <> ''"_s,
                      {first, last})
               < 0) {
        out << "the entitlements could not be written\n";
        return 1;
    }
    out << "entitlements:      "
        << OpenFmtInteger(u"SELECT COUNT(*) AS n FROM timport"_s, u"n"_s, {}) << '\n';

    TDotCeny prices(mainSet);
    // One run to warm the server's caches, so that every timed run finds the same.
    Unsplit(first, last);
    prices.Prepare(0, first, last);
    const QList<TDotCeny::TChange> changes = prices.LastChanges();
    TDotCeny::TStats stats;
    TDotCeny::TStats second;

    // The machine may be busy with other work: each of the three is timed in rounds, from the
    // same starting state each time, and the best round counts.
    constexpr int kRounds = 5;
    qint64 prepareMs = std::numeric_limits<qint64>::max();
    qint64 boundMs = prepareMs;
    qint64 secondMs = prepareMs;
    for (int round = 0; round < kRounds; ++round) {
        Unsplit(first, last);
        timer.restart();
        if (!prices.Prepare(0, first, last)) {
            out << "the preparation failed\n";
            return 1;
        }
        prepareMs = qMin(prepareMs, timer.elapsed());
        stats = prices.LastStats();

        // The bound: the same rows, the same temporary table, one UPDATE ... JOIN, one
        // transaction, and no reading or walking.
        Unsplit(first, last);
        timer.restart();
        {
            TTransaction transaction;
            TADOQueryX query;
            for (const QString &statement : TDotCeny::WriteStatements(changes))
                query.ExecText(statement);
            transaction.Commit();
        }
        boundMs = qMin(boundMs, timer.elapsed());

        // Everything is split already: read and walk, nothing to write.
        timer.restart();
        prices.Prepare(0, first, last);
        secondMs = qMin(secondMs, timer.elapsed());
        second = prices.LastStats();
    }

    const double ratio = boundMs > 0 ? double(prepareMs) / double(boundMs) : 0.0;
    const double secondShare = boundMs > 0 ? double(secondMs) / double(boundMs) : 0.0;
    out << "rows read:         " << stats.read << ", changed " << stats.changed << ", written "
        << stats.written << '\n'
        << "best of " << kRounds << " rounds each\n"
        << "preparation:       " << prepareMs << " ms\n"
        << "bound:             " << boundMs << " ms (the same " << changes.size()
        << " rows by one UPDATE ... JOIN from a temporary table)\n"
        << "ratio " << QString::number(ratio, 'f', 2) << " (target at most 1.5)\n"
        << "second preparation: " << secondMs << " ms, " << second.changed << " written, "
        << QString::number(secondShare, 'f', 2) << " of the bound (target below 0.5)\n";

    return 0;
}

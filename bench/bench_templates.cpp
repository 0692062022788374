// The writing-out of the order templates and of the week cells for one month of all boarders of
// a large canteen, each against its bound: the same order rows inserted by one INSERT ... SELECT
// from a temporary table that already holds them.
#include "TBenchDatabase.h"
#include "TCanteenGenerator.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TTransaction.h"
#include "orders/TObdobi.h"
#include "orders/TSablony.h"
#include "prices/TDotCeny.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QDate kFirst(2026, 6, 1);
const QDate kLast(2026, 6, 30);

void EmptyMonth()
{
    ExecSQLFmt(u"DELETE FROM tobjednavky WHERE Datum BETWEEN '%0:s' AND '%1:s'"_s, {kFirst, kLast});
}

// The month's orders as a run left them, kept aside for the bound.
void KeepRows(const QString &table)
{
    ExecSQL(u"DROP TABLE IF EXISTS "_s + table);
    ExecSQLFmt(u"CREATE TABLE "_s + table
                   + u" SELECT Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu FROM tobjednavky "
                     "WHERE Datum BETWEEN '%0:s' AND '%1:s'"_s,
               {kFirst, kLast});
}

// The bound: the kept rows in a temporary table, then one INSERT ... SELECT in a transaction
// (the temporary table is filled before the clock starts).
qint64 Bound(const QString &table, bool deleteFirst)
{
    ExecSQL(u"DROP TEMPORARY TABLE IF EXISTS tmp_bound"_s);
    ExecSQL(u"CREATE TEMPORARY TABLE tmp_bound SELECT * FROM "_s + table);
    QElapsedTimer timer;
    timer.start();
    {
        TTransaction transaction;
        TADOQueryX query;
        if (deleteFirst)
            query.ExecText(FormatSql(u"DELETE FROM tobjednavky WHERE Datum BETWEEN '%0:s' AND '%1:s' "
                                     "AND VydanoKusu = 0"_s,
                                     {kFirst, kLast}));
        query.ExecText(u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu) "
                       "SELECT Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu FROM tmp_bound"_s);
        transaction.Commit();
    }
    return timer.elapsed();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        out << "usage: bench_templates DSN [BOARDERS]\n";
        return 2;
    }
    const int boarders = args.size() > 2 ? args.at(2).toInt() : 3000;
    TBenchDatabase database(u"velimo_bench_templates"_s);
    if (!database.Open(args.at(1), out))
        return 1;
    const QString mainSet = database.MainSetFile();
    QElapsedTimer timer;
    timer.start();
    if (!database.Reused()) {
        if (!TCanteenGenerator::Fill({boarders, QDate(2026, 1, 1), 12, true})) {
            out << "the canteen could not be generated\n";
            return 1;
        }
        // Canteen-wide lunches Monday to Friday, other pieces in even weeks; soups and snacks
        // per category with zero orders; own templates for a tenth of the boarders. Week cells:
        // lunch Monday to Friday, soup on Wednesday, for every boarder.
        ExecMulti(QStringList{
            u"DELETE FROM tsablony"_s, u"DELETE FROM tsabl"_s,
            u"INSERT INTO tsablony (SablonaTxt, TypSablony, Vlastnik_Id, Chod_Id, LichyTyden, SudyTyden) VALUES "
            "('Obědy', 0, 0, 1, '11111--', '1111100'), ('Polévky Z1', 1, 1, 3, '*1*1*--', ''), "
            "('Polévky Z2', 1, 2, 3, '1*1*1--', '*1*1*--'), ('Svačiny', 1, 3, 4, '11111--', '')"_s,
            u"INSERT INTO tsablony (SablonaTxt, TypSablony, Vlastnik_Id, Chod_Id, LichyTyden, SudyTyden) "
            "SELECT 'Vlastní', 4, Stravnik_Id, 2, '0101000', '' FROM tstravnicistat WHERE Stravnik_Id % 10 = 0"_s,
            u"INSERT INTO tsabl (Stravnik_Id, Chod_Id, Vydejna_Id, CisloDne, Kusu) "
            "SELECT s.Stravnik_Id, 1, 1, d.n, 1 FROM tstravnicistat s "
            "JOIN (SELECT 1 AS n UNION SELECT 2 UNION SELECT 3 UNION SELECT 4 UNION SELECT 5) d"_s,
            u"INSERT INTO tsabl (Stravnik_Id, Chod_Id, Vydejna_Id, CisloDne, Kusu) "
            "SELECT Stravnik_Id, 3, 1, 3, 0 FROM tstravnicistat"_s});
        out << "generated:         " << boarders << " boarders, 12 months in " << timer.elapsed()
            << " ms\n";
    } else {
        out << "reused:            the canteen of an earlier run\n";
    }

    constexpr int kRounds = 3;
    const qint64 none = std::numeric_limits<qint64>::max();
    qint64 runMs = none, boundMs = none, splitMs = none, wholeMs = none, secondMs = none;
    qint64 periodMs = none, periodBoundMs = none;
    TSablony::TResult result;
    TObdobi::TResult period;
    TSablony::TRequest request;
    request.scope = TSablony::TScope::All;
    request.overwrite = true;
    request.first = kFirst;
    request.last = kLast;
    for (int round = 0; round < kRounds; ++round) {
        // The month writing-out "Nové" for everybody, without the split.
        EmptyMonth();
        TSablony sablony(mainSet);
        sablony.SetSplit(false);
        timer.restart();
        result = sablony.Run(request);
        runMs = qMin(runMs, timer.elapsed());
        if (!result.ok) {
            out << "the writing-out failed: " << result.message << '\n';
            return 1;
        }
        KeepRows(u"bench_sablony"_s);

        // The split of what it wrote, and the whole run with it.
        timer.restart();
        TDotCeny(mainSet).Prepare(0, kFirst, kLast);
        splitMs = qMin(splitMs, timer.elapsed());
        EmptyMonth();
        timer.restart();
        TSablony(mainSet).Run(request);
        wholeMs = qMin(wholeMs, timer.elapsed());

        // "Aktualizace" with nothing to change.
        TSablony again(mainSet);
        again.SetSplit(false);
        TSablony::TRequest update = request;
        update.overwrite = false;
        timer.restart();
        const TSablony::TResult nothing = again.Run(update);
        secondMs = qMin(secondMs, timer.elapsed());
        if (nothing.inserted != 0 || nothing.changed != 0)
            out << "the second run wrote " << nothing.inserted + nothing.changed << " rows\n";

        EmptyMonth();
        boundMs = qMin(boundMs, Bound(u"bench_sablony"_s, false));

        // The period writing-out of the week cells with deletion, against its bound.
        TObdobi obdobi(mainSet);
        obdobi.SetSplit(false);
        timer.restart();
        period = obdobi.WriteOut(true, kFirst, kLast);
        periodMs = qMin(periodMs, timer.elapsed());
        if (!period.ok) {
            out << "the period writing-out failed: " << period.message << '\n';
            return 1;
        }
        KeepRows(u"bench_obdobi"_s);
        periodBoundMs = qMin(periodBoundMs, Bound(u"bench_obdobi"_s, true));
    }
    ExecSQL(u"DROP TABLE IF EXISTS bench_sablony, bench_obdobi"_s);

    const auto ratio = [](qint64 a, qint64 b) {
        return QString::number(b > 0 ? double(a) / double(b) : 0.0, 'f', 2);
    };
    out << "best of " << kRounds << " rounds each\n"
        << "periods with templates: " << result.periods << ", orders inserted " << result.inserted
        << '\n'
        << "writing-out:       " << runMs << " ms (without the split)\n"
        << "bound:             " << boundMs << " ms (the same rows by one INSERT ... SELECT)\n"
        << "ratio " << ratio(runMs, boundMs) << " (target at most 1.5)\n"
        << "split:             " << splitMs << " ms; the whole run with it " << wholeMs << " ms\n"
        << "second run:        " << secondMs << " ms, " << ratio(secondMs, boundMs)
        << " of the bound (target below 0.5)\n"
        << "period writing-out: " << periodMs << " ms, deleted " << period.deleted << ", inserted "
        << period.inserted << '\n'
        << "period bound:      " << periodBoundMs << " ms\n"
        << "ratio period " << ratio(periodMs, periodBoundMs) << " (target at most 1.5)\n";
    return 0;
}

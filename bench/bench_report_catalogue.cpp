/*
 * Times every report of TReportCatalogue on June 2026 of the benchmark canteen, after adding
 * buffet tables and June purchases when they are absent. RunCatalogueBench first times a pass of
 * two aggregate statements over June's orders and payments as a yardstick. For each catalogue
 * entry not on GeneralPath, it then times each statement opened alone and the whole
 * TCatalogueReport::Build, each the best of three through Best. After all entries it prints the
 * worst build ÷ statements ratio, then the statements that were slow against the yardstick.
 */
#include "bench_report_catalogue.h"

#include "data/SqlRoutines.h"
#include "data/TADOQueryTorvik.h"
#include "reports/TCatalogueReport.h"

#include <QElapsedTimer>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// June of 2026, inside the generated canteen's months; the same range goes to every statement and
// every build through TReportValues.
const QDate From(2026, 6, 1);
const QDate To(2026, 6, 30);

// Shortest of three timed runs, with no untimed warm-up run; it returns -1 as soon as one run
// fails, so a failure is never averaged away.
qint64 Best(const std::function<bool()> &run)
{
    qint64 best = -1;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!run())
            return -1;
        best = best < 0 ? timer.elapsed() : std::min(best, timer.elapsed());
    }
    return best;
}

// The buffet program's tables, with a purchase per boarder and working day of June, so the
// buffet reports have work to do.
void EnsureBuffet()
{
    // CREATE TABLE IF NOT EXISTS leaves existing buffet tables and their rows as they are, so on a
    // reused database the count below decides whether anything is inserted.
    ExecMulti(QStringList{
        u"CREATE TABLE IF NOT EXISTS bufjidla (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, nazev VARCHAR(50), "
        "bufskup_id INT DEFAULT 0, dph INT DEFAULT 0, cena DOUBLE DEFAULT 0, pcena DOUBLE DEFAULT 0, "
        "dotovano SMALLINT DEFAULT 0)"_s,
        u"CREATE TABLE IF NOT EXISTS bufobj (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, datum DATE, "
        "stravnik_id INT DEFAULT 0, pokladna_id INT DEFAULT 0, KEY ixDatum (datum))"_s,
        u"CREATE TABLE IF NOT EXISTS bufobjpol (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, bufobj_id INT NOT NULL, "
        "bufjidla_id INT NOT NULL, mnozstvi DOUBLE DEFAULT 0, cena DOUBLE DEFAULT 0, pcena DOUBLE DEFAULT 0, "
        "dph INT DEFAULT 0, zkonta SMALLINT DEFAULT 0, KEY ixObj (bufobj_id))"_s});
    TADOQueryTorvik query(nullptr, u"Bufet"_s);
    // Any purchase in bufobj means the tables were filled before. The inserts have no guard of
    // their own: running them again would add a second set of purchases, and the fixed ids 1 and 2
    // of bufjidla would collide with their primary key.
    if (query.OpenText(u"SELECT COUNT(*) AS n FROM bufobj"_s) && query.Value(u"n"_s).toInt() > 0)
        return;
    ExecMulti(QStringList{
        u"INSERT INTO bufjidla (id, nazev, bufskup_id, dph, cena, pcena, dotovano) VALUES "
        "(1, 'Káva', 1, 19, 20, 12, 0), (2, 'Bageta', 2, 5, 50, 30, 1)"_s,
        u"INSERT INTO bufobj (datum, stravnik_id, pokladna_id) SELECT DISTINCT o.Datum, o.Stravnik_Id, 1 "
        "FROM tobjednavky o WHERE o.Datum BETWEEN '2026-06-01' AND '2026-06-30' AND o.Stravnik_Id % 3 = 0"_s,
        u"INSERT INTO bufobjpol (bufobj_id, bufjidla_id, mnozstvi, cena, pcena, dph, zkonta) "
        "SELECT id, 1 + id % 2, 1, IF(id % 2 = 0, 20, 50), IF(id % 2 = 0, 12, 30), IF(id % 2 = 0, 19, 5), id % 2 "
        "FROM bufobj"_s});
}

} // namespace

bool RunCatalogueBench(const QString &mainSet, QTextStream &out)
{
    EnsureBuffet();
    // The yardstick is timed in this same run, so the slow threshold follows the server's current
    // speed rather than a fixed number of milliseconds.
    const qint64 pass = Best([] {
        TADOQueryTorvik orders(nullptr, u"Pruchod"_s);
        TADOQueryTorvik payments(nullptr, u"Pruchod"_s);
        return orders.OpenText(u"SELECT COUNT(*), SUM(Kusu) FROM tobjednavky WHERE Datum BETWEEN "
                               "'2026-06-01' AND '2026-06-30'"_s)
               && payments.OpenText(u"SELECT COUNT(*), SUM(Castka) FROM tplatby WHERE DatumPlatby "
                                    "BETWEEN '2026-06-01' AND '2026-06-30'"_s);
    });
    out << "indexed pass over June's orders and payments: " << pass << " ms\n";
    TReportBuilder builder({mainSet, {}, nullptr});
    const TReportValues values{From, To, {}, 22};
    double worst = 0;
    QString worstName;
    QStringList slow;
    bool ok = true;
    for (const TCatalogueEntry &entry : TReportCatalogue::Entries()) {
        // Entries on GeneralPath are skipped entirely: they are neither timed, printed nor counted
        // in the ratio.
        if (entry.Has(GeneralPath))
            continue;
        qint64 statements = 0;
        for (const TCatalogueStatement &statement : entry.statements) {
            const qint64 ms = Best([&] {
                return TReportCatalogue::Open(mainSet, entry, statement, values, false).has_value();
            });
            // A failed statement (-1) marks the whole run as failed but adds 0 to the sum, so the
            // report's ratio rests on the statements that did open.
            if (ms < 0)
                ok = false;
            statements += std::max<qint64>(ms, 0);
            // The threshold is 20 × the pass, with the pass taken as at least 1 ms. A 4 ms pass
            // lists statements above 80 ms, and a 0 ms pass lists those above 20 ms. The lines are
            // collected here and printed after the ratio line.
            if (ms > 20 * std::max<qint64>(pass, 1))
                slow << u"slow: %1 %2 ms (%3 × the pass)"_s.arg(statement.key).arg(ms).arg(
                    double(ms) / double(std::max<qint64>(pass, 1)), 0, 'f', 1);
        }
        int pages = 0;
        const qint64 build = Best([&] {
            const std::optional<TBuiltReport> built = TCatalogueReport::Build(
                builder, mainSet, false, entry, values, {}, TReportTexts{});
            // Each run overwrites pages, so the printed count comes from the third build; a failed
            // build leaves 0.
            pages = built ? int(built->pages.size()) : 0;
            return built.has_value();
        });
        if (build < 0)
            ok = false;
        // Statements that summed to 0 ms give a ratio of 0. Otherwise, for example, a 300 ms build
        // against 200 ms of statements gives 1.5. Only a strictly larger ratio replaces worst, so
        // on a tie the earlier report keeps the name.
        const double ratio = statements > 0 ? double(build) / double(statements) : 0;
        if (ratio > worst) {
            worst = ratio;
            worstName = entry.command;
        }
        out << entry.command << ": statements " << statements << " ms, build " << build << " ms, "
            << pages << " pages\n";
        out.flush();
    }
    out << "ratio: " << worst << " (" << worstName << "; target at most 2.0)\n";
    for (const QString &line : std::as_const(slow))
        out << line << "\n";
    // False when any statement or build failed; the remaining reports are still timed and printed
    // first.
    return ok;
}

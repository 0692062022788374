// The account statements of the program on the benchmark canteen with its price list: for a
// sample of boarders, the rows the server examines for one balance (from the session's handler
// counters) against the boarder's own order and payment rows, and the time per balance.
#include "TBenchDatabase.h"
#include "TCanteenGenerator.h"
#include "base/TVersionInfo.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "prices/TDotCeny.h"
#include "prices/TKonto.h"
#include "schema/TVersionSteps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

// Rows read through the handlers of this session so far (index and table reads of every kind).
qint64 HandlerReads()
{
    TADOQueryX query;
    query.OpenText(u"SHOW SESSION STATUS LIKE 'Handler_read%'"_s);
    qint64 sum = 0;
    for (query.First(); !query.Eof(); query.Next())
        sum += query.Value(1).toLongLong();
    return sum;
}

struct TFigures
{
    qint64 examined = 0;
    qint64 own = 0;
    double worst = 0;
    qint64 ms = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        out << "usage: bench_balance DSN [BOARDERS] [SAMPLE]\n";
        return 2;
    }
    const int boarders = args.size() > 2 ? args.at(2).toInt() : 3000;
    const int sample = args.size() > 3 ? args.at(3).toInt() : 60;

    TBenchDatabase database(u"velimo_bench_balance"_s);
    if (!database.Open(args.at(1), out))
        return 1;
    const QString mainSet = database.MainSetFile();

    QElapsedTimer timer;
    timer.start();
    if (!TCanteenGenerator::Fill({boarders, QDate(2026, 1, 1), 12, true})) {
        out << "the canteen could not be generated\n";
        return 1;
    }
    // Payments: a monthly deposit of every boarder, a chip deposit that does not move the
    // account for every tenth, and a closing balance at the end of March for every other one.
    ExecMulti(QStringList{
        u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp, DruhPlatbyKonto) "
        u"VALUES "
        "(1, 'Stravné', 1, 1), (2, 'Záloha za čip', 2, 0)"_s,
        u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, Castka, DruhPlatby_Id, ZpusobPlatby_Id) "
        "SELECT s.Stravnik_Id, m.d, 1000, 1, 1 FROM tstravnicistat s JOIN (SELECT '2026-01-05' AS "
        "d UNION ALL "
        "SELECT '2026-02-05' UNION ALL SELECT '2026-03-05' UNION ALL SELECT '2026-04-05' UNION ALL "
        "SELECT '2026-05-05' UNION ALL SELECT '2026-06-05' UNION ALL SELECT '2026-07-05' UNION ALL "
        "SELECT '2026-08-05' UNION ALL SELECT '2026-09-05' UNION ALL SELECT '2026-10-05' UNION ALL "
        "SELECT '2026-11-05' UNION ALL SELECT '2026-12-05') m"_s,
        u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, Castka, DruhPlatby_Id, ZpusobPlatby_Id) "
        "SELECT Stravnik_Id, '2026-01-10', 200, 2, 1 FROM tstravnicistat WHERE Stravnik_Id % 10 = 0"_s,
        u"INSERT INTO tuzaverka (Stravnik_Id, DatumUzaverky, ZustatekKontaUz) "
        "SELECT Stravnik_Id, '2026-03-31', 150 FROM tstravnicistat WHERE Stravnik_Id % 2 = 0"_s,
        u"ANALYZE TABLE tobjednavky, tplatby, tuzaverka, tstravnici, tcenik"_s});
    TDotCeny(mainSet).Prepare(0, QDate(2026, 1, 1), QDate(2026, 12, 31));
    out << "generated:         " << boarders << " boarders, 12 months in " << timer.elapsed()
        << " ms\n"
        << "orders: " << OpenFmtInteger(u"SELECT COUNT(*) AS n FROM tobjednavky"_s, u"n"_s, {})
        << ", payments: " << OpenFmtInteger(u"SELECT COUNT(*) AS n FROM tplatby"_s, u"n"_s, {})
        << '\n';

    TADOQueryX ids;
    ids.OpenText(u"SELECT Stravnik_Id FROM tstravnicistat ORDER BY Stravnik_Id"_s);
    QList<int> sampleIds;
    const int all = ids.RecordCount();
    for (int i = 0; i < sample && all > 0; ++i) {
        ids.SetRecNo(1 + int(qint64(i) * all / sample));
        sampleIds.append(ids.AsInteger(u"Stravnik_Id"_s));
    }

    const TKonto konto(mainSet);
    // The counters' own reading costs rows too: measured with nothing between, and taken off.
    const qint64 a = HandlerReads();
    const qint64 overhead = HandlerReads() - a;
    // One untimed round warms the caches.
    for (int id : sampleIds)
        konto.AccountBalance(id);

    TFigures figures[2];
    const char *names[2] = {"Konto", "KontoSQL"};
    for (int id : sampleIds) {
        const qint64 own = OpenFmtInteger(
            u"SELECT (SELECT COUNT(*) FROM tobjednavky WHERE Stravnik_Id = %0:d) + "
            "(SELECT COUNT(*) FROM tplatby WHERE Stravnik_Id = %0:d) AS n"_s,
            u"n"_s, {id});
        for (int statement = 0; statement < 2; ++statement) {
            const qint64 before = HandlerReads();
            timer.restart();
            const bool ok
                = statement == 0
                      ? konto.AccountBalance(id).has_value()
                      : konto.Account(id, QDate(2026, 6, 1), QDate(2026, 6, 30)).has_value();
            const qint64 ms = timer.elapsed();
            const qint64 examined = HandlerReads() - before - overhead;
            if (!ok) {
                out << names[statement] << " failed for boarder " << id << '\n';
                return 1;
            }
            TFigures &f = figures[statement];
            f.examined += examined;
            f.own += own;
            f.ms += ms;
            f.worst = qMax(f.worst, own > 0 ? double(examined) / double(own) : 0.0);
        }
    }
    out << "sample: " << sampleIds.size() << " boarders, "
        << figures[0].own / qMax(1, int(sampleIds.size()))
        << " own order and payment rows each on average\n";
    for (int statement = 0; statement < 2; ++statement) {
        const TFigures &f = figures[statement];
        const double ratio = f.own > 0 ? double(f.examined) / double(f.own) : 0.0;
        out << "ratio " << names[statement] << " " << QString::number(ratio, 'f', 2) << " (worst "
            << QString::number(f.worst, 'f', 2) << ", target at most 2.00), "
            << QString::number(double(f.ms) / qMax(1, int(sampleIds.size())), 'f', 2)
            << " ms per balance\n";
    }

    return 0;
}

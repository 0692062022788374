// The payment journal on the benchmark canteen with five years of payments: the time to open the
// journal on its default range (statement and rows into the window's list) against the same
// statement's rows fetched alone, and the rows the server examines for the cash total and for
// one hand-over document against the cash rows they sum (from the session's handler counters).
#include "TBenchDatabase.h"
#include "TCanteenGenerator.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryTorvik.h"
#include "data/TADOQueryX.h"
#include "payments/TFormPlatebniDenik.h"
#include "payments/TPlatebniDenik.h"
#include "payments/TPokladna.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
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

qint64 Count(const QString &format, const TFmtArgs &args = {})
{
    return OpenFmtInteger(u"SELECT COUNT(*) AS n FROM tplatby p WHERE p.ZpusobPlatby_Id IN "
                          "(SELECT ZpusobPlatby_Id FROM tzpusobplatby WHERE "
                          "ZpusobPlabtyHotovost = 1) AND "_s
                              + format,
                          u"n"_s, args);
}

QString Ratio(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        out << "usage: bench_journal DSN [BOARDERS]\n";
        return 2;
    }
    const int boarders = args.size() > 2 ? args.at(2).toInt() : 2000;

    TBenchDatabase database(u"velimo_bench_journal"_s);
    if (!database.Open(args.at(1), out))
        return 1;
    const QString mainSet = database.MainSetFile();
    const QDate today = QDate::currentDate();
    const QDate first = QDate(today.year(), today.month(), 1).addYears(-5);

    QElapsedTimer timer;
    timer.start();
    if (!database.Reused()) {
        if (!TCanteenGenerator::Fill({boarders, QDate(today.year(), today.month(), 1), 1, false})) {
            out << "the canteen could not be generated\n";
            return 1;
        }
        // Five years: a monthly deposit of every boarder (a third in cash at desk 0, 1 or 2, the
        // rest by bank), a chip deposit of every tenth, and per day a receipt into each desk,
        // one from a seat without a desk, and a weekly hand-over of each desk.
        const int failed = ExecMulti(QStringList{
            u"DELETE FROM tplatby"_s,
            u"INSERT IGNORE INTO bufpokladny (id, nazev) VALUES (1, 'Hlavní pokladna'), "
            "(2, 'Bufet')"_s,
            u"INSERT IGNORE INTO tzpusobplatby (ZpusobPlatby_Id, ZpusobPlatbyTxt, "
            "ZpusobPlabtyHotovost) VALUES (1, 'Hotovost', 1), (4, 'Bankovní převod', 4)"_s,
            u"INSERT IGNORE INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp, "
            "DruhPlatbyKonto) VALUES (1, 'Stravné', 1, 1), (2, 'Záloha za čip', 2, 0), "
            "(4, 'Odvody, příjmy', 4, 0)"_s,
            FormatSql(
                u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, Castka, DruhPlatby_Id, "
                "ZpusobPlatby_Id, Pokladna_id) "
                "WITH RECURSIVE m (n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM m WHERE n < 59) "
                "SELECT s.Stravnik_Id, DATE_ADD('%0:s', INTERVAL m.n MONTH) + INTERVAL 4 DAY, "
                "1000, 1, IF(s.Stravnik_Id %% 3 = 0, 1, 4), s.Stravnik_Id %% 3 "
                "FROM tstravnicistat s JOIN m ORDER BY m.n, s.Stravnik_Id"_s,
                {first}),
            FormatSql(u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, Castka, DruhPlatby_Id, "
                      "ZpusobPlatby_Id, Pokladna_id) SELECT Stravnik_Id, '%0:s', 200, 2, 1, 1 "
                      "FROM tstravnicistat WHERE Stravnik_Id %% 10 = 0"_s,
                      {first}),
            FormatSql(u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, CasPlatby, Castka, "
                      "DruhPlatby_Id, ZpusobPlatby_Id, Pokladna_id, Poznamka) "
                      "WITH RECURSIVE d (n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM d "
                      "WHERE n < DATEDIFF('%1:s', '%0:s')) "
                      "SELECT 0, DATE_ADD('%0:s', INTERVAL d.n DAY), '12:00:00', "
                      "IF(k.w = 1, -1500, 250 + k.desk), 4, 1, k.desk, "
                      "IF(k.w = 1, 'Odvod z pokladny', 'Příjem do pokladny') FROM d "
                      "JOIN (SELECT 0 AS desk, 0 AS w UNION ALL SELECT 1, 0 UNION ALL SELECT 2, 0 "
                      "UNION ALL SELECT 1, 1 UNION ALL SELECT 2, 1) k "
                      "WHERE k.w = 0 OR DAYOFWEEK(DATE_ADD('%0:s', INTERVAL d.n DAY)) = 6 "
                      "ORDER BY d.n, k.w, k.desk"_s,
                      {first, today}),
            u"ANALYZE TABLE tplatby, tzpusobplatby, bufpokladny"_s});
        if (failed < 0) {
            out << "the payments could not be generated\n";
            return 1;
        }
    }
    out << "generated:         " << boarders << " boarders, "
        << OpenFmtInteger(u"SELECT COUNT(*) AS n FROM tplatby"_s, u"n"_s, {})
        << " payments over five years in " << timer.elapsed() << " ms\n";

    // The journal on its default range, best of three, against its statement alone.
    const QDate from = TPlatebniDenik::DefaultFrom(today);
    const QString statement = TPlatebniDenik::ListStatement(from, {});
    qint64 bound = -1;
    qint64 journalMs = -1;
    int rows = 0;
    // One window: its loading thread and connection stay open between the rounds, as they do
    // while the operator works in the journal.
    TFormPlatebniDenik journal(TPaymentContext{}, [](int) { return true; });
    for (int round = 0; round < 4; ++round) {
        TADOQueryX alone;
        timer.restart();
        if (!alone.OpenText(statement)) {
            out << "the journal statement failed\n";
            return 1;
        }
        const qint64 aloneMs = timer.elapsed();
        rows = alone.RecordCount();

        QEventLoop loop;
        QObject::connect(&journal, &TFormPlatebniDenik::Loaded, &loop, &QEventLoop::quit);
        timer.restart();
        journal.Load();
        loop.exec();
        const qint64 ms = timer.elapsed();
        if (journal.RowCount() != rows) {
            out << "the journal shows " << journal.RowCount() << " rows, not " << rows << '\n';
            return 1;
        }
        if (round == 0)
            continue; // warms the caches
        bound = bound < 0 ? aloneMs : qMin(bound, aloneMs);
        journalMs = journalMs < 0 ? ms : qMin(journalMs, ms);
    }
    out << "journal:           " << rows << " rows from " << from.toString(u"d.M.yyyy"_s) << ", "
        << journalMs << " ms (statement alone " << bound << " ms)\n";
    out << "ratio journal " << Ratio(double(journalMs) / double(qMax<qint64>(1, bound)))
        << " (target at most 1.50)\n";

    // The counters' own reading costs rows too: measured with nothing between, and taken off.
    const qint64 a = HandlerReads();
    const qint64 overhead = HandlerReads() - a;
    TPokladna::CashTotal();
    qint64 before = HandlerReads();
    timer.restart();
    const std::optional<qint64> total = TPokladna::CashTotal();
    const qint64 totalMs = timer.elapsed();
    const qint64 totalExamined = HandlerReads() - before - overhead;
    const qint64 cashRows = Count(u"1 = 1"_s);
    if (!total) {
        out << "the cash total failed\n";
        return 1;
    }
    out << "cash total:        " << cashRows << " cash rows, " << totalExamined << " examined, "
        << totalMs << " ms\n";
    out << "ratio cash total " << Ratio(double(totalExamined) / double(qMax<qint64>(1, cashRows)))
        << " (target at most 1.50)\n";

    // One hand-over document: the last hand-over of desk 1 before today, from the first of its
    // month.
    const qint64 handOver = OpenFmtInteger(
        u"SELECT MAX(Platba_Id) AS id FROM tplatby WHERE Stravnik_Id = 0 AND Pokladna_id = 1 "
        "AND Castka < 0"_s,
        u"id"_s, {});
    TADOQueryX row;
    row.OpenFormat(u"SELECT DatumPlatby FROM tplatby WHERE Platba_Id = %0:d"_s, {handOver});
    const QDate day = row.AsDate(u"DatumPlatby"_s);
    const QDate monthStart(day.year(), day.month(), 1);
    const TFmtArgs lines = {u"Počáteční stav :"_s,
                            monthStart,
                            handOver,
                            u"Příjem za odbobí :"_s,
                            monthStart,
                            day,
                            handOver,
                            u"Výdej za období :"_s,
                            monthStart,
                            day,
                            handOver,
                            u"Zůstatek před odvodem :"_s,
                            handOver,
                            u"Odvod z pokladny :"_s,
                            handOver,
                            u"Stav pokladny po odvodu :"_s,
                            handOver};
    const QString beforeHandOver
        = FormatSql(u"p.Pokladna_id IN (0, 1) AND (p.DatumPlatby < '%0:s' OR "
                    "(p.DatumPlatby = '%0:s' AND p.Platba_Id < %1:d))"_s,
                    {day, handOver});
    const qint64 summed
        = Count(beforeHandOver + u" AND p.DatumPlatby < '%0:s'"_s, {monthStart})
          + Count(beforeHandOver + u" AND p.DatumPlatby >= '%0:s' AND p.Castka <> 0"_s,
                  {monthStart})
          + 2 * Count(beforeHandOver) + 1;
    auto odvod2 = [&] {
        TADOQueryTorvik query(nullptr, u"Odvod2"_s);
        return query.DataSQLOpen(mainSet, u"SQLPrint"_s, int(lines.size()), lines, u"Odvod2"_s)
               && query.RecordCount() == 6;
    };
    odvod2();
    before = HandlerReads();
    timer.restart();
    if (!odvod2()) {
        out << "Odvod2 failed\n";
        return 1;
    }
    const qint64 odvodMs = timer.elapsed();
    const qint64 odvodExamined = HandlerReads() - before - overhead;
    out << "hand-over:         row " << handOver << " of " << day.toString(u"d.M.yyyy"_s) << ", "
        << summed << " cash rows summed, " << odvodExamined << " examined, " << odvodMs << " ms\n";
    out << "ratio Odvod2 " << Ratio(double(odvodExamined) / double(qMax<qint64>(1, summed)))
        << " (target at most 1.50)\n";
    return 0;
}

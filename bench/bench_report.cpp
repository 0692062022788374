// The closure report on the benchmark canteen: the bare statement (rows fetched through the
// query component, nothing laid out) against the whole build (statement, layout, PDF written),
// both without and with the order calendar, the XLSX build, and the peak memory of a process
// that builds the PDF alone. Each time is the best of three. With --catalogue: every report of
// the print dialog instead (bench_report_catalogue.h).
#include "TBenchDatabase.h"
#include "bench_report_catalogue.h"
#include "TCanteenGenerator.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryTorvik.h"
#include "prices/TDotCeny.h"
#include "reports/TPagePainter.h"
#include "reports/TReportFonts.h"
#include "reports/TXlsxWriter.h"
#include "reports/forms/TqrUzaverkaV.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// June 2026 lies inside the twelve months that main generates from 1 January 2026, so every timed
// path below reads generated orders and payments.
const QDate From(2026, 6, 1);
const QDate To(2026, 6, 30);

// Keeps the shortest of three runs, so one slow run (for example a cold server cache) does not set
// the figure. It returns -1 as soon as a run reports failure, and the printed line then shows -1
// ms.
qint64 BestOfThree(const std::function<bool()> &run)
{
    qint64 best = -1;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!run())
            return -1;
        const qint64 ms = timer.elapsed();
        // The -1 start stands for "no run yet", so the first time is taken as it is; runs of 120,
        // 95 and 101 ms give 95.
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

// Opens only the statements that the closure reads, through the main settings file, and lays out
// nothing. The closure's statement always opens, and the order calendar's only when calendar is
// set. False as soon as either fails to open.
bool Bare(const QString &mainSet, bool calendar)
{
    TADOQueryTorvik closure(nullptr, u"Uzaverka"_s);
    if (!closure.DataSQLOpen(mainSet, u"SQLPrint"_s, 3, {To, From, TSqlFragment{}}, u"Uzaverka"_s))
        return false;
    // Without the calendar, the closure statement alone is the baseline, matching the whole build
    // made with calendar false.
    if (!calendar)
        return true;
    TADOQueryTorvik rozpis(nullptr, u"RozpisObjUzav"_s);
    return rozpis.DataSQLOpen(mainSet, u"SQLPrint"_s, 4, {From, To, 0, 0}, u"RozpisObjUzav"_s);
}

// Header texts for each build: the range as 1.6.2026 and 30.6.2026, and the current time as the
// printing time. A fresh copy is made on every call, so each build stamps its own moment.
TReportTexts Texts()
{
    TReportTexts texts;
    texts.dateFrom = From.toString(u"d.M.yyyy"_s);
    texts.dateTo = To.toString(u"d.M.yyyy"_s);
    texts.printed = QDateTime::currentDateTime();
    return texts;
}

} // namespace

int main(int argc, char *argv[])
{
    // Text is measured, so Qt Gui is needed, but no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QStringList args = QCoreApplication::arguments();
    // removeAll both detects and strips each flag, so the flag may stand anywhere on the command
    // line. The size checks below then see only the program, the DSN and the optional boarder
    // count.
    const bool buildOnly = args.removeAll(u"--build-only"_s) > 0;
    const bool catalogue = args.removeAll(u"--catalogue"_s) > 0;
    if (args.size() < 2) {
        out << "usage: bench_report DSN [BOARDERS] [--build-only | --catalogue]\n";
        return 2;
    }
    // Defaults to 3000 boarders; an argument that is not a number gives 0, which is passed to the
    // generator as it is.
    const int boarders = args.size() > 2 ? args.at(2).toInt() : 3000;
    TReportFonts::Register();

    TBenchDatabase database(u"velimo_bench_report"_s);
    if (!database.Open(args.at(1), out))
        return 1;
    const QString mainSet = database.MainSetFile();
    TReportBuilder builder({mainSet, {}, nullptr});
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"uzaverka.pdf"_s);

    // The child mode started at the end of main. It comes before any generation and timing, builds
    // the PDF once, and reports through its exit code alone: 0 when the build and the PDF succeed,
    // 1 otherwise.
    if (buildOnly) {
        const std::optional<TBuiltReport> built =
            BuildClosure(builder, From, To, QString(), false, Texts());
        return built && TPagePainter::WritePdf(*built, pdf).isEmpty() ? 0 : 1;
    }

    // A reused database already holds the canteen, so generation and the inserts below run only on
    // a fresh one, and never twice on the same data.
    if (!database.Reused()) {
        QElapsedTimer timer;
        timer.start();
        if (!TCanteenGenerator::Fill({boarders, QDate(2026, 1, 1), 12, true})) {
            out << "the canteen could not be generated\n";
            return 1;
        }
        // The payments and closing balances of bench_balance.
        ExecMulti(QStringList{
            u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp, DruhPlatbyKonto) "
            "VALUES (1, 'Stravné', 1, 1), (2, 'Záloha za čip', 2, 0)"_s,
            u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, Castka, DruhPlatby_Id, ZpusobPlatby_Id) "
            "SELECT s.Stravnik_Id, m.d, 1000, 1, 1 FROM tstravnicistat s JOIN (SELECT '2026-01-05' AS d "
            "UNION ALL SELECT '2026-02-05' UNION ALL SELECT '2026-03-05' UNION ALL SELECT '2026-04-05' "
            "UNION ALL SELECT '2026-05-05' UNION ALL SELECT '2026-06-05' UNION ALL SELECT '2026-07-05' "
            "UNION ALL SELECT '2026-08-05' UNION ALL SELECT '2026-09-05' UNION ALL SELECT '2026-10-05' "
            "UNION ALL SELECT '2026-11-05' UNION ALL SELECT '2026-12-05') m"_s,
            u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, Castka, DruhPlatby_Id, ZpusobPlatby_Id) "
            "SELECT Stravnik_Id, '2026-01-10', 200, 2, 1 FROM tstravnicistat WHERE Stravnik_Id % 10 = 0"_s,
            u"INSERT INTO tuzaverka (Stravnik_Id, DatumUzaverky, ZustatekKontaUz) "
            "SELECT Stravnik_Id, '2026-03-31', 150 FROM tstravnicistat WHERE Stravnik_Id % 2 = 0"_s,
            u"ANALYZE TABLE tobjednavky, tplatby, tuzaverka, tstravnici, tcenik"_s});
        // Splits the prices of the whole generated year once, so the timed closure reads orders
        // that are already split.
        TDotCeny(mainSet).Prepare(0, QDate(2026, 1, 1), QDate(2026, 12, 31));
        out << "generated: " << boarders << " boarders, 12 months in " << timer.elapsed() << " ms\n";
    }
    // Flushed so the generation line shows before the long timings start.
    out.flush();
    if (catalogue)
        return RunCatalogueBench(mainSet, out) ? 0 : 1;

    // Each successful whole build overwrites pages, so the printed count comes from the last run
    // for the same calendar setting.
    int pages = 0;
    auto whole = [&](bool calendar) {
        const std::optional<TBuiltReport> built =
            BuildClosure(builder, From, To, QString(), calendar, Texts());
        if (!built || !TPagePainter::WritePdf(*built, pdf).isEmpty())
            return false;
        pages = int(built->pages.size());
        return true;
    };
    // The calendar is off on the first pass and on on the second. The ratio is the whole build ÷
    // the statements, so 400 ms against 250 ms prints 1.6. A failed or 0 ms statement time prints
    // 0.
    for (const bool calendar : {false, true}) {
        const qint64 bare = BestOfThree([&] { return Bare(mainSet, calendar); });
        const qint64 built = BestOfThree([&] { return whole(calendar); });
        const QString label = calendar ? u" (Rozpis kalendáře)"_s : QString();
        out << "statements" << label << ": " << bare << " ms\n"
            << "whole build" << label << ": " << built << " ms, " << pages << " pages\n"
            << "ratio" << label << ": " << (bare > 0 ? double(built) / double(bare) : 0.0)
            << " (target at most 2.0)\n";
        out.flush();
    }
    // Each timed run builds the report again before writing the workbook, so this figure is the
    // build plus the XLSX write, without the calendar.
    const qint64 xlsx = BestOfThree([&] {
        const std::optional<TBuiltReport> built =
            BuildClosure(builder, From, To, QString(), false, Texts());
        return built && TXlsxWriter::Write(*built, Texts(), dir.filePath(u"u.xlsx"_s)).isEmpty();
    });
    out << "XLSX build: " << xlsx << " ms\n";
    out.flush();

    // The PDF build alone in a child process on this database, for its peak resident memory.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"VELIMO_BENCH_REUSE"_s, u"1"_s);
    environment.insert(u"VELIMO_BENCH_KEEP"_s, u"1"_s);
    child.setProcessEnvironment(environment);
    // The child gets only the DSN and --build-only, so neither the boarder count nor --catalogue
    // reaches it; the environment above is set for the child alone.
    child.start(QCoreApplication::applicationFilePath(), {args.at(1), u"--build-only"_s});
    // Waits ten minutes at most. A timeout, or any exit code other than 0 from the build-only
    // branch, ends the bench with 1.
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        out << "the build-only process failed\n";
        return 1;
    }
    rusage usage{};
    // RUSAGE_CHILDREN gives the largest resident set among waited-for children. On Linux ru_maxrss
    // is in kilobytes, so / 1024 gives MB; 262144 prints 256.
    getrusage(RUSAGE_CHILDREN, &usage);
    out << "peak memory of the PDF build: " << usage.ru_maxrss / 1024 << " MB (target below 300 MB)\n";
    return 0;
}

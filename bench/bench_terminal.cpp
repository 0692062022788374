// The records for the terminals on the benchmark canteen: building the lines of every boarder for
// two weeks (the export statement, its rows read and the fixed-width lines made) against the
// export statement alone, run through the same query component in the same run.
#include "TBenchDatabase.h"
#include "TCanteenGenerator.h"
#include "base/NamedTexts.h"
#include "base/TVersionInfo.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TFormat.h"
#include "prices/TDotCeny.h"
#include "schema/TVersionSteps.h"
#include "terminals/TTerminalKD.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        out << "usage: bench_terminal DSN [BOARDERS]\n";
        return 2;
    }
    const int boarders = args.size() > 2 ? args.at(2).toInt() : 3000;

    TBenchDatabase database(u"velimo_bench_terminal"_s);
    if (!database.Open(args.at(1), out))
        return 1;
    const QString mainSet = database.MainSetFile();

    QElapsedTimer timer;
    timer.start();
    if (!TCanteenGenerator::Fill({boarders, QDate(2026, 1, 1), 12, true})) {
        out << "the canteen could not be generated\n";
        return 1;
    }
    // Terminal symbols for the courses, eight-character chip codes, a monthly deposit and the
    // meals of the first week of March already dispensed.
    ExecMulti(QStringList{
        u"UPDATE tchody SET SymbolTerminalu = ELT(Chod_Id, 'O', 'O', 'S', 'SV', 'V'), CisloChodu = "
        "ELT(Chod_Id, 1, 2, 1, 1, 1), VybranySymbol = ELT(Chod_Id, 'A', 'B', 'P', 'D', 'C')"_s,
        u"UPDATE tcipy SET CipKod = RIGHT(CipKod, 8)"_s,
        u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp, DruhPlatbyKonto) "
        "VALUES (1, 'Stravné', 1, 1)"_s,
        u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, Castka, DruhPlatby_Id, ZpusobPlatby_Id) "
        "SELECT Stravnik_Id, '2026-02-05', 1500, 1, 1 FROM tstravnicistat"_s,
        u"UPDATE tobjednavky SET VydanoKusu = Kusu WHERE Datum BETWEEN '2026-03-02' AND "
        "'2026-03-06'"_s,
        u"ANALYZE TABLE tobjednavky, tplatby, tstravnici, tcenik, tcipy"_s});
    TDotCeny(mainSet).Prepare(0, QDate(2026, 1, 1), QDate(2026, 12, 31));
    out << "generated:         " << boarders << " boarders, 12 months in " << timer.elapsed()
        << " ms\n";

    const QDate week1(2026, 3, 2);
    const QDate week2(2026, 3, 9);
    const QString statement = FormatSql(ReadNamedText(mainSet, u"Terminal"_s, u"QExport_C1"_s),
                                        {week1, week1.addDays(6), week2, week2.addDays(6),
                                         TSqlFragment{}, TSqlFragment{}, TSqlFragment{}});
    // The statement alone runs as the driver runs it, with split materialization off.
    auto statementAlone = [&statement] {
        TADOQueryX query;
        query.ExecText(u"SET SESSION optimizer_switch = 'split_materialized=off'"_s);
        query.OpenText(statement);
        const qint64 count = query.RecordCount();
        query.ExecText(u"SET SESSION optimizer_switch = 'split_materialized=default'"_s);
        return count;
    };
    QTemporaryDir routerDir;
    TTerminalKD driver(180, 15, routerDir.path(), 4);
    driver.SetMainSetFile(mainSet);

    // One untimed round of each warms the server's caches; then the best of three of each,
    // alternating, so that a noisy moment does not fall on one side only.
    qint64 rows = 0;
    qsizetype lines = 0;
    rows = statementAlone();
    lines = driver.Records(week1, week2, 0).size();
    qint64 bestBound = std::numeric_limits<qint64>::max();
    qint64 bestBuild = std::numeric_limits<qint64>::max();
    for (int round = 0; round < 3; ++round) {
        timer.restart();
        statementAlone();
        bestBound = std::min(bestBound, timer.elapsed());
        timer.restart();
        const QStringList built = driver.Records(week1, week2, 0);
        bestBuild = std::min(bestBuild, timer.elapsed());
        if (built.size() != lines) {
            out << "the records differ between rounds\n";
            return 1;
        }
    }
    out << "export rows:       " << rows << ", record lines: " << lines << '\n'
        << "records built:     " << bestBuild << " ms\n"
        << "statement alone:   " << bestBound << " ms\n"
        << "ratio "
        << QString::number(double(bestBuild) / double(std::max<qint64>(bestBound, 1)), 'f', 2)
        << " (target at most 1.5)\n";
    return 0;
}

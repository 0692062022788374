// How long the main window's boarder list takes to load for a month of a large canteen, whole
// and narrowed by a surname prefix, on a database filled by the canteen generator.
#include "TBenchDatabase.h"
#include "TCanteenGenerator.h"
#include "base/TVersionInfo.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "schema/TVersionSteps.h"
#include "ui/TBoarderList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    // The offscreen platform lets the QApplication start without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        out << "usage: bench_boarderlist DSN [BOARDERS]\n";
        return 2;
    }
    const int boarders = args.size() > 2 ? args.at(2).toInt() : 5000;

    TBenchDatabase database(u"velimo_bench_list"_s);
    if (!database.Open(args.at(1), out))
        return 1;
    const QString mainSet = database.MainSetFile();

    QElapsedTimer timer;
    timer.start();
    // One month from January in the plain variant, without the price list.
    TCanteenGenerator::Fill({boarders, QDate(2026, 1, 1), 1});
    out << "generated:       " << boarders << " boarders in " << timer.elapsed() << " ms\n";

    const QDate month(2026, 1, 1);
    TADOQueryX list;
    // The empty search loads the whole month. "Dvo" narrows to surnames starting so, such as the
    // Dvořák the generator gives every boarder whose id modulo 8 is 1.
    for (const auto &[caption, search] : {std::pair{u"whole month"_s, QString()},
                                          std::pair{u"prefix \"Dvo\""_s, u"Dvo"_s}}) {
        qint64 best = std::numeric_limits<qint64>::max();
        // Each of the five runs reopens the query and sorts by surname, so the best time includes
        // the sort.
        for (int run = 0; run < 5; ++run) {
            timer.restart();
            list.OpenText(TBoarderList::Statement(month, 0, search));
            list.Sort(u"StravnikPrijmeni"_s);
            best = qMin(best, timer.elapsed());
        }
        // The row count shown is the one from the last run.
        out << caption.leftJustified(17) << list.RecordCount() << " rows, best of 5: " << best << " ms\n";
    }
    return 0;
}

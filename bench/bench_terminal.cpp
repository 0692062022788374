// The records for the terminals on the benchmark canteen: building the lines of every boarder for
// two weeks (the boarders with their balances, the two weeks' orders, the fixed-width lines made)
// against a plain read of the same two weeks' orders with the boarders' chip codes, run through
// the same query component in the same run. Then the answer
// of a whole-canteen download (week 1 dispensed, every tenth boarder's lunch of the second
// Friday cancelled at the terminal) merged into the orders against the same row changes made by
// set-based statements.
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
#include "terminals/TTerminalAnswer.h"
#include "terminals/TTerminalKD.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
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
    if (!database.Reused() && !TCanteenGenerator::Fill({boarders, QDate(2026, 1, 1), 12, true})) {
        out << "the canteen could not be generated\n";
        return 1;
    }
    // Terminal symbols for the courses, eight-character chip codes, a monthly deposit and the
    // meals of the first week of March already dispensed.
    if (!database.Reused())
        ExecMulti(QStringList{
            u"UPDATE tchody SET SymbolTerminalu = ELT(Chod_Id, 'O', 'O', 'S', 'SV', 'V'), "
            u"CisloChodu = "
            "ELT(Chod_Id, 1, 2, 1, 1, 1), VybranySymbol = ELT(Chod_Id, 'A', 'B', 'P', 'D', 'C')"_s,
            u"UPDATE tcipy SET CipKod = RIGHT(CipKod, 8)"_s,
            u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp, "
            u"DruhPlatbyKonto) "
            "VALUES (1, 'Stravné', 1, 1)"_s,
            u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, Castka, DruhPlatby_Id, "
            u"ZpusobPlatby_Id) "
            "SELECT Stravnik_Id, '2026-02-05', 1500, 1, 1 FROM tstravnicistat"_s,
            u"UPDATE tobjednavky SET VydanoKusu = Kusu WHERE Datum BETWEEN '2026-03-02' AND "
            "'2026-03-06'"_s,
            u"ANALYZE TABLE tobjednavky, tplatby, tstravnici, tcenik, tcipy"_s});
    if (!database.Reused())
        TDotCeny(mainSet).Prepare(0, QDate(2026, 1, 1), QDate(2026, 12, 31));
    out << (database.Reused() ? "reused:            " : "generated:         ") << boarders
        << " boarders, 12 months in " << timer.elapsed() << " ms\n";

    const QDate week1(2026, 3, 2);
    const QDate week2(2026, 3, 9);
    // The bound: a plain read of the same two weeks' orders with the boarders' chip codes, one
    // statement through the same query component.
    const QString plainRead = FormatSql(
        u"SELECT o.Stravnik_Id, o.Datum, o.Chod_Id, o.Kusu, o.VydanoKusu, c.CipKod "
        "FROM tobjednavky o JOIN tstravnici ts ON ts.Stravnik_Id = o.Stravnik_Id "
        "AND IFNULL(ts.Cip_Id, 0) > 0 JOIN tcipy c ON c.Cip_Id = ts.Cip_Id "
        "WHERE o.Datum BETWEEN '%0:s' AND '%1:s' ORDER BY o.Stravnik_Id, o.Datum"_s,
        {week1, week2.addDays(6)});
    auto statementAlone = [&plainRead] {
        TADOQueryX query;
        query.OpenText(plainRead);
        return query.RecordCount();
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
    out << "plain read rows:   " << rows << ", record lines: " << lines << '\n'
        << "records built:     " << bestBuild << " ms\n"
        << "plain read:        " << bestBound << " ms\n"
        << "ratio "
        << QString::number(double(bestBuild) / double(std::max<qint64>(bestBound, 1)), 'f', 2)
        << " (target at most 3.0)\n";

    // The download: the orders as sent (nothing dispensed yet) are kept aside, and every round
    // starts from them again.
    const QString weeks
        = FormatSql(u"Datum BETWEEN '%0:s' AND '%1:s'"_s, {week1, week2.addDays(6)});
    // A kept canteen has them aside from its first run.
    const QString restore = u"DELETE FROM tobjednavky WHERE "_s + weeks
                            + u";INSERT INTO tobjednavky SELECT * FROM bench_sent"_s;
    if (OpenFmtInteger(u"SELECT COUNT(*) AS N FROM information_schema.tables WHERE table_schema "
                       "= DATABASE() AND table_name = 'bench_sent'"_s,
                       u"N"_s, {})
        > 0)
        ExecMulti(restore, u';');
    else
        ExecMulti(
            QStringList{u"UPDATE tobjednavky SET VydanoKusu = 0 WHERE "_s + weeks,
                        u"CREATE TABLE bench_sent AS SELECT * FROM tobjednavky WHERE "_s + weeks});
    const QStringList sent = driver.Records(week1, week2, 0);
    // What the terminals answer: the selected symbol for every course ordered in week 1, and
    // no lunch on the second Friday for every tenth boarder.
    const QHash<QString, QHash<QChar, QChar>> dispensed{{u"QO"_s, {{u'1', u'A'}, {u'2', u'B'}}},
                                                        {u"QS"_s, {{u'1', u'P'}}},
                                                        {u"QV"_s, {{u'1', u'C'}}},
                                                        {u"RSV"_s, {{u'1', u'D'}}}};
    QStringList answer;
    for (QString line : sent) {
        const QStringList slotKeys = line.startsWith(u'Q')
                                         ? QStringList{u"QO"_s, u"QS"_s, u"QV"_s}
                                         : QStringList{u"RSV"_s, u"RDS"_s, u"RR"_s};
        for (int slot = 0; slot < 3; ++slot) {
            const QHash<QChar, QChar> letters = dispensed.value(slotKeys.at(slot));
            for (int day = 0; day < 7; ++day) {
                QChar &c = line[14 + slot * 14 + day];
                c = letters.value(c, c);
            }
        }
        if (line.startsWith(u'Q') && line.mid(1, 4).toInt() % 10 == 0 && line.at(14 + 11) != u'*')
            line[14 + 11] = u'0';
        answer.append(line);
    }
    const QString state = u"SELECT CONCAT(COUNT(*), '/', SUM(VydanoKusu), '/', SUM(Kusu)) FROM "
                          "tobjednavky WHERE "_s
                          + weeks;
    auto stateText = [&state] {
        TADOQueryX query;
        query.OpenText(state);
        return query.Fields().isEmpty() ? QString() : query.Value(0).toString();
    };
    const QString insertTemplate = ReadNamedText(mainSet, u"Terminal"_s, u"ComInsert"_s).toLower();
    auto merge = [&] {
        TTerminalAnswer answerMerge(insertTemplate, 4);
        return answerMerge.Apply(answer, week1, week2);
    };
    // The same changes without reading anything: the dispensing of week 1 and the cancelled
    // Friday lunches of the boarders the terminals know (those with a chip), each one
    // statement, in one transaction (ExecMulti's).
    const QString setBased = FormatSql(
        u"UPDATE tobjednavky o JOIN tchody ch ON ch.Chod_Id = "
        "o.Chod_Id SET o.VydanoKusu = GREATEST(o.VydanoKusu, 1) WHERE o.Datum BETWEEN "
        "'%0:s' AND '%1:s' AND o.Kusu > 0 AND ch.SymbolTerminalu IN ('O', 'S', 'V', "
        "'SV') AND (ch.SymbolTerminalu <> 'O' OR ch.CisloChodu IN (1, 2)) AND o.Stravnik_Id IN "
        "(SELECT Stravnik_Id FROM tstravnici WHERE IFNULL(Cip_Id, 0) > 0);"
        "DELETE o FROM tobjednavky o JOIN tchody ch ON ch.Chod_Id = o.Chod_Id WHERE "
        "o.Datum = '%2:s' AND ch.SymbolTerminalu = 'O' AND o.Kusu > 0 AND "
        "o.Stravnik_Id MOD 10 = 0 AND o.Stravnik_Id <= 9999 AND o.Stravnik_Id IN (SELECT "
        "Stravnik_Id FROM tstravnici WHERE IFNULL(Cip_Id, 0) > 0)"_s,
        {week1, week1.addDays(6), week2.addDays(4)});
    ExecMulti(restore, u';');
    merge();
    const QString merged = stateText();
    ExecMulti(restore, u';');
    ExecMulti(setBased, u';');
    const QString bound = stateText();
    if (merged != bound) {
        out << "the merge and the set-based statements differ: " << merged << " against " << bound
            << '\n';
        return 1;
    }
    qint64 bestMerge = std::numeric_limits<qint64>::max();
    qint64 bestSet = std::numeric_limits<qint64>::max();
    for (int round = 0; round < 3; ++round) {
        ExecMulti(restore, u';');
        timer.restart();
        const int code = merge();
        bestMerge = std::min(bestMerge, timer.elapsed());
        if (code != 1) {
            out << "the merge failed\n";
            return 1;
        }
        ExecMulti(restore, u';');
        timer.restart();
        ExecMulti(setBased, u';');
        bestSet = std::min(bestSet, timer.elapsed());
    }
    if (!qEnvironmentVariableIsSet("VELIMO_BENCH_KEEP"))
        ExecSQL(u"DROP TABLE IF EXISTS bench_sent"_s);
    out << "answer lines:      " << answer.size()
        << ", orders of the weeks (count/dispensed/pieces) " << merged << '\n'
        << "download merged:   " << bestMerge << " ms\n"
        << "set-based:         " << bestSet << " ms\n"
        << "ratio "
        << QString::number(double(bestMerge) / double(std::max<qint64>(bestSet, 1)), 'f', 2)
        << " (target at most 2.0)\n";
    return 0;
}

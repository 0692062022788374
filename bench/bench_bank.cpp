// The import and pairing of a large bank statement on the benchmark canteen, through the code of
// "velimo bank import" and "velimo bank pair", against the bound of the same rows written by
// multi-row inserts prepared beforehand and one set-based pairing.
#include "TBenchDatabase.h"
#include "TCanteenGenerator.h"
#include "TStatementWriter.h"
#include "banking/TImportPlatby.h"
#include "base/NamedTexts.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TFormat.h"
#include "data/TTransaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The same date is used to write the statement, for the program's pairing and in the bound's
// pairing query, so both sides pair the same day.
const QDate kStatement(2026, 3, 2);

// Mostly boarders' symbols, written with and without leading zeros, some unknown or zero
// symbols, debits and stornos of credits among them.
TStatementWriter Statement(int items, int boarders)
{
    TStatementWriter writer(2);
    writer.AddStatement(kStatement);
    for (int i = 0; i < items; ++i) {
        // Each item's boarder is 1 + i modulo the boarder count, and the symbol is 900000 plus
        // that id, the variable symbol the generator gives the boarder. Item 4 carries 900005 and
        // item 5 carries 0000900006.
        auto item = writer.Credit(100 + i % 900, i % 100);
        const int boarder = 1 + i % boarders;
        const QString symbol = QString::number(900000 + boarder);
        // One item in twenty falls into each of the four special cases. The other 16 carry a real
        // boarder's symbol, and the odd ones among them are zero-padded to ten digits.
        switch (i % 20) {
        case 0:
            item.symbol = u"7777777"_s + QString::number(i % 1000); // nobody's
            break;
        case 1:
            item.symbol = u"0000000000"_s;
            break;
        case 2:
            item.code = u"1"_s; // a refund sent back
            item.symbol = symbol;
            break;
        case 3:
            item.code = u"5"_s; // a storno of a credit
            item.symbol = symbol;
            break;
        default:
            item.symbol = i % 2 ? symbol.rightJustified(10, u'0') : symbol;
            break;
        }
        item.text = u"Platba %1"_s.arg(i);
        writer.AddItem(item);
    }
    return writer;
}

// Clears payments and imported rows and sets NextNum back to 1, so each side of each round starts
// from the same state; false when any statement failed.
bool Reset()
{
    return ExecMulti(QStringList{u"DELETE FROM tplatby"_s, u"DELETE FROM timportplatby"_s,
                                 u"UPDATE tzpusobplatby SET NextNum = 1"_s})
           >= 0;
}

// The multi-row inserts of the statement's rows, each as long as the server takes.
QStringList BoundInserts(const TParsedStatement &parsed)
{
    // The server's packet limit less a 64 KiB margin.
    const qint64 packet =
        OpenFmtInteger(u"SELECT @@max_allowed_packet AS p"_s, u"p"_s, {}) - 64 * 1024;
    QStringList statements;
    const QString head = u"INSERT INTO timportplatby (ImportCast1, ImportCast2, ImportCast3, "
                         "ImportCast4, ImportCast5, Castka, Datum, VariabilniSymbol, BankaID, "
                         "VypisDatum, Typ, Poznamka, Ucet, KodBanky, StavImportu, TU) VALUES "_s;
    QString current = head;
    bool empty = true;
    for (const TStatementLine &line : parsed.lines) {
        // The raw line is spread over five columns of 255 characters, and status 0 is the state
        // the bound's closing update later looks for.
        const QString tuple = FormatSql(
            u"('%0:s', '%1:s', '%2:s', '%3:s', '%4:s', '%5:s', '%6:s', '%7:s', %8:d, '%9:s', "
            "%10:d, '%11:s', '%12:s', '%13:s', 0, NOW())"_s,
            {line.raw.mid(0, 255), line.raw.mid(255, 255), line.raw.mid(510, 255),
             line.raw.mid(765, 255), line.raw.mid(1020, 255), line.amountText, line.datum,
             line.variabilniSymbol, line.bankaId, line.vypisDatum, line.item ? 1 : 0, line.text,
             line.ucet, line.kodBanky});
        // A statement is closed only when it already holds a tuple, so a tuple longer than the
        // limit still goes out alone. Sizes count four bytes per character, the widest UTF-8 form,
        // plus two for the separator.
        if (!empty && (current.size() + tuple.size() + 2) * 4 > packet) {
            statements.append(current);
            current = head;
            empty = true;
        }
        current += (empty ? QString() : u", "_s) + tuple;
        empty = false;
    }
    // Sends the last, partial statement; a statement without lines gives an empty list.
    if (!empty)
        statements.append(current);
    return statements;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        out << "usage: bench_bank DSN [ITEMS]\n";
        return 2;
    }
    const int items = args.size() > 2 ? args.at(2).toInt() : 20000;
    const int boarders = 3000;

    TBenchDatabase database(u"velimo_bench_bank"_s);
    if (!database.Open(args.at(1), out))
        return 1;
    const QString mainSet = database.MainSetFile();
    // A reused database keeps its canteen, so only a fresh one is filled; the payment tables are
    // cleared in each round either way.
    if (!database.Reused() && !TCanteenGenerator::Fill({boarders, QDate(2026, 3, 1), 1, false})) {
        out << "the canteen could not be generated\n";
        return 1;
    }
    // Payment methods and kinds are replaced, so both sides pay with method 1 and its counter, and
    // with kind 1.
    ExecMulti(QStringList{
        u"DELETE FROM tzpusobplatby"_s, u"DELETE FROM tdruhplatby"_s,
        u"INSERT INTO tzpusobplatby (ZpusobPlatby_Id, ZpusobPlatbyTxt, ZpusobPlabtyHotovost, "
        "NextNum, Format) VALUES (1, 'Banka', 4, 1, 'B%Nm1')"_s,
        u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp, DruhPlatbyKonto) "
        "VALUES (1, 'Stravné', 1, 1)"_s,
        u"ANALYZE TABLE tstravnici, tplatby, timportplatby"_s});

    QTemporaryDir dir;
    const QString file = dir.filePath(u"vypis.gpc"_s);
    if (!Statement(items, boarders).Save(file)) {
        out << "the statement could not be written\n";
        return 1;
    }
    const auto read = TImportPlatby::ReadStatement(file, QDate(2026, 12, 13));
    if (!read.ok) {
        out << "the statement does not read: " << read.message << '\n';
        return 1;
    }
    QElapsedTimer preparation;
    preparation.start();
    // Building the bound's text is timed on its own and stays out of the bound's times, which
    // cover only execution.
    const QStringList inserts = BoundInserts(read.statement);
    const qint64 prepared = preparation.elapsed();
    // Only the first statement of the named pairing text is used. It is formatted with the
    // statement date and 1, 1 and wrapped below as a derived table feeding the bound's payment
    // insert.
    const QString pairing = SplitStatements(
        ReadNamedText(mainSet, u"SQLCommand"_s, u"SparovaniPlateb"_s), u';').value(0);
    out << "statement: " << items << " items, " << inserts.size()
        << " multi-row inserts for the bound, prepared in " << prepared << " ms\n";

    qint64 best[4] = {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(),
                      std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()};
    int paid = 0;
    int boundPaid = 0;
    QElapsedTimer timer;
    // Each of three rounds times all four steps, and each figure keeps its best. Reset before each
    // side lets the bound write the same rows into the same empty tables.
    for (int round = 0; round < 3; ++round) {
        if (!Reset())
            return 1;
        TImportPlatby banking(mainSet);
        timer.start();
        const auto imported = banking.ImportParsed(read.statement);
        best[0] = qMin(best[0], timer.elapsed());
        timer.restart();
        const auto paired = banking.PairStatement(kStatement, false, 1, 0);
        best[1] = qMin(best[1], timer.elapsed());
        if (!imported.ok || !paired.ok) {
            out << "the import or pairing failed: " << imported.message << paired.message
                << imported.detail << paired.detail << '\n';
            return 1;
        }
        // Only the last round's counts are compared, the program's against the bound's.
        paid = paired.count;

        if (!Reset())
            return 1;
        timer.restart();
        {
            TTransaction transaction;
            for (const QString &insert : inserts) {
                if (ExecSQL(insert) < 0)
                    return 1;
            }
            if (!transaction.Commit())
                return 1;
        }
        best[2] = qMin(best[2], timer.elapsed());
        timer.restart();
        {
            TTransaction transaction;
            boundPaid = ExecSQL(
                u"INSERT INTO tplatby (Stravnik_Id, ImportPlatby_Id, DatumPlatby, Castka, "
                "ZpusobPlatby_Id, DruhPlatby_Id, U_id, CasPlatby, Pokladna_id, DZPL, CZPL) "
                "SELECT stravnik_id, importplatby_id, datum, castka, zpusobplatby_id, "
                "druhplatby_id, 0, CURTIME(), 1, NOW(), NOW() FROM ("_s
                + FormatSql(pairing, {kStatement, 1, 1}) + u") x"_s);
            // Imported rows still at status 0 become 1 when a payment refers to them and 2
            // otherwise.
            if (boundPaid < 0
                || ExecSQL(u"UPDATE timportplatby i LEFT JOIN tplatby p "
                           "ON p.ImportPlatby_Id = i.ImportPlatby_Id "
                           "SET i.StavImportu = IF(p.Platba_Id IS NULL, 2, 1) "
                           "WHERE i.StavImportu = 0"_s)
                       < 0
                || !transaction.Commit())
                return 1;
        }
        best[3] = qMin(best[3], timer.elapsed());
    }
    // Leaves the payment tables empty after measuring.
    Reset();
    // Equal counts show that the bound paired the same items before the times are compared.
    if (paid != boundPaid) {
        out << "the program paid " << paid << " items, the bound " << boundPaid << '\n';
        return 1;
    }
    out << "import:        " << best[0] << " ms\n"
        << "pairing:       " << best[1] << " ms (" << paid << " payments)\n"
        << "bound insert:  " << best[2] << " ms\n"
        << "bound pairing: " << best[3] << " ms\n";
    const double program = double(best[0] + best[1]);
    // At least 1 ms, so the ratio never divides by zero; for example, 900 ms for the program
    // against 450 ms for the bound gives 2.00.
    const double bound = double(qMax<qint64>(1, best[2] + best[3]));
    out << "ratio " << QString::number(program / bound, 'f', 2)
        << " (import and pairing against the bound, target at most 2.00)\n";
    return 0;
}

/*
 * Keeps a copy, per ordering source, of the record lines last given to the terminals. Only Q and R
 * lines long enough to hold the data part count; the boarder id comes from characters 1 to 4.
 * Parse and Load yield the same TData shape, from lines and from tterminalodeslano rows.
 * ReplaceAll and ReplaceBoarders rewrite the stored rows inside a TTransaction. NoteMerge and
 * LastMerges keep one summary row per merge in tterminalslouceni.
 */
#include "terminals/TSentRecords.h"

#include "base/TCanteenClock.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TFormat.h"
#include "data/TTransaction.h"
#include "terminals/TTerminalAnswer.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Rows go to the server in batches; e.g. 1200 records give three REPLACE statements of 500, 500
// and 200 rows.
constexpr int kSentRowsPerInsert = 500;

bool WholeRecord(const QString &line, int *boarderId)
{
    bool ok = false;
    // boarderId is written only for a line of the right length and kind; ok stays false unless
    // characters 1 to 4 parse as an integer.
    if (line.size() >= TTerminalAnswer::DataStart + TTerminalAnswer::DataWidth && (line.at(0) == u'Q' || line.at(0) == u'R'))
        *boarderId = line.mid(1, 4).toInt(&ok);
    return ok;
}

bool Insert(int sourceId, const QStringList &lines)
{
    QStringList tuples;
    for (const QString &line : lines) {
        int boarderId = 0;
        if (WholeRecord(line, &boarderId))
            tuples.append(FormatSql(u"(%0:d, %1:d, \"%2:s\", \"%3:s\")"_s,
                                    {sourceId, boarderId, QString(line.at(0)),
                                     line.mid(TTerminalAnswer::DataStart, TTerminalAnswer::DataWidth)}));
    }
    TADOQueryX query(nullptr, u"qOdeslano"_s);
    // With no whole record, no statement is run and the call counts as a success.
    for (qsizetype i = 0; i < tuples.size(); i += kSentRowsPerInsert) {
        if (query.ExecText(u"REPLACE INTO tterminalodeslano (ZdrojObj_Id, Stravnik_Id, Radek, "
                           "Data) VALUES "_s
                           + tuples.mid(i, kSentRowsPerInsert).join(u',')) < 0)
            return false;
    }
    return true;
}

} // namespace

TSentRecords::TData TSentRecords::Parse(const QStringList &lines)
{
    TData data;
    for (const QString &line : lines) {
        int boarderId = 0;
        if (WholeRecord(line, &boarderId))
            data[boarderId].insert(line.at(0), line.mid(TTerminalAnswer::DataStart, TTerminalAnswer::DataWidth));
    }
    return data;
}

QList<int> TSentRecords::Boarders(const QStringList &lines)
{
    QList<int> boarders;
    QSet<int> seen;
    for (const QString &line : lines) {
        int boarderId = 0;
        // Each boarder is kept once, at its first line, so the list keeps the order of the lines.
        if (WholeRecord(line, &boarderId) && !seen.contains(boarderId)) {
            seen.insert(boarderId);
            boarders.append(boarderId);
        }
    }
    return boarders;
}

bool TSentRecords::Load(int sourceId, TData &data)
{
    // The map is emptied first, so a failed query leaves it empty rather than stale.
    data.clear();
    TADOQueryX query(nullptr, u"qOdeslano"_s);
    if (!query.OpenFormat(u"SELECT Stravnik_Id, Radek, Data FROM tterminalodeslano WHERE "
                          "ZdrojObj_Id = %0:d"_s,
                          {sourceId}))
        return false;
    for (query.First(); !query.Eof(); query.Next()) {
        const QString kind = query.AsString(u"Radek"_s);
        if (!kind.isEmpty())
            data[query.AsInteger(u"Stravnik_Id"_s)].insert(kind.at(0), query.AsString(u"Data"_s));
    }
    return true;
}

bool TSentRecords::ReplaceAll(int sourceId, const QStringList &lines)
{
    TTransaction transaction;
    // The steps short-circuit: any failure skips Commit, and Clear runs before Insert so nothing
    // of the source's earlier copy remains.
    return transaction.Active() && Clear(sourceId) && Insert(sourceId, lines)
           && transaction.Commit();
}

bool TSentRecords::ReplaceBoarders(int sourceId, const QList<int> &boarders,
                                   const QStringList &lines)
{
    // An empty boarder list touches nothing and succeeds.
    if (boarders.isEmpty())
        return true;
    const QSet<int> chosen(boarders.cbegin(), boarders.cend());
    QStringList theirs;
    for (const QString &line : lines) {
        int boarderId = 0;
        if (WholeRecord(line, &boarderId) && chosen.contains(boarderId))
            theirs.append(line);
    }
    TTransaction transaction;
    TADOQueryX query(nullptr, u"qOdeslano"_s);
    // All rows of the chosen boarders are deleted before only their lines are inserted, so a
    // chosen boarder without a line ends with no rows.
    return transaction.Active()
           && query.ExecFormat(u"DELETE FROM tterminalodeslano WHERE ZdrojObj_Id = %0:d AND "
                               "Stravnik_Id IN (%1:s)"_s,
                               {sourceId, TSqlFragment{SqlNumberList(boarders)}})
                  >= 0
           && Insert(sourceId, theirs) && transaction.Commit();
}

bool TSentRecords::NoteMerge(int sourceId, int boarders, int conflicts)
{
    TADOQueryX query(nullptr, u"qSlouceni"_s);
    // The placeholders are out of order: %3 is the clock's current time for Kdy, and %1 and %2 are
    // the counts.
    return query.ExecFormat(u"REPLACE INTO tterminalslouceni (ZdrojObj_Id, Kdy, Stravniku, "
                            "Konflikty) VALUES (%0:d, '%3:s', %1:d, %2:d)"_s,
                            {sourceId, boarders, conflicts, TCanteenClock::Now()})
           >= 0;
}

QList<TSentRecords::TMerge> TSentRecords::LastMerges()
{
    QList<TMerge> merges;
    TADOQueryX query(nullptr, u"qSlouceni"_s);
    // The server formats Kdy as day.month.year hours:minutes, with no leading zero on day or
    // month; a failed query gives an empty list.
    if (!query.OpenText(u"SELECT ZdrojObj_Id, DATE_FORMAT(Kdy, '%e.%c.%Y %H:%i') AS Kdy, "
                        "Stravniku, Konflikty FROM tterminalslouceni ORDER BY ZdrojObj_Id"_s))
        return merges;
    for (query.First(); !query.Eof(); query.Next())
        merges.append({query.AsInteger(u"ZdrojObj_Id"_s), query.AsString(u"Kdy"_s),
                       query.AsInteger(u"Stravniku"_s), query.AsInteger(u"Konflikty"_s)});
    return merges;
}

bool TSentRecords::Clear(int sourceId)
{
    TADOQueryX query(nullptr, u"qOdeslano"_s);
    // Every stored row of the source goes, whatever its boarder.
    return query.ExecFormat(u"DELETE FROM tterminalodeslano WHERE ZdrojObj_Id = %0:d"_s,
                            {sourceId})
           >= 0;
}

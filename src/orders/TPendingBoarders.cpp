#include "orders/TPendingBoarders.h"

#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TFormat.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// A boarder changed again while he waits keeps the moment of his latest change: a write that
// began before it leaves him waiting.
const QString kLatestChange = u" ON DUPLICATE KEY UPDATE Od = VALUES(Od)"_s;

} // namespace

bool TPendingBoarders::Add(int sourceId, const QList<int> &boarders)
{
    if (boarders.isEmpty())
        return true;
    QStringList tuples;
    for (const int id : boarders)
        tuples.append(FormatSql(u"(%0:d, %1:d, NOW(6))"_s, {sourceId, id}));
    TADOQueryX query(nullptr, u"qCekajici"_s);
    return query.ExecText(u"INSERT INTO tterminalcekajici (ZdrojObj_Id, Stravnik_Id, Od) VALUES "_s
                          + tuples.join(u',') + kLatestChange)
           >= 0;
}

QString TPendingBoarders::HeldWeeksStatement(const QString &boarderSelect, const QDate &from,
                                             const QDate &to)
{
    return FormatSql(u"INSERT INTO tterminalcekajici (ZdrojObj_Id, Stravnik_Id, Od) "
                     "SELECT z.ZdrojObj_Id, b.Stravnik_Id, NOW(6) FROM (%0:s) b "
                     "JOIN tzdrojeobj z ON z.DataVT = 1 AND ((z.Datum1 <= '%2:s' AND "
                     "z.Datum1 + INTERVAL 6 DAY >= '%1:s') OR (z.Datum2 <= '%2:s' AND "
                     "z.Datum2 + INTERVAL 6 DAY >= '%1:s'))"_s,
                     {TSqlFragment{boarderSelect}, from, to})
           + kLatestChange;
}

QString TPendingBoarders::ChipHolders()
{
    return u"SELECT DISTINCT Stravnik_Id FROM tstravnici WHERE IFNULL(Cip_Id, 0) > 0"_s;
}

QString TPendingBoarders::Now()
{
    TADOQueryX query(nullptr, u"qCekajici"_s);
    // As the server writes it, microseconds and all.
    return query.OpenText(u"SELECT CAST(NOW(6) AS CHAR) AS Ted"_s) && query.HasRecords()
               ? query.AsString(u"Ted"_s)
               : QString();
}

bool TPendingBoarders::Remove(int sourceId, const QList<int> &boarders, const QString &writtenFrom)
{
    if (boarders.isEmpty() || writtenFrom.isEmpty())
        return true;
    TADOQueryX query(nullptr, u"qCekajici"_s);
    return query.ExecFormat(u"DELETE FROM tterminalcekajici WHERE ZdrojObj_Id = %0:d AND "
                            "Stravnik_Id IN (%1:s) AND Od <= '%2:s'"_s,
                            {sourceId, TSqlFragment{SqlNumberList(boarders)}, writtenFrom})
           >= 0;
}

bool TPendingBoarders::Clear(int sourceId)
{
    TADOQueryX query(nullptr, u"qCekajici"_s);
    return query.ExecFormat(u"DELETE FROM tterminalcekajici WHERE ZdrojObj_Id = %0:d"_s, {sourceId})
           >= 0;
}

QList<int> TPendingBoarders::Of(int sourceId)
{
    QList<int> boarders;
    TADOQueryX query(nullptr, u"qCekajici"_s);
    if (query.OpenFormat(u"SELECT Stravnik_Id FROM tterminalcekajici WHERE ZdrojObj_Id = %0:d "
                         "ORDER BY Od, Stravnik_Id"_s,
                         {sourceId})) {
        for (query.First(); !query.Eof(); query.Next())
            boarders.append(query.AsInteger(u"Stravnik_Id"_s));
    }
    return boarders;
}

QList<QPair<int, int>> TPendingBoarders::Counts()
{
    QList<QPair<int, int>> counts;
    TADOQueryX query(nullptr, u"qCekajici"_s);
    if (query.OpenText(u"SELECT ZdrojObj_Id, COUNT(*) AS Pocet FROM tterminalcekajici "
                       "GROUP BY ZdrojObj_Id ORDER BY ZdrojObj_Id"_s)) {
        for (query.First(); !query.Eof(); query.Next())
            counts.append({query.AsInteger(u"ZdrojObj_Id"_s), query.AsInteger(u"Pocet"_s)});
    }
    return counts;
}

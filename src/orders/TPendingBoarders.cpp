#include "orders/TPendingBoarders.h"

#include "data/TADOQueryX.h"
#include "data/TFormat.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

QString PendingIdList(const QList<int> &ids)
{
    QStringList texts;
    for (const int id : ids)
        texts.append(QString::number(id));
    return texts.join(u',');
}

} // namespace

bool TPendingBoarders::Add(int sourceId, const QList<int> &boarders)
{
    if (boarders.isEmpty())
        return true;
    QStringList tuples;
    for (const int id : boarders)
        tuples.append(FormatSql(u"(%0:d, %1:d, NOW())"_s, {sourceId, id}));
    // A boarder already waiting keeps the moment he began to wait.
    TADOQueryX query(nullptr, u"qCekajici"_s);
    return query.ExecText(u"INSERT IGNORE INTO tterminalcekajici (ZdrojObj_Id, Stravnik_Id, Od) "
                          "VALUES "_s
                          + tuples.join(u','))
           >= 0;
}

QString TPendingBoarders::HeldWeeksStatement(const QString &boarderSelect, const QDate &from,
                                             const QDate &to)
{
    return FormatSql(u"INSERT IGNORE INTO tterminalcekajici (ZdrojObj_Id, Stravnik_Id, Od) "
                     "SELECT z.ZdrojObj_Id, b.Stravnik_Id, NOW() FROM (%0:s) b "
                     "JOIN tzdrojeobj z ON z.DataVT = 1 AND ((z.Datum1 <= '%2:s' AND "
                     "z.Datum1 + INTERVAL 6 DAY >= '%1:s') OR (z.Datum2 <= '%2:s' AND "
                     "z.Datum2 + INTERVAL 6 DAY >= '%1:s'))"_s,
                     {TSqlFragment{boarderSelect}, from, to});
}

bool TPendingBoarders::Remove(int sourceId, const QList<int> &boarders)
{
    if (boarders.isEmpty())
        return true;
    TADOQueryX query(nullptr, u"qCekajici"_s);
    return query.ExecFormat(u"DELETE FROM tterminalcekajici WHERE ZdrojObj_Id = %0:d AND "
                            "Stravnik_Id IN (%1:s)"_s,
                            {sourceId, TSqlFragment{PendingIdList(boarders)}})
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

#include "TCashDesk.h"

#include "data/TADOQueryX.h"
#include "data/TFormat.h"

using namespace Qt::StringLiterals;

bool TCashDesk::LockDesk(int deskId, bool *found, TDbConnection *connection)
{
    TADOQueryX query(nullptr, u"ZamekPokladny"_s);
    query.SetConnection(connection);
    const bool ok = query.OpenFormat(
        u"SELECT id FROM bufpokladny WHERE id = IF(%0:d = 0, (SELECT MIN(id) FROM bufpokladny), "
        "%0:d) FOR UPDATE"_s,
        {deskId});
    if (found)
        *found = ok && query.HasRecords();
    return ok;
}

std::optional<QString> TCashDesk::ClosedBy(int deskId, const QDate &date, TDbConnection *connection)
{
    TADOQueryX query(nullptr, u"UzavrenaPokladna"_s);
    query.SetConnection(connection);
    if (!query.OpenFormat(
            u"SELECT p.Platba_Id, p.DatumPlatby, b.nazev FROM bufpokladny b "
            "JOIN (SELECT IFNULL(MIN(id), 0) AS id FROM bufpokladny) m "
            "JOIN tplatby p ON p.Pokladna_id IN (b.id, IF(b.id = m.id, 0, -1)) "
            "WHERE b.id = IF(%0:d = 0, m.id, %0:d) AND p.Stravnik_Id = 0 AND p.Castka < 0 "
            "AND p.PRN > 0 AND p.DatumPlatby >= '%1:s' AND p.ZpusobPlatby_Id IN "
            "(SELECT ZpusobPlatby_Id FROM tzpusobplatby WHERE ZpusobPlabtyHotovost = 1) "
            "ORDER BY p.DatumPlatby DESC, p.Platba_Id DESC LIMIT 1"_s,
            {deskId, date}))
        return std::nullopt;
    if (!query.HasRecords())
        return QString();
    return FormatText(u"Pokladna %0:s je k %1:s uzavřena předávacím dokladem %2:d."_s,
                      {query.AsStringDef(u"nazev"_s),
                       query.AsDate(u"DatumPlatby"_s).toString(u"d.M.yyyy"_s),
                       query.AsInt64(u"Platba_Id"_s)});
}

std::optional<QSet<int>> TCashDesk::CashMethods(TDbConnection *connection)
{
    TADOQueryX query(nullptr, u"HotovostniZpusoby"_s);
    query.SetConnection(connection);
    if (!query.OpenText(
            u"SELECT ZpusobPlatby_Id FROM tzpusobplatby WHERE ZpusobPlabtyHotovost = 1"_s))
        return std::nullopt;
    QSet<int> methods;
    for (query.First(); !query.Eof(); query.Next())
        methods.insert(query.AsInteger(u"ZpusobPlatby_Id"_s));
    return methods;
}

QString TCashDesk::StateAfterHandOver()
{
    return u"(SELECT ROUND(IFNULL(SUM(p.Castka), 0), 2) FROM tplatby p "
           "JOIN (SELECT IFNULL(MIN(id), 0) AS id FROM bufpokladny) m "
           "WHERE p.Pokladna_id IN (IF(h.Pokladna_id = 0, m.id, h.Pokladna_id), "
           "IF(IF(h.Pokladna_id = 0, m.id, h.Pokladna_id) = m.id, 0, -1)) "
           "AND p.ZpusobPlatby_Id IN (SELECT ZpusobPlatby_Id FROM tzpusobplatby "
           "WHERE ZpusobPlabtyHotovost = 1) AND (p.DatumPlatby < h.DatumPlatby "
           "OR (p.DatumPlatby = h.DatumPlatby AND p.Platba_Id <= h.Platba_Id)))"_s;
}

std::optional<double> TCashDesk::StateAfterHandOver(qint64 rowId, TDbConnection *connection)
{
    TADOQueryX query(nullptr, u"StavPoOdvodu"_s);
    query.SetConnection(connection);
    if (!query.OpenFormat(u"SELECT %0:s AS Stav FROM tplatby h WHERE h.Platba_Id = %1:d"_s,
                          {TSqlFragment{StateAfterHandOver()}, rowId})
        || !query.HasRecords())
        return std::nullopt;
    return query.AsFloatDef(u"Stav"_s);
}

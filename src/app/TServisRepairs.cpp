#include "TServisRepairs.h"

#include "base/TextRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TFormat.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"

using namespace Qt::StringLiterals;

namespace {

TSqlFragment Lock(bool lock)
{
    return TSqlFragment{lock ? u" FOR UPDATE"_s : QString()};
}

struct TQuery
{
    explicit TQuery(TDbConnection *connection)
    {
        query.SetConnection(connection ? connection : TDbConnection::ForCurrentThread());
        query.SetShowErrors(false);
    }
    TADOQueryX query;
};

// One statement of a repair: false with the error when it fails.
bool Exec(TADOQueryX &query, const QString &format, const TFmtArgs &args, QString *error)
{
    if (query.ExecFormat(format, args) >= 0)
        return true;
    *error = query.LastError();
    return false;
}

} // namespace

QList<TServisRepairs::TDuplicate> TServisRepairs::Duplicates(const QDate &importDay, QString *error,
                                                             TDbConnection *connection, bool lock)
{
    QList<TDuplicate> list;
    TQuery q(connection);
    // Per symbol the latest period of the import day; the statement of old kept any row of the
    // group and fails under the server's strict grouping.
    if (!q.query.OpenFormat(
            u"SELECT t.Stravnici_Id, t.Stravnik_Id, t.Cip_Id, t.StravnikVarSymbol, "
            "(SELECT COUNT(*) FROM tstravnici o WHERE o.Stravnik_Id = t.Stravnik_Id "
            " AND o.Stravnici_Id <> t.Stravnici_Id) AS jine_obdobi, "
            "(SELECT COUNT(*) FROM tstravnici o WHERE o.Cip_Id = t.Cip_Id "
            " AND o.Stravnici_Id <> t.Stravnici_Id) AS jiny_cip "
            "FROM tstravnici t JOIN ("
            " SELECT StravnikVarSymbol, MAX(Stravnici_Id) AS posledni FROM tstravnici "
            " WHERE PlatnostOd = \"%0:s\" AND StravnikCisloUctu IS NULL "
            " AND StravnikVarSymbol IN (SELECT StravnikVarSymbol FROM tstravnici "
            "  WHERE StravnikVarSymbol <> '' GROUP BY StravnikVarSymbol HAVING COUNT(*) > 1) "
            " GROUP BY StravnikVarSymbol) d ON t.Stravnici_Id = d.posledni "
            "ORDER BY t.Stravnik_Id DESC%1:s"_s,
            {importDay, Lock(lock)})) {
        *error = q.query.LastError();
        return {};
    }
    for (q.query.First(); !q.query.Eof(); q.query.Next()) {
        TDuplicate d;
        d.stravniciId = q.query.AsInteger(u"Stravnici_Id"_s);
        d.stravnikId = q.query.AsInteger(u"Stravnik_Id"_s);
        d.cipId = int(q.query.AsIntegerDef(u"Cip_Id"_s));
        d.varSymbol = q.query.AsStringDef(u"StravnikVarSymbol"_s);
        d.deletePerson = q.query.AsInteger(u"jine_obdobi"_s) == 0;
        d.deleteChip = d.cipId > 0 && q.query.AsInteger(u"jiny_cip"_s) == 0;
        list.append(d);
    }
    return list;
}

int TServisRepairs::RemoveDuplicatesOnce(const QDate &importDay, QString *error,
                                         TDbConnection *connection)
{
    error->clear();
    if (!importDay.isValid()) {
        *error = u"Zadejte platné datum importu."_s;
        return -1;
    }
    TDbConnection *db = connection ? connection : TDbConnection::ForCurrentThread();
    TTransaction transaction(db);
    const QList<TDuplicate> list = Duplicates(importDay, error, db, true);
    if (!error->isEmpty())
        return -1;
    TQuery q(db);
    for (const TDuplicate &d : list) {
        if (!Exec(q.query, u"DELETE FROM tstravnici WHERE Stravnici_Id = %0:d"_s, {d.stravniciId}, error))
            return -1;
        if (d.deletePerson
            && !Exec(q.query,
                     u"DELETE FROM tstravnicistat WHERE Stravnik_Id = %0:d AND NOT EXISTS "
                     "(SELECT 1 FROM tstravnici WHERE Stravnik_Id = %0:d)"_s,
                     {d.stravnikId}, error))
            return -1;
        if (d.deleteChip
            && !Exec(q.query,
                     u"DELETE FROM tcipy WHERE Cip_Id = %0:d AND NOT EXISTS "
                     "(SELECT 1 FROM tstravnici WHERE Cip_Id = %0:d)"_s,
                     {d.cipId}, error))
            return -1;
    }
    if (!transaction.Commit()) {
        *error = u"Změny nelze uložit: "_s + db->LastError();
        return -1;
    }
    return int(list.size());
}

QList<TServisRepairs::TChipRepair> TServisRepairs::ChipRepairs(QString *error,
                                                               TDbConnection *connection, bool lock)
{
    QList<TChipRepair> list;
    TQuery codes(connection);
    if (!codes.query.OpenFormat(u"SELECT CipKod, COUNT(*) AS ct FROM tcipy WHERE CipKod <> '' "
                                "GROUP BY CipKod HAVING COUNT(*) > 1 ORDER BY ct DESC, CipKod%0:s"_s,
                                {Lock(lock)})) {
        *error = codes.query.LastError();
        return {};
    }
    TQuery holders(connection);
    for (codes.query.First(); !codes.query.Eof(); codes.query.Next()) {
        const QString code = codes.query.AsString(u"CipKod"_s);
        if (!holders.query.OpenFormat(
                u"SELECT ts.Stravnik_Id, tc.Cip_Id FROM tstravnici AS ts JOIN tcipy AS tc "
                "ON (ts.Cip_Id = tc.Cip_Id) WHERE tc.CipKod = \"%0:s\" "
                "ORDER BY ts.Stravnik_Id, ts.Stravnici_Id%1:s"_s,
                {code, Lock(lock)})) {
            *error = holders.query.LastError();
            return {};
        }
        if (!holders.query.HasRecords())
            continue;
        holders.query.First();
        list.append({code, holders.query.AsInteger(u"Stravnik_Id"_s),
                     holders.query.AsInteger(u"Cip_Id"_s), holders.query.RecordCount()});
    }
    return list;
}

int TServisRepairs::RepairChipsOnce(QString *error, TDbConnection *connection)
{
    error->clear();
    TDbConnection *db = connection ? connection : TDbConnection::ForCurrentThread();
    TTransaction transaction(db);
    const QList<TChipRepair> list = ChipRepairs(error, db, true);
    if (!error->isEmpty())
        return -1;
    TQuery q(db);
    for (const TChipRepair &r : list) {
        // Only that chip is taken off the boarder: his other periods keep their own chips.
        if (!Exec(q.query, u"UPDATE tstravnici SET Cip_Id = 0 WHERE Stravnik_Id = %0:d AND Cip_Id = %1:d"_s,
                  {r.stravnikId, r.cipId}, error)
            || !Exec(q.query, u"DELETE FROM tcipy WHERE Cip_Id = %0:d"_s, {r.cipId}, error))
            return -1;
    }
    if (!transaction.Commit()) {
        *error = u"Změny nelze uložit: "_s + db->LastError();
        return -1;
    }
    return int(list.size());
}

QList<TServisRepairs::TLoginName> TServisRepairs::LoginNames(QString *error,
                                                             TDbConnection *connection, bool lock)
{
    QList<TLoginName> list;
    TQuery q(connection);
    if (!q.query.OpenFormat(u"SELECT Stravnik_Id, StravnikLoginName FROM tstravnicistat "
                            "WHERE StravnikLoginName <> '' ORDER BY Stravnik_Id%0:s"_s,
                            {Lock(lock)})) {
        *error = q.query.LastError();
        return {};
    }
    for (q.query.First(); !q.query.Eof(); q.query.Next()) {
        const QString from = q.query.AsString(u"StravnikLoginName"_s);
        const QString to = RemoveDiacritics(from);
        if (to != from)
            list.append({q.query.AsInteger(u"Stravnik_Id"_s), from, to});
    }
    return list;
}

int TServisRepairs::FixLoginNamesOnce(QString *error, TDbConnection *connection)
{
    error->clear();
    TDbConnection *db = connection ? connection : TDbConnection::ForCurrentThread();
    TTransaction transaction(db);
    const QList<TLoginName> list = LoginNames(error, db, true);
    if (!error->isEmpty())
        return -1;
    TQuery q(db);
    for (const TLoginName &n : list) {
        if (!Exec(q.query, u"UPDATE tstravnicistat SET StravnikLoginName = \"%0:s\" WHERE Stravnik_Id = %1:d"_s,
                  {n.to, n.stravnikId}, error))
            return -1;
    }
    if (!transaction.Commit()) {
        *error = u"Změny nelze uložit: "_s + db->LastError();
        return -1;
    }
    return int(list.size());
}

QString TServisRepairs::Text(const TDuplicate &d)
{
    return FormatText(u"období %0:d strávníka %1:d (VS %2:s, čip %3:d)%4:s%5:s"_s,
                      {d.stravniciId, d.stravnikId, d.varSymbol, d.cipId,
                       d.deletePerson ? u", smaže se i strávník"_s : QString(),
                       d.deleteChip ? u", smaže se i čip"_s : QString()});
}

QString TServisRepairs::Text(const TChipRepair &r)
{
    return FormatText(
        u"kód %0:s: strávník %1:d přijde o čip %2:d%3:s"_s,
        {r.code, r.stravnikId, r.cipId, r.holders > 2 ? u" (více než 2 záznamy)"_s : QString()});
}

QString TServisRepairs::Text(const TLoginName &n)
{
    return FormatText(u"strávník %0:d: %1:s -> %2:s"_s, {n.stravnikId, n.from, n.to});
}

int TServisRepairs::AsUnit(const std::function<int()> &once, TDbConnection *connection)
{
    // Read again under lock at each run: one the server gave up for another seat's write runs
    // whole again.
    int repaired = -1;
    TUnitOfWork::Run(
        [&] {
            repaired = once();
            return repaired >= 0;
        },
        connection);
    return repaired;
}

int TServisRepairs::RemoveDuplicates(const QDate &importDay, QString *error,
                                     TDbConnection *connection)
{
    return AsUnit([&] { return RemoveDuplicatesOnce(importDay, error, connection); }, connection);
}

int TServisRepairs::RepairChips(QString *error, TDbConnection *connection)
{
    return AsUnit([&] { return RepairChipsOnce(error, connection); }, connection);
}

int TServisRepairs::FixLoginNames(QString *error, TDbConnection *connection)
{
    return AsUnit([&] { return FixLoginNamesOnce(error, connection); }, connection);
}

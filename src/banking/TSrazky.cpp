#include "TSrazky.h"

#include "banking/TNarokyCsv.h"
#include "prices/TNarokyWalk.h"
#include "base/DecimalRounding.h"
#include "base/SetIni.h"
#include "data/TADOQueryTorvik.h"
#include "data/TNamedLock.h"
#include "data/TTransaction.h"
#include "prices/TDotCeny.h"

using namespace Qt::StringLiterals;

namespace {

// How long a second seat waits for the first one's booking or import.
constexpr int kPayrollLockWaitSeconds = 60;

const QString kEntitlementsFailed = u"Import nároků se nezdařil, nic nebylo zapsáno."_s;
const QString kBookFailed = u"Zápis plateb se nezdařil, nic nebylo zapsáno."_s;

QString DateText(const QDate &date)
{
    return date.toString(u"d.M.yyyy"_s);
}

} // namespace

const QString TSrazky::AlreadyBookedQuestion
    = u"Srážky s tímto datem, způsobem a druhem platby už jsou zapsány. Zapsat je znovu ?"_s;
const QString TSrazky::NothingFound = u"Nebyl nalezen žádný záznam."_s;

TSrazky::TSrazky(TContext context) : m_context(std::move(context)) {}

void TSrazky::Progress(const QString &text, int done, int total)
{
    if (m_progress)
        m_progress(text, done, total);
}

TSrazky::TParams TSrazky::Opening(const QDate &today)
{
    TParams params;
    params.datumPlatby = today;
    params.od = QDate(today.year(), today.month(), 1);
    params.doDne = params.od.addMonths(1).addDays(-1);
    auto first = [](const QString &statement, const QString &field) {
        TADOQueryX query(nullptr, u"Srazky"_s);
        return query.OpenText(statement) && query.HasRecords() ? int(query.AsIntegerDef(field)) : 0;
    };
    params.kategorieId = first(u"SELECT kategorie_id FROM tkategorie ORDER BY kategorietxt LIMIT 1"_s,
                               u"kategorie_id"_s);
    params.skupinaId = first(u"SELECT skupina_id FROM tskupiny ORDER BY skupinatxt LIMIT 1"_s,
                             u"skupina_id"_s);
    params.zpusobPlatbyId = first(
        u"SELECT zpusobplatby_id FROM tzpusobplatby ORDER BY zpusobplatbytxt LIMIT 1"_s,
        u"zpusobplatby_id"_s);
    params.druhPlatbyId = first(
        u"SELECT druhplatby_id FROM tdruhplatby ORDER BY druhplatbytxt LIMIT 1"_s,
        u"druhplatby_id"_s);
    return params;
}

TSrazkyExport::TTarmo TSrazky::ReadTarmo()
{
    TSrazkyExport::TTarmo tarmo;
    tarmo.castka = ReadSetIniFloat(u"Tarmo"_s, u"Castka"_s, 50);
    tarmo.dot = ReadSetIniFloat(u"Tarmo"_s, u"Dot"_s, 22.5);
    tarmo.neg = ReadSetIniInteger(u"Tarmo"_s, u"Neg"_s, 1);
    tarmo.pos = ReadSetIniInteger(u"Tarmo"_s, u"Pos"_s, 1);
    return tarmo;
}

QString TSrazky::CheckParams(const TParams &params)
{
    if (!params.od.isValid() || !params.doDne.isValid())
        return u"Zadejte datum od a datum do."_s;
    if (params.od > params.doDne)
        return u"Datum od je pozdější než datum do."_s;
    // Without these the source's condition would be cut short and the statement broken.
    if ((params.source == 2 && params.kategorieId <= 0)
        || (params.source == 3
            && (params.kategorieId <= 0 || params.skupinaId <= 0 || !params.pocetDnu)))
        return u"Pro zvolený zdroj srážky chybí kategorie, skupina nebo počet dnů."_s;
    return {};
}

TSrazky::TBookResult TSrazky::Book(const TParams &params, bool again)
{
    TBookResult result;
    if (result.message = CheckParams(params); !result.message.isEmpty())
        return result;
    if (!params.datumPlatby.isValid()) {
        result.message = u"Zadejte datum platby."_s;
        return result;
    }
    // A second seat booking the same at the same moment waits here and then finds these rows
    // booked, so one click of each never deducts twice unasked.
    TNamedLock lock(u"velimo_srazky"_s, kPayrollLockWaitSeconds);
    if (!lock.Held()) {
        result.message = u"Srážky právě zapisuje jiné pracoviště, zkuste to později."_s;
        return result;
    }
    TADOQueryTorvik query(nullptr, u"Srazka"_s);
    QString amountField;
    bool opened = false;
    if (params.source == 3) {
        amountField = u"zustatek"_s;
        const QString condition = u" AND kategorie_id = %1 AND skupina_id = %2"_s.arg(
            params.kategorieId).arg(params.skupinaId);
        opened = query.DataSQLOpen(m_context.mainSetFile, u"SQLCommand"_s, 4,
                                   {params.od, params.doDne, TSqlFragment{condition},
                                    *params.pocetDnu},
                                   u"RastExp"_s);
    } else {
        amountField = u"platbacelkem"_s;
        QString condition;
        if (params.kategorieId > 0)
            condition += u" AND ts.kategorie_id = %1"_s.arg(params.kategorieId);
        if (params.skupinaId > 0)
            condition += u" AND ts.skupina_id = %1"_s.arg(params.skupinaId);
        opened = query.DataSQLOpen(m_context.mainSetFile, u"SQLCommand"_s, 3,
                                   {params.od, params.doDne, TSqlFragment{condition}},
                                   m_context.bezDotace ? u"Srazka_C1"_s : u"Srazka"_s);
    }
    if (!opened) {
        result.message = kBookFailed;
        return result;
    }
    if (!query.HasRecords()) {
        result.message = NothingFound;
        return result;
    }
    QStringList ids;
    for (query.First(); !query.Eof(); query.Next())
        ids << QString::number(query.AsIntegerDef(u"stravnik_id"_s));
    if (!again) {
        TADOQueryX check(nullptr, u"Srazka"_s);
        if (!check.OpenFormat(u"SELECT COUNT(*) AS CNT FROM tplatby WHERE DatumPlatby = '%0:s' "
                              "AND ZpusobPlatby_Id = %1:d AND DruhPlatby_Id = %2:d "
                              "AND Stravnik_Id IN (%3:s)"_s,
                              {params.datumPlatby, params.zpusobPlatbyId, params.druhPlatbyId,
                               TSqlFragment{ids.join(u',')}})) {
            result.message = kBookFailed;
            return result;
        }
        if (check.AsIntegerDef(u"CNT"_s) > 0) {
            result.alreadyBooked = true;
            result.message = AlreadyBookedQuestion;
            return result;
        }
    }
    TTransaction transaction;
    if (!transaction.Active()) {
        result.message = kBookFailed;
        return result;
    }
    TADOQueryX insert(nullptr, u"Srazka"_s);
    const int total = query.RecordCount();
    int done = 0;
    for (query.First(); !query.Eof(); query.Next()) {
        const qint64 hellers = ToHellers(query.AsFloatDef(amountField));
        if (insert.ExecFormat(
                u"INSERT INTO tplatby(DatumPlatby, ZpusobPlatby_Id, DruhPlatby_id, Castka, "
                "Pokladna_id, Stravnik_id) VALUES (\"%0:s\", %1:d, %2:d, \"%3:s\", %4:d, %5:d)"_s,
                {params.datumPlatby, params.zpusobPlatbyId, params.druhPlatbyId,
                 TSrazkyExport::FixedText(hellers, 2, u'.'), m_context.pokladnaId,
                 query.AsIntegerDef(u"stravnik_id"_s)})
            < 0) {
            result.message = kBookFailed;
            return result;
        }
        result.hellers += hellers;
        ++done;
        Progress(u"Zápis plateb %1 / %2"_s.arg(done).arg(total), done, total);
    }
    if (!transaction.Commit()) {
        result.message = kBookFailed;
        result.hellers = 0;
        return result;
    }
    result.count = total;
    Progress({});
    return result;
}

TSrazkyExport::TFile TSrazky::Export(const TParams &params, TSrazkyExport::TFormat format,
                                     const TSrazkyExport::TPage &page,
                                     const TSrazkyExport::TTarmo &tarmo)
{
    TSrazkyExport::TFile file;
    if (file.refusal = CheckParams(params); !file.refusal.isEmpty())
        return file;
    // The refusals that need no rows come before the statement runs.
    if (params.source < 1 || params.source > 3 || (params.source == 1 && ToHellers(tarmo.castka) == 0)
        || !TSrazkyExport::CheckPage(format, page).isEmpty())
        return TSrazkyExport::Assemble(format, page, params.source, {}, tarmo);
    TADOQueryTorvik query(nullptr, u"SrazkaExport"_s);
    bool opened = false;
    QString amountField = u"Castka"_s;
    switch (params.source) {
    case 1:
        opened = query.DataSQLOpen(m_context.mainSetFile, u"SQLPrint"_s, 2,
                                   {params.od, params.doDne}, u"tarmo"_s);
        break;
    case 2:
        opened = query.DataSQLOpen(
            m_context.mainSetFile, u"SQLCommand"_s, 3,
            {params.od, params.doDne,
             TSqlFragment{u"AND ts.kategorie_id = %1"_s.arg(params.kategorieId)}},
            u"KeltoExp"_s);
        break;
    default:
        amountField = u"Srazka"_s;
        opened = query.DataSQLOpen(
            m_context.mainSetFile, u"SQLCommand"_s, 4,
            {params.od, params.doDne,
             TSqlFragment{u"AND kategorie_id = %1 AND skupina_id = %2"_s.arg(params.kategorieId)
                              .arg(params.skupinaId)},
             *params.pocetDnu},
            u"RastExp"_s);
        break;
    }
    if (!opened) {
        file.refusal = u"Čtení srážek z databáze se nezdařilo."_s;
        return file;
    }
    QList<TSrazkyExport::TRow> rows;
    const int total = query.RecordCount();
    for (query.First(); !query.Eof(); query.Next()) {
        TSrazkyExport::TRow row;
        row.boarderId = int(query.AsIntegerDef(u"stravnik_id"_s));
        row.name = query.AsStringDef(u"stravjm"_s);
        row.varSymbol = query.AsStringDef(u"stravnikvarsymbol"_s);
        row.amount = query.AsFloatDef(amountField);
        rows << row;
        Progress(u"Probíhá generování souboru exportu ..."_s, int(rows.size()), total);
    }
    return TSrazkyExport::Assemble(format, page, params.source, rows, tarmo);
}

std::optional<bool> TSrazky::Imported(const QDate &od, const QDate &doDne)
{
    TADOQueryX query(nullptr, u"Import"_s);
    if (!query.OpenFormat(u"SELECT COUNT(Import_id) AS CNT FROM timport WHERE DatumOd = \"%0:s\" "
                          "AND DatumDo = \"%1:s\""_s,
                          {od, doDne}))
        return std::nullopt;
    return query.AsIntegerDef(u"CNT"_s) > 0;
}

TSrazky::TImportResult TSrazky::Import(const QByteArray &csv, const QDate &od, const QDate &doDne,
                                       bool replace)
{
    TImportResult result;
    if (!od.isValid() || !doDne.isValid() || od > doDne) {
        result.message = u"Datum od je pozdější než datum do."_s;
        return result;
    }
    const TNarokyCsv::TResult file = TNarokyCsv::Read(csv);
    if (!file.refusal.isEmpty()) {
        result.message = file.refusal;
        return result;
    }
    // A second seat importing at the same moment waits and then finds this import done.
    TNamedLock lock(u"velimo_naroky"_s, kPayrollLockWaitSeconds);
    if (!lock.Held()) {
        result.message = u"Import nároků právě provádí jiné pracoviště, zkuste to později."_s;
        return result;
    }
    TADOQueryX query(nullptr, u"Import"_s);
    // Two imports over one day would cap the same orders twice by different lists.
    if (!query.OpenFormat(u"SELECT DatumOd, DatumDo FROM timport WHERE DatumOd <= \"%1:s\" AND "
                          "DatumDo >= \"%0:s\" AND NOT (DatumOd = \"%0:s\" AND DatumDo = \"%1:s\") "
                          "ORDER BY DatumOd LIMIT 1"_s,
                          {od, doDne})) {
        result.message = kEntitlementsFailed;
        return result;
    }
    if (query.HasRecords()) {
        result.message = u"Období se překrývá s importem %1 – %2."_s.arg(
            DateText(query.AsDate(u"DatumOd"_s)), DateText(query.AsDate(u"DatumDo"_s)));
        return result;
    }
    const std::optional<bool> imported = Imported(od, doDne);
    if (!imported) {
        result.message = kEntitlementsFailed;
        return result;
    }
    if (*imported && !replace) {
        result.alreadyImported = true;
        result.message = u"Import byl již proveden."_s;
        return result;
    }
    TTransaction transaction;
    if (!transaction.Active()) {
        result.message = kEntitlementsFailed;
        return result;
    }
    Progress(u"Probíhá import..."_s);
    if (query.ExecFormat(u"DELETE FROM timport WHERE DatumOd = \"%0:s\" AND DatumDo = \"%1:s\""_s,
                         {od, doDne})
        < 0) {
        result.message = kEntitlementsFailed;
        return result;
    }
    for (const TNarokyCsv::TNarok &narok : file.naroky) {
        if (query.ExecFormat(u"INSERT INTO timport(StravnikVarSymbol, Pocet, DatumOd, DatumDo) "
                             "VALUES(\"%0:s\", %1:d, \"%2:s\", \"%3:s\")"_s,
                             {narok.varSymbol, narok.pocet, od, doDne})
            < 0) {
            result.message = kEntitlementsFailed;
            return result;
        }
    }
    // The split from the limits, capped by the entitlements just written (the split caps every
    // boarder with one); the walk below then finds nothing left and only confirms it.
    Progress(u"Probíhá rozpis cen..."_s);
    TDotCeny split(m_context.mainSetFile);
    if (!split.Prepare(0, od, doDne)) {
        result.message = kEntitlementsFailed;
        return result;
    }
    TADOQueryTorvik naroky(nullptr, u"VarnoImport"_s);
    if (!naroky.DataSQLOpen(m_context.mainSetFile, u"SQLCommand"_s, 2, {od, doDne},
                            u"VarnoImport"_s)) {
        result.message = kEntitlementsFailed;
        return result;
    }
    const int total = naroky.RecordCount();
    int index = 0;
    for (naroky.First(); !naroky.Eof(); naroky.Next(), ++index) {
        Progress(u"Probíhá import nároků ... %1 / %2"_s.arg(index).arg(total - 1), index, total);
        const QString symbol = naroky.AsStringDef(u"StravnikVarSymbol"_s);
        const int pocet = int(naroky.AsIntegerDef(u"Pocet"_s));
        TADOQueryTorvik count(nullptr, u"KeltoCnt"_s);
        if (!count.DataSQLOpen(m_context.mainSetFile, u"SQLCommand"_s, 3, {od, doDne, symbol},
                               u"KeltoCnt"_s)) {
            result.message = kEntitlementsFailed;
            return result;
        }
        if (count.AsIntegerDef(u"Stravniku"_s) == 0) {
            result.bezStravnika << symbol;
            continue;
        }
        if (count.AsIntegerDef(u"Kusuc1"_s) <= pocet)
            continue;
        TADOQueryTorvik orders(nullptr, u"KeltoImp"_s);
        if (!orders.DataSQLOpen(m_context.mainSetFile, u"SQLCommand"_s, 3, {od, doDne, symbol},
                                u"KeltoImp"_s)) {
            result.message = kEntitlementsFailed;
            return result;
        }
        QList<TNarokyWalk::TOrder> walk;
        for (orders.First(); !orders.Eof(); orders.Next())
            walk << TNarokyWalk::TOrder{orders.AsIntegerDef(u"objednavka_id"_s),
                                        int(orders.AsIntegerDef(u"kusuc1"_s)),
                                        int(orders.AsIntegerDef(u"kusuc2"_s))};
        for (const TNarokyWalk::TOrder &order : TNarokyWalk::Walk(pocet, walk)) {
            if (query.ExecFormat(u"UPDATE tobjednavky set kusuc1 = %0:d, kusuc2 = %1:d where "
                                 "objednavka_id = %2:d"_s,
                                 {order.kusuC1, order.kusuC2, order.objednavkaId})
                < 0) {
                result.message = kEntitlementsFailed;
                return result;
            }
        }
    }
    if (!transaction.Commit()) {
        result.message = kEntitlementsFailed;
        return result;
    }
    result.naroky = int(file.naroky.size());
    Progress({});
    return result;
}

/*
 * Holds one query per code list and keeps the two dependent lists in step with their masters. A
 * change of the current category reopens its course links, and a change of link reopens the price
 * rows. The rest of the class adds and deletes rows. A row is deleted only after counting what
 * refers to it, once before the question and again under shared locks inside the deleting
 * transaction, and a deleted price row triggers a new price preparation for the future orders it
 * may have priced. It also derives a price's base, VAT and total in whole hundredths, writes a
 * category's credit limit to its boarders' periods, and runs the price recalculation.
 */
#include "TCiselniky.h"

#include "base/DecimalRounding.h"

#include "base/TCanteenClock.h"
#include "prices/TDotCeny.h"
#include "base/ProgramLocale.h"
#include "base/TDialogs.h"
#include "data/SqlRoutines.h"
#include "data/TBackgroundWork.h"
#include "data/TFormat.h"
#include "data/TSQLFuncions.h"
#include "data/TTransaction.h"
#include "data/TADOQueryX.h"
#include "users/RightsCatalogue.h"
#include "users/TRightsManager.h"

#include <QLocale>

#include <cmath>

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// One entry per list: the query's object name, its fixed statement, the right needed to edit it,
// and the field a new row is given.
struct TListInfo
{
    const char16_t *name;
    const char16_t *statement; // empty for the dependent lists
    int right;
    // The column a new row gets a value in, so that the insert names a column.
    const char16_t *newRowField;
};

// Indexed by TList: the entries must stay in the enum's order, or every list would open another
// table and check another right.
const TListInfo kLists[TCiselniky::ListCount] = {
    {u"qSkupiny", u"SELECT * FROM tskupiny ORDER BY SkupinaTxt", Right::CodeListsGroups, u"SkupinaTxt"},
    {u"qTridy", u"SELECT * FROM ttridy ORDER BY TridaTxt", Right::CodeListsGroups, u"TridaTxt"},
    {u"qChody", u"SELECT * FROM tchody ORDER BY PoradiChodu", Right::CodeListsCourses, u"ChodTxt"},
    {u"qDruhPlatby", u"SELECT * FROM tdruhplatby", Right::CodeListsPayments, u"DruhPlatbyTxt"},
    {u"qZpusobPlatby", u"SELECT * FROM tzpusobplatby", Right::CodeListsPayments, u"ZpusobPlatbyTxt"},
    {u"qKategorie", u"SELECT * FROM tkategorie ORDER BY KategorieTxt", Right::CodeListsCategories, u"KategorieTxt"},
    {u"qKategChody", u"", Right::CodeListsCategories, u"Kategorie_Id"},
    {u"qCenik", u"", Right::CodeListsCategories, u"Kategorie_Id"},
    // The course's name rides along for the grid; it is chosen by Chod_Id.
    {u"qSablony", u"SELECT s.*, (SELECT ChodTxt FROM tchody c WHERE c.Chod_Id = s.Chod_Id) AS Chod "
                  "FROM tsablony s", Right::CodeListsTemplates, u"SablonaTxt"},
    {u"qFirmy", u"SELECT * FROM dodavatel WHERE (ss = 0) OR (ss = 1) ORDER BY nazev", Right::CodeListsFirms, u"nazev"},
    {u"qStrediska", u"SELECT * FROM strediska", 0, u"nazev"},
    {u"qVydejny", u"SELECT * FROM tvydejny", Right::CodeListsServingPoints, u"VydejnaTxt"},
    {u"qPokladny", u"SELECT * FROM bufpokladny", 0, u"nazev"},
    {u"qZdrojeObj", u"SELECT * FROM tzdrojeobj", 0, u"ZdrojObjTxt"},
};

} // namespace

TCiselniky::TCiselniky(QObject *parent) : QObject(parent)
{
    // Queries are created in table order, so m_queries.at(list) is the query of that TList.
    for (const TListInfo &info : kLists)
        m_queries.append(new TADOQueryX(this, QString::fromUtf16(info.name)));
    // The chain Kategorie → KategChody → Cenik: opening the category list or moving in it reopens
    // the links, and their reopening or moving reopens the prices.
    connect(Query(Kategorie), &TADOQueryX::CurrentChanged, this, &TCiselniky::ReopenKategChody);
    connect(Query(Kategorie), &TADOQueryX::AfterOpen, this, &TCiselniky::ReopenKategChody);
    connect(Query(KategChody), &TADOQueryX::CurrentChanged, this, &TCiselniky::ReopenCenik);
    connect(Query(KategChody), &TADOQueryX::AfterOpen, this, &TCiselniky::ReopenCenik);
}

TCiselniky::~TCiselniky() = default;

bool TCiselniky::Open()
{
    bool ok = true;
    // Set before the masters open, so the reopen slots triggered by opening Kategorie already fill
    // the dependent lists.
    m_open = true;
    for (int list = 0; list < ListCount; ++list) {
        const QString statement = QString::fromUtf16(kLists[list].statement);
        // The dependent lists have no statement; they are opened only by the reopen slots. The
        // open is called before `&& ok`, so one failing list does not stop the others from being
        // tried.
        if (!statement.isEmpty())
            ok = m_queries.at(list)->OpenText(statement) && ok;
    }
    return ok;
}

// Posts every pending edit first, while the dependent lists still follow their masters. Then
// m_open is cleared so that closing the masters does not reopen the dependent lists.
void TCiselniky::Close()
{
    for (TADOQueryX *query : std::as_const(m_queries)) {
        if (query->IsEditing())
            query->Post();
    }
    m_open = false;
    for (TADOQueryX *query : std::as_const(m_queries))
        query->Close();
}

void TCiselniky::ReopenKategChody()
{
    if (!m_open)
        return;
    TADOQueryX *kategorie = Query(Kategorie);
    TADOQueryX *links = Query(KategChody);
    // Posts an unfinished link row before its list is replaced, so the edit is written rather than
    // lost.
    if (links->IsEditing())
        links->Post();
    // With no category, key 0 is used, so the links are reopened for a key that no category row
    // has.
    const qint64 category = kategorie->HasRecords() ? kategorie->AsIntegerDef(u"Kategorie_Id"_s, 0) : 0;
    // The course's name rides along for the grid; it is chosen by Chod_Id.
    links->OpenFormat(u"SELECT Kategorie_Id AS Kategorie_Id, Chod_Id, KategChody_id, "
                      "(SELECT ChodTxt FROM tchody c WHERE c.Chod_Id = tkategchody.Chod_Id) AS Chod "
                      "FROM tkategchody WHERE (Kategorie_Id = %0:d)"_s,
                      {category});
    emit ListReopened(KategChody);
}

void TCiselniky::ReopenCenik()
{
    if (!m_open)
        return;
    TADOQueryX *links = Query(KategChody);
    TADOQueryX *cenik = Query(Cenik);
    if (cenik->IsEditing())
        cenik->Post();
    // Both keys come from the current link row, or 0 when the category has no links. Price rows
    // are listed by their piece count.
    const bool any = links->HasRecords();
    const qint64 category = any ? links->AsIntegerDef(u"Kategorie_Id"_s, 0) : 0;
    const qint64 course = any ? links->AsIntegerDef(u"Chod_Id"_s, 0) : 0;
    cenik->OpenFormat(u"SELECT tcenik.*, (SELECT nazev FROM strediska s WHERE s.id = tcenik.Stredisko_Id) "
                      "AS Stredisko FROM tcenik WHERE Kategorie_Id = %0:d AND Chod_Id = %1:d ORDER BY PocetKusu"_s,
                      {category, course});
    emit ListReopened(Cenik);
}

// Entries with right 0 (Strediska, Pokladny, ZdrojeObj) need no right at all.
int TCiselniky::EditRight(TList list)
{
    return kLists[list].right;
}

bool TCiselniky::CanEdit(const TRightsManager &rights, TList list)
{
    const int right = EditRight(list);
    return right == 0 || rights.HasRight(right);
}

// Any pending edit is posted first, because Insert would replace the current edited row; a post
// that fails stops the add.
bool TCiselniky::AddRow(TList list)
{
    TADOQueryX *query = Query(list);
    if (!query->Active())
        return false;
    if (query->IsEditing() && !query->Post())
        return false;
    if (!query->Insert())
        return false;
    // A dependent row is given its master's keys, and a price row also starts being valid today.
    // With no master row the insert is cancelled, so no orphan row is written.
    if (list == KategChody) {
        TADOQueryX *kategorie = Query(Kategorie);
        if (!kategorie->HasRecords()) {
            query->Cancel();
            return false;
        }
        query->SetValue(u"Kategorie_Id"_s, kategorie->AsIntegerDef(u"Kategorie_Id"_s, 0));
    } else if (list == Cenik) {
        TADOQueryX *links = Query(KategChody);
        if (!links->HasRecords()) {
            query->Cancel();
            return false;
        }
        query->SetValue(u"Kategorie_Id"_s, links->AsIntegerDef(u"Kategorie_Id"_s, 0));
        query->SetValue(u"Chod_Id"_s, links->AsIntegerDef(u"Chod_Id"_s, 0));
        query->SetValue(u"PlatnostCenyOd"_s, TCanteenClock::Today());
    } else {
        // An empty text in the list's name column makes the INSERT name a column, so the new row
        // can be written.
        query->SetValue(QString::fromUtf16(kLists[list].newRowField), QString());
    }
    // A row the database refused is cancelled, so the query does not keep a half-inserted record.
    if (!query->Post()) {
        query->Cancel();
        return false;
    }
    return true;
}

// The 0 "not specified" entry is placed last so that it is shown at the end of the choice.
TCiselniky::TCodeList TCiselniky::DruhPlatbyTypy()
{
    return {{1, u"Stravné"_s}, {2, u"Záloha za čip"_s}, {3, u"Ubytování"_s},
            {4, u"Odvody, příjmy"_s}, {5, u"Bufet"_s}, {0, u"Neurčeno ..."_s}};
}

TCiselniky::TCodeList TCiselniky::ZpusobPlatbyTypy()
{
    return {{1, u"Hotovost"_s}, {2, u"Faktura"_s}, {3, u"Převod"_s}, {4, u"Banka"_s},
            {5, u"Inkaso"_s}, {6, u"Srážka ze mzdy"_s}, {0, u"Neurčeno ..."_s}};
}

TCiselniky::TCodeList TCiselniky::TypySablon()
{
    return {{0, u"Provozovna"_s}, {1, u"Kategorie"_s}, {2, u"Skupina"_s}, {3, u"Třída"_s},
            {4, u"Strávník"_s}};
}

TCiselniky::TCodeList TCiselniky::KategorieSpotrKose()
{
    return {{0, u"...nezohledňovat"_s},       {1, u"Obědové - 3-6 let"_s},
            {2, u"Obědové - 7-10 let"_s},     {3, u"Obědové - 11-14 let"_s},
            {4, u"Obědové - 15-18 let"_s},    {5, u"Celodenní - 3-6 let"_s},
            {6, u"Celodenní - 7-10 let"_s},   {7, u"Celodenní - 11-14 let"_s},
            {8, u"Celodenní - 15-18 let"_s}};
}

// Texts "Norm  1" to "Norm 10": numbers are padded to two characters so the entries line up.
TCiselniky::TCodeList TCiselniky::Normy()
{
    TCodeList list;
    for (int i = 1; i <= 10; ++i)
        list.append({i, u"Norm "_s + QString::number(i).rightJustified(2, u' ')});
    return list;
}

TCiselniky::TCodeList TCiselniky::DruhyFirem()
{
    return {{0, u"Společné firmy"_s}, {1, u"Stravné"_s}, {2, u"Sklad"_s}};
}

QString TCiselniky::OwnerStatement(int kind)
{
    // Boarders share surnames: the list shows the surname, the first name and the variable
    // symbol of the boarder's latest period, which the operators know them by.
    if (kind == 4)
        return u"SELECT S.Stravnik_Id, CONCAT_WS(' ', S.StravnikPrijmeni, S.StravnikJmeno, "
               "(SELECT P.StravnikVarSymbol FROM tstravnici P WHERE P.Stravnik_Id = S.Stravnik_Id "
               "ORDER BY P.PlatnostOd DESC, P.Stravnici_Id DESC LIMIT 1)) AS Vlastnik "
               "FROM tstravnicistat S ORDER BY S.StravnikPrijmeni, S.StravnikJmeno, S.Stravnik_Id"_s;
    // Index 0 is an empty entry, so that the template kind indexes the three tables directly.
    static const QStringList keys = {{}, u"Kategorie_Id"_s, u"Skupina_Id"_s, u"Trida_Id"_s};
    static const QStringList texts = {{}, u"KategorieTxt"_s, u"SkupinaTxt"_s, u"TridaTxt"_s};
    static const QStringList tables = {{}, u"tkategorie"_s, u"tskupiny"_s, u"ttridy"_s};
    if (kind < 1 || kind > 3)
        return {};
    // The names go in as SQL fragments, not quoted values. Kind 2, for example, gives SELECT
    // Skupina_Id, SkupinaTxt FROM tskupiny ORDER BY SkupinaTxt.
    const TFmtArgs names = {TSqlFragment{keys.at(kind)}, TSqlFragment{texts.at(kind)},
                            TSqlFragment{tables.at(kind)}, TSqlFragment{texts.at(kind)}};
    return FormatSql(u"SELECT %s, %s FROM %s ORDER BY %s"_s, names);
}

// Each statement takes the row's key as %0:d. Only the price-row check uses %1:s, today's date, to
// tell past orders from future ones.
QString TCiselniky::UsesOf(TList list, qint64 id, bool lock)
{
    // What refers to a row of the list, by the names the operators know; each a count of rows.
    struct TUse
    {
        const char16_t *what;
        const char16_t *statement;
    };
    QList<TUse> uses;
    switch (list) {
    case Chody:
        uses = {{u"objednávky", u"SELECT COUNT(*) AS Pocet FROM tobjednavky WHERE Chod_Id = %0:d"},
                {u"ceník", u"SELECT COUNT(*) AS Pocet FROM tcenik WHERE Chod_Id = %0:d"},
                {u"chody kategorií", u"SELECT COUNT(*) AS Pocet FROM tkategchody WHERE Chod_Id = %0:d"},
                {u"šablony", u"SELECT COUNT(*) AS Pocet FROM tsablony WHERE Chod_Id = %0:d"}};
        break;
    case Kategorie:
        uses = {{u"platnosti strávníků", u"SELECT COUNT(*) AS Pocet FROM tstravnici WHERE Kategorie_Id = %0:d"},
                {u"ceník", u"SELECT COUNT(*) AS Pocet FROM tcenik WHERE Kategorie_Id = %0:d"},
                {u"chody kategorie", u"SELECT COUNT(*) AS Pocet FROM tkategchody WHERE Kategorie_Id = %0:d"}};
        break;
    case Cenik:
        // The orders this row has priced: the course, ordered by boarders of the category
        // within one of their periods, on a day the row is valid that is past or dispensed.
        // Orders still to come are priced anew by the split after the row is gone, so a row
        // entered by mistake a minute ago can be deleted.
        uses = {{u"objednávky",
                 u"SELECT COUNT(*) AS Pocet FROM tcenik C "
                 "JOIN tobjednavky O ON O.Chod_Id = C.Chod_Id "
                 "AND (O.Datum < CAST('%1:s' AS DATE) OR O.VydanoKusu > 0) "
                 "AND (C.PlatnostCenyOd IS NULL OR O.Datum >= C.PlatnostCenyOd) "
                 "AND (C.PlatnostCenyDo IS NULL OR C.PlatnostCenyDo = '0000-00-00' OR O.Datum <= C.PlatnostCenyDo) "
                 "WHERE C.Cenik_Id = %0:d AND EXISTS (SELECT 1 FROM tstravnici P "
                 "WHERE P.Stravnik_Id = O.Stravnik_Id AND P.Kategorie_Id = C.Kategorie_Id "
                 "AND P.PlatnostOd <= O.Datum "
                 "AND (P.PlatnostDo IS NULL OR P.PlatnostDo = '0000-00-00' OR P.PlatnostDo >= O.Datum))"}};
        break;
    case Vydejny:
        uses = {{u"objednávky", u"SELECT COUNT(*) AS Pocet FROM tobjednavky WHERE Vydejna_Id = %0:d"},
                {u"platnosti strávníků", u"SELECT COUNT(*) AS Pocet FROM tstravnici WHERE Vydejna_Id = %0:d"},
                {u"strávníci (výchozí výdejna)",
                 u"SELECT COUNT(*) AS Pocet FROM tstravnicistat WHERE DefaultVydejna = %0:d"}};
        break;
    case DruhyPlatby:
        uses = {{u"platby", u"SELECT COUNT(*) AS Pocet FROM tplatby WHERE DruhPlatby_Id = %0:d"}};
        break;
    case ZpusobyPlatby:
        uses = {{u"platby", u"SELECT COUNT(*) AS Pocet FROM tplatby WHERE ZpusobPlatby_Id = %0:d"},
                {u"platnosti strávníků",
                 u"SELECT COUNT(*) AS Pocet FROM tstravnici WHERE ZpusobPlatbyMenu_Id = %0:d "
                 "OR ZpusobPlatbyBufet_Id = %0:d OR ZpusobPlatbyUbytovani_Id = %0:d"}};
        break;
    // Lists with no checks return empty, which DeleteRow reads as "nothing uses it".
    default:
        return {};
    }
    QStringList found;
    for (const TUse &use : std::as_const(uses)) {
        // Read with a shared lock, the rows counted (and the gaps beside them) stay as they are
        // until the deletion commits: another seat cannot slip an order in between.
        const QString statement
            = QString::fromUtf16(use.statement) + (lock ? u" LOCK IN SHARE MODE"_s : QString());
        // A negative count is listed by name without a number, so the warning still names the
        // table that could not be counted.
        const qint64 count = OpenFmtInteger(statement, u"Pocet"_s, {id, TCanteenClock::Today()});
        // A count that could not be read is taken as a use: nothing is deleted blindly.
        if (count != 0)
            found.append(QString::fromUtf16(use.what)
                         + (count > 0 ? u" ("_s + QString::number(count) + u")"_s : QString()));
    }
    // Example: 12 orders and 2 price rows of a course give "objednávky (12), ceník (2)".
    return found.join(u", "_s);
}

// Only the lists with a check in UsesOf have a key here; an empty key makes DeleteRow skip the
// checks and the transaction.
QString TCiselniky::KeyField(TList list)
{
    switch (list) {
    case Chody: return u"Chod_Id"_s;
    case Kategorie: return u"Kategorie_Id"_s;
    case Cenik: return u"Cenik_Id"_s;
    case Vydejny: return u"Vydejna_Id"_s;
    case DruhyPlatby: return u"DruhPlatby_Id"_s;
    case ZpusobyPlatby: return u"ZpusobPlatby_Id"_s;
    default: return {};
    }
}

// The first count runs before the question, so a row that is still used is refused without asking
// anything.
bool TCiselniky::DeleteRow(TList list)
{
    TADOQueryX *query = Query(list);
    if (!query->Active() || !query->HasRecords())
        return false;
    // A pending edit is posted first, so the key that is checked and the row that is deleted are
    // the ones stored.
    if (query->IsEditing() && !query->Post())
        return false;
    const QString key = KeyField(list);
    if (!key.isEmpty()) {
        const QString uses = UsesOf(list, query->AsIntegerDef(key, 0));
        if (!uses.isEmpty()) {
            ShowWarning(u"Záznam nelze smazat, používají jej: "_s + uses + u"."_s);
            return false;
        }
    }
    if (!AskQuestion(u"Smazat záznam ?"_s, TDefaultAnswer::No))
        return false;
    // A list with no checks is deleted at once, with no transaction and no price preparation.
    if (key.isEmpty())
        return query->Delete();
    // The question is answered outside the transaction; inside it the uses are counted again
    // under lock, so the row goes only if nothing uses it at the moment of deleting.
    const qint64 id = query->AsIntegerDef(key, 0);
    // The days a deleted price row may have priced orders still to come: split again after it.
    const QDate pricedFrom = list == Cenik ? qMax(query->AsDate(u"PlatnostCenyOd"_s),
                                                  TCanteenClock::Today())
                                           : QDate();
    QString uses;
    {
        // The second count, the reading of the last order day and the delete all run in one
        // transaction, so the shared locks taken by the count hold until the commit.
        TTransaction transaction;
        uses = UsesOf(list, id, true);
        if (uses.isEmpty()) {
            QDate lastOrder;
            // Only a price row has a pricedFrom: the later of its first valid day and today. The
            // preparation reaches from there to the latest order on or after that day. With no
            // such order the date does not parse, and no preparation runs.
            if (pricedFrom.isValid()) {
                const QString last = TSQLFuncions().FirstText(
                    FormatSql(u"SELECT MAX(Datum) FROM tobjednavky WHERE Datum >= '%0:s'"_s,
                              {pricedFrom}));
                lastOrder = QDate::fromString(last, Qt::ISODate);
            }
            // The preparation starts only once the delete has been committed, so it never prices
            // against a row that still exists.
            if (!query->Delete() || !transaction.Commit())
                return false;
            // Off the window's thread, on a connection of its own: the window stays painted.
            if (lastOrder.isValid())
                TBackgroundWork::Run([&] { TDotCeny().Prepare(0, pricedFrom, lastOrder); });
            return true;
        }
    }
    // Reached only when the locked count found uses that the first count did not see, for example
    // an order written after the question.
    ShowWarning(u"Záznam nelze smazat, používají jej: "_s + uses + u"."_s);
    return false;
}

// Example: 121.00 at 21 % gives 12100 hellers; 1210000 + 60 divided by 121 gives a base of 10000
// and VAT of 2100. From 1.00 (100 hellers), 10060 / 121 gives a base of 83 and VAT of 17.
TCiselniky::TVatSplit TCiselniky::SplitIncluding(qint64 including, int percent)
{
    TVatSplit split;
    split.including = including;
    // Whole hellers, half away from zero: the base as the tax documents round it.
    const qint64 scaled = including * 100;
    // A negative rate counts as 0 %, so the divisor is never below 100.
    const qint64 divisor = 100 + qMax(0, percent);
    // Adding half the divisor before truncating division rounds to the nearest heller; the half is
    // subtracted for negative amounts so they round away from zero too.
    split.base = (scaled + (scaled >= 0 ? divisor / 2 : -divisor / 2)) / divisor;
    // The VAT is the remainder, so base plus VAT always equals the price as typed.
    split.vat = including - split.base;
    return split;
}

TCiselniky::TVatSplit TCiselniky::AddVat(qint64 base, int percent)
{
    TVatSplit split;
    split.base = base;
    // Example: a base of 10000 hellers at 21 % gives 210000 + 50, divided by 100, VAT 2100 and a
    // total of 12100; the half added rounds to the nearest heller.
    const qint64 scaled = base * qMax(0, percent);
    split.vat = (scaled + (scaled >= 0 ? 50 : -50)) / 100;
    split.including = base + split.vat;
    return split;
}

bool TCiselniky::CompleteVat(TADOQueryX *query, const QString &field)
{
    // Only the base, the rate (CenaNDPH) and the total match; a typed VAT amount (SazbaDPH)
    // returns false and changes nothing.
    static const QRegularExpression price(u"^(Cena[12])(BezDPH|DPH|VcetneDPH)$"_s);
    const QRegularExpressionMatch match = price.match(field);
    if (!match.hasMatch())
        return false;
    const QString prefix = match.captured(1);
    const QString part = match.captured(2);
    // The rate is read as a whole number of percent; the two amounts are converted to hellers so
    // the split works in integers.
    const int percent = int(query->Value(prefix + u"DPH"_s).toLongLong());
    const qint64 base = ToHellers(query->Value(prefix + u"BezDPH"_s).toDouble());
    const qint64 including = ToHellers(query->Value(prefix + u"VcetneDPH"_s).toDouble());
    TVatSplit split;
    // Typing the base, or typing the rate while there is no total yet, recomputes the total from
    // the base. Any other match keeps the total and derives the base from it.
    if (part == u"BezDPH"_s || (part == u"DPH"_s && including == 0))
        split = AddVat(base, percent);
    else
        split = SplitIncluding(including, percent);
    // All three fields are written back in crowns, the amounts divided by 100; the rate field is
    // left as it was.
    query->SetValue(prefix + u"BezDPH"_s, split.base / 100.0);
    query->SetValue(prefix + u"SazbaDPH"_s, split.vat / 100.0);
    query->SetValue(prefix + u"VcetneDPH"_s, split.including / 100.0);
    return true;
}

std::optional<double> TCiselniky::ParseLimit(const QString &text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    // The Czech way first ("12,5", "1 250,5"), then the decimal point some operators type.
    double value = ProgramLocale().toDouble(trimmed, &ok);
    // Example: "12.5" fails in the program locale and is read as 12.5 by the C locale. Empty text
    // fails both and gives nothing.
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    // Infinity and not-a-number are refused, so the UPDATE never writes them.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool TCiselniky::ApplyCreditLimit(const QString &limitText, bool freeAccount)
{
    TADOQueryX *kategorie = Query(Kategorie);
    if (!kategorie->HasRecords())
        return false;
    // The limit is checked before any question, so text that is not a number is refused without
    // asking.
    const std::optional<double> limit = ParseLimit(limitText);
    if (!limit) {
        ShowWarning(u"Limit kreditu \""_s + limitText + u"\" není číslo."_s);
        return false;
    }
    if (!AskQuestion(u"Skutečně promítnout nastavení pro kategorii \""_s
                         + kategorie->AsStringDef(u"KategorieTxt"_s) + u"\" ?"_s,
                     TDefaultAnswer::No))
        return false;
    const qint64 category = kategorie->AsIntegerDef(u"Kategorie_Id"_s, 0);
    // A period that has ended belongs to the past: its limit changes only when the operator
    // says so.
    const QString ended = FormatSql(u"(PlatnostDo IS NOT NULL AND PlatnostDo <> '0000-00-00' "
                                    "AND PlatnostDo < '%0:s')"_s,
                                    {TCanteenClock::Today()});
    const qint64 endedCount = OpenFmtInteger(
        u"SELECT COUNT(*) AS Pocet FROM tstravnici WHERE Kategorie_id = %0:d AND "_s + ended,
        u"Pocet"_s, {category});
    // A count that could not be read stops the change before any dialog.
    if (endedCount < 0)
        return false;
    QString onlyCurrent;
    if (endedCount > 0) {
        const TDialogAnswer answer = ShowDialog(
            FormatText(u"Kategorie má již skončené platnosti (počet : %0:d).\r\n"
                       "Ano - změní i skončené platnosti\r\n"
                       "Ne - změní jen platnosti, které neskončily\r\n"
                       "Storno - nezmění nic"_s,
                       {endedCount}),
            TMsgDlgType::Confirmation, {TMsgDlgBtn::Yes, TMsgDlgBtn::No, TMsgDlgBtn::Cancel}, {},
            false, {}, {u"Ano"_s, u"Ne"_s, u"Storno"_s});
        // Yes changes every period and No adds the condition that leaves ended periods out;
        // Storno, or closing the dialog, changes nothing.
        if (answer.result == mrNo)
            onlyCurrent = u" AND NOT "_s + ended;
        else if (answer.result != mrYes)
            return false;
    }
    // The limit is written with two decimals and a decimal point in any locale, so "12,5" is
    // stored as "12.50". A negative result from the UPDATE is taken as a failure, and the closing
    // message is not shown.
    if (ExecSQLFmt(u"UPDATE tstravnici SET LimitKr = \"%0:s\", SimulaceKr = \"%1:d\" WHERE Kategorie_id = %2:d"_s
                       + onlyCurrent,
                   {QString::number(*limit, 'f', 2), freeAccount ? 1 : 0, category})
        < 0)
        return false;
    ShowInfo(u"Dokončeno"_s);
    return true;
}

bool TCiselniky::Recalculate(TDotCeny &prices, const QDate &from, const QDate &to,
                             const std::function<void(const QString &)> &status)
{
    if (!AskQuestion(u"Opravdu spustit přepočet cen ?\r\nOperace může trvat několik minut."_s))
        return false;
    if (status)
        status(u"Probíhá přepočet cen ..."_s);
    bool ok = false;
    {
        // The progress flag is scoped so it is switched off before the status is cleared and the
        // result is reported.
        const TDotCeny::TProgressOn progress;
        ok = prices.Prepare(0, from, to);
    }
    // The status is cleared whether the preparation succeeded or not.
    if (status)
        status(QString());
    if (ok)
        ShowInfo(u"Dokončeno"_s);
    return ok;
}

QPair<QDate, QDate> TCiselniky::MonthOf(const QDate &date)
{
    const QDate first(date.year(), date.month(), 1);
    // Stepping one month from the first day and back one day follows every month length. A day in
    // February of a leap year, for example, gives the 1st and the 29th.
    return {first, first.addMonths(1).addDays(-1)};
}

#include "moc_TCiselniky.cpp"

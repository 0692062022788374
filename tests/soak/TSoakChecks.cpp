/*
 * Checks the database after a soak run against rules the data must keep, and collects each breach
 * as one sentence in m_violations. Run clears that list and calls every check in a fixed order.
 * Most checks are SQL statements in which every returned row is a violation, passed through
 * RowsAreViolations. The others read rows into maps and compare them with a fresh price split, the
 * program's account balances, the cash desks, or what the soak ledger and model recorded. A check
 * that cannot read its data records that as a violation and returns, so the later checks still
 * run.
 */
#include "TSoakChecks.h"

#include "TSoakLedger.h"
#include "TSoakModel.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "ledger/TLedgerCheck.h"
#include "payments/TPokladna.h"
#include "prices/TDotCeny.h"
#include "prices/TKonto.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <optional>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// An order is charged within a validity period of its boarder at the price row of his category
// and the course valid on its day; a NULL or zero last day is open.
const QString kCharged
    = u"JOIN tstravnici AS v ON v.Stravnik_Id = o.Stravnik_Id AND o.Datum >= "
      "v.PlatnostOd AND (v.PlatnostDo IS NULL OR v.PlatnostDo = '0000-00-00' "
      "OR o.Datum <= v.PlatnostDo) "
      "JOIN tcenik AS c ON c.Kategorie_Id = v.Kategorie_Id AND c.Chod_Id = "
      "o.Chod_Id AND (c.PlatnostCenyOd IS NULL OR c.PlatnostCenyOd = "
      "'0000-00-00' OR c.PlatnostCenyOd <= o.Datum) AND (c.PlatnostCenyDo IS "
      "NULL OR c.PlatnostCenyDo = '0000-00-00' OR o.Datum <= c.PlatnostCenyDo)"_s;

// The number a document number counts with: its first digits ("000042/26" is 42, "B7" 7).
qint64 LeadingNumber(const QString &text)
{
    // Skips any non-digit prefix. For "B7" the scan stops at index 1.
    qsizetype start = 0;
    while (start < text.size() && !text.at(start).isDigit())
        ++start;
    qsizetype end = start;
    while (end < text.size() && text.at(end).isDigit())
        ++end;
    // Text with no digits gives 0, which DocumentNumbers reports as a payment without a number. A
    // digit run too long for qint64 also makes toLongLong return 0.
    return end > start ? text.mid(start, end - start).toLongLong() : 0;
}

} // namespace

// Keeps references to the ledger and the model, so both must outlive this object. The first and
// last days bound the fresh price split in SplitFresh.
TSoakChecks::TSoakChecks(const QString &mainSetFile, const TSoakLedger &ledger,
                         TSoakModel &model, const QDate &first, const QDate &last)
    : m_mainSetFile(mainSetFile)
    , m_ledger(ledger)
    , m_model(model)
    , m_first(first)
    , m_last(last)
{}

// SplitWhole runs before SplitFresh, so it sees the split as the seats left it. SplitFresh runs
// TDotCeny::Prepare, which may rewrite KusuC1 and KusuC2, so every check after it reads the split
// as that run left it. BalancesAsLedgered sets m_unsettled, so Unsettled reflects the latest Run.
QStringList TSoakChecks::Run()
{
    // Clearing the list makes a second Run report only its own findings.
    m_violations.clear();
    SplitWhole();
    SplitFresh();
    Balances();
    DocumentNumbers();
    InvoiceNumbers();
    ChipNumbers();
    References();
    CashDesks();
    PaymentsOnce();
    RefundsOnce();
    OrdersAsWritten();
    BalancesAsLedgered();
    LedgerProof();
    return m_violations;
}

void TSoakChecks::LedgerProof()
{
    // The accountant's proof over what every seat wrote: each finding is a violation.
    TLedgerCheck check;
    // An empty optional means the check itself could not run; Error() gives the reason.
    const std::optional<QStringList> findings = check.Run();
    if (!findings) {
        Violation(u"kontrolu plateb nelze provést: "_s + check.Error());
        return;
    }
    for (const QString &finding : *findings)
        Violation(u"kontrola plateb: "_s + finding);
}

// A row is a boarder with more than one line that has no payment yet (Platba_Id NULL) in batches
// of type 2 and state 0. The row lists the boarder and the ids of the batches concatenated.
void TSoakChecks::RefundsOnce()
{
    // Two seats writing payment orders at once must not both pay a boarder back.
    RowsAreViolations(
        u"strávník ve dvou čekajících dávkách úhrad (strávník, dávky)"_s,
        u"SELECT r.Stravnik_Id, GROUP_CONCAT(d.Davka_Id) FROM tdavkyradky r JOIN "
        "tdavky d ON d.Davka_Id = r.Davka_Id WHERE d.Typ = 2 AND d.Stav = 0 AND r.Platba_Id IS "
        "NULL GROUP BY r.Stravnik_Id HAVING COUNT(*) > 1"_s);
}

// Each result row becomes what + ": " + its columns as text joined by ", ". A failed statement
// gives one violation carrying the database error. An empty result gives none.
void TSoakChecks::RowsAreViolations(const QString &what, const QString &statement)
{
    TADOQueryX query(nullptr, u"SoakKontrola"_s);
    if (!query.OpenText(statement)) {
        Violation(what + u": kontrolu nelze provést: "_s + query.LastError());
        return;
    }
    for (query.First(); !query.Eof(); query.Next()) {
        QStringList values;
        // The columns appear in the statement's select order, which the parenthesised list in what
        // names.
        for (int i = 0; i < query.FieldCount(); ++i)
            values.append(query.Value(i).toString());
        Violation(what + u": "_s + values.join(u", "_s));
    }
}

// Only orders that kCharged ties to a validity period and a price row are checked. NULL pieces
// count as 0, so an order of 2 with KusuC1 1 and KusuC2 NULL is a violation (1 + 0 ≠ 2).
void TSoakChecks::SplitWhole()
{
    RowsAreViolations(u"KusuC1 + KusuC2 <> Kusu (objednávka, strávník, den, Kusu, C1, C2)"_s,
                      u"SELECT o.Objednavka_Id, o.Stravnik_Id, o.Datum, o.Kusu, o.KusuC1, "
                      "o.KusuC2 FROM tobjednavky AS o "_s
                          + kCharged
                          + u" WHERE COALESCE(o.KusuC1, 0) + COALESCE(o.KusuC2, 0) <> o.Kusu"_s);
}

// Compares every order's pair of piece counts before and after a fresh price split over m_first to
// m_last. Any order whose pair changed, or that exists only after the split, is counted.
void TSoakChecks::SplitFresh()
{
    // Fills rows with order id → (C1, C2), reading NULL as 0. On failure the lambda has already
    // recorded the violation, so callers only return.
    const auto snapshot = [this](QHash<qint64, QPair<int, int>> &rows) {
        TADOQueryX query(nullptr, u"SoakRozpis"_s);
        if (!query.OpenText(u"SELECT Objednavka_Id, COALESCE(KusuC1, 0) AS C1, "
                            "COALESCE(KusuC2, 0) AS C2 FROM tobjednavky"_s)) {
            Violation(u"rozpis: objednávky nelze přečíst: "_s + query.LastError());
            return false;
        }
        for (query.First(); !query.Eof(); query.Next())
            rows.insert(query.AsInt64(u"Objednavka_Id"_s),
                        {query.AsInteger(u"C1"_s), query.AsInteger(u"C2"_s)});
        return true;
    };
    QHash<qint64, QPair<int, int>> before;
    QHash<qint64, QPair<int, int>> after;
    if (!snapshot(before))
        return;
    TDotCeny fresh(m_mainSetFile);
    // If the split fails, the comparison is skipped, because the after snapshot would not reflect
    // a fresh split.
    if (!fresh.Prepare(0, m_first, m_last)) {
        Violation(u"nový rozpis cen se nezdařil"_s);
        return;
    }
    if (!snapshot(after))
        return;
    int differ = 0;
    QStringList examples;
    // Only orders present after the split are walked, so an order that disappeared during the
    // split is not counted.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const auto old = before.constFind(it.key());
        if (old != before.cend() && *old == *it)
            continue;
        ++differ;
        // At most five examples are listed, while differ counts them all. An order missing before
        // the split shows as -1+-1, for example "42: -1+-1 → 1+0".
        if (examples.size() < 5)
            examples.append(u"%1: %2+%3 → %4+%5"_s.arg(it.key())
                                .arg(old == before.cend() ? -1 : old->first)
                                .arg(old == before.cend() ? -1 : old->second)
                                .arg(it->first)
                                .arg(it->second));
    }
    // One violation carries the count and the examples, rather than one violation per order.
    if (differ > 0)
        Violation(u"rozpis se liší od nového rozpisu u %1 objednávek (%2)"_s.arg(differ).arg(
            examples.join(u"; "_s)));
}

void TSoakChecks::Balances()
{
    // The balance definition: account-moving payments less the value of the meals ordered
    // within a validity period, price 1 for the subsidised pieces and price 2 for the rest.
    TADOQueryX query(nullptr, u"SoakKonto"_s);
    // For each boarder: the sum of payments whose kind moves the account, minus C1 × price 1 +
    // (Kusu − C1) × price 2 over charged orders. For example, paid 100 with one order of 3, C1 1,
    // at prices 20 and 35 gives 100 − (20 + 2 × 35) = 10.
    if (!query.OpenText(
            u"SELECT s.Stravnik_Id, COALESCE((SELECT SUM(p.Castka) FROM tplatby AS p JOIN "
            "tdruhplatby AS d ON d.DruhPlatby_Id = p.DruhPlatby_Id WHERE p.Stravnik_Id = "
            "s.Stravnik_Id AND d.DruhPlatbyKonto = 1), 0) - COALESCE((SELECT "
            "SUM(COALESCE(o.KusuC1, 0) * c.Cena1VcetneDPH + (o.Kusu - COALESCE(o.KusuC1, 0)) * "
            "c.Cena2VcetneDPH) FROM tobjednavky AS o "_s
            + kCharged
            + u" WHERE o.Stravnik_Id = s.Stravnik_Id), 0) AS Zustatek FROM tstravnicistat AS s "
              "ORDER BY s.Stravnik_Id"_s)) {
        Violation(u"zůstatky nelze spočítat: "_s + query.LastError());
        return;
    }
    TKonto konto(m_mainSetFile);
    for (query.First(); !query.Eof(); query.Next()) {
        const int boarderId = query.AsInteger(u"Stravnik_Id"_s);
        // Rounded to hellers with the program's own rounding before comparing.
        const double expected = TKonto::RoundHellers(query.AsFloat(u"Zustatek"_s));
        const auto shown = konto.AccountBalance(boarderId);
        // A missing balance is its own violation. Otherwise differences under 0.004 pass, so
        // floating-point noise is ignored while a one-heller gap of 0.01 fails.
        if (!shown)
            Violation(u"zůstatek strávníka %1 nelze zjistit"_s.arg(boarderId));
        else if (std::abs(*shown - expected) > 0.004)
            Violation(u"zůstatek strávníka %1: program %2, definice %3"_s.arg(boarderId)
                          .arg(*shown, 0, 'f', 2)
                          .arg(expected, 0, 'f', 2));
    }
}

// Checks payment methods 1 and 4 against their counters. It then checks that no statement item
// (ImportPlatby_Id) is paid twice, and that every item of type 1 in import state 1 has a payment.
void TSoakChecks::DocumentNumbers()
{
    DocumentNumbers(1);
    DocumentNumbers(4);
    RowsAreViolations(u"položka výpisu zaplacena vícekrát (položka, kolikrát)"_s,
                      u"SELECT ImportPlatby_Id, COUNT(*) FROM tplatby WHERE ImportPlatby_Id > 0 "
                      "GROUP BY ImportPlatby_Id HAVING COUNT(*) > 1"_s);
    RowsAreViolations(u"spárovaná položka výpisu bez platby (položka)"_s,
                      u"SELECT i.ImportPlatby_Id FROM timportplatby AS i WHERE i.Typ = 1 AND "
                      "i.StavImportu = 1 AND NOT EXISTS (SELECT 1 FROM tplatby AS p WHERE "
                      "p.ImportPlatby_Id = i.ImportPlatby_Id)"_s);
}

void TSoakChecks::DocumentNumbers(int methodId)
{
    // Payments of boarders are numbered by the method's counter; a deletion gives its number
    // up, nothing else may leave a hole.
    TADOQueryX query(nullptr, u"SoakDoklady"_s);
    // Only boarder payments (Stravnik_Id > 0) take part.
    if (!query.OpenFormat(u"SELECT CisloDokladu FROM tplatby WHERE ZpusobPlatby_Id = %0:d AND "
                          "Stravnik_Id > 0"_s,
                          {methodId})) {
        Violation(u"čísla dokladů nelze přečíst: "_s + query.LastError());
        return;
    }
    // Maps each leading number to how often it occurs. Key 0 collects documents without digits.
    QMap<qint64, int> used;
    for (query.First(); !query.Eof(); query.Next())
        ++used[LeadingNumber(query.AsString(u"CisloDokladu"_s))];
    for (auto it = used.cbegin(); it != used.cend(); ++it) {
        // For example, "000001/26", "000003/26" and "000003/26" give {1:1, 3:2}, so 3 is reported
        // as used twice.
        if (it.key() <= 0)
            Violation(
                u"platba způsobem %1 bez čísla dokladu (%2krát)"_s.arg(methodId).arg(it.value()));
        else if (it.value() > 1)
            Violation(
                u"číslo dokladu %1 způsobu %2 použito %3krát"_s.arg(it.key()).arg(methodId).arg(
                    it.value()));
    }
    TADOQueryX counter(nullptr, u"SoakNextNum"_s);
    if (!counter.OpenFormat(u"SELECT NextNum FROM tzpusobplatby WHERE ZpusobPlatby_Id = %0:d"_s,
                            {methodId})
        || !counter.HasRecords()) {
        // Without the counter the hole and overrun checks cannot run.
        Violation(u"počitadlo dokladů nelze přečíst"_s);
        return;
    }
    const qint64 next = counter.AsInt64(u"NextNum"_s);
    const QSet<qint64> givenBack = m_ledger.NumbersGivenBack(methodId);
    QList<qint64> holes;
    // Walks 1 to NextNum − 1. For example, with NextNum 5, used {1, 3} and 2 given back through
    // the ledger, only 4 is a hole.
    for (qint64 number = 1; number < next; ++number) {
        if (!used.contains(number) && !givenBack.contains(number))
            holes.append(number);
    }
    if (!holes.isEmpty()) {
        QStringList shown;
        // Only the first ten holes are listed (the map keeps them ascending); the count covers all
        // of them.
        for (qsizetype i = 0; i < std::min<qsizetype>(holes.size(), 10); ++i)
            shown.append(QString::number(holes.at(i)));
        Violation(u"%1 děr v číslech dokladů způsobu %2 (%3)"_s.arg(holes.size())
                      .arg(methodId)
                      .arg(shown.join(u", "_s)));
    }
    // A number at or past the counter means the counter did not advance over it.
    for (auto it = used.cbegin(); it != used.cend(); ++it) {
        if (it.key() >= next)
            Violation(u"číslo dokladu %1 za počitadlem %2"_s.arg(it.key()).arg(next));
    }
}

void TSoakChecks::InvoiceNumbers()
{
    // The seats share one counter: every number up to it taken once, none skipped.
    TADOQueryX query(nullptr, u"SoakFaktury"_s);
    if (!query.OpenText(u"SELECT FakturaCislo FROM tfaktury"_s)) {
        Violation(u"faktury nelze přečíst: "_s + query.LastError());
        return;
    }
    // With no invoices there is nothing to check, not even the counter.
    if (!query.HasRecords())
        return;
    QMap<qint64, int> used;
    for (query.First(); !query.Eof(); query.Next())
        ++used[query.AsString(u"FakturaCislo"_s).toLongLong()];
    TADOQueryX counter(nullptr, u"SoakFakturaCounter"_s);
    if (!counter.OpenText(u"SELECT FakturaCounter FROM tnastaveni ORDER BY Nastaveni_id LIMIT 1"_s)
        || !counter.HasRecords()) {
        Violation(u"počitadlo faktur nelze přečíst"_s);
        return;
    }
    const qint64 next = counter.AsInt64(u"FakturaCounter"_s);
    for (auto it = used.cbegin(); it != used.cend(); ++it) {
        // One message covers three cases: a duplicate, a number that is not positive, or a number
        // at or past the counter. For example, counter 10 with invoice 10 present is reported.
        if (it.value() > 1 || it.key() <= 0 || it.key() >= next)
            Violation(u"číslo faktury %1 použito %2krát (počitadlo %3)"_s.arg(it.key())
                          .arg(it.value())
                          .arg(next));
    }
    // Only the first missing number is reported; the loop then stops.
    for (qint64 number = 1; number < next; ++number) {
        if (!used.contains(number)) {
            Violation(u"číslo faktury %1 chybí (počitadlo %2)"_s.arg(number).arg(next));
            break;
        }
    }
    // One invoice may post to a boarder at most once per payment kind.
    RowsAreViolations(u"faktura zaúčtována strávníkovi vícekrát (faktura, strávník, druh, "
                      "kolikrát)"_s,
                      u"SELECT Faktura_Id, Stravnik_Id, DruhPlatby_Id, COUNT(*) FROM tplatby "
                      "WHERE Faktura_Id > 0 GROUP BY Faktura_Id, Stravnik_Id, DruhPlatby_Id "
                      "HAVING COUNT(*) > 1"_s);
    RowsAreViolations(u"platba z neexistující faktury (platba, faktura)"_s,
                      u"SELECT p.Platba_Id, p.Faktura_Id FROM tplatby AS p LEFT JOIN tfaktury "
                      "AS f ON f.Faktury_Id = p.Faktura_Id WHERE p.Faktura_Id > 0 AND "
                      "f.Faktury_Id IS NULL"_s);
}

// Serial numbers must be unique among the non-empty ones and present on every chip. Chip codes
// must be unique; GROUP BY puts NULL codes in one group, so several chips without a code are
// reported as well.
void TSoakChecks::ChipNumbers()
{
    RowsAreViolations(u"pořadové číslo čipu použito vícekrát (číslo, kolikrát)"_s,
                      u"SELECT CipPoradCislo, COUNT(*) FROM tcipy WHERE CipPoradCislo <> '' "
                      "GROUP BY CipPoradCislo HAVING COUNT(*) > 1"_s);
    RowsAreViolations(u"čip bez pořadového čísla (čip)"_s,
                      u"SELECT Cip_Id FROM tcipy WHERE COALESCE(CipPoradCislo, '') = ''"_s);
    RowsAreViolations(u"kód čipu použit vícekrát (kód, kolikrát)"_s,
                      u"SELECT CipKod, COUNT(*) FROM tcipy GROUP BY CipKod HAVING COUNT(*) > 1"_s);
}

void TSoakChecks::References()
{
    RowsAreViolations(u"objednávka neexistujícího strávníka (objednávka, strávník)"_s,
                      u"SELECT o.Objednavka_Id, o.Stravnik_Id FROM tobjednavky AS o LEFT JOIN "
                      "tstravnicistat AS s ON s.Stravnik_Id = o.Stravnik_Id WHERE s.Stravnik_Id "
                      "IS NULL"_s);
    RowsAreViolations(u"objednávka neexistujícího chodu (objednávka, chod)"_s,
                      u"SELECT o.Objednavka_Id, o.Chod_Id FROM tobjednavky AS o LEFT JOIN tchody "
                      "AS c ON c.Chod_Id = o.Chod_Id WHERE c.Chod_Id IS NULL"_s);
    // Uses the same open-end rule as kCharged, so a NULL or zero last day covers every later
    // order.
    RowsAreViolations(u"objednávka mimo platnosti strávníka (objednávka, strávník, den)"_s,
                      u"SELECT o.Objednavka_Id, o.Stravnik_Id, o.Datum FROM tobjednavky AS o "
                      "WHERE NOT EXISTS (SELECT 1 FROM tstravnici AS v WHERE v.Stravnik_Id = "
                      "o.Stravnik_Id AND o.Datum >= v.PlatnostOd AND (v.PlatnostDo IS NULL OR "
                      "v.PlatnostDo = '0000-00-00' OR o.Datum <= v.PlatnostDo))"_s);
    RowsAreViolations(u"platba neexistujícího strávníka (platba, strávník)"_s,
                      u"SELECT p.Platba_Id, p.Stravnik_Id FROM tplatby AS p LEFT JOIN "
                      "tstravnicistat AS s ON s.Stravnik_Id = p.Stravnik_Id WHERE p.Stravnik_Id "
                      "> 0 AND s.Stravnik_Id IS NULL"_s);
    RowsAreViolations(u"platnost neexistujícího strávníka (platnost, strávník)"_s,
                      u"SELECT v.Stravnici_Id, v.Stravnik_Id FROM tstravnici AS v LEFT JOIN "
                      "tstravnicistat AS s ON s.Stravnik_Id = v.Stravnik_Id WHERE s.Stravnik_Id "
                      "IS NULL"_s);
    RowsAreViolations(u"strávník bez platnosti (strávník)"_s,
                      u"SELECT s.Stravnik_Id FROM tstravnicistat AS s WHERE NOT EXISTS (SELECT "
                      "1 FROM tstravnici AS v WHERE v.Stravnik_Id = s.Stravnik_Id)"_s);
    RowsAreViolations(u"platnost bez kategorie (platnost, strávník)"_s,
                      u"SELECT Stravnici_Id, Stravnik_Id FROM tstravnici WHERE "
                      "COALESCE(Kategorie_Id, 0) = 0"_s);
    // A NULL or zero end reads as 9999-12-31, that is, open. Two periods overlap when each starts
    // no later than the other ends, with both bounds inclusive, so periods ending and starting on
    // the same day overlap. The condition b.Stravnici_Id > a.Stravnici_Id reports each pair once.
    RowsAreViolations(u"platnosti se překrývají (platnost, platnost, strávník)"_s,
                      u"SELECT a.Stravnici_Id, b.Stravnici_Id, a.Stravnik_Id FROM tstravnici AS "
                      "a JOIN tstravnici AS b ON b.Stravnik_Id = a.Stravnik_Id AND "
                      "b.Stravnici_Id > a.Stravnici_Id WHERE a.PlatnostOd <= "
                      "COALESCE(NULLIF(b.PlatnostDo, '0000-00-00'), '9999-12-31') AND "
                      "b.PlatnostOd <= COALESCE(NULLIF(a.PlatnostDo, '0000-00-00'), "
                      "'9999-12-31')"_s);
    RowsAreViolations(u"platnost drží neexistující čip (platnost, čip)"_s,
                      u"SELECT v.Stravnici_Id, v.Cip_Id FROM tstravnici AS v LEFT JOIN tcipy AS "
                      "c ON c.Cip_Id = v.Cip_Id WHERE v.Cip_Id > 0 AND c.Cip_Id IS NULL"_s);
    // Each chip may be held by at most one validity period.
    RowsAreViolations(u"čip drží více platností (čip, kolik)"_s,
                      u"SELECT Cip_Id, COUNT(*) FROM tstravnici WHERE Cip_Id > 0 GROUP BY "
                      "Cip_Id HAVING COUNT(*) > 1"_s);
}

void TSoakChecks::CashDesks()
{
    // Every cash row counts to its desk; a row of a desk that does not exist counts to the
    // desk with the lowest id.
    TADOQueryX sums(nullptr, u"SoakPokladny"_s);
    // Sums cash-method payments per desk in hellers, rounding once per group. For example, 12.50
    // and 7.25 give 1975.
    if (!sums.OpenText(
            u"SELECT COALESCE(b.id, (SELECT MIN(id) FROM bufpokladny)) AS Desk, "
            "ROUND(SUM(p.Castka) * 100) AS Hellers FROM tplatby AS p JOIN tzpusobplatby AS z ON "
            "z.ZpusobPlatby_Id = p.ZpusobPlatby_Id LEFT JOIN bufpokladny AS b ON b.id = "
            "p.Pokladna_id WHERE z.ZpusobPlabtyHotovost = 1 GROUP BY Desk"_s)) {
        Violation(u"stav pokladen nelze spočítat: "_s + sums.LastError());
        return;
    }
    QMap<int, qint64> own;
    qint64 total = 0;
    for (sums.First(); !sums.Eof(); sums.Next()) {
        own[sums.AsInteger(u"Desk"_s)] += sums.AsInt64(u"Hellers"_s);
        total += sums.AsInt64(u"Hellers"_s);
    }
    const auto desks = TPokladna::Desks();
    if (!desks) {
        Violation(u"stav pokladen nelze zjistit"_s);
        return;
    }
    // A desk with no rows is compared with 0, the default of own.value.
    for (const TPokladna::TDesk &desk : *desks) {
        if (desk.state != own.value(desk.id))
            Violation(u"pokladna %1: stav %2, součet řádků %3"_s.arg(desk.id).arg(
                TPokladna::AmountText(desk.state), TPokladna::AmountText(own.value(desk.id))));
    }
    // The total includes rows of every desk id the query produced, so it is compared against
    // CashTotal on its own, apart from the per-desk comparison.
    const auto cash = TPokladna::CashTotal();
    if (!cash || *cash != total)
        Violation(u"hotovost celkem %1, součet řádků %2"_s.arg(
            cash ? TPokladna::AmountText(*cash) : u"?"_s, TPokladna::AmountText(total)));
}

// Payments written by the soak carry a note beginning "soak ". Each note may occur at most once,
// must be expected by the ledger, and every expectation in the ledger must hold in both
// directions.
void TSoakChecks::PaymentsOnce()
{
    TADOQueryX query(nullptr, u"SoakPoznamky"_s);
    if (!query.OpenText(u"SELECT Poznamka, COUNT(*) AS N FROM tplatby WHERE Poznamka LIKE "
                        "'soak %' GROUP BY Poznamka"_s)) {
        Violation(u"platby nelze přečíst: "_s + query.LastError());
        return;
    }
    QHash<QString, int> found;
    for (query.First(); !query.Eof(); query.Next())
        found.insert(query.AsString(u"Poznamka"_s), query.AsInteger(u"N"_s));
    const auto expected = m_ledger.Payments();
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        // A duplicated note is reported once for the duplication; the expectation check is skipped
        // for it.
        if (it.value() > 1)
            Violation(u"platba „%1“ zapsána %2krát"_s.arg(it.key()).arg(it.value()));
        else if (!expected.contains(it.key()))
            Violation(u"platba „%1“ je zapsána, ač se to místu nepodařilo"_s.arg(it.key()));
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // Every expectation other than Present means the payment must be absent.
        const int want = it.value() == TSoakLedger::TExpect::Present ? 1 : 0;
        if (want == 1 && found.value(it.key()) == 0)
            Violation(u"platba „%1“ chybí"_s.arg(it.key()));
        else if (want == 0 && found.value(it.key()) > 0)
            Violation(u"platba „%1“ měla být smazána"_s.arg(it.key()));
    }
    // Boarder names must be unique.
    RowsAreViolations(u"strávník zapsán vícekrát (jméno, kolikrát)"_s,
                      u"SELECT StravnikJmeno, COUNT(*) FROM tstravnicistat GROUP BY "
                      "StravnikJmeno HAVING COUNT(*) > 1"_s);
}

namespace {

// The modelled boarders' orders: pieces and the subsidised pieces, by cell; and the rows at
// another serving point.
struct TOrderRows
{
    // Per cell: (Kusu, C1 with NULL read as 0), only for rows at serving point 1.
    QHash<TSoakModel::TCell, QPair<int, int>> cells;
    // Rows at any other serving point, kept as readable text.
    QStringList elsewhere;
};

// Returns nullopt only when the query fails. An empty boarder set returns empty rows without
// querying, which also avoids an empty IN list.
std::optional<TOrderRows> ReadModelled(const QSet<int> &boarders)
{
    TOrderRows rows;
    QStringList ids;
    for (const int id : boarders)
        ids.append(QString::number(id));
    if (ids.isEmpty())
        return rows;
    TADOQueryX query(nullptr, u"SoakModel"_s);
    if (!query.OpenFormat(u"SELECT Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu, "
                          "COALESCE(KusuC1, 0) AS C1 FROM tobjednavky WHERE Stravnik_Id IN "
                          "(%0:s)"_s,
                          {TSqlFragment{ids.join(u',')}}))
        return std::nullopt;
    for (query.First(); !query.Eof(); query.Next()) {
        const TSoakModel::TCell cell{query.AsInteger(u"Stravnik_Id"_s), query.AsDate(u"Datum"_s),
                                     query.AsInteger(u"Chod_Id"_s)};
        // A row at any serving point other than 1 goes to elsewhere as "boarder day chod course
        // výdejna point" and is left out of cells.
        if (query.AsInteger(u"Vydejna_Id"_s) != 1) {
            rows.elsewhere.append(u"%1 %2 chod %3 výdejna %4"_s.arg(cell.boarderId)
                                      .arg(cell.day.toString(u"d.M.yyyy"_s))
                                      .arg(cell.courseId)
                                      .arg(query.AsInteger(u"Vydejna_Id"_s)));
            continue;
        }
        // insert replaces, so if two rows share a cell, the last one read is kept.
        rows.cells.insert(cell, {query.AsInteger(u"Kusu"_s), query.AsInteger(u"C1"_s)});
    }
    return rows;
}

} // namespace

void TSoakChecks::OrdersAsWritten()
{
    // What the seats read back after their saves, now that every write begun is known.
    const QStringList reads = m_model.Reads();
    // The first 20 differing reads are reported one by one; the rest are summarised in a single
    // count.
    for (qsizetype i = 0; i < std::min<qsizetype>(reads.size(), 20); ++i)
        Violation(reads.at(i));
    if (reads.size() > 20)
        Violation(u"… a dalších %1 čtení po uložení jinak, než je zapsala místa"_s.arg(reads.size() - 20));
    const auto rows = ReadModelled(m_model.Boarders());
    if (!rows) {
        Violation(u"objednávky modelovaných strávníků nelze přečíst"_s);
        return;
    }
    for (const QString &row : rows->elsewhere)
        Violation(u"objednávka na výdejně, kam nikdo nepsal: "_s + row);
    // Takes the union of the model's cells and the database's cells, so both a lost write and a
    // row nobody modelled are checked.
    QSet<TSoakModel::TCell> cells;
    for (const TSoakModel::TCell &cell : m_model.Cells())
        cells.insert(cell);
    for (auto it = rows->cells.cbegin(); it != rows->cells.cend(); ++it)
        cells.insert(it.key());
    int shown = 0;
    int found = 0;
    for (const TSoakModel::TCell &cell : std::as_const(cells)) {
        // A cell missing from the database is passed as −1 pieces. An empty text from Final means
        // the cell raises no violation.
        const QString violation = m_model.Final(cell, rows->cells.value(cell, {-1, 0}).first);
        if (violation.isEmpty())
            continue;
        ++found;
        // A fault that repeats itself is told by its first few cells and a count.
        if (shown++ < 20)
            Violation(violation + RowSource(cell));
    }
    // found exceeds shown only past the first 20 violations; the rest are told as a count.
    if (found > shown)
        Violation(u"… a dalších %1 buněk objednávek jinak, než je zapsala místa"_s.arg(found - shown));
}

void TSoakChecks::BalancesAsLedgered()
{
    // Reset first, so an early return leaves 0.
    m_unsettled = 0;
    const QSet<int> boarders = m_model.Boarders();
    const auto rows = ReadModelled(boarders);
    TADOQueryX prices(nullptr, u"SoakCeny"_s);
    // Prices are read in hellers per course.
    if (!rows || !prices.OpenText(u"SELECT Chod_Id, ROUND(Cena1VcetneDPH * 100) AS P1, "
                                  "ROUND(Cena2VcetneDPH * 100) AS P2 FROM tcenik"_s)) {
        Violation(u"zůstatky podle soaku nelze spočítat"_s);
        return;
    }
    // Keyed by course only; with several price rows for one course, the last one read is kept.
    QHash<int, QPair<qint64, qint64>> price;
    for (prices.First(); !prices.Eof(); prices.Next())
        price.insert(prices.AsInteger(u"Chod_Id"_s),
                     {prices.AsInt64(u"P1"_s), prices.AsInt64(u"P2"_s)});
    QHash<int, qint64> expected;
    QSet<int> unsettled;
    // The meals: the pieces the seats wrote at the price the split charged as read back.
    QSet<TSoakModel::TCell> cells;
    for (const TSoakModel::TCell &cell : m_model.Cells())
        cells.insert(cell);
    for (auto it = rows->cells.cbegin(); it != rows->cells.cend(); ++it)
        cells.insert(it.key());
    // Cells of boarders outside the model are skipped.
    for (const TSoakModel::TCell &cell : std::as_const(cells)) {
        if (!boarders.contains(cell.boarderId))
            continue;
        // A cell the model cannot settle excludes its boarder from the comparison; the boarder is
        // counted in m_unsettled instead.
        const std::optional<int> pieces = m_model.Settled(cell);
        if (!pieces) {
            unsettled.insert(cell.boarderId);
            continue;
        }
        if (*pieces <= 0)
            continue;
        // Subsidised pieces come from the database's C1, clamped to 0..pieces, so pieces 3 with C1
        // 5 gives 3. At 2000 and 3500 hellers, a cell of 3 with C1 1 subtracts 2000 + 2 × 3500 =
        // 9000.
        const int subsidised = std::clamp(rows->cells.value(cell).second, 0, *pieces);
        // A course missing from the price list costs 0.
        const auto [p1, p2] = price.value(cell.courseId);
        expected[cell.boarderId] -= subsidised * p1 + (*pieces - subsidised) * p2;
    }
    // The money: what the seats paid at the desk and the credits of the statements paid now.
    const auto payments = m_ledger.PaymentDetails();
    for (const TSoakLedger::TPayment &payment : payments) {
        // Only account-moving payments that the ledger expects to remain add to the balance.
        if (payment.expect == TSoakLedger::TExpect::Present && payment.account)
            expected[payment.boarderId] += payment.hellers;
    }
    const auto statements = m_ledger.Statements();
    for (const TSoakLedger::TStatement &statement : statements) {
        // A statement that was not paired adds nothing.
        if (!statement.paired)
            continue;
        for (const auto &[boarderId, hellers] : statement.credits)
            expected[boarderId] += hellers;
    }
    // The invoices' postings as issued: the document is the source of their amounts.
    TADOQueryX posted(nullptr, u"SoakFakturyPlatby"_s);
    // Invoice postings are summed from the database per boarder in hellers, counting only kinds
    // that move the account.
    if (!posted.OpenText(u"SELECT p.Stravnik_Id, ROUND(SUM(p.Castka) * 100) AS Hellers FROM "
                         "tplatby AS p JOIN tdruhplatby AS d ON d.DruhPlatby_Id = "
                         "p.DruhPlatby_Id WHERE p.Faktura_Id > 0 AND d.DruhPlatbyKonto = 1 "
                         "GROUP BY p.Stravnik_Id"_s)) {
        Violation(u"platby z faktur nelze přečíst"_s);
        return;
    }
    for (posted.First(); !posted.Eof(); posted.Next())
        expected[posted.AsInteger(u"Stravnik_Id"_s)] += posted.AsInt64(u"Hellers"_s);
    TKonto konto(m_mainSetFile);
    // Each modelled boarder is compared in whole hellers, so a shown balance of 12.34 becomes
    // 1234.
    for (const int boarderId : boarders) {
        if (unsettled.contains(boarderId))
            continue;
        const auto shown = konto.AccountBalance(boarderId);
        const qint64 want = expected.value(boarderId);
        if (!shown)
            Violation(u"zůstatek strávníka %1 nelze zjistit"_s.arg(boarderId));
        else if (qRound64(*shown * 100) != want)
            Violation(u"zůstatek strávníka %1: program %2, podle zápisů soaku %3"_s.arg(boarderId)
                          .arg(*shown, 0, 'f', 2)
                          .arg(want / 100.0, 0, 'f', 2));
    }
    // Set only when the run reaches the end; the early returns leave 0.
    m_unsettled = int(unsettled.size());
}

// Looks up the serving point 1 row of the cell. A failed query or a missing row gives an empty
// suffix, so the message stands on its own.
QString TSoakChecks::RowSource(const TSoakModel::TCell &cell)
{
    TADOQueryX query(nullptr, u"SoakZdroj"_s);
    if (!query.OpenFormat(u"SELECT ZdrojObj_Id, DatumObj, CasObj FROM tobjednavky WHERE "
                          "Stravnik_Id = %0:d AND Datum = \"%1:s\" AND Chod_Id = %2:d AND "
                          "Vydejna_Id = 1"_s,
                          {cell.boarderId, cell.day, cell.courseId})
        || !query.HasRecords())
        return {};
    // Yields a suffix such as "; řádek ze zdroje 3, zapsán <DatumObj> <CasObj>".
    return u"; řádek ze zdroje %1, zapsán %2 %3"_s.arg(query.AsInteger(u"ZdrojObj_Id"_s))
        .arg(query.AsString(u"DatumObj"_s), query.AsString(u"CasObj"_s));
}


/*
 * Runs a fixed list of read-only SQL rules over the payments and the documents they belong to.
 * Each rule selects the rows that break one balance or link and names them by id. Run builds the
 * list and hands each rule in turn to Apply. Apply opens the rule's statement on the checker's
 * connection and makes one line from each result row by filling the rule's numbered placeholders
 * from its named columns. Findings of all rules collect in one list.
 */
#include "TLedgerCheck.h"

#include "TCashDesk.h"
#include "data/TADOQueryX.h"
#include "data/TFormat.h"

using namespace Qt::StringLiterals;

namespace {

// Findings of one rule shown at most; the count of the rest follows.
constexpr int kFindingsPerRule = 50;

// A money value as the findings print it.
QString CheckAmount(const QVariant &value)
{
    // Two decimals with a decimal comma and no grouping: 1234.5 prints as 1234,50, and a null
    // value prints as 0,00.
    return QString::number(value.toDouble(), 'f', 2).replace(u'.', u',');
}

} // namespace

TLedgerCheck::TLedgerCheck(TDbConnection *connection)
    : m_connection(connection)
{}

bool TLedgerCheck::Apply(const TRule &rule, QStringList &findings)
{
    TADOQueryX query(nullptr, u"KontrolaPlateb"_s);
    query.SetConnection(m_connection);
    // Kept quiet so that the server's text goes to m_error for Error() instead of into a box.
    query.SetShowErrors(false);
    if (!query.OpenText(rule.statement)) {
        m_error = query.LastError();
        return false;
    }
    int shown = 0;
    for (query.First(); !query.Eof(); query.Next()) {
        // Past 50 lines the rest of the rule's rows are only counted. With 73 rows, 50 lines are
        // written and then one saying 23 more.
        if (shown == kFindingsPerRule) {
            findings << u"  … a dalších %1 stejných nálezů."_s.arg(query.RecordCount() - shown);
            break;
        }
        QString line = rule.line;
        for (qsizetype i = 0; i < rule.columns.size(); ++i) {
            const QString &column = rule.columns.at(i);
            const QVariant value = query.Value(column);
            // Columns whose names start with Castka, Soucet or Stav are money and get the amount
            // format; StavTisteny and StavNyni of the hand-over rule fall under Stav.
            const QString text = column.startsWith(u"Castka"_s) || column.startsWith(u"Soucet"_s)
                                         || column.startsWith(u"Stav"_s)
                                     ? CheckAmount(value)
                                     : value.toString();
            // Placeholder %n takes the n-th listed column, so a line may use its placeholders in
            // any order, as the cancelled payroll rule does by putting %3 before %2.
            line.replace(u'%' + QString::number(i + 1), text);
        }
        findings << line;
        ++shown;
    }
    return true;
}

std::optional<QStringList> TLedgerCheck::Run()
{
    // An entry stands while no other entry names it in Storno_Id, that is, while it has not been
    // reversed.
    const QString standing
        = u"NOT EXISTS (SELECT 1 FROM tplatby s WHERE s.Storno_Id = p.Platba_Id)"_s;
    // The rules check, in order: items with StavImportu 1 whose entries (none counting as 0)
    // differ from the item's amount; other items whose entries net to non-zero; for items netting
    // to exactly zero, each boarder left with a non-zero share, which the rule before cannot see;
    // Doklad 2 entries without their item; settled bank order rows naming no entry; valid payroll
    // rows whose entry is missing, differs or is reversed; Platna NULL bookings whose payroll
    // entry still stands; invoice rows (Druh 0, Stav 1) whose Druh 1 lines differ from their
    // Doklad 3 and 4 entries; printed hand-overs whose state moved; mismatched reversals; unknown
    // kinds.
    const QList<TRule> rules = {
        {u"SELECT i.ImportPlatby_Id AS Polozka, i.Castka AS Castka, "
         "ROUND(IFNULL(SUM(p.Castka), 0), 2) AS Soucet FROM timportplatby i LEFT JOIN tplatby p "
         "ON p.ImportPlatby_Id = i.ImportPlatby_Id WHERE i.Typ = 1 AND i.StavImportu = 1 "
         "GROUP BY i.ImportPlatby_Id, i.Castka HAVING ROUND(i.Castka - Soucet, 2) <> 0 "
         "ORDER BY i.ImportPlatby_Id"_s,
         u"Položka výpisu %1 je spárována na %2 Kč, ale její platby dávají %3 Kč."_s,
         {u"Polozka"_s, u"Castka"_s, u"Soucet"_s}},
        {u"SELECT i.ImportPlatby_Id AS Polozka, ROUND(SUM(p.Castka), 2) AS Soucet FROM "
         "timportplatby i JOIN tplatby p ON p.ImportPlatby_Id = i.ImportPlatby_Id WHERE "
         "i.Typ = 1 AND i.StavImportu <> 1 GROUP BY i.ImportPlatby_Id HAVING Soucet <> 0 "
         "ORDER BY i.ImportPlatby_Id"_s,
         u"Položka výpisu %1 není spárována, ale její platby dávají %2 Kč."_s,
         {u"Polozka"_s, u"Soucet"_s}},
        {u"SELECT i.ImportPlatby_Id AS Polozka, p.Stravnik_Id AS Stravnik, "
         "ROUND(SUM(p.Castka), 2) AS Soucet FROM timportplatby i JOIN tplatby p ON "
         "p.ImportPlatby_Id = i.ImportPlatby_Id WHERE i.Typ = 1 AND i.StavImportu <> 1 "
         "GROUP BY i.ImportPlatby_Id, p.Stravnik_Id HAVING Soucet <> 0 AND (SELECT "
         "ROUND(SUM(q.Castka), 2) FROM tplatby q WHERE q.ImportPlatby_Id = i.ImportPlatby_Id) = 0 "
         "ORDER BY i.ImportPlatby_Id, p.Stravnik_Id"_s,
         u"Položka výpisu %1 není spárována, ale strávníkovi %2 zůstává %3 Kč."_s,
         {u"Polozka"_s, u"Stravnik"_s, u"Soucet"_s}},
        {u"SELECT p.Platba_Id AS Platba, p.Doklad_Id AS Polozka FROM tplatby p LEFT JOIN "
         "timportplatby i ON i.ImportPlatby_Id = p.Doklad_Id WHERE p.Doklad = 2 AND "
         "i.ImportPlatby_Id IS NULL ORDER BY p.Platba_Id"_s,
         u"Platba %1 patří k položce výpisu %2, která neexistuje."_s,
         {u"Platba"_s, u"Polozka"_s}},
        {u"SELECT r.DavkaRadek_Id AS Radek, r.Davka_Id AS Davka, r.Platba_Id AS Platba FROM "
         "tdavkyradky r LEFT JOIN tplatby p ON p.Platba_Id = r.Platba_Id WHERE "
         "r.Platba_Id IS NOT NULL AND p.Platba_Id IS NULL ORDER BY r.DavkaRadek_Id"_s,
         u"Řádek %1 dávky příkazů %2 je vyrovnán platbou %3, která neexistuje."_s,
         {u"Radek"_s, u"Davka"_s, u"Platba"_s}},
        {u"SELECT r.Srazka_Id AS Zapis, r.SrazkaRadek_Id AS Radek, r.Stravnik_Id AS Stravnik, "
         "r.Castka AS Castka, r.Platba_Id AS Platba FROM tsrazkyradky r JOIN tsrazky z ON "
         "z.Srazka_Id = r.Srazka_Id AND z.Platna = 1 LEFT JOIN tplatby p ON p.Platba_Id = "
         "r.Platba_Id WHERE p.Platba_Id IS NULL OR p.Stravnik_Id <> r.Stravnik_Id OR "
         "ROUND(p.Castka - r.Castka, 2) <> 0 OR NOT "_s
             + standing + u" ORDER BY r.SrazkaRadek_Id"_s,
         u"Zápis srážek %1, řádek %2 (strávník %3, %4 Kč): platba %5 chybí, je stornována "
         "nebo nesouhlasí."_s,
         {u"Zapis"_s, u"Radek"_s, u"Stravnik"_s, u"Castka"_s, u"Platba"_s}},
        {u"SELECT r.Srazka_Id AS Zapis, r.SrazkaRadek_Id AS Radek, r.Platba_Id AS Platba FROM "
         "tsrazkyradky r JOIN tsrazky z ON z.Srazka_Id = r.Srazka_Id AND z.Platna IS NULL JOIN "
         "tplatby p ON p.Platba_Id = r.Platba_Id WHERE p.Doklad = 5 AND "_s
             + standing + u" ORDER BY r.SrazkaRadek_Id"_s,
         u"Zápis srážek %1 je zrušen, ale platba %3 jeho řádku %2 stále platí."_s,
         {u"Zapis"_s, u"Radek"_s, u"Platba"_s}},
        {u"SELECT h.Faktura_Id AS Faktura, h.Castka AS Castka, ROUND(IFNULL((SELECT SUM(p.Castka) "
         "FROM tplatby p WHERE p.Faktura_Id = h.Faktura_Id AND p.Doklad IN (3, 4)), 0), 2) "
         "AS Soucet FROM (SELECT r.Faktura_Id, ROUND(IFNULL((SELECT SUM(l.Castka) FROM "
         "tfakturyradky l WHERE l.Faktura_Id = r.Faktura_Id AND l.Druh = 1), 0), 2) AS Castka "
         "FROM tfakturyradky r WHERE r.Druh = 0 AND r.Stav = 1 AND IFNULL(r.Prepocet, 0) = 0) h "
         "HAVING ROUND(Castka - Soucet, 2) <> 0 ORDER BY h.Faktura_Id"_s,
         u"Zaúčtovaná faktura %1 má řádky na %2 Kč, ale platby na %3 Kč."_s,
         {u"Faktura"_s, u"Castka"_s, u"Soucet"_s}},
        {u"SELECT h.Platba_Id AS Doklad, h.StavPokladny AS StavTisteny, "_s
             + TCashDesk::StateAfterHandOver()
             + u" AS StavNyni FROM tplatby h WHERE h.Stravnik_Id = 0 AND h.Castka < 0 AND "
               "h.PRN > 0 AND h.StavPokladny IS NOT NULL AND h.ZpusobPlatby_Id IN (SELECT "
               "ZpusobPlatby_Id FROM tzpusobplatby WHERE ZpusobPlabtyHotovost = 1) HAVING "
               "ROUND(StavNyni - StavTisteny, 2) <> 0 ORDER BY h.Platba_Id"_s,
         u"Předávací doklad %1 vytiskl stav pokladny %2 Kč, ale platby jeho dnů dávají nyní "
         "%3 Kč."_s,
         {u"Doklad"_s, u"StavTisteny"_s, u"StavNyni"_s}},
        {u"SELECT r.Platba_Id AS Storno, r.Storno_Id AS Platba FROM tplatby r LEFT JOIN tplatby p "
         "ON p.Platba_Id = r.Storno_Id WHERE r.Storno_Id IS NOT NULL AND (p.Platba_Id IS NULL OR "
         "p.Stravnik_Id <> r.Stravnik_Id OR ROUND(p.Castka + r.Castka, 2) <> 0 OR "
         "p.Storno_Id IS NOT NULL) ORDER BY r.Platba_Id"_s,
         u"Storno %1 neodpovídá platbě %2 (chybí, jiný strávník, jiná částka nebo je samo "
         "stornem)."_s,
         {u"Storno"_s, u"Platba"_s}},
        {u"SELECT p.Platba_Id AS Platba, p.Doklad AS Druh FROM tplatby p WHERE p.Doklad NOT "
         "BETWEEN 1 AND 8 ORDER BY p.Platba_Id"_s,
         u"Platba %1 nemá známý doklad (druh %2)."_s,
         {u"Platba"_s, u"Druh"_s}},
    };
    QStringList findings;
    for (const TRule &rule : rules) {
        // A failing rule ends the run with nothing, even when earlier rules found something;
        // Error() keeps that rule's server text.
        if (!Apply(rule, findings))
            return std::nullopt;
    }
    // An empty list means that no rule returned a row.
    return findings;
}

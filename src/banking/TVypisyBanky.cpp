/*
 * Builds what the "Bankovní výpisy" page asks of the database, and the rules it applies to edits
 * in the grid. ViewNames and ViewStatement are paired by index: the name at position n is the view
 * whose condition ViewStatement picks for n. The query lists item rows (Typ = 1). For each item it
 * adds two computed columns: whom a paired item paid (Zaplaceno), and whether its statement record
 * (Typ = 0) carries the unreconciled mark (Neodsouhlasen). CheckEdit and StatementHellers are
 * independent helpers for the grid's delegate and the window caption.
 */
#include "TVypisyBanky.h"

#include "TImportPlatby.h"

#include "base/DecimalRounding.h"
#include "data/TADOQueryX.h"
#include "data/TFormat.h"

using namespace Qt::StringLiterals;

QStringList TVypisyBanky::ViewNames()
{
    // This order is the index that ViewStatement's switch reads: 0 imported, 1 unpaired, 2 paired,
    // 3 all. Reordering the names without the cases would list the wrong items under a name.
    return {u"Importované platby"_s, u"Nespárované platby"_s, u"Spárované platby"_s,
            u"Všechny importované platby"_s};
}

QString TVypisyBanky::ViewStatement(int view, const QDate &onlyDate)
{
    QString condition;
    // Each case keeps to item rows. Imported lists StavImportu 0, unpaired 2 and paired 1. Index 3
    // and any other value, negative included, fall to the default and list every item.
    switch (view) {
    case 0:
        condition = u"StavImportu = 0 AND Typ = 1"_s;
        break;
    case 1:
        condition = u"StavImportu = 2 AND Typ = 1"_s;
        break;
    case 2:
        condition = u"StavImportu = 1 AND Typ = 1"_s;
        break;
    default:
        condition = u"Typ = 1"_s;
        break;
    }
    // An invalid date adds no filter, so the view spans every statement's items.
    if (onlyDate.isValid())
        condition += FormatSql(u" AND VypisDatum = '%0:s'"_s, {onlyDate});
    // Whom a paired item paid, so that the operator can check a pairing before undoing it.
    return u"SELECT timportplatby.*, IF(StavImportu = 1, (SELECT GROUP_CONCAT(DISTINCT "
           "CONCAT_WS(' ', p.Stravnik_Id, s.StravnikPrijmeni, s.StravnikJmeno) SEPARATOR ', ') "
           "FROM tplatby p LEFT JOIN tstravnicistat s ON s.Stravnik_Id = p.Stravnik_Id WHERE "
           "p.ImportPlatby_Id = timportplatby.ImportPlatby_Id), NULL) AS Zaplaceno, "_s
           // A statement imported although it did not reconcile carries the mark on its record.
           + FormatSql(u"EXISTS (SELECT 1 FROM timportplatby h WHERE h.VypisDatum = "
                       "timportplatby.VypisDatum AND h.BankaID = timportplatby.BankaID AND "
                       "h.Typ = 0 AND h.SysInfo LIKE '%0:s%%') AS Neodsouhlasen "_s,
                       {TImportPlatby::UnreconciledMark()})
           + u"FROM timportplatby WHERE "_s + condition + u" ORDER BY ImportPlatby_Id"_s;
}

QString TVypisyBanky::CheckEdit(const QString &field, const QVariant &value)
{
    // A state typed in would say "paid" without a payment, or hide one.
    if (field.compare(u"StavImportu"_s, Qt::CaseInsensitive) == 0) {
        // Refused whatever the value, so the state can never be typed into the grid.
        return u"Stav mění jen spárování a jeho zrušení."_s;
    } else if (field.compare(u"VariabilniSymbol"_s, Qt::CaseInsensitive) == 0) {
        // Only the length is checked, and 10 is the width of the symbol field in both statement
        // formats. Letters are not refused here.
        if (value.toString().size() > 10)
            return u"Variabilní symbol může mít nejvýše 10 znaků."_s;
    } else if (field.compare(u"Datum"_s, Qt::CaseInsensitive) == 0) {
        // The editor may hand over a QDate or text. Text is trimmed and tried in day.month.year
        // order without leading zeros. Anything that yields no valid date is refused.
        QDate date = value.toDate();
        if (!date.isValid())
            date = QDate::fromString(value.toString().trimmed(), u"d.M.yyyy"_s);
        if (!date.isValid())
            return u"Datum zaúčtování musí být platné datum."_s;
    }
    // Empty means the value may be stored. Fields other than these three are never refused.
    return {};
}

std::optional<qint64> TVypisyBanky::StatementHellers(const QDate &vypisDatum)
{
    TADOQueryX query(nullptr, u"SumaVypisu"_s);
    // Each amount is rounded to whole hellers before summing, so the total is an exact count of
    // hellers. A statement with no items gives 0 through IFNULL, while a failed query gives no
    // value at all.
    if (!query.OpenFormat(u"SELECT IFNULL(SUM(ROUND(Castka * 100)), 0) AS Halere "
                          "FROM timportplatby WHERE VypisDatum = '%0:s' AND Typ = 1"_s,
                          {vypisDatum}))
        return std::nullopt;
    return query.AsIntegerDef(u"Halere"_s);
}

QString TVypisyBanky::AmountText(qint64 hellers)
{
    return CzechMoneyText(hellers);
}

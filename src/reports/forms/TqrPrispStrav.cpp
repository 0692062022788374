#include "reports/forms/TqrPrispStrav.h"

#include "reports/forms/FormParts.h"

using namespace Qt::StringLiterals;

TReportDefinition TqrPrispStrav()
{
    TReportDefinition report;
    report.name = u"prispevek"_s;
    report.title = u"Příspěvek na stravné"_s;
    TReportPart part;
    part.dataSet = u"JmenPrehledyPrispevky"_s;
    part.lineAboveRun = true;
    part.summaryLabel = u"Celkem"_s;
    auto once = [](TReportColumn c) {
        c.repeatKey = u"Stravnik_id"_s;
        return c;
    };
    part.columns << once(TextColumn(u"Strávník"_s, u"StravJmeno"_s, 45))
                 << once(TextColumn(u"Kategorie"_s, u"KategorieTxt"_s, 28))
                 << once(TextColumn(u"V.symbol"_s, u"StravnikVarSymbol"_s, 20))
                 << once(TextColumn(u"č. karty"_s, u"CipPoradCislo"_s, 15))
                 << TextColumn(u"Chod"_s, u"chodtxt"_s, 30)
                 << NumberColumn(u"Kusů"_s, u"kusu"_s, u"0"_s, 15)
                 << NumberColumn(u"Příspěvek"_s, u"Prispevek"_s, u"0.00"_s, 25, TTotalKind::Sum);
    report.parts << part;
    return report;
}

#include "reports/forms/TqrMesHlasKV.h"

#include "reports/forms/FormParts.h"

using namespace Qt::StringLiterals;

TReportDefinition TqrMesHlasKV()
{
    TReportDefinition report;
    report.name = u"prehled-kategorie"_s;
    report.title = u"Přehled podle kategorií"_s;
    TReportPart part;
    part.dataSet = u"PrehledKateg"_s;
    part.lineAboveRun = true;
    part.summaryLabel = u"Celkem"_s;
    auto once = [](TReportColumn c) {
        c.repeatKey = u"kategorie_id"_s;
        return c;
    };
    part.columns << once(TextColumn(u"Kategorie"_s, u"KategorieTxt"_s, 36))
                 << TextColumn(u"Chod"_s, u"chodtxt"_s, 28) << NumberColumn(u"Kusů"_s, u"kusu"_s, u"0"_s, 12)
                 << NumberColumn(u"Předpis"_s, u"ObjD"_s, u"0.00"_s, 20)
                 << once(NumberColumn(u"Převod"_s, u"Prevod"_s, u"0.00"_s, 20, TTotalKind::Sum))
                 << once(NumberColumn(u"Předpis celkem"_s, u"Predpis"_s, u"0.00"_s, 24, TTotalKind::Sum))
                 << once(NumberColumn(u"Platba"_s, u"Platba"_s, u"0.00"_s, 20, TTotalKind::Sum))
                 << once(NumberColumn(u"Zůstatek"_s, u"zustatek"_s, u"0.00"_s, 20, TTotalKind::Sum));
    report.parts << part;
    return report;
}

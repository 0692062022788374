#include "reports/forms/TqrParovaniVypisu.h"

#include "reports/forms/FormParts.h"

using namespace Qt::StringLiterals;

TReportDefinition TqrParovaniVypisu()
{
    TReportDefinition report;
    report.name = u"parovani"_s;
    report.title = u"Párování výpisu"_s;
    TReportPart part;
    part.dataSet = u"VypisBanky"_s;
    TReportGroup group;
    group.keyFields = {u"StavTxt"_s};
    group.footerLabel = u"Celkem za skupinu :"_s;
    part.groups << group;
    part.summaryLabel = u"Celkem :"_s;
    part.columns << DateColumn(u"Výpis"_s, u"vypisdatum"_s, 17)
                 << DateColumn(u"Datum"_s, u"datum"_s, 17)
                 << TextColumn(u"Protiúčet"_s, u"ucet"_s, 38)
                 << TextColumn(u"V. symbol"_s, u"vs"_s, 20)
                 << TextColumn(u"Poznámka"_s, u"poznamka"_s, 48)
                 << NumberColumn(u"Částka"_s, u"castka"_s, u"0.00"_s, 22, TTotalKind::Sum)
                 << TextColumn(u"Strávník"_s, u"jm"_s, 28);
    report.parts << part;
    return report;
}

#include "reports/forms/TqrZakPrehTA.h"

#include "reports/forms/FormParts.h"

using namespace Qt::StringLiterals;

TReportDefinition TqrZakPrehTA()
{
    TReportDefinition report;
    report.name = u"tarmo"_s;
    report.title = u"Přehled"_s;
    report.showFilter = false;
    TReportPart part;
    part.dataSet = u"tarmo"_s;
    part.summaryLabel = u"Celkem"_s;
    part.columns << TextColumn(u"Strávník"_s, u"StravJm"_s, 70)
                 << TextColumn(u"V.symbol"_s, u"stravnikvarsymbol"_s, 30)
                 << NumberColumn(u"Částka"_s, u"Castka"_s, u"0.00"_s, 30, TTotalKind::Sum)
                 << NumberColumn(u"Srážka"_s, u"Tarmo"_s, u"0.00"_s, 30);
    report.parts << part;
    return report;
}

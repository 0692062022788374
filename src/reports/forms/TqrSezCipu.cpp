#include "reports/forms/TqrSezCipu.h"

#include "reports/forms/FormParts.h"

using namespace Qt::StringLiterals;

TReportDefinition TqrSezCipu()
{
    TReportDefinition report;
    report.name = u"cipy"_s;
    report.title = u"Seznam čipů"_s;
    report.pageColumns = 2;
    report.showPeriod = false;
    report.showAddress = false;
    report.showFilter = false;
    report.footer = TFooterKind::None;
    TReportPart part;
    part.dataSet = u"PrehledCipu"_s;
    part.summaryLabel = u"Celkem"_s;
    TReportColumn boarder = TextColumn(u"Strávník"_s, u"Strav"_s, 45);
    boarder.total = TTotalKind::Count;
    boarder.align = TColumnAlign::Right;
    part.columns << TextColumn(u"Číslo"_s, u"cipporadcislo"_s, 15) << TextColumn(u"Kód"_s, u"cipkod"_s, 20)
                 << NumberColumn(u"Stav"_s, u"cipstav"_s, u"0"_s, 12) << boarder;
    report.parts << part;
    return report;
}

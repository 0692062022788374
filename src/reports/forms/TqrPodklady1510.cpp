#include "reports/forms/TqrPodklady1510.h"

#include "reports/forms/FormParts.h"

using namespace Qt::StringLiterals;

TReportDefinition TqrPodklady1510()
{
    TReportDefinition report;
    report.name = u"podklady"_s;
    report.title = u"Podklady"_s;
    TReportPart categories;
    categories.dataSet = u"PodkladyKateg"_s;
    categories.summaryLabel = u"Celkem"_s;
    categories.columns << TextColumn(u"Kategorie"_s, u"kategorietxt"_s, 60)
                       << NumberColumn(u"Počet"_s, u"pocetk"_s, u"0"_s, 20, TTotalKind::Sum);
    TReportPart classes;
    classes.dataSet = u"PodkladyTridy"_s;
    classes.summaryLabel = u"Celkem"_s;
    classes.columns << TextColumn(u"Třída"_s, u"tridatxt"_s, 60)
                    << NumberColumn(u"Počet"_s, u"pocett"_s, u"0"_s, 20, TTotalKind::Sum);
    report.parts << categories << classes;
    return report;
}

#include "reports/forms/TqrPoctyVydV.h"

#include "reports/forms/FormParts.h"

using namespace Qt::StringLiterals;

TReportDefinition TqrPoctyVydV()
{
    TReportDefinition report;
    report.name = u"pocty-vydejny"_s;
    report.title = u"Počty jídel - výdejny"_s;
    report.pageColumns = 2;
    TReportPart part;
    part.dataSet = u"PoctyVydV"_s;
    TReportGroup group;
    group.keyFields = {u"VydejnaTxt"_s};
    group.keyChars = 30;
    part.groups << group;
    part.columns << TextColumn(u"Výdejny, chody"_s, u"ChodTxt"_s, 50)
                 << NumberColumn(u"Počet"_s, u"Kusu"_s, u"0"_s, 15);
    TReportPart sums;
    sums.dataSet = u"PoctyOdDoSoucty"_s;
    sums.title = u"Součty chodů :"_s;
    sums.columns << TextColumn(QString(), u"ChodTxt"_s, 50)
                 << NumberColumn(QString(), u"Kusu"_s, u"0"_s, 15);
    report.parts << part << sums;
    return report;
}

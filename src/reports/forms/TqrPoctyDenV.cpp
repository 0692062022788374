#include "reports/forms/TqrPoctyDenV.h"

#include "reports/forms/FormParts.h"

using namespace Qt::StringLiterals;

TReportDefinition TqrPoctyDenV()
{
    TReportDefinition report;
    report.name = u"pocty-dny"_s;
    report.title = u"Počty jídel - dny"_s;
    report.pageColumns = 1;
    TReportPart part;
    part.dataSet = u"PoctyDenV"_s;
    TReportGroup group;
    group.keyFields = {u"DatumTxt"_s};
    group.keyChars = 30;
    part.groups << group;
    part.columns << TextColumn(u"Datum, chody"_s, u"ChodTxt"_s, 50)
                 << NumberColumn(u"Počet"_s, u"Kusu"_s, u"0"_s, 15);
    TReportPart sums;
    sums.dataSet = u"PoctyOdDoSoucty"_s;
    sums.title = u"Součty chodů :"_s;
    sums.columns << TextColumn(QString(), u"ChodTxt"_s, 50)
                 << NumberColumn(QString(), u"Kusu"_s, u"0"_s, 15);
    report.parts << part << sums;
    return report;
}

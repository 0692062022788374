#include "reports/forms/TqrZakCipKVS.h"

#include "reports/forms/FormParts.h"

using namespace Qt::StringLiterals;

TReportDefinition TqrZakCipKVS()
{
    TReportDefinition report;
    report.name = u"cipy-kvs"_s;
    report.title = u"Přehled vydaných čipů"_s;
    TReportPart part;
    part.dataSet = u"CipyKVS"_s;
    part.summaryLabel = u"Celkem"_s;
    TReportColumn sold = NumberColumn(u"50"_s, u"kusu1"_s, u"0"_s, 20, TTotalKind::Sum);
    sold.spanHeading = u"Prodej"_s;
    TReportColumn back = NumberColumn(u"-50"_s, u"kusu2"_s, u"0"_s, 20, TTotalKind::Sum);
    back.spanHeading = u"Odkup"_s;
    back.spanCount = 2;
    TReportColumn difference = NumberColumn(QString(), u"kusu4"_s, u"0"_s, 20, TTotalKind::Sum);
    difference.spanHeading = u"Rozdíl"_s;
    part.columns << DateColumn(u"Datum"_s, u"DatumPlatby"_s, 30) << sold << back
                 << NumberColumn(u"0"_s, u"kusu3"_s, u"0"_s, 20, TTotalKind::Sum) << difference;
    report.parts << part;
    return report;
}

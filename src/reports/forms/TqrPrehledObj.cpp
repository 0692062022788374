#include "reports/forms/TqrPrehledObj.h"

using namespace Qt::StringLiterals;

TReportDefinition TqrPrehledObj()
{
    TReportDefinition report;
    report.name = u"prehledobj"_s;
    report.title = u"Přehled objednávek"_s;
    report.header = THeaderKind::Own;
    report.footer = TFooterKind::None;
    TReportPart part;
    part.dataSet = u"PrehlObj"_s;
    part.summaryLabel = u"Celkem"_s;
    auto column = [](const QString &heading, const QString &field, TColumnType type,
                     double width) {
        TReportColumn c;
        c.heading = heading;
        c.field = field;
        c.type = type;
        c.widthMm = width;
        return c;
    };
    part.columns << column(u"Datum"_s, u"Datum"_s, TColumnType::Date, 25)
                 << column(u"Jméno"_s, u"stravjm"_s, TColumnType::Text, 70)
                 << column(u"Chod"_s, u"chodtxt"_s, TColumnType::Text, 50);
    TReportColumn kusu = column(u"Kusů"_s, u"kusu"_s, TColumnType::Whole, 20);
    kusu.align = TColumnAlign::Right;
    kusu.format = u"0"_s;
    kusu.total = TTotalKind::Sum;
    part.columns << kusu;
    report.parts << part;
    return report;
}

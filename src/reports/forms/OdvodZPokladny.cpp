#include "reports/forms/OdvodZPokladny.h"

using namespace Qt::StringLiterals;

TReportDefinition OdvodZPokladny()
{
    TReportDefinition report;
    report.name = u"odvodzpokladny"_s;
    report.title = u"Odvod z pokladny"_s;
    report.showFilter = false;

    TReportPart handOver;
    handOver.dataSet = u"Odvod1"_s;
    auto pair = [&handOver](double y, const QString &caption, const QString &field,
                            TColumnType type, const QString &format = {}) {
        TReportItem label;
        label.xMm = 0;
        label.yMm = y;
        label.wMm = 30;
        label.text = caption;
        TReportItem value;
        value.kind = TReportItem::Field;
        value.xMm = 30;
        value.yMm = y;
        value.wMm = 50;
        value.field = field;
        value.type = type;
        value.format = format;
        value.bold = true;
        handOver.items << label << value;
    };
    pair(0, u"ID :"_s, u"PlatbaID"_s, TColumnType::Whole, u"0"_s);
    pair(5, u"Datum :"_s, u"DatumPlatby"_s, TColumnType::Date);
    pair(10, u"Čas :"_s, u"CasPlatby"_s, TColumnType::Text);
    pair(15, u"Částka :"_s, u"Castka"_s, TColumnType::Decimal, u"0.00 Kč"_s);
    handOver.bandHeightMm = 25;
    report.parts << handOver;

    TReportPart lines;
    lines.dataSet = u"Odvod2"_s;
    lines.title = u"Rozpis pohybů"_s;
    TReportColumn text;
    text.field = u"TXT"_s;
    text.widthMm = 70;
    TReportColumn amount;
    amount.field = u"Castka"_s;
    amount.type = TColumnType::Decimal;
    amount.format = u"0.00 Kč"_s;
    amount.align = TColumnAlign::Right;
    amount.widthMm = 40;
    lines.columns << text << amount;
    report.parts << lines;
    return report;
}

#include "reports/forms/PokladniDoklad.h"

using namespace Qt::StringLiterals;

namespace {

TReportItem Label(double x, double y, double w, const QString &text, bool bold = false)
{
    TReportItem item;
    item.kind = TReportItem::Label;
    item.xMm = x;
    item.yMm = y;
    item.wMm = w;
    item.text = text;
    item.bold = bold;
    return item;
}

TReportItem Field(double x, double y, double w, const QString &field,
                  TColumnType type = TColumnType::Text, const QString &format = {})
{
    TReportItem item;
    item.kind = TReportItem::Field;
    item.xMm = x;
    item.yMm = y;
    item.wMm = w;
    item.field = field;
    item.type = type;
    item.format = format;
    return item;
}

TReportItem Rule(double y, double x = 0, double w = 190)
{
    TReportItem item;
    item.kind = TReportItem::Line;
    item.xMm = x;
    item.yMm = y;
    item.wMm = w;
    return item;
}

} // namespace

TReportDefinition PokladniDoklad()
{
    TReportDefinition report;
    report.name = u"pokladnidoklad"_s;
    report.title = u"Pokladní doklad"_s;
    report.showPeriod = false;
    report.showAddress = false;
    report.showFilter = false;
    report.footer = TFooterKind::None;

    TReportPart receipt;
    receipt.dataSet = u"Uctenka"_s;
    receipt.bandHeightMm = 118;
    const double v = 55; // where the values start
    receipt.items << Label(0, 0, 50, u"Provozovna :"_s, true) << Field(v, 0, 135, u"nazev"_s)
                  << Field(v, 5, 135, u"ulice"_s) << Field(v, 10, 20, u"psc"_s)
                  << Field(v + 20, 10, 115, u"obec"_s) << Label(0, 15, 50, u"IČO :"_s)
                  << Field(v, 15, 40, u"ico"_s) << Label(100, 15, 20, u"DIČ :"_s)
                  << Field(120, 15, 70, u"dico"_s) << Rule(21);
    const QList<std::pair<QString, TReportItem>> payment = {
        {u"Pokladní doklad ID :"_s, Field(v, 0, 60, u"PlatbaID"_s, TColumnType::Whole, u"0"_s)},
        {u"Datum platby :"_s, Field(v, 0, 60, u"DatumPlatby"_s, TColumnType::Date)},
        {u"Čas platby :"_s, Field(v, 0, 60, u"CasPlatby"_s)},
        {u"Způsob platby :"_s, Field(v, 0, 135, u"ZpusobPlatbyTxt"_s)},
        {u"Druh platby :"_s, Field(v, 0, 135, u"DruhPlatbyTxt"_s)},
        {u"Číslo dokladu :"_s, Field(v, 0, 135, u"CisloDokladu"_s)},
    };
    double y = 24;
    for (auto [caption, field] : payment) {
        receipt.items << Label(0, y, 50, caption, caption.startsWith(u"Pokladní"_s));
        field.yMm = y;
        receipt.items << field;
        y += 5;
    }
    receipt.items << Rule(y + 1);
    y += 4;
    receipt.items << Label(0, y, 50, u"Odběratel :"_s, true);
    y += 5;
    const QList<std::pair<QString, TReportItem>> boarder = {
        {u"Jméno strávníka :"_s, Field(v, 0, 135, u"PriJmeno"_s)},
        {u"ID :"_s, Field(v, 0, 60, u"Stravnik_Id"_s, TColumnType::Whole, u"0"_s)},
        {u"Třída :"_s, Field(v, 0, 135, u"TridaTxt"_s)},
        {u"Kód čipu :"_s, Field(v, 0, 135, u"CipKod"_s)},
        {u"Číslo čipu :"_s, Field(v, 0, 135, u"CipPoradCislo"_s)},
        {u"Číslo účtu :"_s, Field(v, 0, 135, u"Ucet"_s)},
    };
    for (auto [caption, field] : boarder) {
        receipt.items << Label(5, y, 45, caption);
        field.yMm = y;
        receipt.items << field;
        y += 5;
    }
    receipt.items << Rule(y + 1);
    y += 4;
    TReportItem amount = Field(v, y, 60, u"Castka"_s, TColumnType::Decimal, u"0.00 Kč"_s);
    amount.bold = true;
    receipt.items << Label(0, y, 50, u"Částka :"_s, true) << amount;
    y += 5;
    receipt.items << Label(0, y, 50, u"Slovy :"_s) << Field(v, y, 135, u"Slovy"_s);
    y += 5;
    receipt.items << Label(0, y, 50, u"Stav konta před platbou :"_s)
                  << Field(v, y, 60, u"StavKonta"_s, TColumnType::Decimal, u"0.00 Kč"_s);
    receipt.bandHeightMm = y + 8;
    report.parts << receipt;

    TReportPart range;
    range.dataSet = u"RozpisObjOd"_s;
    range.bandHeightMm = 7;
    range.items << Label(0, 1, 60, u"Rozpis objednávek od - do :"_s, true)
                << Field(v, 1, 135, u"OdDo"_s);
    report.parts << range;

    TReportPart schedule;
    schedule.dataSet = u"RozpisObj"_s;
    schedule.bandHeightMm = 5;
    schedule.items << Field(0, 0, 190, u"Radek"_s);
    report.parts << schedule;

    TReportPart signature;
    signature.bandHeightMm = 20;
    signature.items << Label(100, 12, 20, u"Podpis :"_s) << Rule(16, 120, 70);
    report.parts << signature;
    return report;
}

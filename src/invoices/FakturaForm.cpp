#include "FakturaForm.h"

#include "reports/forms/FormParts.h"

using namespace Qt::StringLiterals;

namespace {

// Amounts on a customer's document: thousands apart, as Czech writes them.
const QString kAmount = u"#,##0.00"_s;

TReportItem Label(double x, double y, double w, const QString &text, bool bold = false)
{
    return ItemLabel(x, y, w, text, bold);
}

TReportItem Field(double x, double y, double w, const QString &field, bool bold = false,
                  TColumnType type = TColumnType::Text, const QString &format = {})
{
    return ItemField(x, y, w, field, bold, type, format);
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

TReportColumn Column(const QString &heading, const QString &field, double width,
                     TColumnType type = TColumnType::Text, const QString &format = {},
                     TTotalKind total = TTotalKind::None)
{
    TReportColumn column;
    column.heading = heading;
    column.field = field;
    column.widthMm = width;
    column.type = type;
    column.format = format;
    column.total = total;
    column.align = type == TColumnType::Text ? TColumnAlign::Left : TColumnAlign::Right;
    return column;
}

TReportPart Head(bool platceDph)
{
    TReportPart head;
    head.dataSet = u"Faktura"_s;
    // The title with the number stands in the page header of every page.
    head.items << Label(0, 0, 40, u"Číslo faktury :"_s, true)
               << Field(40, 0, 60, u"FakturaCislo"_s, true) << Rule(7);

    // The issuer on the left, the payer on the right.
    double y = 10;
    head.items << Label(0, y, 90, u"Dodavatel :"_s, true)
               << Label(100, y, 90, u"Odběratel :"_s, true);
    y += 6;
    const QStringList issuer = {u"V_Nazev"_s, u"V_Ulice"_s, u"V_Mesto"_s};
    const QStringList payer = {u"P_Nazev"_s, u"P_Ulice"_s, u"P_Mesto"_s};
    for (qsizetype i = 0; i < issuer.size(); ++i) {
        head.items << Field(0, y, 95, issuer.at(i), i == 0)
                   << Field(100, y, 90, payer.at(i), i == 0);
        y += 5;
    }
    head.items << Label(0, y, 25, u"IČO :"_s) << Field(25, y, 65, u"V_Ico"_s)
               << Label(100, y, 20, u"IČO :"_s) << Field(120, y, 70, u"P_Ico"_s);
    y += 5;
    head.items << Label(0, y, 25, u"DIČ :"_s) << Field(25, y, 65, u"V_Dico"_s)
               << Label(100, y, 20, u"DIČ :"_s) << Field(120, y, 70, u"P_Dico"_s);
    y += 5;
    head.items << Label(0, y, 40, u"Bankovní spojení :"_s) << Field(40, y, 55, u"V_Banka"_s);
    y += 5;
    head.items << Field(0, y, 95, u"V_Kontakt"_s);
    y += 6;
    head.items << Rule(y);
    y += 3;

    const QList<std::pair<QString, QString>> left = {
        {u"Variabilní symbol :"_s, u"VSymbol"_s},
        {u"Konstantní symbol :"_s, u"CSymbol"_s},
        {u"Za období :"_s, u"Obdobi"_s},
    };
    const QList<std::pair<QString, QString>> right = {
        {u"Datum vystavení :"_s, u"DatumVystaveni"_s},
        {platceDph ? u"Datum uskutečnění zdanitelného plnění :"_s : u"Datum plnění :"_s,
         u"DatumPlneni"_s},
        {u"Datum splatnosti :"_s, u"DatumSplatnosti"_s},
    };
    for (qsizetype i = 0; i < left.size(); ++i) {
        head.items << Label(0, y + 5 * i, 40, left.at(i).first)
                   << Field(40, y + 5 * i, 55, left.at(i).second);
        if (i < right.size())
            head.items << Label(100, y + 5 * i, 65, right.at(i).first)
                       << Field(165, y + 5 * i, 25, right.at(i).second, false, TColumnType::Date);
    }
    // The payment method is the invoice's own text: without one its line stays empty, last in
    // the column, so no gap opens between the lines above.
    head.items << Field(0, y + 5 * left.size(), 40, u"ZpusobPlatbyNadpis"_s)
               << Field(40, y + 5 * left.size(), 55, u"ZpusobPlatby"_s);
    y += 5 * (left.size() + 1);
    head.items << Field(0, y, 190, u"KategorieRadek"_s);
    y += 5;
    head.items << Field(0, y, 190, u"Zahlavi"_s);
    head.bandHeightMm = y + 8;
    return head;
}

TReportPart Lines(bool platceDph)
{
    TReportPart lines;
    lines.dataSet = u"FakturaUdaje"_s;
    lines.columns << Column(u"Chod"_s, u"ChodTxt"_s, 32)
                  << Column(u"Kategorie"_s, u"KategorieTxt"_s, 28)
                  << Column(u"Položka"_s, u"Polozka"_s, 33)
                  << Column(u"Kusů"_s, u"Kusu"_s, 15, TColumnType::Whole, u"0"_s)
                  << Column(u"Cena za kus"_s, u"Cena"_s, 22, TColumnType::Decimal, kAmount)
                  << Column(u"DPH"_s, u"SazbaText"_s, 18)
                  << Column(u"Částka"_s, u"Castka"_s, 26, TColumnType::Decimal, kAmount,
                            TTotalKind::Sum);
    lines.columns[5].align = TColumnAlign::Right;
    // An issuer who pays no VAT bills no rates.
    if (!platceDph)
        lines.columns.remove(5);
    lines.summaryLabel = u"Celkem"_s;
    return lines;
}

TReportPart Recapitulation()
{
    TReportPart vat;
    vat.dataSet = u"FakturaDPH"_s;
    vat.title = u"Rekapitulace DPH"_s;
    vat.columns << Column(u"Sazba DPH"_s, u"SazbaText"_s, 30)
                << Column(u"Základ"_s, u"Zaklad"_s, 30, TColumnType::Decimal, kAmount,
                          TTotalKind::Sum)
                << Column(u"DPH"_s, u"Dph"_s, 30, TColumnType::Decimal, kAmount, TTotalKind::Sum)
                << Column(u"Celkem"_s, u"Celkem"_s, 30, TColumnType::Decimal, kAmount,
                          TTotalKind::Sum);
    vat.columns[0].align = TColumnAlign::Right;
    vat.summaryLabel = u"Celkem"_s;
    return vat;
}

TReportPart Due(bool platceDph, const QString &note)
{
    TReportPart due;
    due.dataSet = u"Faktura"_s;
    double y = 3;
    due.items << Rule(1) << Label(0, y, 60, u"Celkem k úhradě :"_s, true)
              << Field(60, y, 50, u"Celkem"_s, true, TColumnType::Decimal, kAmount + u" Kč"_s);
    y += 6;
    due.items << Label(0, y, 20, u"Slovy :"_s) << Field(20, y, 170, u"Slovy"_s);
    y += 6;
    if (!platceDph) {
        due.items << Label(0, y, 190, u"Dodavatel není plátcem DPH."_s);
        y += 6;
    }
    due.items << Field(0, y, 190, u"Zapati"_s);
    y += 8;
    if (!note.isEmpty()) {
        due.items << Label(0, y, 190, note);
        y += 6;
    }
    due.items << Label(0, y, 25, u"Vystavil :"_s) << Field(25, y, 100, u"Vystavil"_s);
    due.bandHeightMm = y + 6;
    return due;
}

TReportPart Attachment(const QString &cislo)
{
    TReportPart attachment;
    attachment.dataSet = u"FakturaPriloha"_s;
    attachment.title = u"Příloha k faktuře číslo "_s + cislo;
    attachment.newPage = true;
    TReportGroup boarder;
    boarder.keyFields = {u"StravJm"_s};
    boarder.footerLabel = u"Celkem za strávníka"_s;
    attachment.groups << boarder;
    attachment.columns << Column(u"Chod"_s, u"ChodTxt"_s, 50)
                       << Column(u"Kategorie"_s, u"KategorieTxt"_s, 40)
                       << Column(u"Kusů"_s, u"Kusu"_s, 20, TColumnType::Whole, u"0"_s)
                       << Column(u"Částka"_s, u"PlatbaCelkem"_s, 30, TColumnType::Decimal, kAmount,
                                 TTotalKind::Sum);
    attachment.summaryLabel = u"Celkem"_s;
    return attachment;
}

} // namespace

TReportDefinition FakturaForm(const QString &cislo, bool platceDph, const QString &kind,
                              const QString &note)
{
    TReportDefinition report;
    report.name = u"faktura"_s;
    report.title = (!kind.isEmpty() ? kind + u" "_s
                    : platceDph     ? u"Faktura - daňový doklad "_s
                                    : u"Faktura "_s)
                   + cislo;
    // "Faktura_2026-001.pdf": the kind of document and its number name the saved copy.
    report.fileName
        = QString(kind.isEmpty() ? u"Faktura"_s : kind).replace(u' ', u'_') + u'_' + cislo;
    report.showPeriod = false;
    report.showAddress = false;
    report.showFilter = false;
    report.parts << Head(platceDph) << Lines(platceDph);
    if (platceDph)
        report.parts << Recapitulation();
    report.parts << Due(platceDph, note) << Attachment(cislo);
    return report;
}

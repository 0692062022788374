#include "reports/forms/PrehledNaroku.h"

using namespace Qt::StringLiterals;

TReportDefinition PrehledNaroku()
{
    TReportDefinition report;
    report.name = u"prehlednaroku"_s;
    report.title = u"Přehled nároků"_s;
    report.header = THeaderKind::Own;
    report.footer = TFooterKind::None;
    TReportPart part;
    part.dataSet = u"Naroky"_s;
    TReportGroup group;
    group.keyFields = {u"SkupinaTxt"_s};
    group.keyChars = 30;
    group.footerLabel = u"Celkem za skupinu :"_s;
    part.groups << group;
    part.summaryLabel = u"Součty :"_s;
    auto column = [](const QString &heading, const QString &field, TColumnType type,
                     double width, int line = 0) {
        TReportColumn c;
        c.heading = heading;
        c.field = field;
        c.type = type;
        c.widthMm = width;
        c.line = line;
        if (type != TColumnType::Text)
            c.align = TColumnAlign::Right;
        return c;
    };
    part.columns << column(u"Strávník"_s, u"StravJm"_s, TColumnType::Text, 70)
                 << column(u"V.symbol"_s, u"StravnikVarSymbol"_s, TColumnType::Text, 30)
                 << column(u"Nároky"_s, u"Pocet"_s, TColumnType::Whole, 20);
    // Price 1 and price 2 stand on two lines under the boarder, from the same left edge.
    for (int line = 1; line <= 2; ++line) {
        const QString n = QString::number(line);
        TReportColumn gap = column(QString(), QString(), TColumnType::Text, 70, line);
        TReportColumn price = column(u"Cena/ks"_s, u"Cena%1VcetneDPH"_s.arg(n),
                                     TColumnType::Decimal, 25, line);
        price.format = u"0.00"_s;
        TReportColumn pieces = column(u"Kusů"_s, u"KusuC%1"_s.arg(n), TColumnType::Whole, 20, line);
        pieces.format = u"0"_s;
        pieces.total = TTotalKind::Sum;
        TReportColumn amount = column(u"Celkem"_s, u"KusuC%1xC%1"_s.arg(n), TColumnType::Decimal,
                                      25, line);
        amount.format = u"0"_s;
        amount.total = TTotalKind::Sum;
        if (line == 2) {
            price.heading.clear();
            pieces.heading.clear();
            amount.heading.clear();
        }
        part.columns << gap << price << pieces << amount;
    }
    report.parts << part;
    return report;
}

#include "reports/forms/TqrJmenKxC.h"

#include "reports/forms/FormParts.h"

using namespace Qt::StringLiterals;

TReportDefinition TqrJmenKxC(const QString &title)
{
    TReportDefinition report;
    report.name = u"jmenkxc"_s;
    report.title = title;
    TReportPart part;
    part.dataSet = u"JmenPrehledyJidlacks"_s;
    TReportColumn name = TextColumn(u"Strávník"_s, u"StravJm"_s, 34);
    name.repeatKey = u"stravnik_id"_s;
    TReportColumn number = TextColumn(u"os.č."_s, u"StravnikCis"_s, 11);
    number.repeatKey = u"stravnik_id"_s;
    TReportColumn pieces = NumberColumn(u"Počet"_s, u"PocetChodu"_s, u"0"_s, 10);
    pieces.spanHeading = u"Počet"_s;
    pieces.spanCount = 2;
    pieces.heading = u"chod"_s;
    // In parentheses, once per run: the pieces and the price of all courses of the type.
    TReportColumn typ = NumberColumn(u"(typ)"_s, u"PocetTyp"_s, u"(0)"_s, 10);
    typ.repeatKey = u"KlicTypu"_s;
    TReportColumn prisp = NumberColumn(u"za ks"_s, u"prispzaks"_s, u"0.00"_s, 14);
    prisp.spanHeading = u"Příspěvek"_s;
    prisp.spanCount = 2;
    TReportColumn price = NumberColumn(u"za ks"_s, u"cenazaks"_s, u"0.00"_s, 14);
    price.spanHeading = u"Cena"_s;
    TReportColumn typePrice = NumberColumn(u"(za typ)"_s, u"cenaxtyp"_s, u"(0.00)"_s, 17);
    typePrice.repeatKey = u"KlicTypu"_s;
    part.columns << name << number << TextColumn(u"Chod"_s, u"ChodTxt"_s, 22) << pieces << typ
                 << prisp << NumberColumn(u"celkem"_s, u"prispxks"_s, u"0.00"_s, 14) << price
                 << NumberColumn(u"Sazba"_s, u"sazbadph"_s, u"0 %"_s, 10)
                 << NumberColumn(u"DPH"_s, u"dphxks"_s, u"0.00"_s, 13)
                 << NumberColumn(u"Celkem"_s, u"cenaxks"_s, u"0.00"_s, 15) << typePrice;
    TReportPart sums;
    sums.dataSet = u"JmenPrehledyJidlacksSUM"_s;
    sums.title = u"Součty chodů :"_s;
    sums.summaryLabel = u"Celkem :"_s;
    typ.repeatKey = u"typchodu"_s;
    typePrice.repeatKey = u"typchodu"_s;
    sums.columns << TextColumn(u"Chod"_s, u"ChodTxt"_s, 67) << pieces << typ
                 << TextColumn(QString(), QString(), 14)
                 << NumberColumn(u"Příspěvek"_s, u"prispxks"_s, u"0.00"_s, 14, TTotalKind::Sum)
                 << TextColumn(QString(), QString(), 24)
                 << NumberColumn(u"DPH"_s, u"dphxks"_s, u"0.00"_s, 13, TTotalKind::Sum)
                 << NumberColumn(u"Celkem"_s, u"cenaxks"_s, u"0.00"_s, 15, TTotalKind::Sum)
                 << typePrice;
    report.parts << part << sums;
    return report;
}

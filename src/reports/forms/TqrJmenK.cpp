#include "reports/forms/TqrJmenK.h"

#include "reports/forms/FormParts.h"

using namespace Qt::StringLiterals;

TReportDefinition TqrJmenK(const QString &title, const QString &cardHeading,
                           const QString &cardField)
{
    TReportDefinition report;
    report.name = u"jmenk"_s;
    report.title = title;
    TReportPart part;
    part.dataSet = u"JmenPrehledyJidla"_s;
    TReportColumn name = TextColumn(u"Strávník"_s, u"StravJm"_s, 60);
    name.repeatKey = u"stravnik_id"_s;
    TReportColumn card = TextColumn(cardHeading, cardField, 20);
    card.repeatKey = u"stravnik_id"_s;
    // In parentheses, once per run: the boarder's pieces of all courses of the type.
    TReportColumn typ = NumberColumn(u"(za typ)"_s, u"PocetChoduCel"_s, u"(0)"_s, 15);
    typ.repeatKey = u"KlicTypu"_s;
    part.columns << name << card << TextColumn(u"Chod"_s, u"ChodTxt"_s, 40)
                 << NumberColumn(u"Počet"_s, u"PocetChodu"_s, u"0"_s, 15) << typ;
    TReportPart sums;
    sums.dataSet = u"JmenPrehledyJidlaSUM"_s;
    sums.title = u"Součty :"_s;
    typ.repeatKey = u"typchodu"_s;
    typ.heading.clear(); // the sums print without headings
    sums.columns << TextColumn(QString(), QString(), 80) << TextColumn(QString(), u"ChodTxt"_s, 40)
                 << NumberColumn(QString(), u"PocetChodu"_s, u"0"_s, 15) << typ;
    report.parts << part << sums;
    return report;
}

#include "reports/forms/TqrPoctyKatV.h"

#include "reports/forms/FormParts.h"

using namespace Qt::StringLiterals;

TReportDefinition TqrPoctyKatV()
{
    TReportDefinition report;
    report.name = u"pocty-kategorie"_s;
    report.title = u"Počty jídel - kategorie"_s;
    report.pageColumns = 2;
    report.showFilter = false;
    TReportPart part;
    part.dataSet = u"PoctyKatV"_s;
    TReportGroup group;
    group.keyFields = {u"KategorieTxt"_s};
    group.keyChars = 30;
    part.groups << group;
    // In parentheses, once per run: the pieces of all courses of the type.
    TReportColumn typ = NumberColumn(u"(za typ)"_s, u"Kusuc"_s, u"(0)"_s, 15);
    typ.repeatKey = u"KlicTypu"_s;
    part.columns << TextColumn(u"Kategorie, chody"_s, u"ChodTxt"_s, 50)
                 << NumberColumn(u"Počet"_s, u"Kusu"_s, u"0"_s, 15) << typ;
    TReportPart sums;
    sums.dataSet = u"PoctyOdDoSoucty"_s;
    sums.title = u"Součty chodů :"_s;
    typ.repeatKey = u"typchodu"_s;
    typ.heading.clear(); // the sums print without headings
    sums.columns << TextColumn(QString(), u"ChodTxt"_s, 50)
                 << NumberColumn(QString(), u"Kusu"_s, u"0"_s, 15) << typ;
    report.parts << part << sums;
    return report;
}

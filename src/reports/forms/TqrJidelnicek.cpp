#include "reports/forms/TqrJidelnicek.h"

#include "reports/forms/FormParts.h"

using namespace Qt::StringLiterals;

TReportDefinition TqrJidelnicek()
{
    TReportDefinition report;
    report.name = u"jidelnicek"_s;
    report.title = u"Jídelníček"_s;
    report.showFilter = false;
    TReportPart menu;
    menu.dataSet = u"Jidelnicek"_s;
    TReportGroup week;
    week.keyFields = {u"TydenTxt"_s};
    TReportGroup day;
    day.keyFields = {u"DenTxt"_s};
    menu.groups << week << day;
    menu.columns << TextColumn(u"Chod"_s, u"chodtxt"_s, 28)
                 << TextColumn(u"Jídlo"_s, u"jidlo"_s, 132)
                 << TextColumn(u"Alergeny"_s, u"alergeny"_s, 30);
    TReportPart legend;
    legend.dataSet = QString::fromLatin1(AllergenLegendDataSet);
    legend.title = u"Alergeny :"_s;
    legend.columns << NumberColumn(u"Číslo"_s, u"cislo"_s, u"0"_s, 12)
                   << TextColumn(u"Název"_s, u"nazev"_s, 80);
    report.parts << menu << legend;
    return report;
}

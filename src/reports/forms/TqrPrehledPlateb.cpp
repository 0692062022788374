#include "reports/forms/TqrPrehledPlateb.h"

#include "reports/forms/FormParts.h"

using namespace Qt::StringLiterals;

TReportDefinition TqrPrehledPlateb()
{
    TReportDefinition report;
    report.name = u"platby"_s;
    report.title = u"Přehled plateb"_s;
    TReportPart part;
    part.dataSet = u"Platby"_s;
    part.columns << DateColumn(u"Datum"_s, u"DatumPlatby"_s, 17) << TextColumn(u"Číslo"_s, u"cdokl"_s, 12)
                 << TextColumn(u"Jméno"_s, u"Jm"_s, 30) << TextColumn(u"Třída"_s, u"tridatxt"_s, 12)
                 << TextColumn(u"Kategorie"_s, u"kategorietxt"_s, 20)
                 << TextColumn(u"Druh"_s, u"druhplatbytxt"_s, 18)
                 << TextColumn(u"Způsob"_s, u"zpusobplatbytxt"_s, 18)
                 << NumberColumn(u"Částka"_s, u"Castka"_s, u"0.00"_s, 17)
                 << TextColumn(u"Poznámka"_s, u"Poznamka"_s, 25) << TextColumn(u"Uložil"_s, u"jmeno"_s, 15);
    TReportPart sums;
    sums.dataSet = QString::fromLatin1(PaymentSumsDataSet);
    sums.columns << TextColumn(QString(), u"Popis"_s, 100)
                 << NumberColumn(QString(), u"Castka"_s, u"0.00 Kč"_s, 44);
    report.parts << part << sums;
    return report;
}

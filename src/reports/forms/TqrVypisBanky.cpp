#include "reports/forms/TqrVypisBanky.h"

#include "reports/forms/FormParts.h"

using namespace Qt::StringLiterals;

TReportDefinition TqrVypisBanky()
{
    TReportDefinition report;
    report.name = u"vypis"_s;
    report.title = u"Bankovní výpis"_s;
    // A full account with its bank code, the item's text and the boarder need the width across.
    report.landscape = true;
    TReportPart part;
    part.dataSet = u"VypisBanky"_s;
    part.columns << DateColumn(u"Výpis"_s, u"vypisdatum"_s, 18)
                 << DateColumn(u"Datum"_s, u"datum"_s, 18)
                 << TextColumn(u"Protiúčet"_s, u"ucet"_s, 40)
                 << TextColumn(u"V. symbol"_s, u"vs"_s, 22)
                 << TextColumn(u"Poznámka"_s, u"poznamka"_s, 55)
                 << NumberColumn(u"Částka"_s, u"castka"_s, u"0.00"_s, 24)
                 << TextColumn(u"Stav"_s, u"StavTxt"_s, 26)
                 << TextColumn(u"Strávník"_s, u"jm"_s, 50);
    TReportPart sums;
    sums.dataSet = QString::fromLatin1(StatementSumsDataSet);
    // The sums stand under the amounts' column.
    sums.columns << TextColumn(QString(), u"Popis"_s, 153)
                 << NumberColumn(QString(), u"Castka"_s, u"0.00"_s, 24);
    report.parts << part << sums;
    return report;
}

#include "reports/forms/TqrRast.h"

#include "reports/forms/FormParts.h"

using namespace Qt::StringLiterals;

TReportDefinition TqrRast()
{
    TReportDefinition report;
    report.name = u"rast"_s;
    report.title = u"Vyúčtování"_s;
    TReportPart part;
    part.dataSet = u"RastExp"_s;
    part.summaryLabel = u"Celkem"_s;
    part.columns << TextColumn(u"Číslo"_s, u"Stravnikvarsymbol"_s, 22);
    const QList<QPair<QString, QString>> amounts{
        {u"Celkem"_s, u"Celkem"_s},       {u"Nárok dot"_s, u"Lim"_s}, {u"Zboží 9%"_s, u"Cena5"_s},
        {u"Zboží 19%"_s, u"Cena19"_s},    {u"Dotováno"_s, u"NoLimit"_s},
        {u"Příspěvek"_s, u"Pris"_s},      {u"Srážka"_s, u"Srazka"_s}};
    for (const auto &[heading, field] : amounts)
        part.columns << NumberColumn(heading, field, u"0.0000"_s, 24, TTotalKind::Sum);
    TReportPart settlement;
    settlement.dataSet = QString::fromLatin1(RastSettlementDataSet);
    settlement.newPage = true;
    settlement.columns << TextColumn(QString(), u"Popis"_s, 50) << TextColumn(QString(), u"Podil"_s, 12)
                       << NumberColumn(u"Základ daně 9% :"_s, u"Zaklad9"_s, u"0.0000"_s, 32)
                       << NumberColumn(u"Základ daně 19% :"_s, u"Zaklad19"_s, u"0.0000"_s, 32)
                       << NumberColumn(u"Daň 9% :"_s, u"Dan9"_s, u"0.0000"_s, 32)
                       << NumberColumn(u"Daň 19% :"_s, u"Dan19"_s, u"0.0000"_s, 32);
    report.parts << part << settlement;
    return report;
}

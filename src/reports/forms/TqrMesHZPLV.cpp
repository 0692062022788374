#include "reports/forms/TqrMesHZPLV.h"

#include "reports/forms/FormParts.h"

using namespace Qt::StringLiterals;

TReportDefinition TqrMesHZPLV()
{
    TReportDefinition report;
    report.name = u"prehled-zpusob-platby"_s;
    report.title = u"Přehled stravy"_s;
    TReportPart part;
    part.dataSet = u"PrehledZaObdobi"_s;
    TReportGroup method;
    method.keyFields = {u"ZpusobPlatbyTxt"_s};
    method.keyChars = 30;
    part.groups << method;
    part.columns << TextColumn(u"Kategorie"_s, u"KategorieTxt"_s, 30)
                 << TextColumn(u"Chod"_s, u"ChodTxt"_s, 30)
                 << NumberColumn(u"Cena/ks"_s, u"Cena1VcetneDPH"_s, u"0.00"_s, 18)
                 << NumberColumn(u"Počet"_s, u"PocetChodu"_s, u"0"_s, 14)
                 << NumberColumn(u"Základ DPH"_s, u"BezDPH"_s, u"0.00"_s, 22)
                 << NumberColumn(u"Sazba DPH"_s, u"Cena1DPH"_s, u"0 %"_s, 16)
                 << NumberColumn(u"DPH"_s, u"SazbaDPH"_s, u"0.00"_s, 20)
                 << NumberColumn(u"Včetně DPH"_s, u"Celkem"_s, u"0.00"_s, 22);
    TReportPart sums;
    sums.dataSet = u"PrehledZaObdobiSUM"_s;
    sums.title = u"SOUČTY"_s;
    TReportGroup zpusob;
    zpusob.keyFields = {u"Zpusob"_s};
    zpusob.keyChars = 30;
    sums.groups << zpusob;
    sums.columns << TextColumn(u"Chod"_s, u"ChodTxt"_s, 60)
                 << NumberColumn(u"Cena/ks"_s, u"Cena1VcetneDPH"_s, u"0.00"_s, 18)
                 << NumberColumn(u"Počet"_s, u"PocetChodu"_s, u"0"_s, 14)
                 << NumberColumn(u"Základ DPH"_s, u"CelkemBezDPH"_s, u"0.00"_s, 22)
                 << NumberColumn(u"Sazba DPH"_s, u"Cena1DPH"_s, u"0 %"_s, 16)
                 << NumberColumn(u"DPH"_s, u"CelkemDPH"_s, u"0.00"_s, 20)
                 << NumberColumn(u"Včetně DPH"_s, u"Celkem"_s, u"0.00"_s, 22);
    TReportPart total;
    total.dataSet = QString::fromLatin1(OverviewTotalDataSet);
    total.columns << TextColumn(QString(), u"Popis"_s, 78)
                  << NumberColumn(QString(), u"PocetChodu"_s, u"0"_s, 14)
                  << NumberColumn(QString(), u"BezDPH"_s, u"0.00"_s, 22)
                  << TextColumn(QString(), QString(), 16)
                  << NumberColumn(QString(), u"SazbaDPH"_s, u"0.00"_s, 20)
                  << NumberColumn(QString(), u"Celkem"_s, u"0.00"_s, 22);
    TReportPart tax;
    tax.dataSet = u"PrehledZaObdobiDPH"_s;
    tax.title = u"Daňová rekapitulace"_s;
    tax.columns << TextColumn(QString(), QString(), 92)
                << NumberColumn(u"Základ DPH"_s, u"CelkemBezDPH"_s, u"0.00"_s, 22)
                << NumberColumn(u"Sazba DPH"_s, u"cena1dph"_s, u"0 %"_s, 16)
                << NumberColumn(u"DPH"_s, u"CelkemDPH"_s, u"0.00"_s, 20)
                << NumberColumn(u"Včetně DPH"_s, u"Celkem"_s, u"0.00"_s, 22);
    TReportPart taxTotal;
    taxTotal.dataSet = QString::fromLatin1(OverviewTaxTotalDataSet);
    taxTotal.columns << TextColumn(QString(), u"Popis"_s, 92)
                     << NumberColumn(QString(), u"CelkemBezDPH"_s, u"0.00"_s, 22)
                     << TextColumn(QString(), QString(), 16)
                     << NumberColumn(QString(), u"CelkemDPH"_s, u"0.00"_s, 20)
                     << NumberColumn(QString(), u"Celkem"_s, u"0.00"_s, 22);
    report.parts << part << sums << total << tax << taxTotal;
    return report;
}

#include "reports/forms/TqrPrehlBuf.h"

#include "reports/forms/FormParts.h"

using namespace Qt::StringLiterals;

TReportDefinition TqrPrehlBuf(bool sumOnNewPage)
{
    TReportDefinition report;
    report.name = u"bufet-objednavky"_s;
    report.title = u"Přehled objednávek"_s;
    auto columns = [] {
        return QVector<TReportColumn>{
            TextColumn(u"Položka"_s, u"nazev"_s, 50),
            NumberColumn(u"Množství"_s, u"celmn"_s, u"0.00"_s, 20),
            NumberColumn(u"Skladovací MJ"_s, u"pcena"_s, u"0.00"_s, 24),
            NumberColumn(u"Skladovací celkem"_s, u"celpcen"_s, u"0.00"_s, 28, TTotalKind::Sum),
            NumberColumn(u"Prodejní MJ"_s, u"cena"_s, u"0.00"_s, 22),
            NumberColumn(u"Prodejní celkem"_s, u"celcen"_s, u"0.00"_s, 26, TTotalKind::Sum)};
    };
    TReportPart part;
    part.dataSet = u"BufPol"_s;
    part.columns = columns();
    TReportGroup group;
    group.keyFields = {u"SkupinaTxt"_s};
    group.footerLabel = u"Celkem"_s;
    part.groups << group;
    TReportPart sums;
    sums.dataSet = u"BufPolSUM"_s;
    sums.title = u"Součet"_s;
    sums.columns = columns();
    sums.newPage = sumOnNewPage;
    TReportGroup rate;
    rate.keyFields = {u"DphTxt"_s};
    rate.footerLabel = u"Celkem"_s;
    sums.groups << rate;
    sums.summaryLabel = u"Celkem"_s;
    report.parts << part << sums;
    return report;
}

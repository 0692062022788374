#include "reports/forms/TqrPrehlBufTrz.h"

#include "reports/forms/FormParts.h"

using namespace Qt::StringLiterals;

TReportDefinition TqrPrehlBufTrz()
{
    TReportDefinition report;
    report.name = u"bufet-trzby"_s;
    report.title = u"Přehled tržeb - zboží"_s;
    auto columns = [](TTotalKind total) {
        return QVector<TReportColumn>{TextColumn(u"Položka"_s, u"nazev"_s, 60),
                                      NumberColumn(u"DPH"_s, u"dph"_s, u"0 %"_s, 20),
                                      NumberColumn(u"Základ"_s, u"zakldphc"_s, u"0.00"_s, 30, total),
                                      NumberColumn(u"Daň"_s, u"dphc"_s, u"0.00"_s, 30, total),
                                      NumberColumn(u"Cena"_s, u"ccenac"_s, u"0.00"_s, 30, total)};
    };
    TReportPart part;
    part.dataSet = u"BufTrz"_s;
    part.columns = columns(TTotalKind::None);
    TReportGroup day;
    day.keyFields = {u"DatumTxt"_s};
    part.groups << day;
    TReportPart sums;
    sums.dataSet = u"BufTrzSUM"_s;
    sums.title = u"Součet"_s;
    sums.columns = columns(TTotalKind::Sum);
    sums.summaryLabel = u"Celkem"_s;
    report.parts << part << sums;
    return report;
}

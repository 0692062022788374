#include "reports/forms/TqrDenniStavy.h"

#include "reports/forms/FormParts.h"

using namespace Qt::StringLiterals;

TReportDefinition TqrDenniStavy()
{
    TReportDefinition report;
    report.name = u"denni-stavy"_s;
    report.title = u"Denní stavy"_s;
    TReportPart part;
    part.dataSet = u"DenniStavy"_s;
    part.columns << DateColumn(u"Datum"_s, u"DatumPlatby"_s, 16)
                 << NumberColumn(u"Počáteční stav"_s, u"PocStav"_s, u"0.00"_s, 16);
    const QList<QPair<QString, QString>> kinds{{u"Stravné"_s, u"Str"_s}, {u"Čipy"_s, u"Cip"_s},
                                               {u"Bufet"_s, u"Buf"_s},   {u"Ostatní"_s, u"Ost"_s},
                                               {u"Pokladna"_s, u"Pokl"_s}};
    for (const auto &[heading, prefix] : kinds) {
        TReportColumn income = NumberColumn(u"příjem"_s, prefix + u"Prijem"_s, u"0.00"_s, 12.5);
        income.spanHeading = heading;
        income.spanCount = 2;
        part.columns << income << NumberColumn(u"výdej"_s, prefix + u"Vydej"_s, u"0.00"_s, 12.5);
    }
    part.columns << NumberColumn(u"Pohyby celkem"_s, u"Stav"_s, u"0.00"_s, 16)
                 << NumberColumn(u"Konečný stav"_s, u"KonStav"_s, u"0.00"_s, 16);
    report.parts << part;
    return report;
}

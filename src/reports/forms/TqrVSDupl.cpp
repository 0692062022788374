#include "reports/forms/TqrVSDupl.h"

#include "reports/forms/FormParts.h"

using namespace Qt::StringLiterals;

TReportDefinition TqrVSDupl()
{
    TReportDefinition report;
    report.name = u"duplicita-vs"_s;
    report.title = u"Duplicita var. symbolů"_s;
    report.pageColumns = 2;
    TReportPart part;
    part.dataSet = u"vsDUPL"_s;
    part.columns << NumberColumn(u"ID"_s, u"Stravnik_id"_s, u"0"_s, 11)
                 << TextColumn(u"Jméno"_s, u"Jm"_s, 29)
                 << TextColumn(u"V.symbol"_s, u"StravnikVarSymbol"_s, 16)
                 << DateColumn(u"Od"_s, u"PlatnostOd"_s, 18) << DateColumn(u"Do"_s, u"PlatnostDo"_s, 18);
    report.parts << part;
    return report;
}

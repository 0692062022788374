#include "reports/forms/TqrZakDotKVS.h"

#include "reports/forms/FormParts.h"

using namespace Qt::StringLiterals;

TReportDefinition TqrZakDotKVS()
{
    TReportDefinition report;
    report.name = u"kvs"_s;
    report.title = u"Přehled dotovaných jídel"_s;
    TReportPart part;
    part.dataSet = u"JmenPrehledyC1"_s;
    part.summaryLabel = u"Celkem"_s;
    part.columns << TextColumn(u"Jméno"_s, u"stravjm"_s, 50)
                 << TextColumn(u"V symbol :"_s, u"stravnikvarsymbol"_s, 25)
                 << TextColumn(u"Třída :"_s, u"tridatxt"_s, 25)
                 << NumberColumn(u"Kusů"_s, u"kusu"_s, u"0"_s, 20, TTotalKind::Sum)
                 << NumberColumn(u"Cena"_s, u"dotacena"_s, u"0.00"_s, 30, TTotalKind::Sum)
                 << NumberColumn(u"Příspěvek"_s, u"prisp"_s, u"0.00"_s, 30, TTotalKind::Sum);
    report.parts << part;
    return report;
}

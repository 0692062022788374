#include "TSettingsLookups.h"

#include "data/TADOQueryX.h"

using namespace Qt::StringLiterals;

QString TSettingsLookups::LastVarSymbol()
{
    TADOQueryX query;
    // Digit symbols first, longer ones first (leading zeros aside), then by text.
    if (!query.OpenText(
            u"SELECT StravnikVarSymbol AS max FROM tstravnici "
            "WHERE StravnikVarSymbol IS NOT NULL AND StravnikVarSymbol <> '' "
            "ORDER BY (StravnikVarSymbol REGEXP '^[0-9]+$') DESC, "
            "LENGTH(TRIM(LEADING '0' FROM StravnikVarSymbol)) DESC, "
            "TRIM(LEADING '0' FROM StravnikVarSymbol) DESC LIMIT 1"_s)
        || !query.HasRecords())
        return {};
    return query.AsString(u"max"_s);
}

QString TSettingsLookups::LastChip()
{
    TADOQueryX query;
    if (!query.OpenText(u"SELECT CONCAT(cipkod,\"-\", cipporadcislo) AS max FROM tcipy "
                        "ORDER BY cipkod DESC LIMIT 1"_s)
        || !query.HasRecords())
        return {};
    return query.AsStringDef(u"max"_s);
}

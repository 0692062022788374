/*
 * Keeps the canteen's time zone in the shared settings row and loads it into the canteen clock.
 * Read returns an empty name on any failure. Load falls back to the clock's default zone when
 * nothing is stored. Write checks the name first, then stores it and sets the clock.
 */
#include "TCanteenZone.h"

#include "SqlRoutines.h"
#include "TADOQueryX.h"
#include "base/TCanteenClock.h"

using namespace Qt::StringLiterals;

namespace {

const QString kZoneColumn = u"CasovePasmo"_s;

} // namespace

QByteArray TCanteenZone::Read(TDbConnection *connection)
{
    // SELECT * rather than the column: a database from before the setting has no column yet,
    // and the default then holds.
    TADOQueryX query(nullptr, u"CasovePasmo"_s);
    query.SetConnection(connection);
    query.SetShowErrors(false);
    if (!query.OpenText(u"SELECT * FROM tnastaveni ORDER BY Nastaveni_id LIMIT 1"_s)
        || !query.HasRecords() || !query.FieldExists(kZoneColumn))
        return {};
    return query.AsStringDef(kZoneColumn).trimmed().toLatin1();
}

bool TCanteenZone::Load(TDbConnection *connection)
{
    const QByteArray stored = Read(connection);
    // An unknown stored name still reaches SetZone, whose false result Load passes on.
    return TCanteenClock::SetZone(stored.isEmpty() ? QByteArray(TCanteenClock::DefaultZone)
                                                   : stored);
}

bool TCanteenZone::Write(const QByteArray &ianaId)
{
    // Checked before any statement runs, so an unknown name never reaches the row.
    if (!TCanteenClock::Known(ianaId))
        return false;
    if (!EnsureSharedSettingsRow()
        || ExecSQLFmt(u"UPDATE tnastaveni SET CasovePasmo = '%0:s'"_s,
                      {QString::fromLatin1(ianaId)})
               < 0)
        return false;
    // The clock changes only after the row has taken the new name.
    TCanteenClock::SetZone(ianaId);
    return true;
}

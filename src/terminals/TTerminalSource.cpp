#include "terminals/TTerminalSource.h"

#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"

using namespace Qt::StringLiterals;

namespace {

QString DateOrNull(const QDate &date)
{
    return date.isValid() ? u"'"_s + date.toString(u"yyyy-MM-dd"_s) + u"'"_s : u"NULL"_s;
}

// Only the low 16 bits of a stored time-out count; a value that leaves nothing falls back to
// the default, so a broken row never means "do not wait at all".
int Timeout(qint64 stored, int fallback)
{
    const int value = int(stored & 0xFFFF);
    return value > 0 ? value : fallback;
}

} // namespace

bool TTerminalSource::Load(int sourceId, TTerminalSource &source)
{
    TADOQueryX query(nullptr, u"qWork"_s);
    if (!query.OpenFormat(u"SELECT DataVT, Datum1, Datum2, TOData, TOCom, TODataC, TOComC "
                          "FROM tzdrojeobj WHERE ZdrojObj_Id = %0:d"_s,
                          {sourceId})
        || !query.HasRecords())
        return false;
    source.sourceId = sourceId;
    source.dataInTerminal = query.AsInteger(u"DataVT"_s) == 1;
    source.week1 = query.AsDate(u"Datum1"_s);
    source.week2 = query.AsDate(u"Datum2"_s);
    source.dataTimeout = Timeout(query.AsIntegerDef(u"TOData"_s, 180), 180);
    source.commandTimeout = Timeout(query.AsIntegerDef(u"TOCom"_s, 15), 15);
    source.queueDataTimeout = Timeout(query.AsIntegerDef(u"TODataC"_s, 180), 180);
    source.queueCommandTimeout = Timeout(query.AsIntegerDef(u"TOComC"_s, 15), 15);
    return true;
}

bool TTerminalSource::Save() const
{
    // The dates are written as literals or NULL by this routine, never from outside text.
    return ExecSQLFmt(u"UPDATE tzdrojeobj SET DataVT = %0:d, Datum1 = %1:s, Datum2 = %2:s, "
                      "TOData = %3:d, TOCom = %4:d WHERE ZdrojObj_Id = %5:d"_s,
                      {dataInTerminal ? 1 : 0, TSqlFragment{DateOrNull(week1)},
                       TSqlFragment{DateOrNull(week2)}, dataTimeout, commandTimeout, sourceId})
           >= 0;
}

bool TTerminalSource::IsDataInTerminal(int sourceId)
{
    return OpenFmtInteger(u"SELECT DataVT FROM tzdrojeobj WHERE ZdrojObj_Id = %0:d"_s, u"DataVT"_s,
                          {sourceId})
           == 1;
}

int TTerminalSource::FirstTerminalSource()
{
    return int(OpenFmtInteger(u"SELECT ZdrojObj_Id FROM tzdrojeobj WHERE ZdrojObj_Id = 4 OR "
                              "ZdrojObj_Id > 100 ORDER BY ZdrojObj_Id LIMIT 1"_s,
                              u"ZdrojObj_Id"_s, {}));
}

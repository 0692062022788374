#include "terminals/TTerminalLock.h"

#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"

using namespace Qt::StringLiterals;

TTerminalLock::TTerminalLock(int sourceId)
    : m_sourceId(sourceId)
{
    // Without a database there is no other seat to share the source with (a technician's
    // check of the router alone).
    if (!TDbConnection::ForCurrentThread()) {
        m_free = true;
        return;
    }
    m_taken = OpenFmtInteger(u"SELECT IFNULL(GET_LOCK('%0:s', 0), 0) AS Vzato"_s, u"Vzato"_s,
                             {Name(sourceId)})
              == 1;
}

bool TTerminalLock::Taken() const
{
    return m_taken || m_free;
}

TTerminalLock::~TTerminalLock()
{
    if (m_taken)
        OpenFmtInteger(u"SELECT IFNULL(RELEASE_LOCK('%0:s'), 0) AS Uvolneno"_s, u"Uvolneno"_s,
                       {Name(m_sourceId)});
}

QString TTerminalLock::Name(int sourceId)
{
    return u"velimo_terminal_"_s + QString::number(sourceId);
}

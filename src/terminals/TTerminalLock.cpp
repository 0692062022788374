#include "terminals/TTerminalLock.h"

#include "data/TDbConnection.h"

using namespace Qt::StringLiterals;

TTerminalLock::TTerminalLock(int sourceId)
{
    // Without a database there is no other seat to share the source with (a technician's
    // check of the router alone).
    if (!TDbConnection::ForCurrentThread()) {
        m_free = true;
        return;
    }
    m_lock.emplace(Name(sourceId), 0);
}

bool TTerminalLock::Taken() const
{
    return m_free || (m_lock && m_lock->Held());
}

TTerminalLock::~TTerminalLock() = default;

QString TTerminalLock::Name(int sourceId)
{
    return u"velimo_terminal_"_s + QString::number(sourceId);
}

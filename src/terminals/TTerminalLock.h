#pragma once

#include "data/TNamedLock.h"

#include <QString>

#include <optional>

// The server's named lock of one ordering source, held for a whole terminal operation so that
// two seats never mix their request files, answers and source state. Taken without waiting on
// the calling thread's connection when constructed and released when destroyed (named locks
// belong to the session, so the same thread must let it go).
class TTerminalLock
{
public:
    explicit TTerminalLock(int sourceId);
    // Waits up to `waitSeconds` for another seat to let the source go, asking again every moment
    // and keeping the window's events running meanwhile (never a blocking wait on the server).
    TTerminalLock(int sourceId, int waitSeconds);
    ~TTerminalLock();
    TTerminalLock(const TTerminalLock &) = delete;
    TTerminalLock &operator=(const TTerminalLock &) = delete;

    // False when another seat holds the source (or the server could not be asked); true without
    // any database, where no other seat can share it.
    bool Taken() const;

    static QString Name(int sourceId);
    // What the operator is told when the lock is held elsewhere.
    static QString RefusalText()
    {
        return QStringLiteral("Terminál právě používá jiné pracoviště.");
    }

private:
    std::optional<TNamedLock> m_lock;
    bool m_free = false;
};

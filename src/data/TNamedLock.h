#pragma once

#include <QString>

class TDbConnection;

// A server lock by name (GET_LOCK), held on one connection for a scope, so that seats doing the
// same long work on the same thing take turns. Released when the scope ends, on every path. The
// name is the database's own (two databases on one server never share a lock); a lock is local
// to one server: a cluster takes it on its single writing node.
class TNamedLock
{
public:
    // Waits up to `waitSeconds` (0: not at all) for the lock. `connection`: nullptr for the
    // calling thread's program connection.
    TNamedLock(const QString &name, int waitSeconds, TDbConnection *connection = nullptr);
    ~TNamedLock();
    TNamedLock(const TNamedLock &) = delete;
    TNamedLock &operator=(const TNamedLock &) = delete;

    // False when another session holds the lock past the wait, the server refused, or the
    // session that took it was lost since.
    bool Held() const;
    // Not held because another session holds it past the wait (not because the server failed).
    bool Busy() const { return m_busy; }
    void Release();

    // The SQL expression of the lock's name on the server: the database's and then `name`.
    static QString ServerName(const QString &name);

private:
    QString m_name;
    TDbConnection *m_connection = nullptr;
    bool m_held = false;
    bool m_busy = false;
};

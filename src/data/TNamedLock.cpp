#include "TNamedLock.h"

#include "TADOQueryX.h"
#include "TDbConnection.h"

TNamedLock::TNamedLock(const QString &name, int waitSeconds, TDbConnection *connection)
    : m_name(name)
    , m_connection(connection ? connection : TDbConnection::ForCurrentThread())
{
    TADOQueryX query(nullptr, QStringLiteral("GetLock"));
    query.SetConnection(m_connection);
    // 1: taken; 0: another session holds it past the wait; NULL: the server refused.
    const bool answered
        = query.OpenFormat(QStringLiteral("SELECT GET_LOCK(%0:s, %1:d) AS Taken"),
                           {TSqlFragment{ServerName(name)}, waitSeconds})
          && query.HasRecords();
    m_held = answered && !query.IsNull(QStringLiteral("Taken"))
             && query.AsInteger(QStringLiteral("Taken")) == 1;
    m_busy = answered && !query.IsNull(QStringLiteral("Taken"))
             && query.AsInteger(QStringLiteral("Taken")) == 0;
    if (m_held && m_connection)
        m_connection->LockTaken();
}

bool TNamedLock::Held() const
{
    return m_held && !(m_connection && m_connection->LocksLost());
}

TNamedLock::~TNamedLock()
{
    Release();
}

void TNamedLock::Release()
{
    if (!m_held)
        return;
    m_held = false;
    if (m_connection) {
        const bool lost = m_connection->LocksLost();
        m_connection->LockReleased();
        // The lock went with the session it was taken in; the new session holds nothing.
        if (lost)
            return;
    }
    TADOQueryX query(nullptr, QStringLiteral("ReleaseLock"));
    query.SetConnection(m_connection);
    query.OpenFormat(QStringLiteral("SELECT RELEASE_LOCK(%0:s) AS Released"),
                     {TSqlFragment{ServerName(m_name)}});
}

QString TNamedLock::ServerName(const QString &name)
{
    // Locks are the server's, not a database's: the name carries the database, so that two
    // canteens (or two tests) on one server do not wait for each other. At most 64 characters.
    return FormatSql(QStringLiteral("CONCAT(MD5(DATABASE()), \".\", LEFT(\"%0:s\", 31))"), {name});
}

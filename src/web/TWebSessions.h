#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <optional>

// The web log-ins: sessions under random 256-bit tokens that expire after 30 minutes idle, a
// token against cross-site requests per session, and the throttle that refuses a name or an
// address after five failed log-ins within 15 minutes, for 15 minutes. The clock is handed in,
// so the tests can move it. Requests handled on several threads share one object: every call
// takes its lock and hands out copies.
class TWebSessions
{
public:
    static constexpr qint64 IdleSeconds = 30 * 60;
    static constexpr int FailuresAllowed = 5;
    static constexpr qint64 ThrottleSeconds = 15 * 60;

    struct TSession
    {
        int boarderId = 0;
        QByteArray csrf;
        QDateTime lastSeen;
        QString notice; // told once on the next page
    };

    // A new session for the boarder; its token.
    QByteArray Open(int boarderId, const QDateTime &now);
    // The live session of the token, its idle time restarted; none when unknown or expired.
    std::optional<TSession> Find(const QByteArray &token, const QDateTime &now);
    // The notice the session's next page tells once.
    void SetNotice(const QByteArray &token, const QString &notice);
    QString TakeNotice(const QByteArray &token);
    void Close(const QByteArray &token);

    // Whether a log-in of the name from the address is refused now.
    bool Throttled(const QString &name, const QString &address, const QDateTime &now);
    void Failed(const QString &name, const QString &address, const QDateTime &now);
    void Succeeded(const QString &name, const QString &address);

    static QByteArray RandomToken();
    // Equal texts, compared in a time that does not tell where they differ.
    static bool SameSecret(const QByteArray &a, const QByteArray &b);

private:
    bool ThrottledKey(const QString &key, const QDateTime &now);

    mutable QMutex m_mutex;
    QHash<QByteArray, TSession> m_sessions;
    QHash<QString, QList<QDateTime>> m_failures; // "n:" + name or "a:" + address
    QHash<QString, QDateTime> m_blockedUntil;
};

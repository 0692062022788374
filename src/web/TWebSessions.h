#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <optional>

// The web log-ins: sessions under random 256-bit tokens that expire after 30 minutes idle, and a
// token against cross-site requests per session. The clock is handed in, so the tests can move
// it. Requests handled on several threads share one object: every call takes its lock and hands
// out copies.
class TWebSessions
{
public:
    static constexpr qint64 IdleSeconds = 30 * 60;
    // Past this many live sessions the least recently used goes: log-ins cannot grow the memory.
    static constexpr qsizetype MostSessions = 20000;

    struct TSession
    {
        int boarderId = 0;
        QByteArray csrf;
        QDateTime lastSeen;
        QString notice; // told once on the next page
    };

    qsizetype Count() const;
    // A new session for the boarder; its token.
    QByteArray Open(int boarderId, const QDateTime &now);
    // The live session of the token, its idle time restarted; none when unknown or expired.
    std::optional<TSession> Find(const QByteArray &token, const QDateTime &now);
    // The notice the session's next page tells once.
    void SetNotice(const QByteArray &token, const QString &notice);
    QString TakeNotice(const QByteArray &token);
    void Close(const QByteArray &token);
    // Every session of the boarder but the one of the token (his password has changed).
    void CloseOthers(int boarderId, const QByteArray &token);

    static QByteArray RandomToken();
    // Equal texts, compared in a time that does not tell where they differ.
    static bool SameSecret(const QByteArray &a, const QByteArray &b);

private:
    mutable QMutex m_mutex;
    QHash<QByteArray, TSession> m_sessions;
};

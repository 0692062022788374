#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QString>

#include <optional>

// The web log-ins: sessions under random 256-bit tokens that expire after 30 minutes idle, and a
// token against cross-site requests per session. A session lives only while the boarder's log-in
// name and password hash (a parent's: his address and hash) are those it was opened with (a stamp of them kept with it). They live in the table websezeni, so any web
// process of the canteen serves any session: a row holds the SHA-256 of the token (the cookie
// itself is never stored), the boarder, the last request, the cross-site token and the notice
// the next page tells. The clock is handed in, so the tests can move it; times are stored as
// milliseconds since the epoch, the same on every machine whatever its time zone. Calls run on
// the calling thread's connection.
class TWebSessions
{
public:
    static constexpr qint64 IdleSeconds = 30 * 60;
    // The last request is written again only when the stored one is older than this: pages
    // clicked in a row do not each write a row.
    static constexpr qint64 TouchSeconds = 60;
    // Expired rows are deleted when a session opens, at most this often from one process.
    static constexpr qint64 SweepSeconds = 5 * 60;

    struct TSession
    {
        // A parent's session shows one of his children at a time (0: none chosen, or no longer
        // his); a boarder's own has no parent.
        int boarderId = 0;
        int parentId = 0;
        QByteArray csrf;
        QDateTime lastSeen;
        QString notice; // told once on the next page
    };

    // A new session for the boarder whose stored password hash is still `verified`: a password
    // changed elsewhere since it was checked opens none. Its token; empty when none was opened
    // (`failed` tells whether the database failed).
    QByteArray Open(int boarderId, const QString &verified, const QDateTime &now,
                    bool *failed = nullptr);
    // The live session of the token, its idle time restarted; none when unknown or expired, and
    // none with `failed` set when the database could not be asked.
    // A parent's session, under the same rule: opened only while his stored hash is `verified`,
    // showing his first child.
    QByteArray OpenParent(int parentId, const QString &verified, const QDateTime &now,
                          bool *failed = nullptr);
    // The parent's session shows the boarder from now on, if he is one of the account's
    // children; false otherwise (nothing changes) or when the statement failed.
    bool ShowChild(const QByteArray &token, int parentId, int boarderId);
    std::optional<TSession> Find(const QByteArray &token, const QDateTime &now,
                                 bool *failed = nullptr);
    void SetNotice(const QByteArray &token, const QString &notice);
    // Clears the notice `seen` of the session; true when it was still there. Two pages of the
    // session at once: one of them tells it.
    bool TakeNotice(const QByteArray &token, const QString &seen);
    void Close(const QByteArray &token);
    // The boarder's own change of password: the stored hash replaced unless another writer
    // replaced it since `read`, the token's session kept under the new credential and every
    // other one ended, in one transaction. False when nothing was changed.
    bool ChangePassword(int boarderId, const QByteArray &token, const QString &read,
                        const QString &hash);
    // The same for a parent's account.
    bool ChangeParentPassword(int parentId, const QByteArray &token, const QString &read,
                              const QString &hash);
    // A new password set through a single-use link: every session of the account ends.
    static bool ResetParentPassword(int parentId, const QString &hash);
    // Deletes the expired sessions; the rows deleted, -1 when the statement failed.
    static int Sweep(const QDateTime &now);

    static QByteArray RandomToken();
    // The stored key of a token: its SHA-256 in hex; empty for what cannot be a token.
    static QByteArray Key(const QByteArray &token);
    // Equal texts, compared in a time that does not tell where they differ.
    static bool SameSecret(const QByteArray &a, const QByteArray &b);

private:
    // The expired rows deleted, at most every SweepSeconds from this process.
    void SweepNow(const QDateTime &now);

    QMutex m_mutex;
    qint64 m_swept = 0; // ms since the epoch of this process's last sweep
};

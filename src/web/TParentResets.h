#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// Single-use links that set a parent's password (a forgotten one): a random 256-bit token goes
// into the link of the e-mail, the database keeps only its SHA-256 (webtokeny), valid 30
// minutes. Asking writes the token and the notice with the link in one transaction; using it
// marks it used under its row lock, so of two tabs posting it at once one sets the password,
// and every other link of the account and every session of it end with the change.
class TParentResets
{
public:
    static constexpr qint64 ValidSeconds = 30 * 60;

    // A new link for the account, its e-mail waiting in the spool. False when not written.
    static bool Ask(int parentId, const QDateTime &now);
    // The account of a link not yet used nor expired; 0 when none; nothing when the database
    // failed.
    static std::optional<int> Valid(const QByteArray &token, const QDateTime &now);
    // Sets the password through the link; the account, or 0 when the link is not (or no
    // longer) valid or the change failed.
    static int Use(const QByteArray &token, const QString &hash, const QDateTime &now);
};

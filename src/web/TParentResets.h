#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The web's use of the single-use links of a parent's account (TParentLinks). A forgotten
// password: a link valid 30 minutes, asked for on the web; setting the password through it
// ends every other reset link and every session of the account. An address to verify: a link
// sent when the account is made (at the desk or by the command tool); using it marks the
// account verified, and an account made without a password gets the one chosen there.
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

    // The account of a verification link not yet used nor expired, as Valid.
    static std::optional<int> VerificationValid(const QByteArray &token, const QDateTime &now);
    // Marks the account of the link verified, with the password `hash` when not empty (every
    // session of the account ends then). The account, or 0 as Use.
    static int Verify(const QByteArray &token, const QString &hash, const QDateTime &now);
};

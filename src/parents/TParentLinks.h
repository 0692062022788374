#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// Single-use links sent to a parent's address (a new password, the address to verify): a
// random 256-bit token goes into the link, the database keeps only its SHA-256 (webtokeny) with
// what the link is for and until when it is valid. Issue and Take run in the caller's
// transaction, so a link is there exactly when its e-mail is, and using one is decided under
// its row lock: of two tabs posting it at once, one uses it.
class TParentLinks
{
public:
    enum TPurpose : int {
        PasswordReset = 1,
        VerifyAddress = 2,
    };
    static constexpr qint64 VerifyValidSeconds = 7 * 24 * 3600;

    static QByteArray RandomToken();
    // The stored key of a token: its SHA-256 in hex; empty for what cannot be a token.
    static QByteArray Key(const QByteArray &token);
    // The link on the canteen's web address (the setting, never a request's Host header, which
    // whoever asks may choose) to `path` with the token.
    static QString Address(const QString &path, const QByteArray &token);

    // A new link of the account stored; its token, empty when it was not written.
    static QByteArray Issue(int parentId, TPurpose purpose, const QDateTime &validUntil);
    // The account of a link not yet used nor expired; 0 when none; nothing when the database
    // failed.
    static std::optional<int> Valid(const QByteArray &token, TPurpose purpose,
                                    const QDateTime &now);
    // Uses the link: when still valid, it and every other open link of the account for the
    // same purpose end. The account; 0 when the link is not (or no longer) valid; nothing when
    // the database failed.
    static std::optional<int> Take(const QByteArray &token, TPurpose purpose,
                                   const QDateTime &now);

    // The link that verifies the account's address and its e-mail in the spool, in the caller's
    // transaction. False when not written.
    static bool AskVerification(int parentId, const QDateTime &now);
};

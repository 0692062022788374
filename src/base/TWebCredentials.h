#pragma once

#include <QString>

// The log-in names and passwords of ordering over the internet. A password is kept only as an
// Argon2id hash in its encoded form ("$argon2id$v=19$m=…,t=…,p=…$salt$hash"), so the salt and the
// cost travel with it and a later program may raise the cost without losing the old hashes. A
// stored value that is no such hash (a plain password of an older program) never matches.
class TWebCredentials
{
public:
    // About 50 ms per hash on a canteen's server (README); the memory cost is what makes
    // guessing on graphics cards expensive. A web process checks its log-ins one at a time
    // (TWebServer).
    static constexpr quint32 TimeCost = 2;
    static constexpr quint32 MemoryKiB = 32 * 1024;
    static constexpr quint32 Lanes = 1;

    static constexpr int GeneratedLength = 12;
    // A password the boarder chooses himself.
    static constexpr int MinimumLength = 10;
    static constexpr int MaximumLength = 128;

    // The characters of generated passwords: none that a reader of a printed sheet takes for
    // another (0/O/o, 1/l/I/i, 8/B) and no capital written like its small letter (C/c, K/k, …).
    // 44 characters: 12 of them carry 65.5 bits.
    static QString Alphabet();
    // A new password, drawn from the system's cryptographic generator.
    static QString GeneratePassword();

    // The encoded hash with a fresh salt; empty when it cannot be computed (no memory).
    static QString Hash(const QString &password);
    // Whether the password matches the stored hash. A stored value that is no hash of this
    // program's kind matches nothing.
    static bool Verify(const QString &stored, const QString &password);
    // Whether the stored value is an encoded Argon2id hash whose cost this program accepts.
    static bool IsHash(const QString &stored);
    // A hash made with a lower cost than today's: replaced after the next good log-in.
    static bool NeedsRehash(const QString &stored);
    // Compared with something that is no hash, in the time a real comparison takes, so the
    // answer's time does not tell that a name has no account.
    static void VerifyNothing(const QString &password);

    // Why the boarder may not choose this password; empty when he may.
    static QString PasswordRefusal(const QString &password);

    // The form of a log-in name that names are compared in: composed (NFC), case-folded, without
    // the blanks around it, so that "Novák", "NOVÁK" and "Nova\u0301k" are one account.
    static QString FoldName(const QString &name);
};

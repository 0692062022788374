#pragma once

#include <QDateTime>
#include <QMutex>
#include <QString>

#include <functional>
#include <optional>

// The log-in throttle of the web: after failed log-ins a growing wait (1, 2, 4 … up to 60 s)
// before the next try, kept per account and per client address. Nothing ever refuses the whole
// site, and a wait of one account or address holds nobody else up. An address gets some failures
// free, since a school or a works may send all its boarders from one. The counters live in the
// table webomezeni, so every web process of the canteen counts the same failures: each failure
// is one atomic statement, and two processes counting the same account at once both count. Both
// kinds of entry are bounded: an entry is forgotten a while after its last failure, and past the
// bound (checked every hundredth of it) the entries whose last failure is the oldest go first, so
// a flood of made-up names cannot grow the table. Calls run on the calling thread's connection.
class TWebThrottle
{
public:
    struct TLimits
    {
        qsizetype entries = 10000; // of each kind
        qint64 longestWait = 60;   // seconds
        int addressFreeFailures = 10;
        qint64 forgetAfter = 15 * 60; // seconds after the last failure
    };

    // What became of one try of a password.
    struct TAttempt
    {
        bool answered = false; // false: the database could not be asked, nothing was checked
        qint64 wait = 0;       // > 0: refused unchecked, to be tried again in so many seconds
        bool matched = false;  // checked, and the password was right
    };

    TWebThrottle();
    explicit TWebThrottle(TLimits limits);

    // Runs `check` (the password's) only when the account and the address are within their
    // allowance, and counts its failure before the next try of the account reads it: the
    // account's entry stays locked from the allowance through the count, so parallel tries of
    // one account are checked one at a time, each seeing the failures of those before it. A
    // right password counts nothing, so a parent's double-click logs in twice. The address's
    // entry is not held, or every log-in of a school would wait on the one before.
    TAttempt Attempt(const QString &account, const QString &address, const QDateTime &now,
                     const std::function<bool()> &check);

    // Seconds before a log-in to the account from the address may be tried; 0 when it may be
    // now (also when the database cannot be asked: the log-in then fails for that itself).
    qint64 Wait(const QString &account, const QString &address, const QDateTime &now);
    void Failed(const QString &account, const QString &address, const QDateTime &now);
    // The account's failures are forgiven; the address keeps its own, or one good password
    // would let an address guess on at others' accounts.
    void Succeeded(const QString &account);
    // Deletes the entries forgotten by now.
    void Sweep(const QDateTime &now);

    static qsizetype AccountEntries();
    static qsizetype AddressEntries();

    // The wait after `failures` failures of which `free` cost nothing.
    static qint64 WaitAfter(int failures, int free, qint64 longest);

private:
    // Counts a failure of the account and of the address; false when it could not be written.
    bool Count(const QString &account, const QString &address, const QDateTime &now);
    std::optional<qint64> WaitOf(const QString &account, const QString &address,
                                 const QDateTime &now);
    // The sweep and the bound, now and then after a counted failure.
    void Upkeep(const QDateTime &now);
    void Trim(int kind);

    TLimits m_limits;
    QMutex m_mutex;
    qint64 m_swept = 0;        // ms since the epoch of this process's last sweep
    qsizetype m_untrimmed = 0; // failures since this process last held the table to its bound
};

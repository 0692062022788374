#pragma once

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>

#include <list>

// The log-in throttle of the web: after failed log-ins a growing wait (1, 2, 4 … up to 60 s)
// before the next try, kept per account and per client address. Nothing ever refuses the whole
// site, and a wait of one account or address holds nobody else up. An address gets some failures
// free, since a school or a works may send all its boarders from one. Both tables are bounded:
// an entry is forgotten a while after its last failure, and past the bound the entry whose last
// failure is the oldest goes first, so a flood of made-up names cannot grow the memory.
// Requests on several threads share one object: every call takes its lock.
class TWebThrottle
{
public:
    struct TLimits
    {
        qsizetype entries = 10000; // per table
        qint64 longestWait = 60;   // seconds
        int addressFreeFailures = 10;
        qint64 forgetAfter = 15 * 60; // seconds after the last failure
    };

    TWebThrottle();
    explicit TWebThrottle(TLimits limits);

    // Seconds before a log-in to the account from the address may be tried; 0 when it may be now.
    qint64 Wait(const QString &account, const QString &address, const QDateTime &now);
    void Failed(const QString &account, const QString &address, const QDateTime &now);
    // The account's failures are forgiven; the address keeps its own, or one good password
    // would let an address guess on at others' accounts.
    void Succeeded(const QString &account);

    qsizetype AccountEntries() const;
    qsizetype AddressEntries() const;

    // The wait after `failures` failures of which `free` cost nothing.
    static qint64 WaitAfter(int failures, int free, qint64 longest);

private:
    // Entries in the order of their last failure, oldest first, with a look-up by key.
    class TTable
    {
    public:
        struct TEntry
        {
            int failures = 0;
            qint64 last = 0; // ms since the epoch
        };

        const TEntry *Find(const QString &key) const;
        void Fail(const QString &key, qint64 now, qsizetype bound);
        void Remove(const QString &key);
        // Drops the entries whose last failure is older than `before`.
        void Sweep(qint64 before);
        qsizetype Size() const { return m_entries.size(); }

    private:
        struct TNode
        {
            TEntry entry;
            std::list<QString>::iterator order;
        };
        std::list<QString> m_order;
        QHash<QString, TNode> m_entries;
    };

    qint64 WaitOf(const TTable &table, const QString &key, int free, qint64 now) const;
    void Sweep(qint64 now);

    TLimits m_limits;
    mutable QMutex m_mutex;
    TTable m_accounts;
    TTable m_addresses;
};

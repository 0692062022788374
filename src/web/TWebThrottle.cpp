#include "TWebThrottle.h"

const TWebThrottle::TTable::TEntry *TWebThrottle::TTable::Find(const QString &key) const
{
    const auto it = m_entries.constFind(key);
    return it == m_entries.cend() ? nullptr : &it->entry;
}

void TWebThrottle::TTable::Fail(const QString &key, qint64 now, qsizetype bound)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        m_order.push_back(key);
        it = m_entries.insert(key, {{}, std::prev(m_order.end())});
    } else {
        m_order.splice(m_order.end(), m_order, it->order);
    }
    ++it->entry.failures;
    it->entry.last = now;
    while (m_entries.size() > qMax<qsizetype>(1, bound)) {
        m_entries.remove(m_order.front());
        m_order.pop_front();
    }
}

void TWebThrottle::TTable::Remove(const QString &key)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    m_order.erase(it->order);
    m_entries.erase(it);
}

void TWebThrottle::TTable::Sweep(qint64 before)
{
    while (!m_order.empty()) {
        const auto it = m_entries.find(m_order.front());
        if (it->entry.last >= before)
            return;
        m_entries.erase(it);
        m_order.pop_front();
    }
}

TWebThrottle::TWebThrottle()
    : TWebThrottle(TLimits{})
{}

TWebThrottle::TWebThrottle(TLimits limits)
    : m_limits(limits)
{}

qint64 TWebThrottle::WaitAfter(int failures, int free, qint64 longest)
{
    const int counted = failures - free;
    if (counted <= 0)
        return 0;
    // 1, 2, 4 …: past six doublings the longest wait holds anyway.
    return qMin(longest, qint64(1) << qMin(counted - 1, 20));
}

qint64 TWebThrottle::WaitOf(const TTable &table, const QString &key, int free, qint64 now) const
{
    const TTable::TEntry *entry = table.Find(key);
    if (!entry)
        return 0;
    const qint64 wait = WaitAfter(entry->failures, free, m_limits.longestWait);
    const qint64 until = entry->last + 1000 * wait;
    // Whole seconds, rounded up ("in 0 s" would be no wait), and never more than the wait itself
    // when the clock has been set back.
    return until > now ? qMin(wait, (until - now + 999) / 1000) : 0;
}

void TWebThrottle::Sweep(qint64 now)
{
    const qint64 before = now - 1000 * m_limits.forgetAfter;
    m_accounts.Sweep(before);
    m_addresses.Sweep(before);
}

qint64 TWebThrottle::Wait(const QString &account, const QString &address, const QDateTime &now)
{
    const QMutexLocker lock(&m_mutex);
    const qint64 at = now.toMSecsSinceEpoch();
    Sweep(at);
    return qMax(WaitOf(m_accounts, account, 0, at),
                WaitOf(m_addresses, address, m_limits.addressFreeFailures, at));
}

void TWebThrottle::Failed(const QString &account, const QString &address, const QDateTime &now)
{
    const QMutexLocker lock(&m_mutex);
    const qint64 at = now.toMSecsSinceEpoch();
    Sweep(at);
    m_accounts.Fail(account, at, m_limits.entries);
    m_addresses.Fail(address, at, m_limits.entries);
}

void TWebThrottle::Succeeded(const QString &account)
{
    const QMutexLocker lock(&m_mutex);
    m_accounts.Remove(account);
}

qsizetype TWebThrottle::AccountEntries() const
{
    const QMutexLocker lock(&m_mutex);
    return m_accounts.Size();
}

qsizetype TWebThrottle::AddressEntries() const
{
    const QMutexLocker lock(&m_mutex);
    return m_addresses.Size();
}

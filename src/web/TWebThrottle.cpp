#include "TWebThrottle.h"

#include "data/TADOQueryX.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"

#include <QHostAddress>

using namespace Qt::StringLiterals;

namespace {

constexpr int kAccount = 1;
constexpr int kAddress = 2;
// The forgotten entries are deleted at most this often from one process; until then they only
// count for nothing.
constexpr qint64 kSweepMs = 60 * 1000;

// What fits the key column: account keys and addresses are far shorter.
QString KeyOf(const QString &text)
{
    return text.left(100);
}

int ThrottleExec(const QString &format, const TFmtArgs &args)
{
    TADOQueryX query(nullptr, u"WebOmezeni"_s);
    query.SetShowErrors(false);
    return query.ExecFormat(format, args);
}

// The address as the throttle counts it: an IPv6 client is one network of 64 bits, since any
// such network can send from as many addresses as it likes.
QString AddressKeyOf(const QString &address)
{
    const QHostAddress host(address);
    if (host.protocol() != QAbstractSocket::IPv6Protocol)
        return KeyOf(address);
    bool mapped = false;
    host.toIPv4Address(&mapped);
    if (mapped)
        return KeyOf(QHostAddress(host.toIPv4Address()).toString());
    Q_IPV6ADDR bytes = host.toIPv6Address();
    for (int i = 8; i < 16; ++i)
        bytes[i] = 0;
    return KeyOf(QHostAddress(bytes).toString() + u"/64"_s);
}

qsizetype CountOf(int kind)
{
    TADOQueryX query(nullptr, u"WebOmezeni"_s);
    query.SetShowErrors(false);
    if (!query.OpenFormat(u"SELECT COUNT(*) AS n FROM webomezeni WHERE Druh = %0:d"_s, {kind})
        || !query.HasRecords())
        return -1;
    return query.AsInt64(u"n"_s);
}

} // namespace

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

qint64 TWebThrottle::Wait(const QString &account, const QString &address, const QDateTime &now)
{
    return WaitOf(account, address, now).value_or(0);
}

std::optional<qint64> TWebThrottle::WaitOf(const QString &account, const QString &address,
                                           const QDateTime &now)
{
    TADOQueryX query(nullptr, u"WebOmezeni"_s);
    query.SetShowErrors(false);
    if (!query.OpenFormat(u"SELECT Druh, Neuspechu, Posledni FROM webomezeni WHERE (Druh = %0:d "
                          "AND Klic = '%1:s') OR (Druh = %2:d AND Klic = '%3:s')"_s,
                          {kAccount, KeyOf(account), kAddress, AddressKeyOf(address)}))
        return std::nullopt;
    const qint64 at = now.toMSecsSinceEpoch();
    qint64 longest = 0;
    for (query.First(); !query.Eof(); query.Next()) {
        const qint64 last = query.AsInt64(u"Posledni"_s);
        if (last < at - 1000 * m_limits.forgetAfter)
            continue;
        const int free = query.AsInteger(u"Druh"_s) == kAddress ? m_limits.addressFreeFailures : 0;
        const qint64 wait = WaitAfter(query.AsInteger(u"Neuspechu"_s), free, m_limits.longestWait);
        const qint64 until = last + 1000 * wait;
        // Whole seconds, rounded up ("in 0 s" would be no wait), and never more than the wait
        // itself when the clock has been set back.
        if (until > at)
            longest = qMax(longest, qMin(wait, (until - at + 999) / 1000));
    }
    return longest;
}

TWebThrottle::TAttempt TWebThrottle::Attempt(const QString &account, const QString &address,
                                             const QDateTime &now,
                                             const std::function<bool()> &check)
{
    TAttempt attempt;
    {
        TTransaction transaction;
        // The account's entry, made when it is not there, is held from here to the commit: a
        // second try of the account waits for this one's count.
        if (!transaction.Active()
            || ThrottleExec(u"INSERT INTO webomezeni (Druh, Klic, Neuspechu, Posledni) VALUES "
                            "(%0:d, '%1:s', 0, 0) ON DUPLICATE KEY UPDATE Neuspechu = Neuspechu"_s,
                            {kAccount, KeyOf(account)})
                   < 0)
            return attempt;
        const std::optional<qint64> wait = WaitOf(account, address, now);
        if (!wait)
            return attempt;
        attempt.answered = true;
        if (*wait > 0) {
            attempt.wait = *wait;
            transaction.Commit();
            return attempt;
        }
        attempt.matched = check();
        if (attempt.matched)
            Succeeded(account);
        else
            Count(account, address, now);
        // A right password stands even if forgiving its failures could not be written; a wrong
        // one whose count was lost is still wrong.
        transaction.Commit();
    }
    if (!attempt.matched)
        Upkeep(now);
    return attempt;
}

bool TWebThrottle::Count(const QString &account, const QString &address, const QDateTime &now)
{
    const qint64 at = now.toMSecsSinceEpoch();
    // One statement counts both: the server adds to what another process counted at the same
    // moment, and an entry past its forgetting starts again from one. Both rows are locked in
    // the same order by every process.
    return ThrottleExec(u"INSERT INTO webomezeni (Druh, Klic, Neuspechu, Posledni) VALUES "
                        "(%0:d, '%1:s', 1, %4:d), (%2:d, '%3:s', 1, %4:d) ON DUPLICATE KEY UPDATE "
                        "Neuspechu = IF(Posledni < %5:d, 1, Neuspechu + 1), "
                        "Posledni = VALUES(Posledni)"_s,
                        {kAccount, KeyOf(account), kAddress, AddressKeyOf(address), at,
                         at - 1000 * m_limits.forgetAfter})
           >= 0;
}

void TWebThrottle::Failed(const QString &account, const QString &address, const QDateTime &now)
{
    // A deadlock all the same is run again.
    TUnitOfWork::Run([&] {
        TTransaction transaction;
        return transaction.Active() && Count(account, address, now) && transaction.Commit();
    });
    Upkeep(now);
}

void TWebThrottle::Upkeep(const QDateTime &now)
{
    const qint64 at = now.toMSecsSinceEpoch();
    bool sweep = false;
    bool trim = false;
    {
        const QMutexLocker lock(&m_mutex);
        if (at - m_swept >= kSweepMs || at < m_swept) {
            m_swept = at;
            sweep = true;
        }
        // Finding the bound's entry reads the index that far: once in a hundredth of the bound,
        // so a flood does not make each failure dearer; the table passes its bound by at most
        // that many entries of each process meanwhile.
        if (++m_untrimmed >= qMax<qsizetype>(1, m_limits.entries / 100)) {
            m_untrimmed = 0;
            trim = true;
        }
    }
    if (sweep)
        Sweep(now);
    if (trim) {
        Trim(kAccount);
        Trim(kAddress);
    }
}

void TWebThrottle::Trim(int kind)
{
    // The last failure of the newest entry past the bound: it and every older one go.
    TADOQueryX query(nullptr, u"WebOmezeni"_s);
    query.SetShowErrors(false);
    if (!query.OpenFormat(u"SELECT Posledni FROM webomezeni WHERE Druh = %0:d ORDER BY Posledni "
                          "DESC LIMIT 1 OFFSET %1:d"_s,
                          {kind, qint64(qMax<qsizetype>(1, m_limits.entries))})
        || !query.HasRecords())
        return;
    const qint64 cut = query.AsInt64(u"Posledni"_s);
    TUnitOfWork::Run([&] {
        return ThrottleExec(u"DELETE FROM webomezeni WHERE Druh = %0:d AND Posledni <= %1:d"_s,
                            {kind, cut})
               >= 0;
    });
}

void TWebThrottle::Succeeded(const QString &account)
{
    ThrottleExec(u"DELETE FROM webomezeni WHERE Druh = %0:d AND Klic = '%1:s'"_s,
                 {kAccount, KeyOf(account)});
}

void TWebThrottle::Sweep(const QDateTime &now)
{
    TUnitOfWork::Run([&] {
        return ThrottleExec(u"DELETE FROM webomezeni WHERE Posledni < %0:d"_s,
                            {now.toMSecsSinceEpoch() - 1000 * m_limits.forgetAfter})
               >= 0;
    });
}

qsizetype TWebThrottle::AccountEntries()
{
    return CountOf(kAccount);
}

qsizetype TWebThrottle::AddressEntries()
{
    return CountOf(kAddress);
}

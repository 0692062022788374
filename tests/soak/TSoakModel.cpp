/*
 * Keeps every write to each order cell, with its stamps and outcome, and decides from them which
 * values a later read of the cell may show. Read only queues a read; Reads, Check and Final judge
 * reads through Allowed, which works on a copy of the cell's writes taken under the mutex.
 * Describe turns a rejected value into a Czech sentence carrying the cell's whole write history.
 * Settled uses the same rule with both read stamps at the end of time, to say whether only one
 * final value remains.
 */
#include "TSoakModel.h"

#include <QMutexLocker>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

QString ValueText(int value)
{
    // -1 is the cell without an order; any other value is a count of pieces.
    return value < 0 ? u"bez objednávky"_s : u"%1 ks"_s.arg(value);
}

} // namespace

void TSoakModel::Write(const TCell &cell, int value, qint64 start, qint64 end, TOutcome outcome,
                       const QString &origin)
{
    QMutexLocker lock(&m_mutex);
    m_cells[cell].append({value, start, end, outcome, origin});
    ++m_writes;
}

void TSoakModel::Model(int boarderId)
{
    QMutexLocker lock(&m_mutex);
    m_boarders.insert(boarderId);
}

QSet<int> TSoakModel::Boarders() const
{
    QMutexLocker lock(&m_mutex);
    return m_boarders;
}

QList<TSoakModel::TCell> TSoakModel::Cells() const
{
    QMutexLocker lock(&m_mutex);
    return m_cells.keys();
}

qsizetype TSoakModel::Writes() const
{
    QMutexLocker lock(&m_mutex);
    return m_writes;
}

QSet<int> TSoakModel::Allowed(const QList<TWrite> &writes, qint64 readStart, qint64 readEnd) const
{
    // The latest start among the acknowledged writes wholly before the read: every write that
    // ended before it certainly lies under it. The empty cell the soak began with ended at 0.
    qint64 latest = 0;
    // Example: writes A over [3–5] and B over [4–9], both acknowledged, and a read over [10–12].
    // Both ended before 10, so latest is 4 (B's start). A ended at 5, which is >= 4, so both
    // values stay allowed: their spans overlap.
    for (const TWrite &write : writes) {
        if (write.outcome == TOutcome::Acknowledged && write.end < readStart)
            latest = std::max(latest, write.start);
    }
    QSet<int> allowed;
    // No acknowledged write lies wholly before the read, so the empty cell the soak began with may
    // still show.
    if (latest == 0)
        allowed.insert(-1);
    for (const TWrite &write : writes) {
        // Uncertain writes count like acknowledged ones, failed ones never do, and a write that
        // began at or after readEnd cannot have been seen by the read.
        if (write.outcome != TOutcome::Failed && write.start < readEnd && write.end >= latest)
            allowed.insert(write.value);
    }
    return allowed;
}

QString TSoakModel::Describe(const TCell &cell, int found, const QList<TWrite> &writes,
                             const QSet<int> &allowed) const
{
    QStringList values;
    for (const int value : allowed)
        values.append(ValueText(value));
    // Sorted, so the message reads the same whatever order the set iterates in.
    values.sort();
    QString failed;
    // The last failed write that carries the value found wins, naming the write that was never
    // confirmed but still stuck.
    for (const TWrite &write : writes) {
        if (write.outcome == TOutcome::Failed && write.value == found)
            failed = write.origin;
    }
    const TWrite *last = nullptr;
    // The acknowledged write that ended last; it is named only when no failed write explains the
    // value.
    for (const TWrite &write : writes) {
        if (write.outcome == TOutcome::Acknowledged && (!last || write.end > last->end))
            last = &write;
    }
    QString text = u"objednávka strávníka %1 na %2, chod %3: v databázi %4, čekáno %5"_s
                       .arg(cell.boarderId)
                       .arg(cell.day.toString(u"d.M.yyyy"_s))
                       .arg(cell.courseId)
                       .arg(ValueText(found), values.join(u" nebo "_s));
    if (!failed.isEmpty())
        text += u" (nepotvrzený zápis %1 zůstal)"_s.arg(failed);
    else if (last)
        text += u" (poslední potvrzený zápis: %1, %2)"_s.arg(ValueText(last->value), last->origin);
    // Every write of the cell, to find who undid what: value, outcome, stamps, origin.
    QStringList history;
    for (const TWrite &write : writes)
        history.append(u"%1 %2 [%3–%4] %5"_s.arg(ValueText(write.value))
                           .arg(int(write.outcome))
                           .arg(write.start)
                           .arg(write.end)
                           .arg(write.origin));
    return text + u"; zápisů do buňky %1: %2"_s.arg(writes.size()).arg(history.join(u"; "_s));
}

void TSoakModel::Read(const TCell &cell, int found, qint64 readStart, qint64 readEnd,
                      const QString &origin)
{
    QMutexLocker lock(&m_mutex);
    m_reads.append({cell, found, readStart, readEnd, origin});
}

QStringList TSoakModel::Reads()
{
    QList<TRead> reads;
    {
        QMutexLocker lock(&m_mutex);
        // The queue is swapped out and emptied under the lock, so each read is judged once. Check
        // takes the lock again for each read, which it could not do while this lock was still
        // held, since QMutex is not recursive.
        reads.swap(m_reads);
    }
    QStringList violations;
    for (const TRead &read : std::as_const(reads)) {
        const QString violation = Check(read.cell, read.found, read.start, read.end);
        if (!violation.isEmpty())
            violations.append(u"čteno po uložení (%1): "_s.arg(read.origin) + violation);
    }
    return violations;
}

QString TSoakModel::Check(const TCell &cell, int found, qint64 readStart, qint64 readEnd) const
{
    QMutexLocker lock(&m_mutex);
    const QList<TWrite> writes = m_cells.value(cell);
    const QSet<int> allowed = Allowed(writes, readStart, readEnd);
    return allowed.contains(found) ? QString() : Describe(cell, found, writes, allowed);
}

QString TSoakModel::Final(const TCell &cell, int found) const
{
    // With both stamps at the maximum, every write counts as begun before the read, and every
    // acknowledged write counts as ended before it.
    constexpr qint64 kAfterAll = std::numeric_limits<qint64>::max();
    return Check(cell, found, kAfterAll, kAfterAll);
}

std::optional<int> TSoakModel::Settled(const TCell &cell) const
{
    constexpr qint64 kAfterAll = std::numeric_limits<qint64>::max();
    QMutexLocker lock(&m_mutex);
    const QSet<int> allowed = Allowed(m_cells.value(cell), kAfterAll, kAfterAll);
    // Two or more possible values (overlapping writes) give no settled value. So does none at all.
    if (allowed.size() != 1)
        return std::nullopt;
    return *allowed.cbegin();
}

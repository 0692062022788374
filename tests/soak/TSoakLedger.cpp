/*
 * Every member takes the one mutex, so seats on many threads can record while the checks read; the
 * getters hand out copies, never views into the ledger. Pause, Hold, Resume and SeatEnded form a
 * barrier: the checking thread sets the pause flag and waits on m_held until every seat is holding
 * or has ended, and the seats sleep in Hold on m_resumed until Resume clears the flag. The restart
 * stamps, Done and InRestartWindow all read one QElapsedTimer started in the constructor, so times
 * from different threads compare directly.
 */
#include "TSoakLedger.h"

#include <QMutexLocker>

using namespace Qt::StringLiterals;

void TSoakLedger::AddBoarder(int boarderId)
{
    QMutexLocker lock(&m_mutex);
    m_boarders.append(boarderId);
}

QList<int> TSoakLedger::Boarders() const
{
    QMutexLocker lock(&m_mutex);
    return m_boarders;
}

void TSoakLedger::Touch(int boarderId, const QDate &month)
{
    QMutexLocker lock(&m_mutex);
    // Stored as the first of the month, so any day of a month touches the same pair: the 17th and
    // the 2nd of March both give (id, 1 March).
    m_touched.insert({boarderId, QDate(month.year(), month.month(), 1)});
}

QSet<QPair<int, QDate>> TSoakLedger::Touched() const
{
    QMutexLocker lock(&m_mutex);
    return m_touched;
}

void TSoakLedger::ExpectPayment(const QString &note, TExpect expect)
{
    QMutexLocker lock(&m_mutex);
    // Keeps the detailed record given by the other overload in step with the new expectation, so a
    // deleted payment's details also read Absent.
    m_payments.insert(note, expect);
    if (const auto found = m_paymentDetails.find(note); found != m_paymentDetails.end())
        found->expect = expect;
}

QHash<QString, TSoakLedger::TExpect> TSoakLedger::Payments() const
{
    QMutexLocker lock(&m_mutex);
    return m_payments;
}

void TSoakLedger::NumberGivenBack(int methodId, qint64 number)
{
    QMutexLocker lock(&m_mutex);
    m_givenBack[methodId].insert(number);
}

QSet<qint64> TSoakLedger::NumbersGivenBack(int methodId) const
{
    QMutexLocker lock(&m_mutex);
    return m_givenBack.value(methodId);
}

void TSoakLedger::Count(const QString &kind, TResult result, bool inRestart)
{
    QMutexLocker lock(&m_mutex);
    // operator[] creates zero counts the first time a kind is seen.
    TCounts &counts = m_counts[kind];
    // Done and Refused return before the restart test, so inRestart only ever counts Failed and
    // Cut outcomes.
    switch (result) {
    case TResult::Done:
        ++counts.done;
        return;
    case TResult::Refused:
        ++counts.refused;
        return;
    case TResult::Failed:
        ++counts.failed;
        break;
    case TResult::Cut:
        ++counts.cut;
        break;
    }
    // A failure or cut inside the window also counts in inRestart, so it is counted twice: once by
    // its result and once here.
    if (inRestart)
        ++counts.inRestart;
}

QMap<QString, TSoakLedger::TCounts> TSoakLedger::Counts() const
{
    QMutexLocker lock(&m_mutex);
    return m_counts;
}

TSoakLedger::TCounts TSoakLedger::Sum() const
{
    QMutexLocker lock(&m_mutex);
    TCounts sum;
    for (const TCounts &counts : m_counts) {
        sum.done += counts.done;
        sum.refused += counts.refused;
        sum.failed += counts.failed;
        sum.cut += counts.cut;
        sum.inRestart += counts.inRestart;
    }
    return sum;
}

qint64 TSoakLedger::Now() const
{
    // Read without the mutex; the timer is only started once, in the constructor.
    return m_clock.elapsed();
}

void TSoakLedger::RestartBegan()
{
    QMutexLocker lock(&m_mutex);
    m_restartBegan = m_clock.elapsed();
}

void TSoakLedger::RestartEnded()
{
    QMutexLocker lock(&m_mutex);
    m_restartEnded = m_clock.elapsed();
}

namespace {
// After the server is up again each connection finds itself closed on its next use and opens
// anew; a seat busy with a long operation (a velimo command) or a worker of the web server idle
// for a while meets that later than the restart itself.
constexpr qint64 kReconnectGraceMs = 15000;
} // namespace

bool TSoakLedger::InRestartWindow(qint64 start, qint64 end) const
{
    QMutexLocker lock(&m_mutex);
    // -1 means no restart began yet, so nothing can overlap one.
    if (m_restartBegan < 0)
        return false;
    // While the server is still down the window's end moves with the clock. Example: began at
    // 40000 ms and ended at 52000 ms; an operation from 60000 to 61000 overlaps, since 60000 <=
    // 67000, while one starting at 68000 does not.
    const qint64 windowEnd = (m_restartEnded < 0 ? m_clock.elapsed() : m_restartEnded)
                             + kReconnectGraceMs;
    return end >= m_restartBegan && start <= windowEnd;
}

QString TSoakLedger::RestartWindowText() const
{
    QMutexLocker lock(&m_mutex);
    if (m_restartBegan < 0)
        return {};
    // Seconds with one decimal, the end including the grace: began at 40000 ms and ended at 52000
    // ms reads "40.0–67.0 s".
    return u"%1–%2 s"_s.arg(m_restartBegan / 1000.0, 0, 'f', 1)
        .arg((m_restartEnded + kReconnectGraceMs) / 1000.0, 0, 'f', 1);
}

void TSoakLedger::Done(qint64 began)
{
    QMutexLocker lock(&m_mutex);
    // From the moment the server was back, or the killed node's process was gone: an operation
    // begun while the kill was still under way may have finished on the old writer.
    if (m_restartEnded < 0 || began < m_restartEnded)
        return;
    // Keeps the smallest delay among operations begun after the end. Example: end at 52000, an
    // operation done at 53500 gives 1500; one done later at 55000 leaves 1500 standing.
    const qint64 after = m_clock.elapsed() - m_restartEnded;
    if (m_firstDoneAfterRestart < 0 || after < m_firstDoneAfterRestart)
        m_firstDoneAfterRestart = after;
}

qint64 TSoakLedger::FirstDoneAfterRestart() const
{
    QMutexLocker lock(&m_mutex);
    return m_firstDoneAfterRestart;
}

void TSoakLedger::SetShared(const QList<int> &boarders)
{
    QMutexLocker lock(&m_mutex);
    m_shared = boarders;
}

QList<int> TSoakLedger::Shared() const
{
    QMutexLocker lock(&m_mutex);
    return m_shared;
}

void TSoakLedger::ExpectPayment(const QString &note, const TPayment &payment)
{
    QMutexLocker lock(&m_mutex);
    m_payments.insert(note, payment.expect);
    m_paymentDetails.insert(note, payment);
}

QHash<QString, TSoakLedger::TPayment> TSoakLedger::PaymentDetails() const
{
    QMutexLocker lock(&m_mutex);
    return m_paymentDetails;
}

void TSoakLedger::Failure(const QString &kind, const QString &message)
{
    QMutexLocker lock(&m_mutex);
    ++m_failures[kind + u": "_s + message];
}

void TSoakLedger::Violation(const QString &text)
{
    QMutexLocker lock(&m_mutex);
    m_violations.append(text);
}

QMap<QString, int> TSoakLedger::Failures() const
{
    QMutexLocker lock(&m_mutex);
    return m_failures;
}

QStringList TSoakLedger::Violations() const
{
    QMutexLocker lock(&m_mutex);
    return m_violations;
}

void TSoakLedger::Pause(int seats, const std::function<void()> &meanwhile)
{
    QMutexLocker lock(&m_mutex);
    m_paused = true;
    // Ended seats count as holding, so a pause never waits for a seat that will not call Hold
    // again. The 20 ms timeout lets `meanwhile` run even when no seat signals.
    while (m_holding + m_ended < seats) {
        m_held.wait(&m_mutex, 20);
        if (meanwhile) {
            // The mutex is released around `meanwhile`, so seats can still reach Hold and record
            // while the waiting thread handles its events.
            lock.unlock();
            meanwhile();
            lock.relock();
        }
    }
}

void TSoakLedger::Resume()
{
    QMutexLocker lock(&m_mutex);
    m_paused = false;
    m_resumed.wakeAll();
}

void TSoakLedger::Hold()
{
    QMutexLocker lock(&m_mutex);
    // Not paused: returns at once, so the seats run freely between operations.
    if (!m_paused)
        return;
    ++m_holding;
    m_held.wakeAll();
    // Loops on the flag, since a wait can end without Resume. m_holding stays raised while the
    // seat waits, so Pause sees it among the held seats.
    while (m_paused)
        m_resumed.wait(&m_mutex);
    --m_holding;
}

void TSoakLedger::SeatEnded()
{
    QMutexLocker lock(&m_mutex);
    ++m_ended;
    m_held.wakeAll();
}

void TSoakLedger::SetStatement(const QDate &date, const TStatement &statement)
{
    QMutexLocker lock(&m_mutex);
    m_statements.insert(date, statement);
}

QMap<QDate, TSoakLedger::TStatement> TSoakLedger::Statements() const
{
    QMutexLocker lock(&m_mutex);
    return m_statements;
}

void TSoakLedger::AddWithSymbol(int boarderId)
{
    QMutexLocker lock(&m_mutex);
    m_withSymbol.append(boarderId);
}

QList<int> TSoakLedger::WithSymbol() const
{
    QMutexLocker lock(&m_mutex);
    return m_withSymbol;
}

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
    m_payments.insert(note, expect);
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

void TSoakLedger::Count(const QString &kind, bool done)
{
    QMutexLocker lock(&m_mutex);
    ++(done ? m_done : m_failed)[kind];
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

QMap<QString, int> TSoakLedger::Done() const
{
    QMutexLocker lock(&m_mutex);
    return m_done;
}

QMap<QString, int> TSoakLedger::Failed() const
{
    QMutexLocker lock(&m_mutex);
    return m_failed;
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
    while (m_holding + m_ended < seats) {
        m_held.wait(&m_mutex, 20);
        if (meanwhile) {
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
    if (!m_paused)
        return;
    ++m_holding;
    m_held.wakeAll();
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

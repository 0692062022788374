#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <atomic>
#include <functional>

// What the seats of the soak share: the boarders made so far, the months whose orders were
// touched, what each payment the seats wrote must look like now, the document numbers given
// back by deletions, the counts per kind of operation, the failures and the violations seen.
// It also holds the seats still between two operations while the checks run.
class TSoakLedger
{
public:
    // How many rows a payment's note must name: Present after a save, Absent after its
    // deletion; a cut operation is settled by what is found after the reconnect.
    enum class TExpect { Absent = 0, Present = 1 };

    void AddBoarder(int boarderId);
    QList<int> Boarders() const;
    void Touch(int boarderId, const QDate &month);
    QSet<QPair<int, QDate>> Touched() const;

    void ExpectPayment(const QString &note, TExpect expect);
    QHash<QString, TExpect> Payments() const;
    void NumberGivenBack(int methodId, qint64 number);
    QSet<qint64> NumbersGivenBack(int methodId) const;

    void Count(const QString &kind, bool done);
    void Failure(const QString &kind, const QString &message);
    void Violation(const QString &text);
    QMap<QString, int> Done() const;
    QMap<QString, int> Failed() const;
    // Each distinct message with how often it was seen.
    QMap<QString, int> Failures() const;
    QStringList Violations() const;

    // One operation more; the total so far.
    long long Step() { return ++m_total; }
    long long Total() const { return m_total; }

    // The checks ask the seats to hold between two operations and wait until all do, running
    // `meanwhile` (the waiting thread's events: the router a seat may be waiting for).
    void Pause(int seats, const std::function<void()> &meanwhile = {});
    void Resume();
    // Called by a seat between two operations: waits while the checks run.
    void Hold();
    // A seat that has ended holds for good.
    void SeatEnded();

private:
    mutable QMutex m_mutex;
    QWaitCondition m_held;
    QWaitCondition m_resumed;
    bool m_paused = false;
    int m_holding = 0;
    int m_ended = 0;
    std::atomic<long long> m_total = 0;
    QList<int> m_boarders;
    QSet<QPair<int, QDate>> m_touched;
    QHash<QString, TExpect> m_payments;
    QHash<int, QSet<qint64>> m_givenBack;
    QMap<QString, int> m_done;
    QMap<QString, int> m_failed;
    QMap<QString, int> m_failures;
    QStringList m_violations;
};

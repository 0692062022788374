#pragma once

#include <QDate>
#include <QElapsedTimer>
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
// back by deletions, the outcome of every operation (and whether it overlapped the restart),
// the failures and the violations seen. It also holds the seats still between two operations
// while the checks run.
class TSoakLedger
{
public:
    TSoakLedger() { m_clock.start(); }

    // How many rows a payment's note must name: Present after a save, Absent after its
    // deletion; a cut operation is settled by what is found after the reconnect.
    enum class TExpect { Absent = 0, Present = 1 };
    // A payment as the seat wrote it: whose, how much, and whether it moves his account.
    struct TPayment
    {
        TExpect expect = TExpect::Absent;
        int boarderId = 0;
        qint64 hellers = 0;
        bool account = false;
    };
    // How an operation ended: done; refused with a reason the desk shows the operator; failed
    // with an error he would see for what another seat did at the same moment (or a write
    // lost); cut with the connection by the restart.
    enum class TResult { Done, Refused, Failed, Cut };

    void AddBoarder(int boarderId);
    QList<int> Boarders() const;
    // The group every seat and web client works on, half of the order edits: contention on
    // purpose. Never any seat's own.
    void SetShared(const QList<int> &boarders);
    QList<int> Shared() const;
    void Touch(int boarderId, const QDate &month);
    QSet<QPair<int, QDate>> Touched() const;

    void ExpectPayment(const QString &note, TExpect expect);
    void ExpectPayment(const QString &note, const TPayment &payment);
    QHash<QString, TExpect> Payments() const;
    QHash<QString, TPayment> PaymentDetails() const;
    // A bank statement a seat wrote: its credits by boarder, and whether they are paid now.
    struct TStatement
    {
        QList<QPair<int, qint64>> credits;
        bool paired = false;
    };
    void SetStatement(const QDate &date, const TStatement &statement);
    QMap<QDate, TStatement> Statements() const;
    // Boarders whose symbol is their id, so that a statement's credit finds them.
    void AddWithSymbol(int boarderId);
    QList<int> WithSymbol() const;
    void NumberGivenBack(int methodId, qint64 number);
    QSet<qint64> NumbersGivenBack(int methodId) const;

    void Count(const QString &kind, TResult result, bool inRestart);
    void Failure(const QString &kind, const QString &message);
    void Violation(const QString &text);
    // Per kind: done, refused, failed, cut, and failed or cut within the restart's window.
    struct TCounts
    {
        int done = 0;
        int refused = 0;
        int failed = 0;
        int cut = 0;
        int inRestart = 0;
        int Total() const { return done + refused + failed + cut; }
    };
    QMap<QString, TCounts> Counts() const;
    TCounts Sum() const;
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

    // Milliseconds since the soak began, on one clock for all threads.
    qint64 Now() const;
    // The server went down, and came up again.
    void RestartBegan();
    void RestartEnded();
    // Whether an operation from `start` to `end` (Now()) overlapped the restart or the time the
    // seats and the web server's workers need to find their connections gone and open new ones.
    bool InRestartWindow(qint64 start, qint64 end) const;
    // The restart's window, for the figures ("" without a restart).
    QString RestartWindowText() const;
    // An operation begun at `began` (Now()) was done: its writes are committed.
    void Done(qint64 began);
    // Milliseconds from the restart's end (the server answering again, or the writer node's
    // process gone) until the first operation begun after it was done; -1 when none was.
    qint64 FirstDoneAfterRestart() const;

private:
    mutable QMutex m_mutex;
    QWaitCondition m_held;
    QWaitCondition m_resumed;
    bool m_paused = false;
    int m_holding = 0;
    int m_ended = 0;
    std::atomic<long long> m_total = 0;
    QElapsedTimer m_clock;
    qint64 m_restartBegan = -1;
    qint64 m_restartEnded = -1;
    qint64 m_firstDoneAfterRestart = -1;
    QList<int> m_shared;
    QList<int> m_withSymbol;
    QMap<QDate, TStatement> m_statements;
    QHash<QString, TPayment> m_paymentDetails;
    QMap<QString, TCounts> m_counts;
    QList<int> m_boarders;
    QSet<QPair<int, QDate>> m_touched;
    QHash<QString, TExpect> m_payments;
    QHash<int, QSet<qint64>> m_givenBack;
    QMap<QString, int> m_failures;
    QStringList m_violations;
};

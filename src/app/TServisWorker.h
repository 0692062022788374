#pragma once

#include "TServisSession.h"

#include <QAtomicInteger>
#include <QObject>
#include <QThread>

#include <functional>
#include <memory>

class TDbConnection;

// The service editor's worker: a thread of its own with its own connection to the program's data
// source, set up as the program's, holding the editor's transaction (TServisSession). Every call
// returns at once; results come back through the signals, queued to the caller's thread, so the
// windows stay painted while a statement runs. One command at a time: calls made while Busy() are
// refused with Refused().
class TServisWorker : public QObject
{
    Q_OBJECT

public:
    // `model`: the connection whose data source, account and text conversion are copied.
    explicit TServisWorker(const TDbConnection &model, QObject *parent = nullptr);
    ~TServisWorker() override;

    // What runs on the worker's thread before changes become permanent (a commit of pending
    // changes, statements the server commits itself): the backup of the database, on the
    // worker's connection. A message back refuses the command, the transaction stays pending.
    using TBackupStep = std::function<QString(TDbConnection &connection, const QString &step)>;
    void SetBackupStep(TBackupStep step) { m_backupStep = std::move(step); }

    // Opens the connection on the worker's thread; answers with Opened().
    void Start();
    bool Busy() const { return m_busy.loadAcquire() != 0; }
    bool Pending() const { return m_pending.loadAcquire() != 0; }
    int PendingRows() const { return m_pendingRows.loadAcquire(); }

    void Show(const QString &text);
    void Execute(const QString &text, bool allowSelfCommitting = false);
    void ExecuteForEachRow(const QString &templateText, int column);
    void Commit();
    void Rollback();
    // Ends the running statement ("Přerušit") with KILL QUERY from a short second connection;
    // the run then fails and is taken back. False with the reason when it cannot be sent.
    bool Cancel(QString *error);

signals:
    void Opened(bool ok, const QString &error);
    void Finished(const TServisRun &run);
    void TransactionEnded(bool ok, const QString &error);
    // A statement that changed data, for the event log, which belongs to the caller's thread.
    void Changed(const QString &statement, int rows);
    void Progress(int done, int total);
    void Refused(const QString &message);

private:
    // Runs the work on the worker's thread; the work gives back its answer, sent once the
    // worker is free again.
    bool Post(const std::function<std::function<void()>()> &work);
    std::function<void()> Finish(const TServisRun &run);
    void Publish();

    // Runs the backup step; empty when there is none or it succeeded.
    QString BackupFirst(const QString &step);

    const TDbConnection &m_model;
    TBackupStep m_backupStep;
    QThread m_thread;
    QObject *m_context = nullptr;
    std::unique_ptr<TDbConnection> m_connection;
    std::unique_ptr<TServisSession> m_session;
    QAtomicInteger<int> m_busy = 0;
    QAtomicInteger<int> m_pending = 0;
    QAtomicInteger<int> m_pendingRows = 0;
    QAtomicInteger<qint64> m_connectionId = 0;
};

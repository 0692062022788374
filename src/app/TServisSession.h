#pragma once

#include "TSqlScript.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class TDbConnection;

// What one run of the service editor did.
struct TServisRun
{
    bool ok = true;
    // The refusal or failure, in Czech, naming the statement and the server's message.
    QString error;
    // The run was refused because it holds statements the server commits itself: the caller
    // asks the operator and runs again allowing them (with no pending changes).
    bool needsSelfCommitConfirmation = false;
    // Rows affected per statement (-1 for a reading one), in order, up to the failing one.
    QList<int> affected;
    // Rows changed by the whole run.
    int changedRows = 0;
    // The last result: its field names, the rows held (at most TServisSession::MaxRows) and the
    // number of rows the server sent.
    bool hasResult = false;
    QStringList fields;
    QList<QVariantList> rows;
    qint64 totalRows = 0;
    // The editor's transaction after the run.
    bool pending = false;
    int pendingRows = 0;
};
Q_DECLARE_METATYPE(TServisRun)

// The service editor's work on one connection, without windows or threads of its own: the
// technician's statements run inside the editor's transaction, each run under a savepoint, so a
// failing statement takes back its whole run and the changes wait for confirmation. The
// connection waits at most 10 s for rows other seats hold. Used on the editor's worker thread and
// by the command tool.
class TServisSession
{
public:
    static constexpr int MaxRows = 100000;
    static constexpr int LockWaitSeconds = 10;

    using TChangeLog = std::function<void(const QString &statement, int rows)>;
    using TProgress = std::function<void(int done, int total)>;

    explicit TServisSession(TDbConnection &connection);
    ~TServisSession();
    TServisSession(const TServisSession &) = delete;
    TServisSession &operator=(const TServisSession &) = delete;

    // Sets the lock wait and reads the connection's id for KillQuery; false with the reason.
    bool Prepare(QString *error);
    qint64 ConnectionId() const { return m_connectionId; }

    // Every statement that changed data (or may have) is told here once it succeeded.
    void SetChangeLog(const TChangeLog &log) { m_changeLog = log; }
    void SetProgress(const TProgress &progress) { m_progress = progress; }

    // Reading statements only ("Zobrazit"); inside the pending transaction when there is one.
    TServisRun Show(const QString &text);
    // The statements of the text ("Provést"). Statements the server commits itself are refused
    // unless allowed, and always while changes are pending; once allowed they run outside the
    // transaction and cannot be taken back.
    TServisRun Execute(const QString &text, bool allowSelfCommitting = false);
    TServisRun ExecuteStatements(const QStringList &statements, bool allowSelfCommitting = false);
    // One statement per held row of the last result: the template with the row's value of the
    // column as %0:s, escaped ("Spustit").
    TServisRun ExecuteForEachRow(const QString &templateText, int column);

    bool Pending() const { return m_pending; }
    int PendingRows() const { return m_pendingRows; }
    bool Commit(QString *error);
    bool Rollback(QString *error);

    // The last result, as ExecuteForEachRow uses it.
    const QStringList &Fields() const { return m_fields; }
    const QList<QVariantList> &Rows() const { return m_rows; }

    // Ends the statement running on the connection with that id, from a short connection of the
    // calling thread to the same data source.
    static bool KillQuery(const TDbConnection &model, qint64 connectionId, QString *error);

private:
    bool RunOne(const QString &statement, TServisRun &run, QString *error);
    bool RunPlain(const QString &statement, QString *error);
    void Finish(TServisRun &run) const;

    TDbConnection &m_connection;
    qint64 m_connectionId = 0;
    bool m_pending = false;
    int m_pendingRows = 0;
    bool m_inTransaction = false;
    QStringList m_fields;
    QList<QVariantList> m_rows;
    TChangeLog m_changeLog;
    TProgress m_progress;
};

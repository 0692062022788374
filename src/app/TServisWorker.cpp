/*
 * Runs a TServisSession on a thread of its own: the constructor starts the thread with a context
 * object living on it, and Post queues each command's work to that object. m_busy admits one
 * command at a time; the work returns an answer that emits the result signal after Publish has
 * copied the pending state into atomics readable from any thread. Start must run first, cloning
 * the connection on the worker thread and creating the session; until then commands answer as not
 * connected.
 */
#include "TServisWorker.h"

#include "data/TDbConnection.h"

using namespace Qt::StringLiterals;

TServisWorker::TServisWorker(const TDbConnection &model, QObject *parent)
    : QObject(parent)
    , m_model(model)
{
    // TServisRun travels through queued signals, which requires its registration.
    qRegisterMetaType<TServisRun>();
    m_thread.setObjectName(u"servis"_s);
    // The context has no parent so it can be moved to the thread; it is deleted after the thread's
    // event loop ends.
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

TServisWorker::~TServisWorker()
{
    // What the operator did not confirm is rolled back with the session, on the thread that
    // owns the connection.
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_session.reset();
            m_connection.reset();
        },
        Qt::BlockingQueuedConnection);
    // The thread is stopped only after the blocking call returned, so the context was still there
    // to run the teardown.
    m_thread.quit();
    m_thread.wait();
}

namespace {

// Gives each answer the one type std::function<void()>, so every return of a work lambda agrees.
std::function<void()> Answer(std::function<void()> answer)
{
    return answer;
}

TServisRun NotConnected()
{
    TServisRun run;
    run.ok = false;
    run.error = u"Servisní připojení k databázi není otevřeno."_s;
    return run;
}

} // namespace

bool TServisWorker::Post(const std::function<std::function<void()>()> &work)
{
    // Claims the worker atomically; a second call while busy is refused without being queued.
    if (!m_busy.testAndSetAcquire(0, 1)) {
        emit Refused(u"Předchozí příkaz ještě běží."_s);
        return false;
    }
    QMetaObject::invokeMethod(
        m_context,
        [this, work] {
            // The state is published and the worker free again before the answer goes out, so
            // the receiver may send the next command at once.
            const std::function<void()> answer = work();
            Publish();
            m_busy.storeRelease(0);
            answer();
        },
        Qt::QueuedConnection);
    return true;
}

void TServisWorker::Publish()
{
    m_pending.storeRelease(m_session && m_session->Pending() ? 1 : 0);
    m_pendingRows.storeRelease(m_session ? m_session->PendingRows() : 0);
}

void TServisWorker::Start()
{
    Post([this] {
        // An earlier session goes first, and with it any changes it left pending.
        m_session.reset();
        m_connection = m_model.CloneForThisThread();
        QString error;
        if (!m_connection->IsOpen()) {
            error = m_connection->LastError();
            return Answer([this, error] { emit Opened(false, error); });
        }
        m_session = std::make_unique<TServisSession>(*m_connection);
        if (!m_session->Prepare(&error)) {
            m_session.reset();
            return Answer([this, error] { emit Opened(false, error); });
        }
        // Published for Cancel, which reads it from the caller's thread.
        m_connectionId.storeRelease(m_session->ConnectionId());
        // These callbacks emit on the worker thread; receivers on other threads get them queued.
        m_session->SetChangeLog([this](const QString &statement, int rows) {
            emit Changed(statement, rows);
        });
        m_session->SetProgress([this](int done, int total) { emit Progress(done, total); });
        return Answer([this] { emit Opened(true, {}); });
    });
}


std::function<void()> TServisWorker::Finish(const TServisRun &run)
{
    return [this, run] { emit Finished(run); };
}

void TServisWorker::Show(const QString &text)
{
    Post([this, text] { return Finish(m_session ? m_session->Show(text) : NotConnected()); });
}

QString TServisWorker::BackupFirst(const QString &step)
{
    if (!m_backupStep || !m_connection)
        return {};
    return m_backupStep(*m_connection, step);
}

void TServisWorker::Execute(const QString &text, bool allowSelfCommitting)
{
    Post([this, text, allowSelfCommitting] {
        // Allowed, such a statement commits whatever is pending and cannot be taken back.
        if (allowSelfCommitting && m_session) {
            // A refused backup ends the command before any statement runs.
            if (const QString refusal = BackupFirst(u"příkaz servisního editoru, který nelze vrátit"_s);
                !refusal.isEmpty()) {
                TServisRun run;
                run.ok = false;
                run.error = refusal;
                return Finish(run);
            }
        }
        return Finish(m_session ? m_session->Execute(text, allowSelfCommitting) : NotConnected());
    });
}

void TServisWorker::ExecuteForEachRow(const QString &templateText, int column)
{
    Post([this, templateText, column] {
        return Finish(m_session ? m_session->ExecuteForEachRow(templateText, column)
                               : NotConnected());
    });
}

void TServisWorker::Commit()
{
    Post([this] {
        // The backup runs only when there is something to commit.
        if (m_session && m_session->Pending()) {
            if (const QString refusal = BackupFirst(u"potvrzení změn servisního editoru"_s);
                !refusal.isEmpty())
                return Answer([this, refusal] { emit TransactionEnded(false, refusal); });
        }
        QString error;
        // Without a session there is nothing to commit, which counts as success.
        const bool ok = !m_session || m_session->Commit(&error);
        return Answer([this, ok, error] { emit TransactionEnded(ok, error); });
    });
}

void TServisWorker::Rollback()
{
    Post([this] {
        QString error;
        const bool ok = !m_session || m_session->Rollback(&error);
        return Answer([this, ok, error] { emit TransactionEnded(ok, error); });
    });
}

bool TServisWorker::Cancel(QString *error)
{
    // Runs on the caller's thread; nothing is sent while idle or before Prepare supplied an id.
    const qint64 id = m_connectionId.loadAcquire();
    if (!Busy() || id == 0)
        return true;
    return TServisSession::KillQuery(m_model, id, error);
}

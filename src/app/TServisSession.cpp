/*
 * Runs the service editor's statements on one connection and keeps the editor's transaction open
 * between runs. Show refuses any text that holds a non-reading statement and passes the rest to
 * ExecuteStatements, which takes one of three paths: self-committing statements run one by one
 * outside any transaction, reading alone with nothing open runs plainly, and everything else runs
 * inside the transaction under a savepoint. RunOne appends each statement's outcome to the
 * TServisRun, and Finish copies the pending state into every run returned. m_fields and m_rows
 * keep the last result for ExecuteForEachRow.
 */
#include "TServisSession.h"

#include "data/OdbcResultReader.h"
#include "data/TDbConnection.h"
#include "data/TFormat.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

// One fixed name: each transactional run sets it anew and releases it on success.
const QString kSavepoint = u"servis_beh"_s;

// Prefers the server's own message text; when the driver gives none, the reader's diagnostic of
// the query is used instead.
QString ServerMessage(QSqlQuery &query)
{
    QString text = query.lastError().databaseText().trimmed();
    if (text.isEmpty())
        text = OdbcResultReader::Diagnostic(query);
    return text;
}

// Collapses whitespace and cuts long statements for error texts, e.g. a 500-character statement
// shows as its first 200 characters and an ellipsis.
QString Shortened(const QString &statement)
{
    const QString flat = statement.simplified();
    return flat.size() > 200 ? flat.left(200) + u"…"_s : flat;
}

} // namespace

TServisSession::TServisSession(TDbConnection &connection)
    : m_connection(connection)
{
}

TServisSession::~TServisSession()
{
    // Nothing the operator did not confirm is kept.
    if (m_inTransaction) {
        QString ignored;
        Rollback(&ignored);
    }
}

bool TServisSession::Prepare(QString *error)
{
    if (!m_connection.IsOpen()) {
        *error = m_connection.LastError();
        return false;
    }
    // The lock wait is per session, so a row another seat holds makes the statement fail after
    // LockWaitSeconds instead of waiting indefinitely.
    if (!RunPlain(FormatSql(u"SET SESSION innodb_lock_wait_timeout = %0:d"_s, {LockWaitSeconds}),
                  error))
        return false;
    QSqlQuery query(m_connection.Database());
    // The id is what KillQuery targets from a second connection; until this succeeds it stays 0
    // and the worker's Cancel sends nothing.
    if (!query.exec(u"SELECT CONNECTION_ID()"_s) || !query.next()) {
        *error = ServerMessage(query);
        return false;
    }
    m_connectionId = query.value(0).toLongLong();
    return true;
}

// Unlike RunOne, the text is not passed through ToWire; it is used only for the fixed statements
// the session builds itself.
bool TServisSession::RunPlain(const QString &statement, QString *error)
{
    QSqlQuery query(m_connection.Database());
    if (query.exec(statement))
        return true;
    *error = ServerMessage(query);
    return false;
}

bool TServisSession::RunOne(const QString &statement, TServisRun &run, QString *error)
{
    QSqlQuery query(m_connection.Database());
    // Forward-only, so the rows are read once as they come instead of being cached on the client.
    query.setForwardOnly(true);
    if (!query.exec(m_connection.ToWire(statement))) {
        *error = ServerMessage(query);
        return false;
    }
    if (!query.isSelect()) {
        // The driver may report -1 when it does not know the count; callers clamp it with qMax(0,
        // ...).
        const int rows = query.numRowsAffected();
        run.affected.append(rows);
        return true;
    }
    // A reading statement replaces any result held from an earlier statement of the same run, so
    // only the last result is kept.
    run.affected.append(-1);
    run.hasResult = true;
    run.fields.clear();
    run.rows.clear();
    run.totalRows = 0;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        run.fields.append(m_connection.FromWire(record.fieldName(i)));
    while (query.next()) {
        ++run.totalRows;
        // Counting goes on past the limit so totalRows tells how many the server sent, e.g. 150000
        // rows give totalRows 150000 with 100000 held.
        if (run.rows.size() >= MaxRows)
            continue;
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i) {
            if (query.isNull(i)) {
                row.append(QVariant());
                continue;
            }
            QVariant value = query.value(i);
            // Only strings are converted from the connection's encoding; numbers and dates are
            // kept as the driver gives them.
            if (value.typeId() == QMetaType::QString)
                value = m_connection.FromWire(value.toString());
            row.append(value);
        }
        run.rows.append(row);
    }
    // A statement ended while its rows were read (KILL QUERY, a lost connection) is a failure.
    if (query.lastError().isValid()) {
        *error = ServerMessage(query);
        return false;
    }
    return true;
}

// Every exit path calls this, refusals included, so the caller always sees the transaction state
// after the run.
void TServisSession::Finish(TServisRun &run) const
{
    run.pending = m_pending;
    run.pendingRows = m_pendingRows;
}

TServisRun TServisSession::Show(const QString &text)
{
    // All statements are checked before any runs, so one changing statement refuses the whole
    // text.
    const QStringList statements = TSqlScript::Split(text);
    for (const QString &statement : statements) {
        if (TSqlScript::Classify(statement) != TStatementKind::Reading) {
            TServisRun run;
            run.ok = false;
            run.error = u"Příkaz mění data, použijte Provést (F6)."_s;
            Finish(run);
            return run;
        }
    }
    return ExecuteStatements(statements);
}

TServisRun TServisSession::Execute(const QString &text, bool allowSelfCommitting)
{
    return ExecuteStatements(TSqlScript::Split(text), allowSelfCommitting);
}

TServisRun TServisSession::ExecuteStatements(const QStringList &statements,
                                             bool allowSelfCommitting)
{
    TServisRun run;
    bool selfCommitting = false;
    bool changing = false;
    for (const QString &statement : statements) {
        const TStatementKind kind = TSqlScript::Classify(statement);
        // One self-committing statement anywhere sends the whole run down that path.
        selfCommitting = selfCommitting || kind == TStatementKind::SelfCommitting;
        changing = changing || kind != TStatementKind::Reading;
    }
    const auto fail = [&](int index, const QString &message) {
        run.ok = false;
        // Numbers statements from one, e.g. a failure in the third of five reads "Příkaz 3 z 5".
        run.error = FormatText(u"Příkaz %0:d z %1:d selhal: %2:s\n%3:s"_s,
                               {index + 1, int(statements.size()), Shortened(statements.at(index)),
                                message});
    };

    if (selfCommitting) {
        // Checked before asking the operator: such a statement would make the pending changes
        // permanent.
        if (m_pending) {
            run.ok = false;
            run.error = u"Příkaz nelze vrátit zpět. Nejprve potvrďte nebo vraťte neuložené změny."_s;
            Finish(run);
            return run;
        }
        if (!allowSelfCommitting) {
            run.ok = false;
            run.needsSelfCommitConfirmation = true;
            run.error = u"Příkaz nelze vrátit zpět. Opravdu provést ?"_s;
            Finish(run);
            return run;
        }
        // Outside the editor's transaction: each statement stands on its own.
        for (int i = 0; i < statements.size(); ++i) {
            if (m_progress)
                m_progress(i, int(statements.size()));
            QString error;
            if (!RunOne(statements.at(i), run, &error)) {
                fail(i, error);
                break;
            }
            // Each non-reading statement is logged at once because it already stands committed; a
            // later failure does not undo it. The held result is not replaced on this path.
            if (TSqlScript::Classify(statements.at(i)) != TStatementKind::Reading) {
                run.changedRows += qMax(0, run.affected.constLast());
                if (m_changeLog)
                    m_changeLog(statements.at(i), run.affected.constLast());
            }
        }
        Finish(run);
        return run;
    }

    // Reading alone with nothing pending needs no transaction.
    if (!changing && !m_inTransaction) {
        // A failure stops here at that statement; results of earlier statements stay in the run.
        for (int i = 0; i < statements.size(); ++i) {
            QString error;
            if (!RunOne(statements.at(i), run, &error)) {
                fail(i, error);
                break;
            }
        }
        if (run.hasResult) {
            m_fields = run.fields;
            m_rows = run.rows;
        }
        Finish(run);
        return run;
    }

    QString error;
    // Whether this run opened the transaction decides, on failure, between a full rollback and
    // going back to the savepoint.
    const bool began = !m_inTransaction;
    if (began) {
        if (!m_connection.Transaction()) {
            run.ok = false;
            run.error = u"Transakci nelze zahájit: "_s + m_connection.LastError();
            Finish(run);
            return run;
        }
        m_inTransaction = true;
    }
    // The savepoint marks the start of this run, so a failing statement takes back only this run
    // and keeps earlier pending changes.
    if (!RunPlain(u"SAVEPOINT "_s + kSavepoint, &error)) {
        run.ok = false;
        run.error = u"Transakci nelze zahájit: "_s + error;
        if (began) {
            QString ignored;
            Rollback(&ignored);
        }
        Finish(run);
        return run;
    }
    // Changes are reported to the change log only after the whole run succeeded, since a failure
    // takes them back.
    QList<std::pair<QString, int>> changed;
    bool failed = false;
    for (int i = 0; i < statements.size(); ++i) {
        if (m_progress)
            m_progress(i, int(statements.size()));
        if (!RunOne(statements.at(i), run, &error)) {
            fail(i, error);
            failed = true;
            break;
        }
        if (TSqlScript::Classify(statements.at(i)) == TStatementKind::Changing) {
            run.changedRows += qMax(0, run.affected.constLast());
            changed.append({statements.at(i), run.affected.constLast()});
        }
    }
    if (failed) {
        // Nothing of the failed run survives, so it reports no changed rows.
        run.changedRows = 0;
        QString rollbackError;
        if (began) {
            Rollback(&rollbackError);
        } else if (!RunPlain(u"ROLLBACK TO SAVEPOINT "_s + kSavepoint, &rollbackError)) {
            // The server has already ended the transaction (a deadlock takes it back whole):
            // the earlier changes are gone too, and the operator must know.
            QString ignored;
            Rollback(&ignored);
            run.error += u"\nServer vrátil celou transakci, neuložené změny dřívějších příkazů jsou ztraceny."_s;
        }
        Finish(run);
        return run;
    }
    // The result of the release is not checked; the run's changes stay pending either way.
    RunPlain(u"RELEASE SAVEPOINT "_s + kSavepoint, &error);
    if (run.hasResult) {
        m_fields = run.fields;
        m_rows = run.rows;
    }
    if (!changed.isEmpty()) {
        m_pending = true;
        // Accumulates across runs until Commit or Rollback, e.g. runs changing 3 and then 5 rows
        // leave 8 pending.
        m_pendingRows += run.changedRows;
        if (m_changeLog) {
            for (const auto &[statement, rows] : changed)
                m_changeLog(statement, rows);
        }
    } else if (began) {
        // Nothing changed: the locks a reading statement took are not kept.
        QString ignored;
        Rollback(&ignored);
    }
    Finish(run);
    return run;
}

TServisRun TServisSession::ExecuteForEachRow(const QString &templateText, int column)
{
    TServisRun run;
    const auto refuse = [&](const QString &message) {
        run.ok = false;
        run.error = message;
        Finish(run);
        return run;
    };
    // The column must index the fields of the last result this session kept.
    if (column < 0 || column >= m_fields.size())
        return refuse(u"Vyberte pole posledního výsledku."_s);
    // With the limit reached the held rows may be only part of the result, so the run is refused
    // rather than acting on a cut list.
    if (m_rows.size() >= MaxRows)
        return refuse(FormatText(u"Výsledek má víc než %0:d řádků; zužte dotaz."_s, {MaxRows}));
    if (TSqlScript::Classify(templateText) == TStatementKind::SelfCommitting)
        return refuse(u"Úpravy nad řádky výsledku smějí jen měnit data (INSERT, UPDATE, DELETE)."_s);
    QStringList statements;
    statements.reserve(m_rows.size());
    for (const QVariantList &row : std::as_const(m_rows))
        statements.append(FormatSql(templateText, {TFmtArg::FromVariant(row.value(column))}));
    if (statements.isEmpty())
        return refuse(u"Žádný výsledek..."_s);
    // The held result stays what it was: the grid returns to its first row.
    const QStringList fields = m_fields;
    const QList<QVariantList> rows = m_rows;
    // ExecuteStatements would otherwise replace the held result with whatever the generated
    // statements return.
    run = ExecuteStatements(statements);
    m_fields = fields;
    m_rows = rows;
    return run;
}

bool TServisSession::Commit(QString *error)
{
    if (!m_inTransaction)
        return true;
    // The flags are cleared before the commit is tried, so the session treats the transaction as
    // ended whether or not the commit succeeds.
    m_inTransaction = false;
    m_pending = false;
    m_pendingRows = 0;
    if (!m_connection.Commit()) {
        *error = u"Změny nelze potvrdit, byly vráceny: "_s + m_connection.LastError();
        return false;
    }
    return true;
}

bool TServisSession::Rollback(QString *error)
{
    if (!m_inTransaction)
        return true;
    // As in Commit, the session counts nothing as pending afterwards, even when the rollback
    // fails.
    m_inTransaction = false;
    m_pending = false;
    m_pendingRows = 0;
    if (!m_connection.Rollback()) {
        *error = u"Změny nelze vrátit: "_s + m_connection.Database().lastError().text();
        return false;
    }
    return true;
}

bool TServisSession::KillQuery(const TDbConnection &model, qint64 connectionId, QString *error)
{
    // A separate connection is needed because the session's own is busy with the statement; the
    // clone belongs to the calling thread and is closed on return.
    const std::unique_ptr<TDbConnection> killer = model.CloneForThisThread();
    if (!killer->IsOpen()) {
        *error = killer->LastError();
        return false;
    }
    QSqlQuery query(killer->Database());
    if (!query.exec(FormatSql(u"KILL QUERY %0:d"_s, {connectionId}))) {
        *error = ServerMessage(query);
        return false;
    }
    return true;
}

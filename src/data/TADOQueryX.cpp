/*
 * An in-memory dataset over a database connection: Open runs the statement through RunOn, reads
 * every row through OdbcResultReader into m_fields and m_rows, and all later navigation, value
 * access and sorting work on those rows without reading again. Edits go into m_editBuffer with
 * per-column m_changed flags; Post hands them to WriteRow, which groups changed columns by source
 * table, rereads and compares the locked row, and builds the statements with TRowStatements inside
 * a TTransaction. RunOn is the single execution path: it refuses work on a cut transaction, reruns
 * retryable failures outside a transaction and reconnects for read-only statements. Each run
 * resets its log fields, records time and error, writes the log and reports failures through
 * ReportError.
 */
#include "TADOQueryX.h"

#include "base/TCanteenClock.h"
#include "TUnitOfWork.h"

#include "OdbcIntegerReader.h"
#include "OdbcResultReader.h"
#include "TRowStatements.h"
#include "TStatementPackets.h"
#include "TBackgroundWork.h"
#include "TDbConnection.h"
#include "TTransaction.h"
#include "TQueryNotifier.h"
#include "TServerErrors.h"
#include "base/FileRoutines.h"
#include "base/PrefixSearch.h"
#include "base/ProgramLocale.h"
#include "base/TDialogs.h"
#include "base/TProgram.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <numeric>

#include <sql.h>
#include <sqlext.h>

namespace {

// The primary key columns of a table, read once per connection and table.
QStringList PrimaryKey(TDbConnection &connection, const QString &table)
{
    // The cache is shared by all threads for the life of the process; the mutex guards only lookup
    // and insert, not the SHOW KEYS query, so two threads may read the same key and the second
    // insert stores the same list again.
    static QMutex mutex;
    static QHash<QString, QStringList> cache;
    // Keyed by the connection's source and the lowercased table, so "Orders" and "orders" share
    // one entry.
    const QString cacheKey = connection.Source() + u'\n' + table.toLower();
    {
        QMutexLocker lock(&mutex);
        const auto it = cache.constFind(cacheKey);
        if (it != cache.constEnd())
            return *it;
    }
    QStringList columns;
    QSqlQuery query(connection.Database());
    // Backticks are removed from the table name so it stays inside the quoting around it.
    if (query.exec(QStringLiteral("SHOW KEYS FROM `%1` WHERE Key_name = 'PRIMARY'")
                       .arg(QString(table).remove(u'`')))) {
        const int column = query.record().indexOf(QStringLiteral("Column_name"));
        while (query.next())
            columns.append(query.value(column).toString());
    }
    // A failed SHOW KEYS caches an empty list as well, which the row statements then meet as a
    // table without a primary key.
    QMutexLocker lock(&mutex);
    cache.insert(cacheKey, columns);
    return columns;
}

// Qt refuses an empty statement without an error text; a failure must never read as success.
QString FailureText(const QSqlQuery &query)
{
    const QString text = query.lastError().text();
    return text.trimmed().isEmpty() ? QStringLiteral("Prázdný nebo neplatný příkaz SQL.") : text;
}

// A statement that only reads and keeps no state of the session, so that it may run once more
// on a connection opened again: not one that writes (it may have run before the connection
// broke), nor one that reads what the lost session held (the last insert's key, variables).
bool RunsAgainSafely(const QString &text)
{
    static const QRegularExpression reads(
        QStringLiteral("^(?:\\s|--[^\\n]*\\n|/\\*[\\s\\S]*?\\*/|\\()*(?:SELECT|WITH|SHOW|DESC|DESCRIBE|EXPLAIN)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // A match anywhere in the text rules out a rerun, string literals included: "SELECT * FROM t
    // WHERE mail LIKE '%@%'" is not run again.
    static const QRegularExpression session(
        QStringLiteral("LAST_INSERT_ID|FOUND_ROWS|ROW_COUNT|GET_LOCK|@|\\bINTO\\b|FOR\\s+UPDATE"),
        QRegularExpression::CaseInsensitiveOption);
    return reads.match(text).hasMatch() && !session.match(text).hasMatch();
}

// A procedure commits its statements one by one: refused halfway, it is no whole to run again.
bool IsProcedureCall(const QString &text)
{
    static const QRegularExpression call(QStringLiteral("^\\s*CALL\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return call.match(text).hasMatch();
}

// Runs the statement text (with its bound values) on the query. A connection the server has
// closed is opened again: a statement that may run again then does so once on a new query;
// any other is reported as not done. Refused values are said in the operator's words.
bool RunOn(TDbConnection &connection, QSqlQuery &query, const QString &text,
           const QVariantList &bound, QString *error)
{
    if (connection.TransactionCut() || connection.LocksLost()) {
        // Nothing more of an action whose work (or whose named lock) went with the connection.
        *error = TServerErrors::LostText();
        return false;
    }
    connection.CheckAfterIdle();
    int repeats = 0;
    // attempt counts every pass of the loop and repeats only the reruns after a retryable code; a
    // rerun after a lost connection happens only on the very first pass, so it comes at most once.
    for (int attempt = 0;; ++attempt) {
        bool ok = false;
        // Without bound values the text runs directly; with them it is prepared and each value
        // bound in order to the next positional placeholder. A failed prepare leaves ok false and
        // goes through the same error handling.
        if (bound.isEmpty()) {
            ok = query.exec(connection.ToWire(text));
        } else if (query.prepare(connection.ToWire(text))) {
            for (const QVariant &value : bound)
                query.addBindValue(value);
            ok = query.exec();
        }
        if (ok) {
            connection.Used();
            return true;
        }
        const int code = TServerErrors::Code(query.lastError());
        // The server code is noted on the connection before any branch below, so a later check of
        // the connection's last code sees this failure.
        connection.NoteServerCode(code);
        // A statement of its own (no transaction open) is a unit of work by itself: the server
        // undid all of it when it gave it up for another seat's, so it runs again as a unit would.
        if (TUnitOfWork::IsRetryable(code) && connection.TransactionDepth() == 0
            && repeats < TUnitOfWork::kRuns - 1 && !IsProcedureCall(text)) {
            // The pause gets the number of the coming run, so the first rerun is run 2; with the
            // repeats limit the statement runs at most kRuns times in all.
            TUnitOfWork::PauseBeforeRun(++repeats + 1);
            // The failed query object is replaced by a fresh one on the connection; forward-only
            // has to be set again on the new object.
            query = QSqlQuery(connection.Database());
            query.setForwardOnly(true);
            continue;
        }
        if (TServerErrors::IsLostConnection(code)
            || (TServerErrors::MayBeLost(code) && !connection.Answers())) {
            // Recovery is tried even for a statement that may not run again, so the connection is
            // back for the next call; that statement is still reported as lost.
            if (connection.RecoverLostConnection() && attempt == 0 && RunsAgainSafely(text)) {
                query = QSqlQuery(connection.Database());
                query.setForwardOnly(true);
                continue;
            }
            *error = TServerErrors::LostText();
            return false;
        }
        *error = TServerErrors::Text(code, FailureText(query), text, connection.Database());
        return false;
    }
}

// Why a statement cannot run: the connection's own failure, or that there is none.
QString NotConnectedText(const TDbConnection *connection)
{
    const QString error = connection ? connection->LastError() : QString();
    return error.isEmpty() ? QStringLiteral("Databáze není připojena.") : error;
}

} // namespace

void ShowErrorFromAnyThread(const QString &message)
{
    // A widget shown from a worker thread would crash; the worker goes on with its failure.
    TBackgroundWork::OnUserInterfaceThread([message] { ShowError(message); });
}

TADOQueryX::TADOQueryX(QObject *owner, const QString &name)
    : QObject(owner)
{
    setObjectName(name);
    // Creation is announced without the query pointer.
    TQueryNotifier::Instance().Post(TQueryNotifier::Created, nullptr, 0);
}

TADOQueryX::~TADOQueryX() = default;

TDbConnection *TADOQueryX::Connection() const
{
    // Without an explicit connection the query takes the calling thread's connection, so one
    // object used from two threads runs on two connections.
    return m_connection ? m_connection : TDbConnection::ForCurrentThread();
}

void TADOQueryX::ResetLastRun()
{
    // A record count of -1 stands for no count yet; every run sets it.
    m_elapsedMs = 0;
    m_lastError.clear();
    m_succeeded = true;
    m_lastRecordCount = -1;
}

void TADOQueryX::ReportError(const QString &message)
{
    // A deadlock or lock wait inside a unit of work that will run again is no news for the
    // operator; only its last failure is.
    const TDbConnection *connection = Connection();
    if (connection && connection->QuietRetry()
        && TUnitOfWork::IsRetryable(connection->LastServerCode()))
        return;
    if (m_showErrors)
        ShowErrorFromAnyThread(message);
}

void TADOQueryX::WriteLog()
{
    // OnLog fires for every run; the file log below is written only in service mode.
    emit OnLog(this, m_elapsedMs, m_lastError, m_sql, m_lastRecordCount, m_succeeded);
    if (!TProgram::ServiceMode())
        return;
    const QString folder = TProgram::Folder() + QStringLiteral("LOGS/");
    QDir().mkpath(folder);
    const QString rule = QStringLiteral("#");
    // Each query name has its own file under LOGS, so queries sharing a name share a file; RECORDS
    // shows n/a while no result set is active.
    const QString entry =
        rule + QString(58, u'+') + QStringLiteral("\r\n#Command : '") + objectName()
        + QStringLiteral("'\r\n#Date / Time : ")
        + TCanteenClock::Now().toString(u"dd.MM.yyyy / hh:mm:ss")
        + QStringLiteral("\r\n#OpenTime : ") + QString::number(m_elapsedMs) + QStringLiteral(" ms (")
        + ProgramLocale().toString(m_elapsedMs / 1000.0, 'g', 15)
        + QStringLiteral(" s)\r\n#RECORDS  : ")
        + (Active() ? QString::number(m_lastRecordCount) : QStringLiteral("n/a"))
        + QStringLiteral("\r\n#ERROR  : '") + m_lastError + QStringLiteral("'\r\n#")
        + QString(58, u'*') + QStringLiteral("\r\n#CommandText : \r\n\r\n") + m_sql
        + QStringLiteral("\r\n#") + QString(58, u'-');
    AppendLine(folder + objectName() + QStringLiteral(".log"), entry);
}

bool TADOQueryX::RunOpen()
{
    TDbConnection *connection = Connection();
    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!connection || !connection->EnsureOpen()) {
        error = NotConnectedText(connection);
    } else {
        QSqlQuery query(connection->Database());
        query.setForwardOnly(true);
        // A statement that ran but whose rows could not be read leaves error set; its rows are
        // dropped here and its fields below.
        if (RunOn(*connection, query, m_sql, {}, &error)
            && !OdbcResultReader::Read(query, *connection, m_fields, m_rows, &error))
            m_rows.clear();
    }
    m_elapsedMs = int(timer.elapsed());
    // Any failure, in connecting, running or reading, leaves the dataset inactive with no fields
    // or rows, no current row, and both BOF and EOF set.
    if (!error.isEmpty()) {
        m_fields.clear();
        m_rows.clear();
        m_state = TDataSetState::Inactive;
        m_lastError = error;
        m_succeeded = false;
        m_current = -1;
        m_bof = m_eof = true;
        WriteLog();
        ReportError(error);
        return false;
    }
    m_state = TDataSetState::Browse;
    m_lastRecordCount = int(m_rows.size());
    // The first row becomes current, or none when the result is empty.
    SetCurrent(m_rows.isEmpty() ? -1 : 0);
    WriteLog();
    return true;
}

bool TADOQueryX::Open()
{
    // Opening an active query closes it first, so the close signals fire and unposted edits are
    // dropped, not posted.
    if (Active())
        Close();
    ResetLastRun();
    // A fresh open forgets the previous sort; Requery keeps it.
    m_sortField.clear();
    m_sortDescending = false;
    emit BeforeOpen();
    TQueryNotifier::Instance().Post(TQueryNotifier::BeforeOpen, this, 0);
    const bool ok = RunOpen();
    emit RowsChanged();
    // AfterOpen is posted on failure too, with 0 rows.
    TQueryNotifier::Instance().Post(TQueryNotifier::AfterOpen, this, ok ? m_lastRecordCount : 0);
    emit AfterOpen();
    return ok;
}

// Reads the named integer columns straight into the caller's flat list, row after row, without
// filling m_rows; the query itself stays closed.
bool TADOQueryX::ReadIntegers(const QStringList &columns, QList<qint64> &values)
{
    if (Active())
        Close();
    ResetLastRun();
    TQueryNotifier::Instance().Post(TQueryNotifier::BeforeOpen, this, 0);
    TDbConnection *connection = Connection();
    QElapsedTimer timer;
    timer.start();
    // before marks where this read's values begin, so a failure cuts the list back to exactly what
    // the caller passed in.
    const qsizetype before = values.size();
    QString error;
    if (!connection || !connection->EnsureOpen()) {
        error = NotConnectedText(connection);
    } else {
        QSqlQuery query(connection->Database());
        query.setForwardOnly(true);
        if (RunOn(*connection, query, m_sql, {}, &error))
            OdbcIntegerReader::Read(query, columns, values, &error);
    }
    m_elapsedMs = int(timer.elapsed());
    const bool ok = error.isEmpty();
    if (ok) {
        // The row count is the number of new values over the column count: 12 values appended for
        // 3 columns give 4 rows.
        m_lastRecordCount =
            columns.isEmpty() ? 0 : int((values.size() - before) / columns.size());
    } else {
        values.resize(before);
        m_lastError = error;
        m_succeeded = false;
    }
    WriteLog();
    if (!ok)
        ReportError(error);
    TQueryNotifier::Instance().Post(TQueryNotifier::AfterOpen, this, ok ? m_lastRecordCount : 0);
    return ok;
}

int TADOQueryX::Execute()
{
    ResetLastRun();
    TDbConnection *connection = Connection();
    QElapsedTimer timer;
    timer.start();
    // The rows-affected count stays -1 when there is no connection or the run fails.
    int result = -1;
    QString error;
    if (!connection || !connection->EnsureOpen()) {
        error = NotConnectedText(connection);
    } else {
        QSqlQuery query(connection->Database());
        query.setForwardOnly(true);
        if (RunOn(*connection, query, m_sql, m_bound, &error))
            result = query.numRowsAffected();
    }
    if (!error.isEmpty()) {
        m_lastError = error;
        m_succeeded = false;
        m_elapsedMs = int(timer.elapsed());
        WriteLog();
        ReportError(error);
        result = -1;
        m_lastRecordCount = 0;
    } else {
        m_lastRecordCount = result;
    }
    m_elapsedMs = int(timer.elapsed());
    WriteLog();
    return result;
}

namespace {

} // namespace

// Sends the statements in packets and gives one result per statement: rows affected, -1 for a
// failed one, and 0 for one the driver reported no count for.
QList<int> TADOQueryX::ExecBatch(const QStringList &statements,
                                 const std::function<void(int)> &beforeEach)
{
    QList<int> results(statements.size(), 0);
    TDbConnection *connection = Connection();
    // In service mode, or without an open connection, each statement goes alone through ExecText,
    // with its own log entry and error box; without a connection each one then fails to -1 by
    // itself.
    if (TProgram::ServiceMode() || !connection || !connection->EnsureOpen()) {
        for (int i = 0; i < statements.size(); ++i) {
            if (beforeEach)
                beforeEach(i);
            results[i] = ExecText(statements.at(i));
        }
        return results;
    }

    int next = 0;
    while (next < statements.size()) {
        // packet.count is how many statements from next the packet text holds; all of them are
        // announced before it is sent.
        const TStatementPackets::TPacket packet = TStatementPackets::Next(statements, next);
        if (beforeEach) {
            for (int i = next; i < next + packet.count; ++i)
                beforeEach(i);
        }
        ResetLastRun();
        // m_sql holds the whole packet, so its log entry and error text show every statement in
        // it.
        m_sql = packet.text;
        QElapsedTimer timer;
        timer.start();
        QSqlQuery query(connection->Database());
        query.setForwardOnly(true);
        int index = next;
        int sum = 0;
        QString error;
        if (!RunOn(*connection, query, m_sql, {}, &error)) {
            // The first statement failed; the server ran none of the others.
            results[index] = -1;
            m_lastError = error;
            ++index;
        } else {
            // The Qt result's handle is taken as the ODBC statement handle, so SQLRowCount and
            // SQLMoreResults can walk the packet's results one by one.
            SQLHSTMT stmt = *static_cast<const SQLHSTMT *>(query.result()->handle().constData());
            for (;;) {
                SQLLEN rows = 0;
                SQLRowCount(stmt, &rows);
                // ODBC gives -1 where no count is available; such a statement counts 0 rows.
                results[index] = int(qMax<SQLLEN>(rows, 0));
                sum += results[index];
                ++index;
                const SQLRETURN r = SQLMoreResults(stmt);
                // The walk stops at SQL_NO_DATA or once every statement of the packet has a
                // result, whichever comes first.
                if (r == SQL_NO_DATA || index >= next + packet.count)
                    break;
                if (!SQL_SUCCEEDED(r)) {
                    // The server stops the packet at a failing statement: the rest goes again.
                    results[index] = -1;
                    const QString diagnostic = OdbcResultReader::Diagnostic(query);
                    // A later result has no QSqlError, so the server code is taken from the
                    // diagnostic text.
                    const int code = TServerErrors::CodeOfText(diagnostic);
                    connection->NoteServerCode(code);
                    if (TServerErrors::IsLostConnection(code)
                        || (TServerErrors::MayBeLost(code) && !connection->Answers())) {
                        // The connection is opened again where possible for the statements still
                        // to run; the failed one is reported as lost.
                        connection->RecoverLostConnection();
                        m_lastError = TServerErrors::LostText();
                    } else {
                        m_lastError = TServerErrors::Text(code, diagnostic, statements.at(index),
                                                          connection->Database());
                    }
                    // index steps past the failed statement, so the next packet starts right after
                    // it.
                    ++index;
                    break;
                }
            }
        }
        // Statements the driver reported no result for were run all the same: never twice.
        if (m_lastError.isEmpty())
            index = next + packet.count;
        m_elapsedMs = int(timer.elapsed());
        m_succeeded = m_lastError.isEmpty();
        m_lastRecordCount = sum;
        WriteLog();
        if (!m_succeeded)
            ReportError(m_lastError);
        // A packet of 5 starting at 0 whose third statement fails gives results [n, n, -1, 0, 0]
        // and the next packet starts at index 3.
        next = index;
    }
    return results;
}

bool TADOQueryX::OpenText(const QString &text)
{
    m_sql = text;
    return Open();
}

int TADOQueryX::ExecText(const QString &text)
{
    m_sql = text;
    return Execute();
}

bool TADOQueryX::OpenFormat(const QString &format, const TFmtArgs &args)
{
    return OpenText(FormatSql(format, args));
}

int TADOQueryX::ExecFormat(const QString &format, const TFmtArgs &args)
{
    return ExecText(FormatSql(format, args));
}

bool TADOQueryX::OpenTemplate(const TFmtArgs &args)
{
    // The template lines are joined with CRLF before formatting, so an argument may stand anywhere
    // in the multi-line text.
    return OpenText(FormatSql(SQLFormat.join(QStringLiteral("\r\n")), args));
}

int TADOQueryX::ExecTemplate(const TFmtArgs &args)
{
    return ExecText(FormatSql(SQLFormat.join(QStringLiteral("\r\n")), args));
}

bool TADOQueryX::OpenTemplatePart(const TFmtArgs &args, int index)
{
    const QStringList parts = SQLFormat.join(QStringLiteral("\r\n")).split(u';');
    // An index out of range leaves m_sql as it was, so Open runs the previous text.
    if (index >= 0 && index < parts.size())
        m_sql = FormatSql(parts.at(index), args);
    return Open();
}

void TADOQueryX::Close()
{
    // Unposted edits are dropped with the rows, never posted.
    emit BeforeClose();
    TQueryNotifier::Instance().Post(TQueryNotifier::BeforeClose, this, 0);
    m_state = TDataSetState::Inactive;
    m_fields.clear();
    m_rows.clear();
    m_editBuffer.clear();
    m_changed.clear();
    m_sortField.clear();
    m_sortDescending = false;
    SetCurrent(-1);
    emit RowsChanged();
    TQueryNotifier::Instance().Post(TQueryNotifier::AfterClose, nullptr, 0);
    emit AfterClose();
}

// Moves another query's read result into this one without running anything; the other query is
// left inactive and empty.
void TADOQueryX::TakeResult(TADOQueryX &other)
{
    if (Active())
        Close();
    emit BeforeOpen();
    m_sortField.clear();
    m_sql = other.m_sql;
    m_fields = std::move(other.m_fields);
    m_rows = std::move(other.m_rows);
    m_elapsedMs = other.m_elapsedMs;
    m_lastError = other.m_lastError;
    m_succeeded = other.m_succeeded;
    m_lastRecordCount = other.m_lastRecordCount;
    // The active state is taken over too, so a result taken from an inactive or failed query
    // leaves this one inactive.
    m_state = other.Active() ? TDataSetState::Browse : TDataSetState::Inactive;
    other.m_fields.clear();
    other.m_rows.clear();
    other.m_state = TDataSetState::Inactive;
    SetCurrent(m_rows.isEmpty() ? -1 : 0);
    emit RowsChanged();
    TQueryNotifier::Instance().Post(TQueryNotifier::AfterOpen, this, m_lastRecordCount);
    emit AfterOpen();
}

// Runs the same statement again without Close, so no close signals fire; unposted edits are
// dropped, a kept sort is applied to the new rows and the first row becomes current.
bool TADOQueryX::Requery()
{
    emit BeforeRequery();
    ResetLastRun();
    m_editBuffer.clear();
    m_changed.clear();
    const bool ok = RunOpen();
    if (ok && !m_sortField.isEmpty()) {
        SortRows();
        SetCurrent(m_rows.isEmpty() ? -1 : 0);
    }
    emit RowsChanged();
    emit AfterRequery();
    return ok;
}

void TADOQueryX::RefreshKeep()
{
    if (!Active())
        return;
    if (!HasRecords()) {
        Requery();
        return;
    }
    // The position is kept by record number, not by key: record 7 of 10 with 5 rows left after the
    // requery becomes record 5.
    const int recNo = RecNo();
    if (Requery() && HasRecords())
        SetRecNo(qMin(recNo, RecordCount()));
}

bool TADOQueryX::IsEditing() const
{
    return m_state == TDataSetState::Edit || m_state == TDataSetState::Insert;
}

bool TADOQueryX::HasRecords() const
{
    return Active() && !m_rows.isEmpty();
}

void TADOQueryX::SetCurrent(int row)
{
    m_current = row;
    m_bof = row <= 0;
    // -1 sets both BOF and EOF, row 0 sets BOF only; the row is not checked against the row count,
    // so callers keep it in range.
    m_eof = row < 0 || row >= m_rows.size();
    emit CurrentChanged();
}

void TADOQueryX::First()
{
    // Every move posts a pending edit first.
    if (IsEditing())
        Post();
    SetCurrent(m_rows.isEmpty() ? -1 : 0);
}

void TADOQueryX::Next()
{
    if (IsEditing())
        Post();
    if (m_rows.isEmpty()) {
        SetCurrent(-1);
        return;
    }
    // Stepping past the last row keeps it current and only raises EOF, so a loop that runs until
    // EOF stops after handling the last row.
    if (m_current + 1 >= m_rows.size()) {
        m_eof = true;
        m_bof = false;
        return;
    }
    SetCurrent(m_current + 1);
}

void TADOQueryX::Prior()
{
    if (IsEditing())
        Post();
    // Stepping before the first row keeps it current and only raises BOF.
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    SetCurrent(m_current - 1);
}

void TADOQueryX::Last()
{
    if (IsEditing())
        Post();
    SetCurrent(m_rows.isEmpty() ? -1 : int(m_rows.size()) - 1);
}

int TADOQueryX::RecNo() const
{
    // Record numbers start at 1; 0 means no row is current.
    return m_current >= 0 && m_current < m_rows.size() ? m_current + 1 : 0;
}

void TADOQueryX::SetRecNo(int recNo)
{
    if (recNo >= 1 && recNo <= m_rows.size())
        SetCurrent(recNo - 1);
}

bool TADOQueryX::Locate(const QString &field, const QVariant &value, bool ignoreCase)
{
    const int index = FieldIndex(field);
    if (index < 0)
        return false;
    // Values are matched by their display text, so the number 5 and the text "5" are equal; the
    // validity check keeps NULL apart from an empty text, which both show as "".
    const QString wanted = ValueText(value);
    for (int row = 0; row < m_rows.size(); ++row) {
        const QVariant &v = m_rows.at(row).at(index);
        if (ValueText(v).compare(wanted, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0
            && v.isValid() == value.isValid()) {
            SetCurrent(row);
            return true;
        }
    }
    return false;
}

bool TADOQueryX::Sort(const QString &field, bool descending)
{
    const int index = FieldIndex(field);
    if (!Active() || index < 0)
        return false;
    if (IsEditing() && !Post())
        return false;
    m_sortField = m_fields.at(index).name;
    m_sortDescending = descending;
    SortRows();
    emit RowsChanged();
    // The current row has moved with the sort, so the flags and signal follow its new index.
    SetCurrent(m_current);
    return true;
}

// Reorders the rows by the sort field and follows the current record to its new place.
void TADOQueryX::SortRows()
{
    const int index = FieldIndex(m_sortField);
    if (index < 0 || m_rows.size() < 2)
        return;
    const bool text = m_fields.at(index).IsText();
    // Texts compare by Czech collation ("ch" after "h", "č" after "c"), as the operators read
    // their lists; the keys are made once per row, not once per comparison.
    QCollator collator(ProgramLocale());
    QList<QCollatorSortKey> keys;
    if (text) {
        keys.reserve(m_rows.size());
        for (const QVariantList &row : std::as_const(m_rows))
            keys.append(collator.sortKey(ValueText(row.at(index))));
    }
    auto compare = [&](int a, int b) {
        const QVariant &va = m_rows.at(a).at(index);
        const QVariant &vb = m_rows.at(b).at(index);
        // NULLs come before any value in ascending order: only a being NULL gives 0 - 1 = -1, and
        // two NULLs are equal.
        if (!va.isValid() || !vb.isValid())
            return int(va.isValid()) - int(vb.isValid());
        if (text)
            return keys.at(a).compare(keys.at(b));
        const QPartialOrdering order = QVariant::compare(va, vb);
        // Values that cannot be ordered, such as two of different types, count as equal and keep
        // their old order under stable_sort.
        return order == QPartialOrdering::Less ? -1 : order == QPartialOrdering::Greater ? 1 : 0;
    };
    QList<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        // Descending swaps the operands rather than reversing the result, so equal rows keep their
        // original order in both directions.
        return m_sortDescending ? compare(b, a) < 0 : compare(a, b) < 0;
    });
    QList<QVariantList> sorted;
    sorted.reserve(m_rows.size());
    int current = -1;
    for (int i = 0; i < order.size(); ++i) {
        sorted.append(m_rows.at(order.at(i)));
        if (order.at(i) == m_current)
            current = i;
    }
    m_rows = std::move(sorted);
    // When no row was current, none is current afterwards.
    m_current = current;
}

int TADOQueryX::FieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        // Names match without regard to case; when two columns share a name the first wins.
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TADOQueryX::CheckedIndex(const QString &field) const
{
    const int index = FieldIndex(field);
    if (index < 0) {
        // An unknown field is reported with the query's name, or "query" when it has none, and -1
        // is returned so the value reads as NULL.
        const QString name = objectName().isEmpty() ? QStringLiteral("query") : objectName();
        const_cast<TADOQueryX *>(this)->ReportError(
            QStringLiteral("%1: Pole '%2' nebylo nalezeno.").arg(name, field));
    }
    return index;
}

QVariant TADOQueryX::CurrentValue(int index) const
{
    if (index < 0)
        return {};
    // While editing, reads come from the edit buffer, so a value set but not yet posted is seen at
    // once.
    if (IsEditing() && index < m_editBuffer.size())
        return m_editBuffer.at(index);
    if (m_current < 0 || m_current >= m_rows.size())
        return {};
    return m_rows.at(m_current).at(index);
}

QVariant TADOQueryX::Value(const QString &field) const
{
    return CurrentValue(CheckedIndex(field));
}

QVariant TADOQueryX::Value(int index) const
{
    return index >= 0 && index < m_fields.size() ? CurrentValue(index) : QVariant();
}

QString TADOQueryX::ValueText(const QVariant &value)
{
    if (!value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
        // Doubles are shown with up to 15 significant digits in the program locale's number
        // format.
        return ProgramLocale().toString(value.toDouble(), 'g', 15);
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        // A zero date, which is invalid but not NULL, shows as an empty text just like NULL;
        // IsZeroDate tells the two apart.
        return date.isValid() ? date.toString(u"d.M.yyyy") : QString();
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return {};
        // A datetime at exactly midnight shows its date alone, with no time part.
        return dt.time() == QTime(0, 0) ? dt.toString(u"d.M.yyyy") : dt.toString(u"d.M.yyyy h:mm:ss");
    }
    case QMetaType::QTime:
        return value.toTime().toString(u"h:mm:ss");
    default:
        return value.toString();
    }
}

double TADOQueryX::AsFloat(const QString &field) const
{
    return Value(field).toDouble();
}

qint64 TADOQueryX::AsInt64(const QString &field) const
{
    const QVariant v = Value(field);
    // Doubles are rounded, not cut off: 2.6 gives 3.
    if (v.typeId() == QMetaType::Double)
        return qRound64(v.toDouble());
    return v.toLongLong();
}

int TADOQueryX::AsInteger(const QString &field) const
{
    // Values beyond the range of int do not survive the narrowing.
    return int(AsInt64(field));
}

QString TADOQueryX::AsString(const QString &field) const
{
    return ValueText(Value(field));
}

QDateTime TADOQueryX::AsDateTime(const QString &field) const
{
    const QVariant v = Value(field);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    return v.toDateTime();
}

QDate TADOQueryX::AsDate(const QString &field) const
{
    const QVariant v = Value(field);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}

bool TADOQueryX::AsBoolean(const QString &field) const
{
    const QVariant v = Value(field);
    // A text counts as true for "true" in any case or for any non-zero number: "1", "-3" and
    // "TRUE" are true, "yes" and "abc" false.
    if (v.typeId() == QMetaType::QString)
        return v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || v.toString().toLongLong() != 0;
    return v.toLongLong() != 0;
}

bool TADOQueryX::IsNull(const QString &field) const
{
    return !Value(field).isValid();
}

bool TADOQueryX::IsZeroDate(const QString &field) const
{
    const QVariant v = Value(field);
    if (v.typeId() == QMetaType::QDate)
        return !v.toDate().isValid();
    if (v.typeId() == QMetaType::QDateTime)
        return !v.toDateTime().isValid();
    return false;
}

QString TADOQueryX::AsSqlDate(const QString &field) const
{
    const QVariant v = Value(field);
    if (!v.isValid())
        return {};
    // A zero date is written as the server's zero literal, NULL as an empty text.
    if (IsZeroDate(field))
        return QStringLiteral("0000-00-00");
    return AsDate(field).toString(u"yyyy-MM-dd");
}

QString TADOQueryX::AsDateText(const QString &field, const QString &format) const
{
    return ProgramLocale().toString(AsDateTime(field), format);
}

QString TADOQueryX::AsStringDef(const QString &field, const QString &def) const
{
    // The default variants look the field up without CheckedIndex, so an unknown field gives the
    // default with no error box.
    const int index = FieldIndex(field);
    const QVariant v = CurrentValue(index);
    return index < 0 || !v.isValid() ? def : ValueText(v);
}

qint64 TADOQueryX::AsIntegerDef(const QString &field, qint64 def) const
{
    const int index = FieldIndex(field);
    const QVariant v = CurrentValue(index);
    return index < 0 || !v.isValid() ? def : v.toLongLong();
}

double TADOQueryX::AsFloatDef(const QString &field, double def) const
{
    const int index = FieldIndex(field);
    const QVariant v = CurrentValue(index);
    return index < 0 || !v.isValid() ? def : v.toDouble();
}

void TADOQueryX::SetValue(const QString &field, const QVariant &value)
{
    const int index = CheckedIndex(field);
    if (index < 0)
        return;
    // Setting a value starts an edit of the current row, or an insert when no row is current.
    if (!IsEditing() && !Edit())
        return;
    m_editBuffer[index] = value;
    m_changed[index] = true;
}

void TADOQueryX::SetAsDateTime(const QString &field, const QDateTime &value)
{
    SetValue(field, value);
}

void TADOQueryX::SetAsDate(const QString &field, const QDate &value)
{
    SetValue(field, value);
}

void TADOQueryX::SetAsInteger(const QString &field, qint64 value)
{
    SetValue(field, value);
}

void TADOQueryX::SetAsFloat(const QString &field, double value)
{
    SetValue(field, value);
}

void TADOQueryX::SetAsString(const QString &field, const QString &value)
{
    SetValue(field, value);
}

bool TADOQueryX::SetAsIntegerPost(const QString &field, qint64 value)
{
    SetAsInteger(field, value);
    return Post();
}

bool TADOQueryX::SetAsStringPost(const QString &field, const QString &value)
{
    SetAsString(field, value);
    return Post();
}

bool TADOQueryX::Edit()
{
    if (!Active())
        return false;
    if (IsEditing())
        return true;
    // With no current row an edit becomes an insert.
    if (m_current < 0 || m_current >= m_rows.size())
        return Insert();
    m_editBuffer = m_rows.at(m_current);
    m_changed = QList<bool>(m_fields.size(), false);
    m_state = TDataSetState::Edit;
    return true;
}

bool TADOQueryX::Insert()
{
    if (!Active())
        return false;
    if (IsEditing() && !Post())
        return false;
    // A new row starts with every column NULL and none marked changed.
    m_editBuffer = QVariantList(m_fields.size());
    m_changed = QList<bool>(m_fields.size(), false);
    m_state = TDataSetState::Insert;
    return true;
}

bool TADOQueryX::Append()
{
    return Insert();
}

void TADOQueryX::Cancel()
{
    if (!IsEditing())
        return;
    m_editBuffer.clear();
    m_changed.clear();
    m_state = TDataSetState::Browse;
}

bool TADOQueryX::Post()
{
    // The conflict flag is cleared on every call, so it tells only whether the last Post was
    // refused over another seat's change.
    m_postConflict = false;
    if (!IsEditing())
        return true;
    // When writing fails, the edit stays open with its buffer, so it can be corrected and posted
    // again or cancelled.
    if (!WriteRow())
        return false;
    const bool inserted = m_state == TDataSetState::Insert;
    if (inserted) {
        // An inserted row goes after the current one, or at the end when none is current, and
        // becomes current: with rows 0 to 4 and row 2 current it lands at index 3.
        const int at = m_current < 0 ? int(m_rows.size()) : m_current + 1;
        m_rows.insert(qMin(at, int(m_rows.size())), m_editBuffer);
        m_state = TDataSetState::Browse;
        SetCurrent(qMin(at, int(m_rows.size()) - 1));
    } else {
        m_rows[m_current] = m_editBuffer;
        m_state = TDataSetState::Browse;
    }
    m_editBuffer.clear();
    m_changed.clear();
    if (inserted)
        emit RowsChanged();
    else
        emit RowChanged(m_current);
    return true;
}

// Writes the edit buffer back: one statement per source table of the changed columns, keyed by
// that table's primary key (or, for a table without one, by all the row's old values).
bool TADOQueryX::WriteRow()
{
    TDbConnection *connection = Connection();
    if (!connection || !connection->EnsureOpen()) {
        ReportError(NotConnectedText(connection));
        return false;
    }
    QStringList tables;
    // Tables are collected without regard to case in column order, so they are written in the
    // order of their first changed column.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_changed.value(i) && !m_fields.at(i).table.isEmpty()
            && !tables.contains(m_fields.at(i).table, Qt::CaseInsensitive))
            tables.append(m_fields.at(i).table);
    }
    // A changed column with no source table cannot be written; a row with no change at all posts
    // successfully with no statement.
    if (tables.isEmpty()) {
        for (int i = 0; i < m_fields.size(); ++i) {
            if (m_changed.value(i)) {
                ReportError(QStringLiteral("Pole '%1' nelze uložit: nepatří žádné tabulce.")
                                .arg(m_fields.at(i).name));
                return false;
            }
        }
        return true;
    }

    auto columnsOf = [this](const QString &table) {
        QList<int> columns;
        for (int i = 0; i < m_fields.size(); ++i) {
            if (m_fields.at(i).table.compare(table, Qt::CaseInsensitive) == 0)
                columns.append(i);
        }
        return columns;
    };

    // A separate writer runs the statements, so this query's rows and state stay as they are; it
    // uses the same connection and error display.
    TADOQueryX writer(nullptr, objectName() + QStringLiteral("_Post"));
    writer.SetConnection(connection);
    writer.SetShowErrors(m_showErrors);
    // The row is checked and written under its lock, so a second seat's write cannot slip in
    // between.
    TTransaction transaction(connection);
    for (const QString &table : std::as_const(tables)) {
        const QList<int> columns = columnsOf(table);
        if (m_state == TDataSetState::Insert) {
            int autoColumn = -1;
            for (int i : columns) {
                // The auto-increment column to fill is one the operator left empty; when there are
                // several, the last one is taken.
                if (m_fields.at(i).autoIncrement && !m_changed.value(i))
                    autoColumn = i;
            }
            if (writer.ExecText(TRowStatements::Insert(table, RowColumns(columns)).statement) < 0)
                return false;
            // The key is read on the same connection right after the insert, so it is this
            // insert's key.
            if (autoColumn >= 0 && writer.OpenText(QStringLiteral("SELECT LAST_INSERT_ID() AS last"))
                && writer.HasRecords())
                m_editBuffer[autoColumn] = writer.AsInt64(QStringLiteral("last"));
            writer.Close();
            if (!ReadBackInserted(writer, table, columns, PrimaryKey(*connection, table)))
                return false;
            continue;
        }
        const TRowStatements::TResult update = TRowStatements::Update(
            table, RowColumns(columns), PrimaryKey(*connection, table));
        if (!update.error.isEmpty()) {
            ReportError(update.error);
            return false;
        }
        // An empty statement means nothing of this table changed, so it is neither checked nor
        // written.
        if (update.statement.isEmpty())
            continue;
        if (!RowUnchangedElsewhere(writer, table, columns, PrimaryKey(*connection, table)))
            return false;
        if (writer.ExecText(update.statement) < 0)
            return false;
    }
    // Only after every table is written is the transaction committed, and its result is Post's
    // result.
    return transaction.Commit();
}

// After an insert the row is held as the server stored it (its defaults for the columns not
// typed, generated values, its own rounding), so that the next edit's check against another
// seat's change compares like with like. A table without a key in the result is left as typed.
bool TADOQueryX::ReadBackInserted(TADOQueryX &reader, const QString &table,
                                  const QList<int> &columns, const QStringList &keyColumns)
{
    if (keyColumns.isEmpty())
        return true;
    QList<TRowStatements::TColumn> keyed;
    QList<TRowStatements::TColumn> read;
    QList<int> readColumns;
    for (int i : columns) {
        // Old and new value are both the typed value, so the row is found by what was just
        // inserted, the auto-increment key filled in above included.
        const TRowStatements::TColumn column{m_fields.at(i).baseName, m_editBuffer.value(i),
                                             m_editBuffer.value(i), false,
                                             m_fields.at(i).IsBlob()};
        keyed.append(column);
        // Blob columns help find the row but are not read back; they keep their typed value.
        if (!column.isBlob) {
            read.append(column);
            readColumns.append(i);
        }
    }
    const TRowStatements::TResult select = TRowStatements::LockRow(table, read, keyed, keyColumns);
    // A select that cannot be built is not a failure: the row keeps its typed values.
    if (!select.error.isEmpty())
        return true;
    if (!reader.OpenText(select.statement))
        return false;
    if (reader.HasRecords()) {
        for (int n = 0; n < readColumns.size(); ++n)
            m_editBuffer[readColumns.at(n)] = reader.Value(n);
    }
    reader.Close();
    return true;
}

// Reads the row again, locked, by its key: when it is gone, or a column the operator did not
// change differs from its value as read, another seat wrote it and this edit must not overwrite
// that. Tables without a key are written by all their old values and need no check.
bool TADOQueryX::RowUnchangedElsewhere(TADOQueryX &reader, const QString &table,
                                       const QList<int> &columns, const QStringList &keyColumns)
{
    if (keyColumns.isEmpty())
        return true;
    QList<int> compared;
    // Only columns the operator left alone, and no blobs, are compared; a changed column is being
    // overwritten anyway.
    for (int i : columns)
        if (!m_changed.value(i) && !m_fields.at(i).IsBlob())
            compared.append(i);
    const TRowStatements::TResult lock
        = TRowStatements::LockRow(table, RowColumns(compared), RowColumns(columns), keyColumns);
    if (!lock.error.isEmpty()) {
        ReportError(lock.error);
        return false;
    }
    if (!reader.OpenText(lock.statement))
        return false;
    // A row that can no longer be found counts as changed elsewhere.
    bool same = reader.HasRecords();
    for (int n = 0; same && n < compared.size(); ++n) {
        const QVariant now = reader.Value(n);
        // The comparison is with the value as first read into the rows, not with the edit buffer.
        const QVariant read = m_rows.at(m_current).at(compared.at(n));
        same = TRowStatements::SameValue(now, read);
    }
    reader.Close();
    if (same)
        return true;
    m_postConflict = true;
    ReportError(QStringLiteral("Záznam mezitím změnilo jiné pracoviště."));
    return false;
}

// The columns of the current row with their read and edited values, as the row statements take them.
QList<TRowStatements::TColumn> TADOQueryX::RowColumns(const QList<int> &columns) const
{
    QList<TRowStatements::TColumn> row;
    for (int i : columns) {
        const bool editing = m_state == TDataSetState::Edit || m_state == TDataSetState::Insert;
        // The old value comes from the current row (NULL when there is none), the new one from the
        // buffer, and a column counts as changed only while editing.
        row.append({m_fields.at(i).baseName,
                    m_current >= 0 && m_current < m_rows.size() ? m_rows.at(m_current).at(i) : QVariant(),
                    editing ? m_editBuffer.value(i) : QVariant(), editing && m_changed.value(i),
                    m_fields.at(i).IsBlob()});
    }
    return row;
}

bool TADOQueryX::Delete()
{
    if (!HasRecords() || m_current < 0)
        return false;
    // Deleting an insert that was never posted only drops it; nothing is sent.
    if (m_state == TDataSetState::Insert) {
        Cancel();
        return true;
    }
    // Any pending edit of the current row is dropped before the delete.
    Cancel();
    TDbConnection *connection = Connection();
    if (!connection || !connection->EnsureOpen()) {
        ReportError(NotConnectedText(connection));
        return false;
    }
    // The row belongs to the table of its first column that has one.
    QString table;
    for (const TQueryField &f : std::as_const(m_fields)) {
        if (!f.table.isEmpty()) {
            table = f.table;
            break;
        }
    }
    if (table.isEmpty()) {
        ReportError(QStringLiteral("Záznam nelze smazat: nepatří žádné tabulce."));
        return false;
    }
    QList<int> columns;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).table.compare(table, Qt::CaseInsensitive) == 0)
            columns.append(i);
    }
    const TRowStatements::TResult deletion = TRowStatements::Delete(
        table, RowColumns(columns), PrimaryKey(*connection, table));
    if (!deletion.error.isEmpty()) {
        ReportError(deletion.error);
        return false;
    }
    TADOQueryX writer(nullptr, objectName() + QStringLiteral("_Delete"));
    writer.SetConnection(connection);
    writer.SetShowErrors(m_showErrors);
    // When the statement fails, the row stays in the list.
    if (writer.ExecText(deletion.statement) < 0)
        return false;
    m_rows.removeAt(m_current);
    // The next row takes the deleted one's place; deleting the last row moves to the new last.
    SetCurrent(m_rows.isEmpty() ? -1 : qMin(m_current, int(m_rows.size()) - 1));
    emit RowsChanged();
    return true;
}

int TADOQueryX::FindTyped(int field, const QString &typed) const
{
    // The first row whose display text in that column starts with the typed text, or -1 for an
    // unknown column.
    if (field < 0 || field >= m_fields.size())
        return -1;
    return int(FirstStartingWithTyped(
        m_rows.size(), [&](qsizetype row) { return ValueText(m_rows.at(row).at(field)); }, typed));
}

QStringList TADOQueryX::ColumnValues(const QString &field)
{
    QStringList values;
    const int index = CheckedIndex(field);
    if (index < 0)
        return values;
    for (const QVariantList &row : std::as_const(m_rows))
        values.append(ValueText(row.at(index)));
    // The cursor ends on the last row with EOF set, as a loop through every row would leave it.
    SetCurrent(m_rows.isEmpty() ? -1 : int(m_rows.size()) - 1);
    m_eof = true;
    return values;
}

QStringList TADOQueryX::ExpandRows(const QString &templateText)
{
    QStringList result;
    for (int row = 0; row < m_rows.size(); ++row) {
        QString text = templateText.isEmpty() ? QString() : templateText;
        // "#$E#" becomes a line break, then each "#name#" is replaced without regard to case by
        // that row's display text: "#id#:#$E#" with id 17 gives "17:\r\n".
        text.replace(QStringLiteral("#$E#"), QStringLiteral("\r\n"));
        for (int i = 0; i < m_fields.size(); ++i) {
            text.replace(u'#' + m_fields.at(i).name + u'#', ValueText(m_rows.at(row).at(i)),
                         Qt::CaseInsensitive);
        }
        result.append(text);
    }
    SetCurrent(m_rows.isEmpty() ? -1 : int(m_rows.size()) - 1);
    m_eof = true;
    return result;
}

int TADOQueryX::ExecBound(const QString &text, const QVariantList &values)
{
    m_sql = text;
    // The bound values apply to this run only and are cleared after it, so a later Execute runs
    // its text directly.
    m_bound = values;
    const int result = Execute();
    m_bound.clear();
    return result;
}

bool TADOQueryX::LoadFieldFromFile(const QString &fileName, const QString &field)
{
    QFile file(fileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        ShowError(FormatText(QStringLiteral("Soubor %0:s nenalezen."), {fileName}));
        return false;
    }
    // The file's bytes go into the field; the result is false when no edit could be started to
    // hold them.
    SetValue(field, file.readAll());
    return IsEditing();
}

bool TADOQueryX::SaveFieldToFile(const QString &fileName, const QString &field)
{
    const QVariant v = Value(field);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Byte arrays are written as they are, other values as UTF-8 text; QSaveFile replaces the file
    // only on a successful commit, so a failed write leaves the old file in place.
    file.write(v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8());
    return file.commit();
}

#pragma once

#include "TRowStatements.h"
#include "TFormat.h"
#include "TQueryField.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariant>

#include <functional>

class TDbConnection;

enum class TDataSetState { Inactive, Browse, Edit, Insert };

// The error box of the query component: shown at once on the user-interface thread, queued to
// it from a worker (which goes on with its failure).
void ShowErrorFromAnyThread(const QString &message);

// The query component every statement of the program runs through. It holds the whole result
// client-side with a current row, as a data set does, and never throws: a failing statement is
// shown in the "CHYBA" box, written to the statement log in service mode, and the caller gets a
// closed query or -1. Edited and inserted rows are written back to the row's own table by its
// key.
class TADOQueryX : public QObject
{
    Q_OBJECT

public:
    explicit TADOQueryX(QObject *owner = nullptr, const QString &name = {});
    ~TADOQueryX() override;

    // The connection to run on; without one the query uses the program connection (or, on a
    // worker thread, that thread's own connection to the same source).
    void SetConnection(TDbConnection *connection) { m_connection = connection; }
    TDbConnection *Connection() const;

    // Off: failures are still logged and kept in LastError(), but no error box is shown (for
    // work whose failures are expected and handled, such as copying default rows).
    void SetShowErrors(bool show) { m_showErrors = show; }

    QString SQL() const { return m_sql; }
    void SetSQL(const QString &text) { m_sql = text; }
    // The statement template with positional placeholders.
    QStringList SQLFormat;
    // Kept for the windows that set it; no query runs on a thread of its own.
    QThread::Priority ThrPriority = QThread::NormalPriority;

    bool Open();
    int Execute();
    bool OpenText(const QString &text);
    int ExecText(const QString &text);
    bool OpenFormat(const QString &format, const TFmtArgs &args);
    int ExecFormat(const QString &format, const TFmtArgs &args);
    bool OpenTemplate(const TFmtArgs &args);
    int ExecTemplate(const TFmtArgs &args);
    bool OpenTemplatePart(const TFmtArgs &args, int index);
    // Runs the statements in order, several per round trip, and returns each one's result (rows
    // affected, -1 when it failed and its error box was shown). `beforeEach` is told the index of
    // every statement before it is sent. In service mode the statements run one by one so that
    // each gets its own log entry.
    QList<int> ExecBatch(const QStringList &statements,
                         const std::function<void(int)> &beforeEach = {});
    // Runs the statement and appends the named columns of every row, as whole numbers (NULL as
    // 0), to `values`, row after row, read a block of rows at a time without holding them as
    // values: for results too large for Open, such as a month of orders. The query stays closed;
    // a failure, or a column the result lacks, is reported as Open reports it and gives false.
    bool ReadIntegers(const QStringList &columns, QList<qint64> &values);
    void Close();
    // Takes over the result another query opened (on a worker thread's connection, say): its
    // statement, fields, rows and last-run information; the other query is left closed.
    void TakeResult(TADOQueryX &other);
    bool Requery();
    void RefreshKeep();

    // Last-run information.
    int ElapsedMs() const { return m_elapsedMs; }
    QString LastError() const { return m_lastError; }
    bool Succeeded() const { return m_succeeded; }
    // Rows of the last Open, rows affected by the last Execute, -1 until known.
    int LastRecordCount() const { return m_lastRecordCount; }

    bool Active() const { return m_state != TDataSetState::Inactive; }
    TDataSetState State() const { return m_state; }
    bool IsEditing() const;
    bool HasRecords() const;
    int RecordCount() const { return int(m_rows.size()); }

    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    void First();
    void Next();
    void Prior();
    void Last();
    // 1-based number of the current record, 0 when there is none.
    int RecNo() const;
    void SetRecNo(int recNo);
    // Moves to the first record whose field equals the value; false (and no move) when none.
    bool Locate(const QString &field, const QVariant &value, bool ignoreCase = false);
    // The data set's sort property: reorders the held rows by the field (texts in Czech order,
    // empty values first when ascending) and keeps the current record current. It holds until
    // the query is opened or closed again; Requery sorts the new rows the same way.
    bool Sort(const QString &field, bool descending = false);
    QString SortField() const { return m_sortField; }
    bool SortDescending() const { return m_sortDescending; }

    int FieldCount() const { return int(m_fields.size()); }
    const TQueryField &Field(int index) const { return m_fields.at(index); }
    QList<TQueryField> Fields() const { return m_fields; }
    // Case-insensitive, as field names are; -1 when the result has no such field.
    int FieldIndex(const QString &name) const;
    bool FieldExists(const QString &name) const { return FieldIndex(name) >= 0; }

    // The current row's value: an invalid QVariant for NULL; a zero date is an invalid but
    // non-null QDate/QDateTime. Reading a field the result lacks shows an error box.
    QVariant Value(const QString &field) const;
    QVariant Value(int index) const;
    double AsFloat(const QString &field) const;
    qint64 AsInt64(const QString &field) const;
    int AsInteger(const QString &field) const;
    QString AsString(const QString &field) const;
    QDateTime AsDateTime(const QString &field) const;
    QDate AsDate(const QString &field) const;
    bool AsBoolean(const QString &field) const;
    bool IsNull(const QString &field) const;
    bool IsZeroDate(const QString &field) const;
    // "yyyy-mm-dd" ("0000-00-00" for a zero date, empty for NULL).
    QString AsSqlDate(const QString &field) const;
    // The date (and time) written with a Qt date-time format.
    QString AsDateText(const QString &field, const QString &format) const;
    // Getters that give the default when the field is missing or NULL, without an error box.
    QString AsStringDef(const QString &field, const QString &def = {}) const;
    qint64 AsIntegerDef(const QString &field, qint64 def = 0) const;
    double AsFloatDef(const QString &field, double def = 0) const;

    // Setters enter edit state first when the query is not editing.
    void SetValue(const QString &field, const QVariant &value);
    void SetAsDateTime(const QString &field, const QDateTime &value);
    void SetAsDate(const QString &field, const QDate &value);
    void SetAsInteger(const QString &field, qint64 value);
    void SetAsFloat(const QString &field, double value);
    void SetAsString(const QString &field, const QString &value);
    bool SetAsIntegerPost(const QString &field, qint64 value);
    bool SetAsStringPost(const QString &field, const QString &value);

    bool Edit();
    bool Insert();
    bool Append();
    bool Post();
    // The last Post was refused because another seat changed or deleted the row since it was
    // read ("Záznam mezitím změnilo jiné pracoviště."); the edit is still pending.
    bool LastPostConflict() const { return m_postConflict; }
    void Cancel();
    bool Delete();

    // Every value of a field from the first record on, as texts.
    QStringList ColumnValues(const QString &field);
    // For each record, the template with "#Field#" replaced by the field's text and "#$E#" by
    // CR LF.
    QStringList ExpandRows(const QString &templateText);
    // Runs a statement whose "?" marks take `values` as bound values (a large binary value
    // that no statement text should carry); the rows affected or -1, reported as ExecText does.
    int ExecBound(const QString &text, const QVariantList &values);
    bool LoadFieldFromFile(const QString &fileName, const QString &field);
    bool SaveFieldToFile(const QString &fileName, const QString &field);

    // The rows as held, for models; the current row is RecNo() - 1.
    const QList<QVariantList> &Rows() const { return m_rows; }
    // A value as text the way the getters write it.
    static QString ValueText(const QVariant &value);
    // The first row (0-based) whose field begins with what the operator typed, by the grids'
    // find-as-you-type rule; -1 when none does.
    int FindTyped(int field, const QString &typed) const;
    // The message number 1030 sent to this query.
    void SendMessage(qintptr wParam, qintptr lParam) { emit OnMessage(wParam, lParam); }

signals:
    void BeforeOpen();
    void AfterOpen();
    void BeforeClose();
    void AfterClose();
    void BeforeRequery();
    void AfterRequery();
    void OnMessage(qintptr wParam, qintptr lParam);
    void OnLog(TADOQueryX *query, int elapsedMs, const QString &error, const QString &statement,
               int recordCount, bool success);
    // The held rows changed (opened, closed, inserted, deleted, sorted); for models.
    void RowsChanged();
    // The values of one held row changed (an edit posted), row from 0; for models.
    void RowChanged(int row);
    void CurrentChanged();

private:
    void ResetLastRun();
    bool RunOpen();
    void ReportError(const QString &message);
    void WriteLog();
    int CheckedIndex(const QString &field) const;
    QVariant CurrentValue(int index) const;
    bool WriteRow();
    bool ReadBackInserted(TADOQueryX &reader, const QString &table, const QList<int> &columns,
                          const QStringList &keyColumns);
    bool RowUnchangedElsewhere(TADOQueryX &reader, const QString &table, const QList<int> &columns,
                               const QStringList &keyColumns);
    QList<TRowStatements::TColumn> RowColumns(const QList<int> &columns) const;
    void SetCurrent(int row);
    void SortRows();

    TDbConnection *m_connection = nullptr;
    QString m_sql;
    QList<TQueryField> m_fields;
    QList<QVariantList> m_rows;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    TDataSetState m_state = TDataSetState::Inactive;
    QVariantList m_editBuffer;
    QList<bool> m_changed;
    QString m_sortField;
    bool m_sortDescending = false;

    bool m_showErrors = true;
    bool m_postConflict = false;
    int m_elapsedMs = 0;
    QString m_lastError;
    bool m_succeeded = true;
    int m_lastRecordCount = -1;
    QVariantList m_bound; // the bound values of the statement ExecBound runs
};

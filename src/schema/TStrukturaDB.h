#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Brings the program's tables to the structure this program was built for. The reference
// structure of each table is its own CREATE TABLE statement, kept in the settings file
// MainSet.dat; an existing table is compared with a scratch copy of the reference through the
// server's own description of columns and indexes, and gets one ALTER TABLE when they differ.
//
// The upgrade never loses a stored value: a column that is wider in the database than in the
// definition (another program of the family, or an older version, widened it) stays wide, with
// a note, and the statements run in the server's strict mode, so a change that would still cut
// or convert stored values fails instead. A failed statement is reported with its table and the
// server's reason, for a unique key also with the rows that collide.
class TStrukturaDB
{
public:
    // Where the status display is told what runs: a text, a position of a count, the end; and
    // where notes for the program log go.
    struct TStatus
    {
        std::function<void(const QString &)> text;
        std::function<void(int position, int count)> progress;
        std::function<void()> clear;
        std::function<void(const QString &)> log = {};
    };

    // A column and an index row as SHOW COLUMNS and SHOW INDEX give them.
    struct TColumn
    {
        QString field;
        QString type;
        QString null;
        QString defaultValue;
        bool hasDefault = false;
        QString extra;
    };
    struct TIndexRow
    {
        QString keyName;
        QString columnName;
        int nonUnique = 0;
    };
    struct TUniqueKey
    {
        QString name;
        QStringList columns;
    };
    // What one table needs.
    struct TTableChange
    {
        QString table;
        QString statement;        // empty when the table agrees with its definition
        QStringList keptWider;    // notes on columns left wider than the definition
        QList<TUniqueKey> uniqueKeys; // unique keys (and the primary key) the statement adds
        bool created = false;     // the table is missing: the statement creates it
    };

    explicit TStrukturaDB(const QString &mainSetFile);

    void SetStatus(TStatus status) { m_status = std::move(status); }
    // Asked once before the upgrade changes a table that exists (new tables destroy nothing):
    // the backup. A message back stops the upgrade before its first statement.
    void SetBeforeChanges(std::function<QString()> beforeChanges)
    {
        m_beforeChanges = std::move(beforeChanges);
    }

    // What each program table needs to reach the reference structure, in definition order.
    QList<TTableChange> CollectTableChanges();
    // The statements of CollectTableChanges.
    QStringList CollectChanges();
    // CollectTableChanges, then every statement. False when a statement failed: each failure
    // has shown its error box and is listed in Failures(); the run goes on with the next table.
    // False, with nothing changed, when the step before the changes refused.
    bool Upgrade();
    // The messages of the failed statements of the last Upgrade.
    QStringList Failures() const { return m_failures; }
    // Stores the live definition of one table, or of all program tables, as the reference.
    void SnapshotDefinitions(const QString &table = {});
    // Empties every table of the program list (0) or of the family list (1).
    void EmptyTables(int which);

    // The change that brings `table` from its actual columns and indexes to the reference ones.
    // Works on the given rows alone: no database, no settings file. `addOnly` (a table another
    // program keeps too): only the missing columns are added; types and indexes stay its own.
    static TTableChange CompareTable(const QString &table, const QList<TColumn> &reference,
                                     const QList<TColumn> &actual,
                                     const QList<TIndexRow> &referenceIndexes,
                                     const QList<TIndexRow> &actualIndexes, bool addOnly = false);
    // True when a column of type `wider` holds every value of type `narrower` and more (both as
    // SHOW COLUMNS writes them: "varchar(37)", "int(10) unsigned", "decimal(10,2)", "text").
    static bool HoldsMore(const QString &wider, const QString &narrower);
    // The stored entry text of a table's definition ("#name", the statement with the name
    // replaced by "%0:s", the closing comment).
    static QString DefinitionEntry(const QString &table, const QString &createStatement);

private:
    void ShowText(const QString &text);
    void ShowProgress(int position, int count);
    void ClearStatus();
    void Log(const QString &text);
    QList<TColumn> ReadColumns(const QString &table);
    QList<TIndexRow> ReadIndexes(const QString &table);
    bool Execute(const TTableChange &change);
    QString CollidingRows(const QString &table, const TUniqueKey &key);

    QString m_mainSetFile;
    TStatus m_status;
    std::function<QString()> m_beforeChanges;
    QStringList m_failures;
};

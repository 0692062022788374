#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Brings the program's tables to the structure this program was built for. The reference
// structure of each table is its own CREATE TABLE statement, kept in the settings file
// MainSet.dat; an existing table is compared with a scratch copy of the reference through the
// server's own description of columns and indexes, and gets one ALTER TABLE when they differ.
class TStrukturaDB
{
public:
    // Where the status display is told what runs: a text, a position of a count, the end.
    struct TStatus
    {
        std::function<void(const QString &)> text;
        std::function<void(int position, int count)> progress;
        std::function<void()> clear;
    };

    explicit TStrukturaDB(const QString &mainSetFile);

    void SetStatus(TStatus status) { m_status = std::move(status); }

    // The statements that bring the program tables to the reference structure.
    QStringList CollectChanges();
    // CollectChanges, then every statement (a failing one shows its error and the run goes on).
    void Upgrade();
    // Stores the live definition of one table, or of all program tables, as the reference.
    void SnapshotDefinitions(const QString &table = {});
    // Empties every table of the program list (0) or of the family list (1).
    void EmptyTables(int which);

    // The statement that brings `table` from its actual columns and indexes to the reference
    // ones (rows as SHOW COLUMNS and SHOW INDEX give them); empty when they agree.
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
    static QString CompareTable(const QString &table, const QList<TColumn> &reference,
                                const QList<TColumn> &actual,
                                const QList<TIndexRow> &referenceIndexes,
                                const QList<TIndexRow> &actualIndexes);
    // The stored entry text of a table's definition ("#name", the statement with the name
    // replaced by "%0:s", the closing comment).
    static QString DefinitionEntry(const QString &table, const QString &createStatement);

private:
    void ShowText(const QString &text);
    void ShowProgress(int position, int count);
    void ClearStatus();
    QList<TColumn> ReadColumns(const QString &table);
    QList<TIndexRow> ReadIndexes(const QString &table);

    QString m_mainSetFile;
    TStatus m_status;
};

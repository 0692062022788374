#pragma once

#include <QString>
#include <QStringList>

// How a statement typed in the service editor behaves towards the editor's transaction.
enum class TStatementKind {
    Reading,       // SELECT without INTO or a locking clause, SHOW, DESCRIBE, EXPLAIN
    Changing,      // INSERT, UPDATE, DELETE, REPLACE, the other SELECTs: undone by a rollback
    SelfCommitting // DDL, LOCK, SET GLOBAL, transaction control, anything unknown: the server
                   // commits it (or it escapes the transaction), so it cannot be rolled back
};

// Statement texts as a technician types them: split into statements and classed.
class TSqlScript
{
public:
    // The statements of the text, split at ";" outside quotes, backquotes and comments; each
    // trimmed, those holding nothing but blanks and comments left out.
    static QStringList Split(const QString &text);
    static TStatementKind Classify(const QString &statement);
    // The statement's words with literals blanked and comments removed, upper case: what the
    // classifier looks at.
    static QString CodeOnly(const QString &statement);
};

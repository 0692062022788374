#pragma once

#include "TFormat.h"

#include <QStringList>

#include <functional>

// The statement routines most of the program writes with. Each runs a temporary query on the
// program connection (on a worker thread: that thread's connection) and keeps the query
// component's error policy: an error box, and -1 (or 0 for an id) to the caller.

// Rows affected, or -1.
int ExecSQL(const QString &text);
int ExecSQLFmt(const QString &format, const TFmtArgs &args);

// Shown before each statement of ExecMulti ("MultiComm 3 / 10") and with an empty text at the end.
using TProgressText = std::function<void(const QString &)>;

// The statements of a stored text: its comment lines ("-- ...") dropped, split at the delimiter,
// blank parts left out. The driver reads a quote inside a comment as the start of a text.
QStringList SplitStatements(const QString &text, QChar delimiter);

// Runs every part of the text between delimiters that is not blank, in order, inside one
// transaction; returns the sum of the parts' results (rows affected, -1 for a failed part).
int ExecMulti(const QString &text, QChar delimiter, const TProgressText &progress = {});
int ExecMulti(const QStringList &statements, const TProgressText &progress = {});

// Runs an insert and returns the new auto-increment key; 0 when the insert failed.
qint64 InsertGetId(const QString &name, const QString &text);
qint64 InsertGetIdFmt(const QString &format, const TFmtArgs &args);

// Keys as the list of an IN (...) condition: "3,17,42".
QString SqlNumberList(const QList<qint64> &ids);
QString SqlNumberList(const QList<int> &ids);

// Opens the formatted statement and returns the integer of the named field (0 when no row).
qint64 OpenFmtInteger(const QString &format, const QString &field, const TFmtArgs &args);

// Makes the one row of the shared settings (tnastaveni) when a new database has none yet, so an
// UPDATE of a shared setting has a row to change. False when the statement failed.
bool EnsureSharedSettingsRow();

#pragma once

#include <QString>
#include <QStringList>

// Whole-file routines shared by the program. Texts are written in the program's code page.

// Loads the file as lines (split at CR LF, LF or CR); a file with the UTF-16LE mark is read as
// such. False when the file cannot be read.
bool LoadLines(const QString &fileName, QStringList &lines);
// Size in bytes, -1 when the file cannot be found.
qint64 FileSize(const QString &fileName);
// Makes the file writable and deletes it; false when it does not exist or stays.
bool ForceDelete(const QString &fileName);
// The whole file as one text (empty when it cannot be read).
QString ReadWholeFile(const QString &fileName);
// A new file holding the text; false when it cannot be written.
bool WriteWholeFile(const QString &fileName, const QString &text);
// Writes the bytes whole or not at all: a temporary file beside the target is renamed over it,
// so a failure leaves an earlier file untouched. Empty on success, else "Soubor %1 nelze
// zapsat: %2".
QString WriteFileWhole(const QString &fileName, const QByteArray &bytes);
// Appends the text and CR LF, creating the file when missing.
bool AppendLine(const QString &fileName, const QString &text);
// Copies an embedded resource (":/path") into a new file.
bool WriteResourceFile(const QString &resource, const QString &fileName);

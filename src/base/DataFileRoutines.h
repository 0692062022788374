#pragma once

#include <QString>
#include <QStringList>

// Single-call routines on a settings file (LocalSet.dat, MainSet.dat): each opens the file, does
// one operation and closes it again. Reads of a missing file give the defaults and leave no file
// behind; writes create it, and repair a file with a damaged tail as the program's own seat files
// are repaired (TDataFile::TDamagedTail::KeepCopyAndCut). Like TDataFile, they throw
// TDataFileFormatError on a file in the wrong format and TDataFileError on a file that cannot be
// opened or created.

// How a named text comes back: as stored, lower-cased (the stored statements) or upper-cased.
enum class TTextCase { Unchanged = 0, Lower = 1, Upper = 2 };

QStringList ReadDataFileSection(const QString &fileName, const QString &section);
qint32 ReadDataFileInteger(const QString &fileName, const QString &section, const QString &key,
                           qint32 defaultValue);
bool ReadDataFileBool(const QString &fileName, const QString &section, const QString &key,
                      bool defaultValue);
// Every line followed by CR LF; empty when the entry is missing.
QString ReadDataFileText(const QString &fileName, const QString &section, const QString &key,
                         TTextCase textCase = TTextCase::Unchanged);

// The number of data bytes written, or -1 when refused (see TDataFile::WriteData).
qint64 WriteDataFileInteger(const QString &fileName, const QString &section, const QString &key,
                            qint32 value);
qint64 WriteDataFileBool(const QString &fileName, const QString &section, const QString &key,
                         bool value);
qint64 WriteDataFileString(const QString &fileName, const QString &section, const QString &key,
                           const QString &value);

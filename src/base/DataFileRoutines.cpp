/*
 * Wrappers that use one TDataFile per call. Reads go through OpenForReading, which skips a missing
 * file and otherwise opens it read-only, so a missing file yields the caller's default. Writes
 * construct a TDataFile from the file name alone and pass its result straight back.
 */
#include "DataFileRoutines.h"

#include "TDataFile.h"

#include <QFileInfo>

#include <optional>

namespace {

// Read-only, so that a read neither creates the file nor needs write access to it (the shipped
// MainSet.dat may lie in a folder the operator cannot write to).
std::optional<TDataFile> OpenForReading(const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        return std::nullopt;
    // The TDataFile is built in place inside the optional and lives only until the calling routine
    // returns.
    return std::optional<TDataFile>(std::in_place, fileName, TDataFile::TAccess::ReadOnly);
}

} // namespace

QStringList ReadDataFileSection(const QString &fileName, const QString &section)
{
    std::optional<TDataFile> file = OpenForReading(fileName);
    // A missing file gives an empty list without touching the disk.
    return file ? file->ReadSection(section) : QStringList();
}

qint32 ReadDataFileInteger(const QString &fileName, const QString &section, const QString &key,
                           qint32 defaultValue)
{
    std::optional<TDataFile> file = OpenForReading(fileName);
    return file ? file->ReadInteger(section, key, defaultValue) : defaultValue;
}

bool ReadDataFileBool(const QString &fileName, const QString &section, const QString &key,
                      bool defaultValue)
{
    std::optional<TDataFile> file = OpenForReading(fileName);
    return file ? file->ReadBool(section, key, defaultValue) : defaultValue;
}

QString ReadDataFileText(const QString &fileName, const QString &section, const QString &key,
                         TTextCase textCase)
{
    std::optional<TDataFile> file = OpenForReading(fileName);
    // The case rule is applied after the read, so a missing file gives empty text under every
    // rule.
    const QString text = file ? file->ReadText(section, key) : QString();
    // A value outside the three enumerators matches no case and falls through to the unchanged
    // text.
    switch (textCase) {
    case TTextCase::Lower:
        return text.toLower();
    case TTextCase::Upper:
        return text.toUpper();
    case TTextCase::Unchanged:
        break;
    }
    return text;
}

qint64 WriteDataFileInteger(const QString &fileName, const QString &section, const QString &key,
                            qint32 value)
{
    // A fresh TDataFile for this single write, opened with the constructor's default access rather
    // than read-only; its byte count is returned as is.
    return TDataFile(fileName).WriteInteger(section, key, value);
}

qint64 WriteDataFileBool(const QString &fileName, const QString &section, const QString &key,
                         bool value)
{
    return TDataFile(fileName).WriteBool(section, key, value);
}

qint64 WriteDataFileString(const QString &fileName, const QString &section, const QString &key,
                           const QString &value)
{
    return TDataFile(fileName).WriteString(section, key, value);
}

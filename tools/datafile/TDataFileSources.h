#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Converts between a settings file and its readable source folder: one folder per section, one
// file per key (<Key>.sql or <Key>.txt for a text, <Key>.bin for raw bytes) and order.txt with the
// entry order (mainset/README.md describes the layout). Unpacking and packing again gives the
// same bytes.
class TDataFileSources
{
public:
    // Writes a fresh settings file from the folder; on refusal the file is left as it was.
    // `version`, when given, is stored as the entry VersionSection/VersionKey.
    static bool Pack(const QString &folder, const QString &fileName, QString *error,
                     const QString &version = {});
    static constexpr QLatin1StringView VersionSection{"Verze"};
    static constexpr QLatin1StringView VersionKey{"Program"};
    // Writes every entry of the file into the folder, which must be new or empty.
    static bool Unpack(const QString &fileName, const QString &folder, QString *error);

    // The bytes a text source file is stored as: the CP1250 text with CR LF line breaks and one
    // zero byte; nothing when the text has a character CP1250 lacks.
    static std::optional<QByteArray> StoredText(const QString &text);
};

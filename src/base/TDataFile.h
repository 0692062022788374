#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

class QIODevice;

// Raised when a settings file cannot be opened or created.
class TDataFileError : public std::runtime_error
{
public:
    explicit TDataFileError(const QString &message);
    QString Message() const;
};

// Raised by every lookup that reaches a header whose tag is wrong: "Invalid file format."
class TDataFileFormatError : public TDataFileError
{
public:
    TDataFileFormatError();
};

// Reader and writer of the settings files LocalSet.dat and MainSet.dat: a flat sequence of
// scrambled entries, each an 80-byte header (tag, section, key, length) and its data, addressed by
// section and key like an ini file. The file stays open for the object's lifetime and is never
// cached: every lookup scans it from the start.
//
// Every lookup, and everything built on one (reads, writes, deletes), throws TDataFileFormatError
// when it meets a header with a wrong tag. The constructor throws TDataFileError when the file
// cannot be opened or created. Names and texts are single-byte CP1250 in the file; names compare
// ignoring case, and the key "$test" (exact case) matches the first entry of its section.
class TDataFile
{
public:
    enum class TAccess {
        ReadWrite, // opens an existing file for reading and writing, creates a missing one empty
        ReadOnly,  // opens an existing file for reading only; every write is refused
    };

    // One unscrambled header and where it stands in the file.
    struct THeader
    {
        QString Section;
        QString Key;
        qint32 Length = 0;
        qint64 Position = 0; // offset of the header; the data follows at Position + HeaderSize
    };

    static constexpr qint32 Tag = 274;
    static constexpr int HeaderSize = 80;
    static constexpr int NameFieldSize = 36;
    static constexpr int MaxNameSize = NameFieldSize - 1;
    static constexpr QLatin1StringView AnyKey{"$test"};

    explicit TDataFile(const QString &fileName, TAccess access = TAccess::ReadWrite);

    QString FileName() const;

    // The header of the first entry that matches; the file then stands at the entry's data.
    std::optional<THeader> FindEntry(const QString &section, const QString &key);
    // Every header in file order, up to the first one that does not fit in the file.
    QList<THeader> Entries();

    // The keys of the section in file order.
    QStringList ReadSection(const QString &section);
    bool ValueExists(const QString &section, const QString &key);

    // Fills data with the entry's unscrambled bytes; the number of bytes, or -1 when missing.
    qint64 ReadData(const QString &section, const QString &key, QByteArray &data);
    // Empties the stream, writes the unscrambled bytes into it and rewinds it; the number of
    // bytes, or -1 when missing (the stream is left empty).
    qint64 ReadStream(const QString &section, const QString &key, QIODevice &stream);
    // The data up to its first zero byte.
    QString ReadString(const QString &section, const QString &key,
                       const QString &defaultValue = QString());
    // The first 4 bytes; the default when the entry is missing or shorter.
    qint32 ReadInteger(const QString &section, const QString &key, qint32 defaultValue = 0);
    // The first byte; the default when the entry is missing or empty.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue = false);
    // The data up to its first zero byte as lines; empty when the entry is missing.
    QStringList ReadStrings(const QString &section, const QString &key);
    // Every line followed by CR LF, the last one included; empty when the entry is missing.
    QString ReadText(const QString &section, const QString &key);

    // Removes the entry of that section and key, then appends the new one at the end of the file.
    // The number of data bytes written, or -1 when refused: a name longer than MaxNameSize bytes
    // or not writable in CP1250, the key "$test", a read-only file, or a failed write.
    qint64 WriteData(const QString &section, const QString &key, const QByteArray &data);
    // The text and one zero byte; -1 also when the text is not writable in CP1250.
    qint64 WriteString(const QString &section, const QString &key, const QString &value);
    qint64 WriteInteger(const QString &section, const QString &key, qint32 value);
    qint64 WriteBool(const QString &section, const QString &key, bool value);

    // True when an entry was removed.
    bool DeleteEntry(const QString &section, const QString &key);
    // Removes every entry of the section; the number removed.
    int EraseSection(const QString &section);

    // Scrambling and unscrambling are the same operation on one block: a header or one entry's
    // data, counted from 0.
    static void Scramble(QByteArray &block);
    // The CP1250 bytes of a section or key name; nothing when it does not fit its header field or
    // has a character CP1250 lacks.
    static std::optional<QByteArray> EncodeName(const QString &name);
    // The CP1250 bytes of a text; nothing when it has a character CP1250 lacks.
    static std::optional<QByteArray> EncodeText(const QString &text);
    static QString DecodeText(const QByteArray &bytes);
    // Lines split at CR, LF or CR LF, up to the first zero byte.
    static QStringList SplitLines(const QByteArray &data);
    // Every line followed by CR LF.
    static QString JoinLines(const QStringList &lines);

private:
    std::optional<THeader> ReadHeaderAt(qint64 position, qint64 fileSize);
    QByteArray ReadPrefix(const THeader &entry, qint64 size);
    QByteArray ReadUpToZero(const QString &section, const QString &key, bool *found);

    QFile m_file;
    TAccess m_access;
};

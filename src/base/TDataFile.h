#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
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
// section and key like an ini file. Nothing is cached: every lookup scans the file from the start
// (reopened by name, so a change written by another object or seat is seen).
//
// A change is never written into the file in place: the new content goes to a new file that
// replaces the old one only once it is complete and flushed, so a crash leaves the old or the new
// file, never a half one. Bytes after the last whole entry (a crash of an older writer, a cut
// copy) are a damaged tail: lookups cannot reach past it, DamagedTail() tells where it starts,
// and a write either refuses (TDamagedTail::Refuse) or first keeps a copy of the damaged file
// beside it and cuts the tail (TDamagedTail::KeepCopyAndCut, the program's own seat files).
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

    // What a write does with a file whose tail is damaged.
    enum class TDamagedTail {
        Refuse,         // fails; LastError() names the file and the offset
        KeepCopyAndCut, // copies the file to "<name>.damaged-<time>", cuts the tail, tells the
                        // repair notice and goes on
    };

    // One unscrambled header and where it stands in the file.
    struct THeader
    {
        QString Section;
        QString Key;
        qint32 Length = 0;
        qint64 Position = 0; // offset of the header; the data follows at Position + HeaderSize

        qint64 End() const { return Position + HeaderSize + Length; }
    };

    using TRepairNotice = std::function<void(const QString &message)>;

    static constexpr qint32 Tag = 274;
    static constexpr int HeaderSize = 80;
    static constexpr int NameFieldSize = 36;
    static constexpr int MaxNameSize = NameFieldSize - 1;
    static constexpr QLatin1StringView AnyKey{"$test"};

    explicit TDataFile(const QString &fileName, TAccess access = TAccess::ReadWrite,
                       TDamagedTail damagedTail = TDamagedTail::KeepCopyAndCut);

    QString FileName() const;
    // Why the last write or delete failed; empty after one that succeeded.
    QString LastError() const { return m_lastError; }

    // The header of the first entry that matches; the file then stands at the entry's data.
    std::optional<THeader> FindEntry(const QString &section, const QString &key);
    // Every header in file order, up to the first one that does not fit in the file.
    QList<THeader> Entries();
    // Where the bytes that form no whole entry start; nothing when the file is whole.
    std::optional<qint64> DamagedTail();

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
    // or not writable in CP1250, the key "$test", a read-only file, a damaged tail with
    // TDamagedTail::Refuse, or a failed write (the file then stays as it was).
    qint64 WriteData(const QString &section, const QString &key, const QByteArray &data);
    // The text and one zero byte; -1 also when the text is not writable in CP1250.
    qint64 WriteString(const QString &section, const QString &key, const QString &value);
    qint64 WriteInteger(const QString &section, const QString &key, qint32 value);
    qint64 WriteBool(const QString &section, const QString &key, bool value);

    // True when an entry was removed.
    bool DeleteEntry(const QString &section, const QString &key);
    // Removes every entry of the section in one change; the number removed.
    int EraseSection(const QString &section);

    // Where KeepCopyAndCut tells about a repair (the program logs it); qWarning when unset.
    static void SetRepairNotice(TRepairNotice notice);

    // Scrambling and unscrambling are the same operation on one block: a header or one entry's
    // data, counted from 0.
    static void Scramble(QByteArray &block);
    // The scrambled bytes of a whole entry, header and data; nothing when a name is refused (as
    // by WriteData) or the data is too long for the format.
    static std::optional<QByteArray> EntryBytes(const QString &section, const QString &key,
                                                const QByteArray &data);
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
    bool Reopen();
    std::optional<THeader> ReadHeaderAt(qint64 position, qint64 fileSize);
    QByteArray ReadPrefix(const THeader &entry, qint64 size);
    QByteArray ReadUpToZero(const QString &section, const QString &key, bool *found);
    // The whole file for a change, its damaged tail already cut (or nothing when refused).
    std::optional<QByteArray> LoadForChange(bool *repaired);
    bool Commit(const QByteArray &bytes);
    bool Refuse(const QString &message);

    QFile m_file;
    TAccess m_access;
    TDamagedTail m_damagedTail;
    QString m_lastError;
};

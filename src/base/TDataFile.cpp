/*
 * Reads and writes a file of keyed entries, each a fixed header (tag, section name, key name, data
 * length) followed by that many data bytes, with header and data each passed through Scramble.
 * Lookups reopen the file by name and walk the headers from offset 0, each entry's End() giving
 * the next header, until a match or a header that does not fit. Changes load the whole file
 * through LoadForChange, edit the byte array at offsets from ScanBytes and replace the file
 * through Commit. Names compare ignoring case, and m_lastError holds why the last change was
 * refused.
 */
#include "TDataFile.h"

#include <QBuffer>
#include <QDateTime>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// XORed over every block from its second byte on; the length without the terminating zero bounds
// the index.
constexpr char ScrambleKey[] = "QkTvnAbWemPoyJcXLgrFtNeKaM8zi";
constexpr int ScrambleKeySize = sizeof(ScrambleKey) - 1;
// A character this codepage lacks makes EncodeText fail, so nothing is written with a substitute
// character.
constexpr const char *Codepage = "windows-1250";

constexpr int TagOffset = 0;
constexpr int SectionOffset = 4;
constexpr int KeyOffset = SectionOffset + TDataFile::NameFieldSize;
constexpr int LengthOffset = KeyOffset + TDataFile::NameFieldSize;
// The four fields must fill the header exactly; a change to NameFieldSize or HeaderSize that
// breaks this stops the build.
static_assert(LengthOffset + 4 == TDataFile::HeaderSize);

QString FieldName(const QByteArray &header, int offset)
{
    const QByteArray field = header.mid(offset, TDataFile::NameFieldSize);
    // A name shorter than its field ends at the first zero byte; a name that fills the field has
    // no zero and is taken whole.
    const qsizetype end = field.indexOf('\0');
    return TDataFile::DecodeText(end < 0 ? field : field.left(end));
}

bool SameEntryName(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

} // namespace

TDataFileError::TDataFileError(const QString &message)
    : std::runtime_error(message.toStdString())
{}

QString TDataFileError::Message() const
{
    return QString::fromStdString(what());
}

TDataFileFormatError::TDataFileFormatError()
    : TDataFileError(u"Invalid file format."_s)
{}

// A read-write open creates a missing file. A read-only open of a missing file fails and throws,
// as does any other failed open.
TDataFile::TDataFile(const QString &fileName, TAccess access, TDamagedTail damagedTail)
    : m_file(fileName)
    , m_access(access)
    , m_damagedTail(damagedTail)
{
    // Unbuffered: lookups read a few bytes here and there, and another object or seat may
    // replace the file between two lookups; a read buffer would hand back old bytes.
    const bool existed = m_file.exists();
    const QIODevice::OpenMode mode
        = access == TAccess::ReadOnly ? QIODevice::ReadOnly : QIODevice::ReadWrite;
    if (!m_file.open(mode | QIODevice::Unbuffered)) {
        // The message says "create" only for a read-write open of a file that did not exist.
        const QString verb = existed || access == TAccess::ReadOnly ? u"open"_s : u"create"_s;
        throw TDataFileError(
            u"Cannot %1 file \"%2\". %3"_s.arg(verb, fileName, m_file.errorString()));
    }
}

QString TDataFile::FileName() const
{
    return m_file.fileName();
}

bool TDataFile::Reopen()
{
    // Changes replace the file by a new one, so a handle kept from before would still read the
    // old content; every lookup opens the name afresh.
    m_file.close();
    // Reopened read-only whatever the access, because changes go through Commit and never through
    // this handle. A failed open leaves the file closed, and ReadHeaderAt then finds nothing.
    return m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

namespace {

// The unscrambled header at that position of a file of that size; nothing when it does not fit
// (a damaged tail). Throws on a wrong tag.
std::optional<TDataFile::THeader> DecodeHeader(QByteArray header, qint64 position, qint64 fileSize)
{
    if (header.size() < TDataFile::HeaderSize)
        return std::nullopt;
    // The header is taken by value because Scramble works in place. A wrong tag throws
    // TDataFileFormatError, which passes out of every lookup and change.
    TDataFile::Scramble(header);
    if (qFromLittleEndian<qint32>(header.constData() + TagOffset) != TDataFile::Tag)
        throw TDataFileFormatError();

    TDataFile::THeader entry;
    // For a 100-byte file with a header at 60, the data may take at most 100 - 60 - HeaderSize
    // bytes; one byte more, or any negative length, ends the scan here.
    entry.Length = qFromLittleEndian<qint32>(header.constData() + LengthOffset);
    entry.Position = position;
    // A negative length, or one running past the end, would make the scan step backwards or off
    // the file (and loop for ever on a negative one); such an entry, and all after it, count as
    // missing, like an entry cut short by a truncated file. 64-bit sums: an entry near 2 GiB
    // must not wrap the offset.
    if (entry.Length < 0 || qint64(entry.Length) > fileSize - position - TDataFile::HeaderSize)
        return std::nullopt;
    entry.Section = FieldName(header, SectionOffset);
    entry.Key = FieldName(header, KeyOffset);
    return entry;
}

bool Matches(const TDataFile::THeader &entry, const QString &section, const QString &key)
{
    // AnyKey matches every key of the section, so the first entry of that section is taken.
    return SameEntryName(entry.Section, section) && (key == TDataFile::AnyKey || SameEntryName(entry.Key, key));
}

// The entries of a whole file held in memory, and where the whole ones end.
QList<TDataFile::THeader> ScanBytes(const QByteArray &bytes, qint64 *intactEnd)
{
    QList<TDataFile::THeader> entries;
    qint64 position = 0;
    while (const std::optional<TDataFile::THeader> entry = DecodeHeader(
               bytes.mid(position, TDataFile::HeaderSize), position, bytes.size())) {
        entries.append(*entry);
        // Each whole entry moves the scan to its End(). The scan stops at the first header that is
        // missing, short or runs off the array, so intactEnd is the array size when nothing is
        // damaged and 0 for an empty array.
        position = entry->End();
    }
    *intactEnd = position;
    return entries;
}

} // namespace

std::optional<TDataFile::THeader> TDataFile::ReadHeaderAt(qint64 position, qint64 fileSize)
{
    // A position at the end of the file, or a handle that Reopen could not open, ends the walk
    // without an error.
    if (!m_file.isOpen() || position >= fileSize || !m_file.seek(position))
        return std::nullopt;
    return DecodeHeader(m_file.read(HeaderSize), position, fileSize);
}

std::optional<TDataFile::THeader> TDataFile::FindEntry(const QString &section, const QString &key)
{
    Reopen();
    const qint64 fileSize = m_file.size();
    qint64 position = 0;
    while (const std::optional<THeader> entry = ReadHeaderAt(position, fileSize)) {
        if (Matches(*entry, section, key)) {
            // The first matching entry wins, and the file is left at its first data byte.
            m_file.seek(entry->Position + HeaderSize);
            return entry;
        }
        position = entry->End();
    }
    return std::nullopt;
}

QList<TDataFile::THeader> TDataFile::Entries()
{
    QList<THeader> entries;
    Reopen();
    const qint64 fileSize = m_file.size();
    qint64 position = 0;
    while (const std::optional<THeader> entry = ReadHeaderAt(position, fileSize)) {
        entries.append(*entry);
        position = entry->End();
    }
    return entries;
}

std::optional<qint64> TDataFile::DamagedTail()
{
    const QList<THeader> entries = Entries();
    // The damaged part starts where the last whole entry ends. An empty file gives 0, which equals
    // its size, so it reports no damage.
    const qint64 end = entries.isEmpty() ? 0 : entries.constLast().End();
    if (end < m_file.size())
        return end;
    return std::nullopt;
}

QStringList TDataFile::ReadSection(const QString &section)
{
    QStringList keys;
    for (const THeader &entry : Entries()) {
        if (SameEntryName(entry.Section, section))
            keys.append(entry.Key);
    }
    return keys;
}

bool TDataFile::ValueExists(const QString &section, const QString &key)
{
    return FindEntry(section, key).has_value();
}

QByteArray TDataFile::ReadPrefix(const THeader &entry, qint64 size)
{
    // Unscrambling counts from the start of the block, so a prefix unscrambles on its own.
    if (!m_file.seek(entry.Position + HeaderSize))
        return {};
    // At most the stored length is read; a file cut short gives fewer bytes, which callers see as
    // a shorter value.
    QByteArray data = m_file.read(qMin<qint64>(size, entry.Length));
    Scramble(data);
    return data;
}

qint64 TDataFile::ReadData(const QString &section, const QString &key, QByteArray &data)
{
    data.clear();
    const std::optional<THeader> entry = FindEntry(section, key);
    if (!entry)
        return -1;
    data = ReadPrefix(*entry, entry->Length);
    // -1 marks a missing entry and 0 an entry with no data, so callers can tell the two apart.
    return data.size();
}

qint64 TDataFile::ReadStream(const QString &section, const QString &key, QIODevice &stream)
{
    // A QBuffer or a file is emptied first so no old bytes remain past the new value; any other
    // device is only rewound.
    if (auto *buffer = qobject_cast<QBuffer *>(&stream))
        buffer->buffer().clear();
    else if (auto *file = qobject_cast<QFileDevice *>(&stream))
        file->resize(0);
    stream.seek(0);

    QByteArray data;
    const qint64 length = ReadData(section, key, data);
    // Nothing is written for a missing or empty entry, and the stream is left at its start for
    // reading.
    if (length > 0) {
        stream.write(data);
        stream.seek(0);
    }
    return length;
}

QByteArray TDataFile::ReadUpToZero(const QString &section, const QString &key, bool *found)
{
    QByteArray data;
    *found = ReadData(section, key, data) >= 0;
    // Texts are stored with a trailing zero and the value ends at the first zero, so "ab\0cd"
    // reads as "ab".
    const qsizetype end = data.indexOf('\0');
    if (end >= 0)
        data.truncate(end);
    return data;
}

QString TDataFile::ReadString(const QString &section, const QString &key,
                              const QString &defaultValue)
{
    bool found = false;
    const QByteArray data = ReadUpToZero(section, key, &found);
    // A stored empty text gives "", not the default; only a missing entry gives the default.
    return found ? DecodeText(data) : defaultValue;
}

qint32 TDataFile::ReadInteger(const QString &section, const QString &key, qint32 defaultValue)
{
    // Only the value's own 4 bytes are read, whatever the stored length says.
    const std::optional<THeader> entry = FindEntry(section, key);
    // An entry shorter than 4 bytes gives the default rather than a partial value.
    if (!entry || entry->Length < 4)
        return defaultValue;
    const QByteArray bytes = ReadPrefix(*entry, 4);
    return bytes.size() == 4 ? qFromLittleEndian<qint32>(bytes.constData()) : defaultValue;
}

bool TDataFile::ReadBool(const QString &section, const QString &key, bool defaultValue)
{
    const std::optional<THeader> entry = FindEntry(section, key);
    if (!entry || entry->Length < 1)
        return defaultValue;
    const QByteArray bytes = ReadPrefix(*entry, 1);
    return bytes.size() == 1 ? bytes.at(0) != 0 : defaultValue;
}

QStringList TDataFile::ReadStrings(const QString &section, const QString &key)
{
    bool found = false;
    return SplitLines(ReadUpToZero(section, key, &found));
}

QString TDataFile::ReadText(const QString &section, const QString &key)
{
    // Every line gets CR LF, the last one too: "a\nb" comes back as "a\r\nb\r\n".
    return JoinLines(ReadStrings(section, key));
}

namespace {

TDataFile::TRepairNotice &RepairNotice()
{
    // There is one handler for the whole process, shared by every TDataFile; SetRepairNotice
    // replaces it.
    static TDataFile::TRepairNotice notice;
    return notice;
}

} // namespace

void TDataFile::SetRepairNotice(TRepairNotice notice)
{
    RepairNotice() = std::move(notice);
}

bool TDataFile::Refuse(const QString &message)
{
    m_lastError = message;
    return false;
}

std::optional<QByteArray> TDataFile::LoadForChange(bool *repaired)
{
    *repaired = false;
    m_lastError.clear();
    const QString fileName = FileName();
    if (m_access == TAccess::ReadOnly) {
        Refuse(u"File \"%1\" is open for reading only."_s.arg(fileName));
        return std::nullopt;
    }
    QByteArray bytes;
    // The bytes come from a fresh QFile rather than m_file, so the change starts from what is on
    // disk now.
    QFile file(fileName);
    // A missing file loads as an empty array, which scans as intact, so the first write creates
    // the file.
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            Refuse(u"Cannot read file \"%1\". %2"_s.arg(fileName, file.errorString()));
            return std::nullopt;
        }
        bytes = file.readAll();
    }
    qint64 intactEnd = 0;
    ScanBytes(bytes, &intactEnd);
    if (intactEnd == bytes.size())
        return bytes;

    const qint64 damaged = bytes.size() - intactEnd;
    // With TDamagedTail::Refuse nothing is copied or written, and m_lastError gives the damaged
    // size and its offset.
    if (m_damagedTail == TDamagedTail::Refuse) {
        Refuse(u"File \"%1\" is damaged: its last %2 bytes, from byte %3 on, form no whole "
               "entry. Nothing was written."_s.arg(fileName).arg(damaged).arg(intactEnd));
        return std::nullopt;
    }
    // The damaged file is kept whole beside the repaired one: what the tail held may still be
    // read out of it by hand.
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    QString copy = fileName + u".damaged-"_s + stamp;
    // If that name is taken, a counter is added (".damaged-<stamp>-1", then "-2" and so on) until
    // a free name is found.
    for (int n = 1; QFile::exists(copy); ++n)
        copy = fileName + u".damaged-"_s + stamp + u'-' + QString::number(n);
    if (!QFile::copy(fileName, copy)) {
        Refuse(u"Soubor %1 je poškozený a jeho kopii %2 nelze uložit; nic nebylo zapsáno."_s.arg(
            fileName, copy));
        return std::nullopt;
    }
    // Only the whole entries stay; the cut bytes survive in the copy.
    bytes.truncate(intactEnd);
    *repaired = true;
    const QString notice = u"Soubor %1 měl poškozený konec (%2 bajtů od bajtu %3); poškozený "
                           "soubor je uložen jako %4 a konec byl odříznut."_s.arg(fileName)
                               .arg(damaged)
                               .arg(intactEnd)
                               .arg(copy);
    // The notice goes to the installed handler, or to the Qt warning log when none is set.
    if (RepairNotice())
        RepairNotice()(notice);
    else
        qWarning("%s", qUtf8Printable(notice));
    return bytes;
}

bool TDataFile::Commit(const QByteArray &bytes)
{
    // Written beside the file and renamed over it only once complete and synced to the disk.
    QSaveFile file(FileName());
    // The reason is read before cancelWriting and the handle is reopened, so lookups keep reading
    // the old file after a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        Reopen();
        return Refuse(u"Cannot write file \"%1\". %2"_s.arg(FileName(), reason));
    }
    Reopen();
    return true;
}

std::optional<QByteArray> TDataFile::EntryBytes(const QString &section, const QString &key,
                                                const QByteArray &data)
{
    // A name is refused rather than cut: a cut name would silently address another entry. The
    // wildcard key is refused because removing the old entry would remove someone else's.
    const std::optional<QByteArray> sectionBytes = EncodeName(section);
    const std::optional<QByteArray> keyBytes = EncodeName(key);
    if (!sectionBytes || !keyBytes || key == AnyKey
        || data.size() > std::numeric_limits<qint32>::max())
        return std::nullopt;

    // The zero-filled header pads each name with zeros up to its field, which FieldName relies on
    // to find where the name ends.
    QByteArray header(HeaderSize, '\0');
    qToLittleEndian<qint32>(Tag, header.data() + TagOffset);
    std::memcpy(header.data() + SectionOffset, sectionBytes->constData(), sectionBytes->size());
    std::memcpy(header.data() + KeyOffset, keyBytes->constData(), keyBytes->size());
    qToLittleEndian<qint32>(qint32(data.size()), header.data() + LengthOffset);
    // Header and data are scrambled separately, each from its own first byte, which is how
    // DecodeHeader and ReadPrefix unscramble them.
    Scramble(header);

    QByteArray scrambled = data; // the caller's bytes stay plain
    Scramble(scrambled);
    return header + scrambled;
}

qint64 TDataFile::WriteData(const QString &section, const QString &key, const QByteArray &data)
{
    const std::optional<QByteArray> entry = EntryBytes(section, key, data);
    if (!entry) {
        m_lastError = u"Section \"%1\" or key \"%2\" cannot be written."_s.arg(section, key);
        return -1;
    }
    bool repaired = false;
    std::optional<QByteArray> bytes = LoadForChange(&repaired);
    if (!bytes)
        return -1;
    qint64 intactEnd = 0;
    // Only the first entry with this section and key is removed, and the new entry is always
    // appended, so a rewritten entry moves to the end of the file.
    for (const THeader &old : ScanBytes(*bytes, &intactEnd)) {
        if (Matches(old, section, key)) {
            bytes->remove(old.Position, old.End() - old.Position);
            break;
        }
    }
    bytes->append(*entry);
    // Returns the data size on success; on failure LoadForChange or Commit has set m_lastError.
    return Commit(*bytes) ? data.size() : -1;
}

qint64 TDataFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    std::optional<QByteArray> bytes = EncodeText(value);
    if (!bytes)
        return -1;
    // The terminating zero is part of the data, so writing "abc" returns 4.
    bytes->append('\0');
    return WriteData(section, key, *bytes);
}

qint64 TDataFile::WriteInteger(const QString &section, const QString &key, qint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<qint32>(value, bytes.data());
    return WriteData(section, key, bytes);
}

qint64 TDataFile::WriteBool(const QString &section, const QString &key, bool value)
{
    return WriteData(section, key, QByteArray(1, value ? '\1' : '\0'));
}

bool TDataFile::DeleteEntry(const QString &section, const QString &key)
{
    bool repaired = false;
    std::optional<QByteArray> bytes = LoadForChange(&repaired);
    if (!bytes)
        return false;
    qint64 intactEnd = 0;
    for (const THeader &entry : ScanBytes(*bytes, &intactEnd)) {
        // Only the first match is removed; with AnyKey that is the first entry of the section.
        if (Matches(entry, section, key)) {
            bytes->remove(entry.Position, entry.End() - entry.Position);
            return Commit(*bytes);
        }
    }
    // A cut tail is written even when nothing was removed, so it is not copied again next time.
    if (repaired)
        Commit(*bytes);
    return false;
}

int TDataFile::EraseSection(const QString &section)
{
    bool repaired = false;
    std::optional<QByteArray> bytes = LoadForChange(&repaired);
    if (!bytes)
        return 0;
    qint64 intactEnd = 0;
    const QList<THeader> entries = ScanBytes(*bytes, &intactEnd);
    QByteArray kept;
    kept.reserve(bytes->size());
    int removed = 0;
    // The file is rebuilt from the whole entries outside the section, so a damaged tail is dropped
    // here as well.
    for (const THeader &entry : entries) {
        if (SameEntryName(entry.Section, section))
            ++removed;
        else
            kept.append(bytes->mid(entry.Position, entry.End() - entry.Position));
    }
    // Nothing is written when no entry matched and no tail was cut.
    if (removed == 0 && !repaired)
        return 0;
    return Commit(kept) ? removed : 0;
}

void TDataFile::Scramble(QByteArray &block)
{
    char *bytes = block.data();
    // XOR makes this its own inverse, so the same call both scrambles and unscrambles. Byte 0 is
    // left as it is, and byte k is XORed with key byte (k - 1) modulo the key length, so after the
    // key's last byte the index starts over at key byte 0.
    for (qsizetype i = 1; i < block.size(); ++i)
        bytes[i] = char(bytes[i] ^ ScrambleKey[(i - 1) % ScrambleKeySize]);
}

std::optional<QByteArray> TDataFile::EncodeName(const QString &name)
{
    std::optional<QByteArray> bytes = EncodeText(name);
    // A name over MaxNameSize bytes is refused, and so is one holding a zero byte, which would end
    // it early on reading.
    if (!bytes || bytes->size() > MaxNameSize || bytes->contains('\0'))
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> TDataFile::EncodeText(const QString &text)
{
    QStringEncoder encoder(Codepage);
    QByteArray bytes = encoder.encode(text);
    // hasError catches characters with no mapping in the codepage; isValid catches a codepage Qt
    // cannot provide.
    if (!encoder.isValid() || encoder.hasError())
        return std::nullopt;
    return bytes;
}

QString TDataFile::DecodeText(const QByteArray &bytes)
{
    // Every header carries two names, so one decoder per thread serves all lookups.
    thread_local QStringDecoder decoder(Codepage, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

QStringList TDataFile::SplitLines(const QByteArray &data)
{
    const qsizetype end = data.indexOf('\0');
    const QString text = DecodeText(end < 0 ? data : data.left(end));
    QStringList lines;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype start = i;
        // CR, LF and CR LF each end a line: "a\r\nb\n\nc" gives "a", "b", "", "c", and a final
        // line end adds no empty line.
        while (i < text.size() && text.at(i) != u'\r' && text.at(i) != u'\n')
            ++i;
        lines.append(text.mid(start, i - start));
        if (i < text.size() && text.at(i) == u'\r')
            ++i;
        if (i < text.size() && text.at(i) == u'\n')
            ++i;
    }
    return lines;
}

QString TDataFile::JoinLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + u"\r\n"_s;
    return text;
}

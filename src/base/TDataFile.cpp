#include "TDataFile.h"

#include <QBuffer>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr char ScrambleKey[] = "QkTvnAbWemPoyJcXLgrFtNeKaM8zi";
constexpr int ScrambleKeySize = sizeof(ScrambleKey) - 1;
constexpr const char *Codepage = "windows-1250";

constexpr int TagOffset = 0;
constexpr int SectionOffset = 4;
constexpr int KeyOffset = SectionOffset + TDataFile::NameFieldSize;
constexpr int LengthOffset = KeyOffset + TDataFile::NameFieldSize;
static_assert(LengthOffset + 4 == TDataFile::HeaderSize);

QString FieldName(const QByteArray &header, int offset)
{
    const QByteArray field = header.mid(offset, TDataFile::NameFieldSize);
    const qsizetype end = field.indexOf('\0');
    return TDataFile::DecodeText(end < 0 ? field : field.left(end));
}

bool SameName(const QString &a, const QString &b)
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

TDataFile::TDataFile(const QString &fileName, TAccess access)
    : m_file(fileName)
    , m_access(access)
{
    // Unbuffered: lookups and in-place rewrites alternate, and another object or seat may rewrite
    // the file between two lookups; a read buffer would hand back old bytes.
    const bool existed = m_file.exists();
    const QIODevice::OpenMode mode
        = access == TAccess::ReadOnly ? QIODevice::ReadOnly : QIODevice::ReadWrite;
    if (!m_file.open(mode | QIODevice::Unbuffered)) {
        const QString verb = existed || access == TAccess::ReadOnly ? u"open"_s : u"create"_s;
        throw TDataFileError(
            u"Cannot %1 file \"%2\". %3"_s.arg(verb, fileName, m_file.errorString()));
    }
}

QString TDataFile::FileName() const
{
    return m_file.fileName();
}

std::optional<TDataFile::THeader> TDataFile::ReadHeaderAt(qint64 position, qint64 fileSize)
{
    if (!m_file.seek(position))
        return std::nullopt;
    QByteArray header = m_file.read(HeaderSize);
    if (header.size() < HeaderSize)
        return std::nullopt;
    Scramble(header);
    if (qFromLittleEndian<qint32>(header.constData() + TagOffset) != Tag)
        throw TDataFileFormatError();

    THeader entry;
    entry.Length = qFromLittleEndian<qint32>(header.constData() + LengthOffset);
    entry.Position = position;
    // A negative length, or one running past the end, would make the scan step backwards or off
    // the file (and loop for ever on a negative one); such an entry, and all after it, count as
    // missing, like an entry cut short by a truncated file.
    if (entry.Length < 0 || entry.Length > fileSize - position - HeaderSize)
        return std::nullopt;
    entry.Section = FieldName(header, SectionOffset);
    entry.Key = FieldName(header, KeyOffset);
    return entry;
}

std::optional<TDataFile::THeader> TDataFile::FindEntry(const QString &section, const QString &key)
{
    const qint64 fileSize = m_file.size();
    qint64 position = 0;
    while (const std::optional<THeader> entry = ReadHeaderAt(position, fileSize)) {
        if (SameName(entry->Section, section) && (key == AnyKey || SameName(entry->Key, key)))
            return entry;
        position += HeaderSize + entry->Length;
    }
    return std::nullopt;
}

QList<TDataFile::THeader> TDataFile::Entries()
{
    QList<THeader> entries;
    const qint64 fileSize = m_file.size();
    qint64 position = 0;
    while (const std::optional<THeader> entry = ReadHeaderAt(position, fileSize)) {
        entries.append(*entry);
        position += HeaderSize + entry->Length;
    }
    return entries;
}

QStringList TDataFile::ReadSection(const QString &section)
{
    QStringList keys;
    for (const THeader &entry : Entries()) {
        if (SameName(entry.Section, section))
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
    return data.size();
}

qint64 TDataFile::ReadStream(const QString &section, const QString &key, QIODevice &stream)
{
    if (auto *buffer = qobject_cast<QBuffer *>(&stream))
        buffer->buffer().clear();
    else if (auto *file = qobject_cast<QFileDevice *>(&stream))
        file->resize(0);
    stream.seek(0);

    QByteArray data;
    const qint64 length = ReadData(section, key, data);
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
    return found ? DecodeText(data) : defaultValue;
}

qint32 TDataFile::ReadInteger(const QString &section, const QString &key, qint32 defaultValue)
{
    // Only the value's own 4 bytes are read, whatever the stored length says.
    const std::optional<THeader> entry = FindEntry(section, key);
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
    return JoinLines(ReadStrings(section, key));
}

qint64 TDataFile::WriteData(const QString &section, const QString &key, const QByteArray &data)
{
    // A name is refused rather than cut: a cut name would silently address another entry. The
    // wildcard key is refused because removing the old entry would remove someone else's.
    const std::optional<QByteArray> sectionBytes = EncodeName(section);
    const std::optional<QByteArray> keyBytes = EncodeName(key);
    if (m_access == TAccess::ReadOnly || !sectionBytes || !keyBytes || key == AnyKey
        || data.size() > std::numeric_limits<qint32>::max())
        return -1;

    DeleteEntry(section, key);

    QByteArray header(HeaderSize, '\0');
    qToLittleEndian<qint32>(Tag, header.data() + TagOffset);
    std::memcpy(header.data() + SectionOffset, sectionBytes->constData(), sectionBytes->size());
    std::memcpy(header.data() + KeyOffset, keyBytes->constData(), keyBytes->size());
    qToLittleEndian<qint32>(qint32(data.size()), header.data() + LengthOffset);
    Scramble(header);

    QByteArray scrambled = data; // the caller's bytes stay plain
    Scramble(scrambled);

    // A write that fails half way is cut off again, so no broken entry is left at the end.
    const qint64 end = m_file.size();
    if (!m_file.seek(end) || m_file.write(header) != HeaderSize
        || m_file.write(scrambled) != scrambled.size()) {
        m_file.resize(end);
        return -1;
    }
    return data.size();
}

qint64 TDataFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    std::optional<QByteArray> bytes = EncodeText(value);
    if (!bytes)
        return -1;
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
    if (m_access == TAccess::ReadOnly)
        return false;
    const std::optional<THeader> entry = FindEntry(section, key);
    if (!entry)
        return false;
    const qint64 fileSize = m_file.size();
    const qint64 entrySize = HeaderSize + entry->Length;
    if (!m_file.seek(entry->Position + entrySize))
        return false;
    const QByteArray tail = m_file.readAll();
    if (!m_file.seek(entry->Position) || m_file.write(tail) != tail.size())
        return false;
    return m_file.resize(fileSize - entrySize);
}

int TDataFile::EraseSection(const QString &section)
{
    int removed = 0;
    while (DeleteEntry(section, AnyKey))
        ++removed;
    return removed;
}

void TDataFile::Scramble(QByteArray &block)
{
    char *bytes = block.data();
    for (qsizetype i = 1; i < block.size(); ++i)
        bytes[i] = char(bytes[i] ^ ScrambleKey[(i - 1) % ScrambleKeySize]);
}

std::optional<QByteArray> TDataFile::EncodeName(const QString &name)
{
    std::optional<QByteArray> bytes = EncodeText(name);
    if (!bytes || bytes->size() > MaxNameSize || bytes->contains('\0'))
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> TDataFile::EncodeText(const QString &text)
{
    QStringEncoder encoder(Codepage);
    QByteArray bytes = encoder.encode(text);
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

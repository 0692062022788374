/*
 * Converts between a TDataFile settings file and a folder of source files, with one subfolder per
 * section and one file per key. Pack reads the folder and refuses names that cannot be encoded,
 * are too long, collide case-insensitively or use the reserved key. It turns .txt and .sql files
 * into stored text and keeps .bin verbatim, orders entries by order.txt and then by byte order,
 * optionally appends a version entry, and writes everything at once through QSaveFile. Unpack
 * fills an empty folder the other way round and writes order.txt in the file's own entry order, so
 * packing the result again keeps that order. StoredText is the single text conversion both
 * directions rely on.
 */
#include "TDataFileSources.h"

#include "base/TDataFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr QLatin1StringView OrderFileName{"order.txt"};

// Sections of stored statements unpack as .sql so that editors show them as SQL.
bool IsStatementSection(const QString &section)
{
    // Matched case-insensitively, so "sqlcommand" also unpacks as .sql.
    static const QStringList sections
        = {u"Reinkarnace"_s, u"SQLCommand"_s, u"SQLPrint"_s, u"C_SQL"_s,
           u"Cipy"_s,        u"Sablony"_s,    u"Faktury"_s,  u"Terminal"_s};
    return sections.contains(section, Qt::CaseInsensitive);
}

// One entry as Pack sees it: its section and key as written, and the exact bytes to store.
struct TSourceEntry
{
    QString Section;
    QString Key;
    QByteArray Data;

    // This is the same "Section/Key" form that order.txt lines and error messages use.
    QString Name() const { return Section + u'/' + Key; }
    // Sections, then keys, in byte order of their file names.
    QByteArray SortKey() const { return Section.toUtf8() + '\0' + Key.toUtf8(); }
};

// Entries that compare equal ignoring case are one entry to the file; a second one would silently
// replace the first.
QString FoldedName(const QString &section, const QString &key)
{
    return section.toCaseFolded() + u'/' + key.toCaseFolded();
}

// Returns false in every case so that callers can write "return Fail(...)". The message is dropped
// when error is null.
bool Fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

QString NameProblem(const QString &what, const QString &name)
{
    // Encoding is checked before length, since the length check needs the encoded bytes.
    const std::optional<QByteArray> bytes = TDataFile::EncodeText(name);
    if (!bytes)
        return u"%1 \"%2\" has a character that CP1250 lacks."_s.arg(what, name);
    if (!TDataFile::EncodeName(name))
        return u"%1 \"%2\" does not fit in %3 bytes."_s.arg(what, name).arg(TDataFile::MaxNameSize);
    return {};
}

// Names become folder and file names: no separators, no hidden files, nothing that would break the
// lines of order.txt.
bool FitsFileName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(u'.') || name.contains(u'/'))
        return false;
    // This rejects every control character below 0x20, including CR and LF.
    return std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x20; });
}

// The text of a text entry as its source file holds it, when storing that file again gives the
// same bytes.
std::optional<QString> SourceText(const QByteArray &data)
{
    // The data needs exactly one zero byte, and it must be last. For "ab\0", indexOf gives 2,
    // which equals size - 1. For "a\0b\0", it gives 1, not 3, so the entry is binary.
    if (data.isEmpty() || data.indexOf('\0') != data.size() - 1)
        return std::nullopt;
    QString text = TDataFile::DecodeText(data.chopped(1));
    text.replace(u"\r\n"_s, u"\n"_s);
    // This is a round-trip check. A bare LF in the stored data would come back as CRLF on packing,
    // so such data unpacks as .bin instead.
    if (TDataFileSources::StoredText(text) != data)
        return std::nullopt;
    return text;
}

bool ReadSourceFile(const QFileInfo &info, const QString &section, TSourceEntry *entry,
                    QString *error)
{
    const QString fileName = info.fileName();
    // The last dot separates the suffix, so "a.b.sql" gives key "a.b". A name with no dot gets an
    // empty suffix and is refused before left() runs.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString suffix = dot < 0 ? QString() : fileName.mid(dot + 1);
    // Subfolders inside a section folder are refused here, because info.isFile() is false for
    // them.
    if (!info.isFile() || (suffix != u"sql"_s && suffix != u"txt"_s && suffix != u"bin"_s))
        return Fail(error, u"\"%1\" is not a .sql, .txt or .bin file."_s.arg(info.filePath()));

    entry->Section = section;
    entry->Key = fileName.left(dot);
    const QString problem = NameProblem(u"Key"_s, entry->Key);
    if (!problem.isEmpty())
        return Fail(error, problem);
    if (entry->Key == TDataFile::AnyKey)
        return Fail(error, u"Key \"%1\" is reserved."_s.arg(entry->Key));

    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return Fail(error, u"Cannot read \"%1\". %2"_s.arg(info.filePath(), file.errorString()));
    const QByteArray bytes = file.readAll();
    // Binary files are stored byte for byte, with no zero terminator added.
    if (suffix == u"bin"_s) {
        entry->Data = bytes;
        return true;
    }

    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return Fail(error, u"\"%1\" is not UTF-8 text."_s.arg(info.filePath()));
    // Stored text ends at its zero byte, so a zero inside the text could not round-trip.
    if (text.contains(QChar(0)))
        return Fail(error, u"\"%1\" holds a zero byte; store it as .bin."_s.arg(info.filePath()));
    const std::optional<QByteArray> stored = TDataFileSources::StoredText(text);
    if (!stored)
        return Fail(error, u"\"%1\" has a character that CP1250 lacks."_s.arg(info.filePath()));
    entry->Data = *stored;
    return true;
}

bool ReadSourceFolder(const QString &folder, QList<TSourceEntry> *entries, QString *error)
{
    const QDir root(folder);
    if (!root.exists())
        return Fail(error, u"Folder \"%1\" does not exist."_s.arg(folder));

    // The map keeps the name as first written, so the error can name both spellings.
    QHash<QString, QString> names; // folded name -> name as written
    // Only folders are listed at the root, so order.txt and any other root files are not read as
    // entries.
    for (const QFileInfo &sectionInfo : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString section = sectionInfo.fileName();
        const QString problem = NameProblem(u"Section"_s, section);
        if (!problem.isEmpty())
            return Fail(error, problem);
        const QDir sectionDir(sectionInfo.filePath());
        for (const QFileInfo &info :
             sectionDir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            TSourceEntry entry;
            if (!ReadSourceFile(info, section, &entry, error))
                return false;
            const QString folded = FoldedName(entry.Section, entry.Key);
            if (names.contains(folded))
                return Fail(error, u"\"%1\" and \"%2\" name the same entry."_s.arg(
                                       names.value(folded), entry.Name()));
            names.insert(folded, entry.Name());
            entries->append(entry);
        }
    }
    return true;
}

// Entries named in order.txt come first, in its order; the rest follow in byte order.
bool ApplyOrder(const QString &folder, QList<TSourceEntry> *entries, QString *error)
{
    // Sorting first leaves the entries that order.txt does not name already in byte order once the
    // named ones are taken out.
    std::sort(entries->begin(), entries->end(), [](const TSourceEntry &a, const TSourceEntry &b) {
        return a.SortKey() < b.SortKey();
    });

    QFile orderFile(QDir(folder).filePath(OrderFileName));
    if (!orderFile.exists())
        return true;
    if (!orderFile.open(QIODevice::ReadOnly))
        return Fail(error,
                    u"Cannot read \"%1\". %2"_s.arg(orderFile.fileName(), orderFile.errorString()));
    // Splitting on LF and chopping a trailing CR accepts order files with either line end.
    QStringList order = QString::fromUtf8(orderFile.readAll()).split(u'\n');
    QList<TSourceEntry> ordered;
    for (QString name : order) {
        if (name.endsWith(u'\r'))
            name.chop(1);
        if (name.isEmpty())
            continue;
        const auto it = std::find_if(entries->begin(), entries->end(),
                                     [&](const TSourceEntry &e) { return e.Name() == name; });
        // Each match is erased, so a name listed a second time finds nothing and fails here.
        if (it == entries->end())
            return Fail(error,
                        u"%1 names \"%2\", which has no source file (or is named twice)."_s.arg(
                            OrderFileName, name));
        ordered.append(*it);
        entries->erase(it);
    }
    ordered.append(*entries);
    *entries = ordered;
    return true;
}

} // namespace

// Line ends are first folded to LF so that existing CRLFs are not doubled. For example, "a\r\nb\n"
// becomes "a\nb\n" and then "a\r\nb\r\n". The result is nullopt when EncodeText refuses the text;
// otherwise a zero terminator is appended.
std::optional<QByteArray> TDataFileSources::StoredText(const QString &text)
{
    QString lines = text;
    lines.replace(u"\r\n"_s, u"\n"_s);
    lines.replace(u"\n"_s, u"\r\n"_s);
    std::optional<QByteArray> bytes = TDataFile::EncodeText(lines);
    if (bytes)
        bytes->append('\0');
    return bytes;
}

bool TDataFileSources::Pack(const QString &folder, const QString &fileName, QString *error,
                            const QString &version)
{
    QList<TSourceEntry> entries;
    if (!ReadSourceFolder(folder, &entries, error) || !ApplyOrder(folder, &entries, error))
        return false;
    // An empty version adds no entry.
    if (!version.isEmpty()) {
        // The program version the file ships with: a seat's older copy is replaced at start-up.
        TSourceEntry entry;
        entry.Section = VersionSection;
        entry.Key = VersionKey;
        entry.Data = *StoredText(version);
        entries.append(entry);
    }

    // Built in memory and written beside the target, which it replaces only once complete, so
    // the result never holds an old entry and a refused pack leaves the old file whole.
    QByteArray bytes;
    // Any entry that EntryBytes refuses stops the pack before the target is touched.
    for (const TSourceEntry &entry : entries) {
        const std::optional<QByteArray> stored
            = TDataFile::EntryBytes(entry.Section, entry.Key, entry.Data);
        if (!stored)
            return Fail(error, u"Cannot store \"%1\" in a settings file."_s.arg(entry.Name()));
        bytes.append(*stored);
    }
    QSaveFile file(fileName);
    // Nothing replaces the target unless both the write and the commit succeed.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return Fail(error, u"Cannot write \"%1\". %2"_s.arg(fileName, file.errorString()));
    return true;
}

bool TDataFileSources::Unpack(const QString &fileName, const QString &folder, QString *error)
{
    // Hidden and system entries count too. A folder that does not exist yet is allowed and is
    // created below.
    QDir root(folder);
    if (root.exists()
        && !root.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        return Fail(error, u"Folder \"%1\" is not empty."_s.arg(folder));

    TDataFile file(fileName, TDataFile::TAccess::ReadOnly);
    const QList<TDataFile::THeader> headers = file.Entries();
    // A damaged tail refuses the unpack before anything is written.
    if (const std::optional<qint64> tail = file.DamagedTail())
        return Fail(error, u"\"%1\" is damaged after byte %2."_s.arg(fileName).arg(*tail));

    QSet<QString> names;
    QStringList order;
    // Every name is checked before the folder is created, so a refusal here leaves the disk
    // unchanged.
    for (const TDataFile::THeader &header : headers) {
        const QString name = header.Section + u'/' + header.Key;
        // A section named order.txt would need a folder at the same path as the order file.
        if (!FitsFileName(header.Section) || header.Section == OrderFileName
            || !FitsFileName(header.Key) || header.Key == TDataFile::AnyKey)
            return Fail(error, u"Entry \"%1\" cannot be a source file name."_s.arg(name));
        const QString folded = FoldedName(header.Section, header.Key);
        // Two entries that differ only in case could overwrite each other's files, and Pack would
        // refuse them as one entry anyway.
        if (names.contains(folded))
            return Fail(error, u"\"%1\" holds entry \"%2\" twice."_s.arg(fileName, name));
        names.insert(folded);
        order.append(name);
    }

    if (!root.mkpath(u"."_s))
        return Fail(error, u"Cannot create folder \"%1\"."_s.arg(folder));
    for (const TDataFile::THeader &header : headers) {
        QByteArray data;
        file.ReadData(header.Section, header.Key, data);
        const std::optional<QString> text = SourceText(data);
        // Data that fails the round-trip check goes to .bin. Text goes to .sql in statement
        // sections and to .txt elsewhere.
        const QString suffix = !text                                ? u"bin"_s
                               : IsStatementSection(header.Section) ? u"sql"_s
                                                                    : u"txt"_s;
        if (!root.mkpath(header.Section))
            return Fail(error,
                        u"Cannot create folder \"%1\"."_s.arg(root.filePath(header.Section)));
        QFile out(root.filePath(header.Section + u'/' + header.Key + u'.' + suffix));
        // Text is written as UTF-8 with LF line ends, and binary data exactly as stored.
        if (!out.open(QIODevice::WriteOnly) || out.write(text ? text->toUtf8() : data) < 0)
            return Fail(error, u"Cannot write \"%1\". %2"_s.arg(out.fileName(), out.errorString()));
    }

    QFile orderFile(root.filePath(OrderFileName));
    // With no entries the order file is empty. Otherwise each name ends with LF, in the data
    // file's order.
    const QByteArray orderText
        = order.isEmpty() ? QByteArray() : (order.join(u'\n') + u'\n').toUtf8();
    if (!orderFile.open(QIODevice::WriteOnly) || orderFile.write(orderText) < 0)
        return Fail(
            error, u"Cannot write \"%1\". %2"_s.arg(orderFile.fileName(), orderFile.errorString()));
    return true;
}

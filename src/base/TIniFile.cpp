#include "TIniFile.h"

#include "CodePage.h"
#include "ProgramLocale.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

bool IsComment(const QString &line)
{
    return line.trimmed().startsWith(u';');
}

std::optional<QString> HeaderName(const QString &line)
{
    const QString text = line.trimmed();
    if (!text.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = text.indexOf(u']');
    return (close < 0 ? text.mid(1) : text.mid(1, close - 1)).trimmed();
}

// The key of an entry line; nothing for comments, headers and lines without "=".
std::optional<QString> KeyName(const QString &line)
{
    if (IsComment(line) || HeaderName(line))
        return std::nullopt;
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;
    const QString key = line.left(equals).trimmed();
    if (key.isEmpty())
        return std::nullopt;
    return key;
}

// The seats' profile routines drop one pair of enclosing quotes, so a value written as "a b"
// with its quotes reads as a b there; it must read the same here.
QString EntryValue(const QString &line)
{
    QString value = line.mid(line.indexOf(u'=') + 1).trimmed();
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
        && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool HasLineBreak(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

} // namespace

TIniFile::TIniFile(const QString &fileName, TEncoding encoding)
    : m_fileName(fileName)
    , m_encoding(encoding)
{}

TIniFile::TContent TIniFile::Load() const
{
    TContent content;
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return content;
    const QByteArray bytes = file.readAll();
    QString text;
    // Only the mark itself is dropped: a second one belongs to the text and must survive a
    // rewrite, or every write would shorten the file by one.
    if (bytes.startsWith("\xFF\xFE")) {
        content.form = TForm::Utf16Mark;
        QStringDecoder decoder(QStringDecoder::Utf16LE, QStringConverter::Flag::ConvertInitialBom);
        text = decoder.decode(bytes.mid(2));
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        content.form = TForm::Utf8Mark;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
        text = decoder.decode(bytes.mid(3));
    } else if (m_encoding == TEncoding::Utf8) {
        text = QString::fromUtf8(bytes);
    } else {
        text = FromProgramCodePage(bytes);
    }
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    content.lines = text.split(u'\n');
    if (!content.lines.isEmpty() && content.lines.constLast().isEmpty())
        content.lines.removeLast();
    return content;
}

bool TIniFile::Save(const TContent &content) const
{
    QString text = content.lines.join(u"\r\n"_s);
    if (!content.lines.isEmpty())
        text += u"\r\n"_s;
    QByteArray bytes;
    switch (content.form) {
    case TForm::Utf16Mark: {
        QStringEncoder encoder(QStringEncoder::Utf16LE);
        bytes = QByteArray("\xFF\xFE", 2) + QByteArray(encoder.encode(text));
        break;
    }
    case TForm::Utf8Mark:
        bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        break;
    case TForm::Plain:
        bytes = m_encoding == TEncoding::Utf8 ? text.toUtf8() : ToProgramCodePage(text);
        break;
    }
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

int TIniFile::FindSection(const QStringList &lines, const QString &section, int *end)
{
    for (int i = 0; i < lines.size(); ++i) {
        const std::optional<QString> name = HeaderName(lines.at(i));
        if (!name || !SameName(*name, section.trimmed()))
            continue;
        int next = i + 1;
        while (next < lines.size() && !HeaderName(lines.at(next)))
            ++next;
        if (end)
            *end = next;
        return i;
    }
    return -1;
}

int TIniFile::FindKey(const QStringList &lines, int begin, int end, const QString &key)
{
    for (int i = begin; i < end; ++i) {
        const std::optional<QString> name = KeyName(lines.at(i));
        if (name && SameName(*name, key.trimmed()))
            return i;
    }
    return -1;
}

QString TIniFile::ReadString(const QString &section, const QString &key,
                             const QString &defaultValue) const
{
    const TContent content = Load();
    int end = 0;
    const int header = FindSection(content.lines, section, &end);
    if (header < 0)
        return defaultValue;
    const int line = FindKey(content.lines, header + 1, end, key);
    return line < 0 ? defaultValue : EntryValue(content.lines.at(line));
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    const QString text = ReadString(section, key).trimmed();
    bool ok = false;
    int value = 0;
    if (text.startsWith(u"0x"_s, Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else if (text.startsWith(u'$'))
        value = text.mid(1).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString &section, const QString &key, double defaultValue) const
{
    QString text = ReadString(section, key).trimmed();
    if (text.isEmpty())
        return defaultValue;
    // Seats with another locale wrote a point; the Czech ones a comma.
    text.replace(u',', u'.');
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(text, &ok);
    return ok ? value : defaultValue;
}

bool TIniFile::Holds(const TContent &content, const QString &text) const
{
    // Only a plain file in the program's code page can lack a character; the marked forms and
    // the Unicode stores hold every text.
    return content.form != TForm::Plain || m_encoding == TEncoding::Utf8
        || FitsProgramCodePage(text);
}

bool TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    // Names are read back trimmed, so they are written and looked up trimmed: " Con " and "Con"
    // are one section, not a new copy at every write.
    const QString sectionName = section.trimmed();
    const QString name = key.trimmed();
    if (sectionName.contains(u']') || HasLineBreak(sectionName) || name.isEmpty()
        || name.contains(u'=') || name.startsWith(u';') || name.startsWith(u'[')
        || HasLineBreak(name) || HasLineBreak(value))
        return false;

    TContent content = Load();
    // A character the file cannot hold would come back as "?": refused, never written changed.
    if (!Holds(content, sectionName) || !Holds(content, name) || !Holds(content, value))
        return false;
    // Reading trims a value and drops one pair of enclosing quotes; a value that would lose
    // something that way goes in with a pair of its own.
    QString stored = value;
    if (value != value.trimmed()
        || (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
            && value.back() == value.front()))
        stored = u'"' + value + u'"';

    int end = 0;
    const int header = FindSection(content.lines, sectionName, &end);
    if (header < 0) {
        content.lines.append(u'[' + sectionName + u']');
        content.lines.append(name + u'=' + stored);
    } else if (const int line = FindKey(content.lines, header + 1, end, name); line >= 0) {
        // The stored spelling of the key stays, as on the seats.
        content.lines[line] = *KeyName(content.lines.at(line)) + u'=' + stored;
    } else {
        // After the section's last line that is not blank, so that the blank line before the
        // next section stays where it was.
        int at = end;
        while (at > header + 1 && content.lines.at(at - 1).trimmed().isEmpty())
            --at;
        content.lines.insert(at, name + u'=' + stored);
    }

    // A write that reports success reads back: checked on the new lines before they are saved.
    end = 0;
    const int written = FindSection(content.lines, sectionName, &end);
    const int line = written < 0 ? -1 : FindKey(content.lines, written + 1, end, name);
    if (line < 0 || EntryValue(content.lines.at(line)) != value)
        return false;
    return Save(content);
}

bool TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    return WriteString(section, key, value ? u"1"_s : u"0"_s);
}

bool TIniFile::WriteFloat(const QString &section, const QString &key, double value)
{
    QLocale locale = ProgramLocale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return WriteString(section, key, locale.toString(value, 'g', 15));
}

bool TIniFile::SectionExists(const QString &section) const
{
    return FindSection(Load().lines, section, nullptr) >= 0;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    const TContent content = Load();
    int end = 0;
    const int header = FindSection(content.lines, section, &end);
    return header >= 0 && FindKey(content.lines, header + 1, end, key) >= 0;
}

QStringList TIniFile::ReadSections() const
{
    QStringList sections;
    for (const QString &line : Load().lines) {
        const std::optional<QString> name = HeaderName(line);
        if (name && !sections.contains(*name, Qt::CaseInsensitive))
            sections.append(*name);
    }
    return sections;
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    const TContent content = Load();
    int end = 0;
    const int header = FindSection(content.lines, section, &end);
    for (int i = header + 1; header >= 0 && i < end; ++i) {
        const std::optional<QString> name = KeyName(content.lines.at(i));
        if (name && !keys.contains(*name, Qt::CaseInsensitive))
            keys.append(*name);
    }
    return keys;
}

QStringList TIniFile::ReadSectionValues(const QString &section) const
{
    QStringList keys;
    QStringList values;
    const TContent content = Load();
    int end = 0;
    const int header = FindSection(content.lines, section, &end);
    for (int i = header + 1; header >= 0 && i < end; ++i) {
        const std::optional<QString> name = KeyName(content.lines.at(i));
        if (!name || keys.contains(*name, Qt::CaseInsensitive))
            continue;
        keys.append(*name);
        values.append(*name + u'=' + EntryValue(content.lines.at(i)));
    }
    return values;
}

bool TIniFile::AddSection(const QString &section)
{
    const QString name = section.trimmed();
    if (name.contains(u']') || HasLineBreak(name))
        return false;
    TContent content = Load();
    if (FindSection(content.lines, name, nullptr) >= 0)
        return true;
    if (!Holds(content, name))
        return false;
    content.lines.append(u'[' + name + u']');
    return Save(content);
}

bool TIniFile::DeleteKey(const QString &section, const QString &key)
{
    TContent content = Load();
    int end = 0;
    const int header = FindSection(content.lines, section, &end);
    const int line = header < 0 ? -1 : FindKey(content.lines, header + 1, end, key);
    if (line < 0)
        return false;
    content.lines.removeAt(line);
    return Save(content);
}

bool TIniFile::EraseSection(const QString &section)
{
    TContent content = Load();
    int end = 0;
    const int header = FindSection(content.lines, section, &end);
    if (header < 0)
        return false;
    content.lines.remove(header, end - header);
    return Save(content);
}

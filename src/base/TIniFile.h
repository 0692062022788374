#pragma once

#include <QString>
#include <QStringList>

// An ini file read and written by the rules the Windows seats' profile routines follow, so that
// Set.ini moves between the two unchanged: sections and keys compare ignoring case, the first of
// two equal ones wins, a missing file, section or key gives the default, values are trimmed and
// lose one pair of enclosing quotes on reading, and lines starting with ";" are comments that a
// rewrite keeps. Every call reads the file afresh and every change rewrites it at once and whole
// (never half-written), so two objects or two programs on one file see each other's writes.
//
// Texts are CP1250 in the file; a file that starts with a UTF-8 or UTF-16 mark is read as such
// and written back in the same form.
class TIniFile
{
public:
    enum class TEncoding {
        ProgramCodePage, // CP1250, as the seats' own files are
        Utf8,            // for stores that were Unicode on the seats (the registry)
    };

    explicit TIniFile(const QString &fileName, TEncoding encoding = TEncoding::ProgramCodePage);

    QString FileName() const { return m_fileName; }

    QString ReadString(const QString &section, const QString &key,
                       const QString &defaultValue = {}) const;
    // Decimal, or hexadecimal after "0x" or "$"; the default when the value does not read.
    int ReadInteger(const QString &section, const QString &key, int defaultValue = 0) const;
    // An integer other than 0 is true.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue = false) const;
    // Decimal comma or point; the default when the value is empty or does not read.
    double ReadFloat(const QString &section, const QString &key, double defaultValue = 0) const;

    // False when the file cannot be written, when the names or the value would not stay one
    // entry (a section with "]" or a line break, an empty key or one with "=" or a line break,
    // a key starting with ";" or "[", a value with a line break), or when a name or the value
    // has a character the file's code page lacks. Names are trimmed, as reading trims them; a
    // value with blanks or quotes at its ends is written quoted so that it reads back whole.
    // True means the value reads back as given.
    bool WriteString(const QString &section, const QString &key, const QString &value);
    bool WriteInteger(const QString &section, const QString &key, int value);
    // "1" or "0".
    bool WriteBool(const QString &section, const QString &key, bool value);
    // With the decimal comma of the program's locale, as the seats write it.
    bool WriteFloat(const QString &section, const QString &key, double value);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    // The sections in file order (each once).
    QStringList ReadSections() const;
    // The keys of the section in file order (each once).
    QStringList ReadSection(const QString &section) const;
    // "key=value" for each key of the section.
    QStringList ReadSectionValues(const QString &section) const;

    // Adds an empty section when there is none of that name; false when it cannot be written or
    // the name has a character the file's code page lacks.
    bool AddSection(const QString &section);
    // True when something was removed and the file rewritten.
    bool DeleteKey(const QString &section, const QString &key);
    bool EraseSection(const QString &section);

private:
    enum class TForm { Plain, Utf8Mark, Utf16Mark };
    struct TContent
    {
        QStringList lines;
        TForm form = TForm::Plain;
    };

    TContent Load() const;
    // True when the file, in its form and encoding, can hold the text unchanged.
    bool Holds(const TContent &content, const QString &text) const;
    bool Save(const TContent &content) const;
    // Where the section's header stands, -1 when it has none; end is the line after its last
    // line (the next header or the end of the file).
    static int FindSection(const QStringList &lines, const QString &section, int *end);
    static int FindKey(const QStringList &lines, int begin, int end, const QString &key);

    QString m_fileName;
    TEncoding m_encoding;
};

/*
 * Gives the seat's file names under TProgram::Folder(), single-call reads and writes of Set.ini,
 * one registry read, and the lookup of named texts in the settings files. Each Set.ini call builds
 * its own TIniFile on SetIniFileName(), so no file stays open between calls. ReadNamedText
 * resolves the file name with InProgramFolder and takes the case rule from NamedTextCase before
 * passing both to ReadDataFileText.
 */
#include "OptionRoutines.h"

#include "TIniFile.h"
#include "TProgram.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

QString InProgramFolder(const QString &fileName)
{
    // A relative name is appended to the program folder, so "Data.dat" becomes TProgram::Folder()
    // + "Data.dat"; an absolute path is returned as given.
    return QFileInfo(fileName).isAbsolute() ? fileName : TProgram::Folder() + fileName;
}

QString LocalSetFileName()
{
    return TProgram::Folder() + u"LocalSet.dat"_s;
}

QString MainSetFileName()
{
    return TProgram::Folder() + u"MainSet.dat"_s;
}

QString SetIniFileName()
{
    return TProgram::Folder() + u"Set.ini"_s;
}

QString TorvikRegistryKey()
{
    return u"Software\\TorvikSQL"_s;
}

QString ReadSetIniString(const QString &section, const QString &key, const QString &defaultValue)
{
    return TIniFile(SetIniFileName()).ReadString(section, key, defaultValue);
}

bool WriteSetIniString(const QString &section, const QString &key, const QString &value)
{
    return TIniFile(SetIniFileName()).WriteString(section, key, value);
}

int ReadSetIniInteger(const QString &section, const QString &key, int defaultValue)
{
    return TIniFile(SetIniFileName()).ReadInteger(section, key, defaultValue);
}

double ReadSetIniFloat(const QString &section, const QString &key, double defaultValue)
{
    return TIniFile(SetIniFileName()).ReadFloat(section, key, defaultValue);
}

bool WriteSetIniInteger(const QString &section, const QString &key, int value)
{
    return TIniFile(SetIniFileName()).WriteInteger(section, key, value);
}

QString ReadRegistryString(TRegistryRoot root, const QString &key, const QString &name)
{
    RegistryStore registry(root);
    // OpenKey with canCreate true makes a missing key before the read, so the first read of an
    // absent key gives an empty text.
    return registry.OpenKey(key, true) ? registry.ReadString(name) : QString();
}

TTextCase NamedTextCase(const QString &section, const QString &key)
{
    auto is
        = [](const QString &a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    // For example, section "DEFAULT" with any key gives Unchanged, and so does "faktury" with
    // "ZADANIPLATEB"; "Faktury" with "Other" falls through to the key list and then to Lower.
    if (is(section, u"Default") || (is(section, u"Faktury") && is(key, u"ZadaniPlateb")))
        return TTextCase::Unchanged;
    for (QStringView unchanged : {u"c_tmp_sabl", u"RozpisSabl", u"RozpisSablDEL", u"ImportBDE"}) {
        if (is(key, unchanged))
            return TTextCase::Unchanged;
    }
    return TTextCase::Lower;
}

QString ReadNamedText(const QString &fileName, const QString &section, const QString &key)
{
    return ReadDataFileText(InProgramFolder(fileName), section, key, NamedTextCase(section, key));
}

QString ReadNamedText(const QString &section, const QString &key)
{
    return ReadNamedText(MainSetFileName(), section, key);
}

QString NamedTextVariant(const QString &name, bool bezDotace)
{
    // With bezDotace true, "X" becomes "X_C1"; otherwise the name is returned as it is.
    return bezDotace ? name + u"_C1"_s : name;
}

/*
 * Decides the case rule for a named text in the settings file and reads the text with that rule
 * through ReadDataFileText. A plain file name is resolved by InProgramFolder.
 */
#include "NamedTexts.h"

#include "SeatFiles.h"

using namespace Qt::StringLiterals;

TTextCase NamedTextCase(const QString &section, const QString &key)
{
    auto is
        = [](const QString &a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    // Everything in section Default keeps its case; ZadaniPlateb keeps it only in Faktury.
    if (is(section, u"Default") || (is(section, u"Faktury") && is(key, u"ZadaniPlateb")))
        return TTextCase::Unchanged;
    // These keys keep their case in any section.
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

// With bezDotace, "RozpisSabl" becomes "RozpisSabl_C1".
QString NamedTextVariant(const QString &name, bool bezDotace)
{
    return bezDotace ? name + u"_C1"_s : name;
}

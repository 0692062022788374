/*
 * Keeps a seat's settings data file in step with the copy the program ships. Install writes the
 * file when it is missing, leaves a damaged or up-to-date copy alone, and otherwise saves the seat
 * copy as ".bak" before overwriting it. Versions are read from the Program value of the version
 * section. MissingStatements lists statement entries of the shipped copy that a given file lacks.
 * ResourceName prefers the installed data folder's file over the one built into the program.
 */
#include "TShippedMainSet.h"

#include "TVersionSteps.h"

#include "base/FileRoutines.h"
#include "base/SeatFolder.h"
#include "base/TDataFile.h"
#include "base/TVersionInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The sections that hold no statements: table definitions, default rows, the version.
bool HoldsStatements(const QString &section)
{
    // Section names compare without regard to case.
    for (const QString &other : {u"Reinkarnace"_s, u"Default"_s, u"Verze"_s})
        if (section.compare(other, Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

} // namespace

QString TShippedMainSet::VersionOf(const QString &file)
{
    try {
        TDataFile data(file, TDataFile::TAccess::ReadOnly);
        return data.ReadString(u"Verze"_s, u"Program"_s).trimmed();
    } catch (const TDataFileError &) {
        return {};
    }
}

QString TShippedMainSet::ShippedVersion()
{
    return VersionOf(ResourceName());
}

TShippedMainSet::TResult TShippedMainSet::Install(const QString &seatFile)
{
    if (!QFile::exists(seatFile))
        return {WriteResourceFile(ResourceName(), seatFile) ? TOutcome::Written : TOutcome::Failed,
                {}};
    // A damaged or incomplete copy is left for the start-up's check, which names the damage.
    if (!TVersionSteps::MainSetProblem(seatFile).isEmpty())
        return {TOutcome::Kept, {}};
    const QString seatVersion = VersionOf(seatFile);
    const QString shipped = ShippedVersion();
    // The copy is kept when the shipped file has no version, or when the seat's version is equal
    // or newer. A seat copy without any version is replaced.
    if (shipped.isEmpty() || (!seatVersion.isEmpty() && TVersionInfo::Compare(seatVersion, shipped) >= 0))
        return {TOutcome::Kept, seatVersion};
    const QString backup = seatFile + u".bak"_s;
    // Any earlier backup is removed first, since QFile::copy does not overwrite an existing file.
    QFile::remove(backup);
    if (!QFile::copy(seatFile, backup) || !WriteResourceFile(ResourceName(), seatFile))
        return {TOutcome::Failed, seatVersion};
    return {TOutcome::Replaced, seatVersion};
}

QStringList TShippedMainSet::MissingStatements(const QString &file)
{
    QStringList missing;
    try {
        TDataFile shipped(ResourceName(), TDataFile::TAccess::ReadOnly);
        TDataFile seat(file, TDataFile::TAccess::ReadOnly);
        for (const TDataFile::THeader &entry : shipped.Entries())
            if (HoldsStatements(entry.Section) && !seat.ValueExists(entry.Section, entry.Key))
                missing.append(entry.Section + u'/' + entry.Key);
    } catch (const TDataFileError &error) {
        // A read failure appears as a list entry, so the result is never empty when either file
        // cannot be read.
        missing.append(error.Message());
    }
    return missing;
}

QString TShippedMainSet::ReplacedText(const QString &seatFile, const TResult &result)
{
    // %1 is used twice, for the file and for its backup name. A copy without a version is
    // described with a word instead.
    return u"Soubor %1 verze %2 nahrazen dodaným souborem verze %3 (původní uložen jako %1.bak)."_s
        .arg(seatFile, result.oldVersion.isEmpty() ? u"neuvedené"_s : result.oldVersion,
             ShippedVersion());
}

QString TShippedMainSet::ResourceName()
{
    const QString data = InstalledDataFolder(QCoreApplication::applicationDirPath());
    if (!data.isEmpty() && QFileInfo::exists(data + QStringLiteral("MainSet.dat")))
        return data + QStringLiteral("MainSet.dat");
    return QStringLiteral(":/MainSet.dat");
}

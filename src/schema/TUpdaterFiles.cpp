#include "TUpdaterFiles.h"

#include "TUpdateTrust.h"
#include "base/FileRoutines.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

TUpdaterFiles::TUpdaterFiles(QString programFolder)
    : m_folder(std::move(programFolder))
{
    if (!m_folder.endsWith(u'/'))
        m_folder += u'/';
}

bool TUpdaterFiles::Installing() const
{
    // The lock dies with the process that held it, however long it installed.
    return TUpdaterLock::HeldElsewhere(m_folder + QLatin1String(LockName));
}

TUpdaterFiles::TOutcome TUpdaterFiles::TakeOutcome() const
{
    TOutcome outcome;
    QFile file(m_folder + QLatin1String(ResultName));
    if (!file.open(QIODevice::ReadOnly))
        return outcome;
    outcome.present = true;
    outcome.line = QString::fromUtf8(file.readLine(4096)).trimmed();
    file.close();
    file.remove();
    // "yyyy-MM-dd HH:mm:ss OK" or the time and the reason.
    const QString said = outcome.line.section(u' ', 2);
    if (said != u"OK"_s)
        outcome.failure = said.isEmpty() ? outcome.line : said;
    return outcome;
}

void TUpdaterFiles::RemoveArchive() const
{
    QFile::remove(m_folder + QLatin1String(ArchiveName));
}

QString TUpdaterFiles::UpdaterPath() const
{
    return m_folder + QLatin1String(UpdaterName);
}

bool TUpdaterFiles::WriteUpdater() const
{
    if (QFileInfo::exists(UpdaterPath()))
        return true;
    // Never into the package manager's folders, even where they are writable (root).
    if (TUpdateTrust::PackagedFolder(m_folder))
        return false;
    QFile resource{QLatin1String(UpdaterResource)};
    if (!resource.open(QIODevice::ReadOnly))
        return false;
    if (!WriteFileWhole(UpdaterPath(), resource.readAll()).isEmpty())
        return false;
    return QFile::setPermissions(
        UpdaterPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                           | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

#include "TUpdaterFiles.h"

#include "base/FileRoutines.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>

using namespace Qt::StringLiterals;

TUpdaterFiles::TUpdaterFiles(QString programFolder)
    : m_folder(std::move(programFolder))
{
    if (!m_folder.endsWith(u'/'))
        m_folder += u'/';
}

bool TUpdaterFiles::Installing() const
{
    const QString path = m_folder + QLatin1String(LockName);
    if (!QFileInfo::exists(path))
        return false;
    // A lock left by a Neuvo that died is stale and taken over; one held by a live Neuvo is not.
    QLockFile lock(path);
    if (lock.tryLock(0)) {
        lock.unlock();
        return false;
    }
    return lock.error() == QLockFile::LockFailedError;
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
    QFile resource{QLatin1String(UpdaterResource)};
    if (!resource.open(QIODevice::ReadOnly))
        return false;
    if (!WriteFileWhole(UpdaterPath(), resource.readAll()).isEmpty())
        return false;
    return QFile::setPermissions(
        UpdaterPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                           | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

#include "TNeuvoInstall.h"

#include "TNeuvoProcesses.h"
#include "TUpdateTrust.h"
#include "VelimoVersion.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

using namespace Qt::StringLiterals;

TNeuvoInstall::TNeuvoInstall(TOptions options)
    : m_options(std::move(options))
{
    if (!m_options.folder.endsWith(u'/'))
        m_options.folder += u'/';
}

QString TNeuvoInstall::InFolder(const QString &name) const
{
    return m_options.folder + name;
}

QString TNeuvoInstall::ResultLine(const QString &error)
{
    return QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s) + u' '
           + (error.isEmpty() ? u"OK"_s : error);
}

QString TNeuvoInstall::OwnVersion()
{
    return u"%1.%2.%3.%4"_s.arg(VELIMO_VERSION_MAJOR)
        .arg(VELIMO_VERSION_MINOR)
        .arg(VELIMO_VERSION_RELEASE)
        .arg(VELIMO_VERSION_BUILD);
}

TNeuvoArchive::TTrust TNeuvoInstall::DefaultTrust()
{
    return {TUpdateTrust::TrustedKeys(), u"str-linux"_s, OwnVersion()};
}

bool TNeuvoInstall::Run()
{
    m_error.clear();
    if (TUpdateTrust::PackagedFolder(m_options.folder)) {
        m_error = TUpdateTrust::PackagedMessage;
        return false;
    }
    // A second updater started meanwhile keeps out; the program refuses to start while it is
    // held. The lock lasts as long as this run, however long the program takes to end.
    TUpdaterLock lock(InFolder(QLatin1String(LockFile)));
    if (!lock.TryLock()) {
        m_error = u"Aktualizaci už instaluje jiný běh programu Neuvo."_s;
        return false;
    }
    bool installed = false;
    if (WaitForProgram()) {
        if (m_onStage)
            m_onStage(TStage::Extracting);
        const QString staging = InFolder(QLatin1String(NewFolder));
        TNeuvoArchive archive(m_options.archive, m_options.trust, m_options.limits);
        archive.SetOnProgress(m_progress);
        if (!archive.ExtractTo(staging))
            m_error = archive.Error();
        else
            installed = Swap(archive.Files());
        QDir(staging).removeRecursively();
    }
    WriteResult();
    QFile::remove(m_options.archive);
    lock.Unlock();
    if (m_onStage)
        m_onStage(TStage::Starting);
    if (m_options.startProgram)
        StartProgram();
    return installed;
}

bool TNeuvoInstall::WaitForProgram()
{
    QStringList watched{InFolder(QLatin1String(Program))};
    if (QFileInfo::exists(InFolder(QLatin1String(Sibling))))
        watched << InFolder(QLatin1String(Sibling));
    for (int pass = 1;; ++pass) {
        const QList<TNeuvoProcesses::TProcess> running = TNeuvoProcesses::Running(watched);
        if (running.isEmpty())
            return true;
        if (m_onStage)
            m_onStage(TStage::Waiting);
        for (const TNeuvoProcesses::TProcess &process : running) {
            if (!process.ownUser) {
                m_error = u"Program běží pod jiným uživatelem (proces %1), aktualizace nebyla "
                          "nainstalována."_s.arg(process.pid);
                return false;
            }
        }
        if (pass > m_options.giveUpAfterPass) {
            m_error = u"Program neskončil, aktualizace nebyla nainstalována."_s;
            return false;
        }
        if (pass >= m_options.termFromPass) {
            for (const TNeuvoProcesses::TProcess &process : running)
                TNeuvoProcesses::Signal(process.pid, pass >= m_options.killFromPass);
        }
        QThread::msleep(m_options.passMs);
    }
}

bool TNeuvoInstall::Swap(const QStringList &files)
{
    const QString staging = InFolder(QLatin1String(NewFolder)) + u'/';
    const QString previous = InFolder(QLatin1String(PreviousFolder)) + u'/';
    QDir(previous).removeRecursively();
    if (!QDir().mkpath(previous)) {
        m_error = u"Složku %1 nelze vytvořit."_s.arg(previous);
        return false;
    }
    QStringList moved; // current files now in .neuvo-previous/
    QStringList added; // new files that had no predecessor
    for (const QString &name : files) {
        const QString current = InFolder(name);
        const bool existed = QFileInfo::exists(current);
        if ((m_options.beforeSwap && !m_options.beforeSwap(name))
            || (existed && !QFile::rename(current, previous + name))) {
            m_error = u"Soubor %1 nelze nahradit."_s.arg(name);
            MoveBack(moved, added);
            return false;
        }
        if (existed)
            moved << name;
        if (!QFile::rename(staging + name, current)) {
            m_error = u"Soubor %1 nelze nahradit."_s.arg(name);
            if (!existed)
                added << name; // nothing there, but remove any half-made file
            MoveBack(moved, added);
            return false;
        }
        if (!existed)
            added << name;
        if (name == QLatin1String(Program) || name == QLatin1String(Sibling)
            || name == QLatin1String(Updater)) {
            QFile::setPermissions(current, QFile::permissions(current) | QFile::ExeOwner
                                               | QFile::ExeGroup | QFile::ExeOther
                                               | QFile::ReadOwner | QFile::ReadGroup
                                               | QFile::ReadOther);
        }
    }
    // What the update added, so that a rollback can take it away again.
    QFile list(previous + QLatin1String(AddedList));
    if (list.open(QIODevice::WriteOnly))
        list.write(added.join(u'\n').toUtf8());
    return true;
}

bool TNeuvoInstall::MoveBack(const QStringList &moved, const QStringList &added)
{
    bool ok = true;
    for (const QString &name : added)
        ok = (!QFileInfo::exists(InFolder(name)) || QFile::remove(InFolder(name))) && ok;
    const QString previous = InFolder(QLatin1String(PreviousFolder)) + u'/';
    for (const QString &name : moved) {
        if (QFileInfo::exists(InFolder(name)))
            QFile::remove(InFolder(name));
        ok = QFile::rename(previous + name, InFolder(name)) && ok;
    }
    return ok;
}

bool TNeuvoInstall::Rollback()
{
    m_error.clear();
    if (TUpdateTrust::PackagedFolder(m_options.folder)) {
        m_error = TUpdateTrust::PackagedMessage;
        return false;
    }
    TUpdaterLock lock(InFolder(QLatin1String(LockFile)));
    if (!lock.TryLock()) {
        m_error = u"Aktualizaci právě instaluje jiný běh programu Neuvo."_s;
        return false;
    }
    const QString previous = InFolder(QLatin1String(PreviousFolder)) + u'/';
    if (!QFileInfo(previous).isDir()) {
        m_error = u"Předchozí verze programu není uložena."_s;
        WriteResult();
        return false;
    }
    QStringList added;
    QFile list(previous + QLatin1String(AddedList));
    if (list.open(QIODevice::ReadOnly))
        added = QString::fromUtf8(list.readAll()).split(u'\n', Qt::SkipEmptyParts);
    list.close();
    QStringList moved = QDir(previous).entryList(QDir::Files | QDir::Hidden);
    moved.removeAll(QLatin1String(AddedList));
    if (!MoveBack(moved, added))
        m_error = u"Předchozí verzi programu se nepodařilo vrátit celou."_s;
    else
        QDir(previous).removeRecursively();
    WriteResult();
    return m_error.isEmpty();
}

void TNeuvoInstall::WriteResult()
{
    QFile result(InFolder(QLatin1String(ResultFile)));
    if (result.open(QIODevice::WriteOnly | QIODevice::Truncate))
        result.write((ResultLine(m_error) + u'\n').toUtf8());
}

void TNeuvoInstall::StartProgram()
{
    const QString program = InFolder(QLatin1String(Program));
    if (QFileInfo(program).isExecutable())
        QProcess::startDetached(program, m_options.programArguments, m_options.folder);
}

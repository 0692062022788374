/*
 * Carries out one update run and its undo for a program folder. Run takes the folder lock, waits
 * in passes for the folder's programs to end, has TNeuvoArchive check and unpack into the staging
 * folder, and then Swap parks each current file in the previous folder before renaming the new one
 * into place. MoveBack is the shared undo for a failed Swap and for Rollback, and it works from
 * two lists: names parked in the previous folder, and names that had no predecessor (kept in the
 * added list file). A run that gets past the lock writes one result line, removes the archive and,
 * when asked, restarts the program, whether or not the install worked.
 */
#include "TNeuvoInstall.h"

#include "TNeuvoProcesses.h"
#include "TUpdateTrust.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QThread>
#include <QVersionNumber>

using namespace Qt::StringLiterals;

TNeuvoInstall::TNeuvoInstall(TOptions options)
    : m_options(std::move(options))
{
    // The trailing slash lets InFolder join names by plain concatenation: "/opt/x" becomes
    // "/opt/x/", and InFolder("Obrisk") then gives "/opt/x/Obrisk".
    if (!m_options.folder.endsWith(u'/'))
        m_options.folder += u'/';
}

QString TNeuvoInstall::InFolder(const QString &name) const
{
    return m_options.folder + name;
}

QString TNeuvoInstall::ResultLine(const QString &error)
{
    // Local time to the second and a space, then "OK" when the error is empty, otherwise the error
    // text as given.
    return QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s) + u' '
           + (error.isEmpty() ? u"OK"_s : error);
}

TNeuvoArchive::TTrust TNeuvoInstall::TrustIn(const QString &folder)
{
    // TrustedKeys is called with no folders. The installed version is filled in on the next line
    // from the folder itself.
    TNeuvoArchive::TTrust trust{TUpdateTrust::TrustedKeys(), u"str-linux"_s, {}, {}};
    trust.installedVersion = InstalledVersion(folder, &trust.installedUnknown);
    return trust;
}

QString TNeuvoInstall::InstalledVersion(const QString &folder, QString *why)
{
    const QString dir = folder.endsWith(u'/') ? folder : folder + u'/';
    QString recorded;
    QFile record(dir + QLatin1String(VersionFile));
    if (record.open(QIODevice::ReadOnly))
        recorded = QString::fromUtf8(record.read(64)).trimmed();
    qsizetype end = 0;
    const QVersionNumber fromRecord = QVersionNumber::fromString(recorded, &end);
    if (fromRecord.segmentCount() != 4 || end != recorded.size())
        recorded.clear();
    // The program itself vouches too: a record that is missing or older than the program (one
    // copied in by hand, an update by an older updater) never lowers the floor.
    QString silent;
    // The error text of this query is used only when the record is missing too.
    const QString reported = TUpdateTrust::AskProgramVersion(dir + QLatin1String(Program), &silent);
    if (recorded.isEmpty() && reported.isEmpty()) {
        if (why)
            *why = u"záznam %1 chybí, %2"_s.arg(QLatin1String(VersionFile), silent);
        return {};
    }
    if (recorded.isEmpty())
        return reported;
    if (reported.isEmpty())
        return recorded;
    return QVersionNumber::compare(fromRecord, QVersionNumber::fromString(reported)) >= 0
               ? recorded
               : reported;
}

bool TNeuvoInstall::Run()
{
    m_error.clear();
    // A folder of the package manager is refused before the lock file is created in it, so nothing
    // at all is written there.
    if (TUpdateTrust::PackagedFolder(m_options.folder)) {
        m_error = TUpdateTrust::PackagedMessage;
        return false;
    }
    // A second updater started meanwhile keeps out; the program refuses to start while it is
    // held. The lock lasts as long as this run, however long the program takes to end.
    TUpdaterLock lock(InFolder(QLatin1String(LockFile)));
    // TryLock does not block, so a second run fails at once instead of queuing behind the first.
    if (!lock.TryLock()) {
        m_error = u"Aktualizaci už instaluje jiný běh programu Neuvo."_s;
        return false;
    }
    bool installed = false;
    // Extraction starts only once no watched process is left. If waiting fails, its error stands
    // and the result is still written below.
    if (WaitForProgram()) {
        if (m_onStage)
            m_onStage(TStage::Extracting);
        const QString staging = InFolder(QLatin1String(NewFolder));
        // Asked once the program has ended, of the files that are about to be replaced.
        TNeuvoArchive::TTrust trust{m_options.keys, m_options.module, {}, {}};
        // The keys and module come from the options rather than TrustIn, so a caller can supply
        // its own.
        trust.installedVersion = InstalledVersion(m_options.folder, &trust.installedUnknown);
        TNeuvoArchive archive(m_options.archive, trust, m_options.limits);
        archive.SetOnProgress(m_progress);
        // ExtractTo verifies before it writes. On refusal Swap is never reached and the program
        // files stay as they were.
        if (!archive.ExtractTo(staging))
            m_error = archive.Error();
        else
            installed = Swap(archive.Files(), archive.Version());
        // Whatever is left in staging is deleted on both paths, including files left behind by a
        // failed swap.
        QDir(staging).removeRecursively();
    }
    // The result is written and the archive deleted on every path past the lock, so a refused
    // archive does not stay beside the program.
    WriteResult();
    QFile::remove(m_options.archive);
    // The lock is released before StartProgram, because the program refuses to start while the
    // lock is held.
    lock.Unlock();
    if (m_onStage)
        m_onStage(TStage::Starting);
    // The program is restarted even after a failed install, in which case MoveBack has left the
    // old version in place.
    if (m_options.startProgram)
        StartProgram();
    return installed;
}

bool TNeuvoInstall::WaitForProgram()
{
    // Obrisk is always watched, present or not. TorvikSQL is watched only when it exists in the
    // folder.
    QStringList watched{InFolder(QLatin1String(Program))};
    if (QFileInfo::exists(InFolder(QLatin1String(Sibling))))
        watched << InFolder(QLatin1String(Sibling));
    // With the defaults (1000 ms, SIGTERM from pass 6, SIGKILL from pass 11, give up after 60),
    // passes 1 to 5 only wait, passes 6 to 10 send SIGTERM, passes 11 to 60 send SIGKILL, and pass
    // 61 gives up, about a minute in all.
    for (int pass = 1;; ++pass) {
        const QList<TNeuvoProcesses::TProcess> running = TNeuvoProcesses::Running(watched);
        if (running.isEmpty())
            return true;
        if (m_onStage)
            m_onStage(TStage::Waiting);
        for (const TNeuvoProcesses::TProcess &process : running) {
            // A single process of another user ends the wait on the first pass it is seen, before
            // any signal is sent.
            if (!process.ownUser) {
                m_error = u"Program běží pod jiným uživatelem (proces %1), aktualizace nebyla "
                          "nainstalována."_s.arg(process.pid);
                return false;
            }
        }
        // Giving up is checked before signalling, so the last pass that sends signals is
        // giveUpAfterPass itself.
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

bool TNeuvoInstall::Swap(const QStringList &files, const QString &version)
{
    // Staging must already hold every name in files, placed there by ExtractTo.
    const QString staging = InFolder(QLatin1String(NewFolder)) + u'/';
    const QString previous = InFolder(QLatin1String(PreviousFolder)) + u'/';
    // Emptying the previous folder first means it only ever holds the files replaced by the latest
    // update.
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
        // Each file goes through three steps in order: the test hook, parking the current file,
        // then moving the new one in. A failure at the first two steps leaves this file untouched,
        // so only earlier files need undoing.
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
        // The three executables keep their existing bits and gain read and execute for owner,
        // group and others.
        if (name == QLatin1String(Program) || name == QLatin1String(Sibling)
            || name == QLatin1String(Updater)) {
            QFile::setPermissions(current, QFile::permissions(current) | QFile::ExeOwner
                                               | QFile::ExeGroup | QFile::ExeOther
                                               | QFile::ReadOwner | QFile::ReadGroup
                                               | QFile::ReadOther);
        }
    }
    // The version now installed, recorded last and swapped like the files: a rollback takes the
    // previous record back, or removes one the folder did not have.
    const QString record = InFolder(QLatin1String(VersionFile));
    const bool recorded = QFileInfo::exists(record);
    if (recorded && !QFile::rename(record, previous + QLatin1String(VersionFile))) {
        m_error = u"Soubor %1 nelze nahradit."_s.arg(QLatin1String(VersionFile));
        MoveBack(moved, added);
        return false;
    }
    if (recorded)
        moved << QLatin1String(VersionFile);
    else
        added << QLatin1String(VersionFile);
    QSaveFile write(record);
    if (!write.open(QIODevice::WriteOnly) || write.write((version + u'\n').toUtf8()) < 0
        || !write.commit()) {
        m_error = u"Soubor %1 nelze zapsat."_s.arg(QLatin1String(VersionFile));
        MoveBack(moved, added);
        return false;
    }
    // What the update added, so that a rollback can take it away again.
    QFile list(previous + QLatin1String(AddedList));
    // The list overwrites any earlier one, which matches the emptied previous folder. Rollback
    // reads it back line by line.
    if (list.open(QIODevice::WriteOnly))
        list.write(added.join(u'\n').toUtf8());
    return true;
}

bool TNeuvoInstall::MoveBack(const QStringList &moved, const QStringList &added)
{
    // ok is placed last in each "&&", so every step still runs after a failure. It turns false at
    // the first failed step and stays false.
    bool ok = true;
    for (const QString &name : added)
        ok = (!QFileInfo::exists(InFolder(name)) || QFile::remove(InFolder(name))) && ok;
    const QString previous = InFolder(QLatin1String(PreviousFolder)) + u'/';
    for (const QString &name : moved) {
        // Whatever now sits at the name is cleared, because QFile::rename fails when the target
        // exists. Only the result of the rename itself counts.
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
    // With no previous folder there is nothing to restore, and the outcome is still noted in the
    // result file.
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
    // Every plain file in the previous folder goes back, including hidden ones such as
    // .neuvo-version. The added list is not a program file, so it is taken out of the set.
    QStringList moved = QDir(previous).entryList(QDir::Files | QDir::Hidden);
    moved.removeAll(QLatin1String(AddedList));
    // The previous folder is deleted only when everything came back, so a partial rollback can be
    // tried again.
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
    // Truncate keeps only the latest outcome, a single line.
    if (result.open(QIODevice::WriteOnly | QIODevice::Truncate))
        result.write((ResultLine(m_error) + u'\n').toUtf8());
}

void TNeuvoInstall::StartProgram()
{
    const QString program = InFolder(QLatin1String(Program));
    // The program is started detached with the folder as its working directory, so it outlives the
    // updater. A missing or non-executable Obrisk is skipped without an error.
    if (QFileInfo(program).isExecutable())
        QProcess::startDetached(program, m_options.programArguments, m_options.folder);
}

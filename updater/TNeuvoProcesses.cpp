/*
 * Finds running programs by scanning the numeric directories under /proc and comparing each exe
 * link's target with the canonical paths asked for. The owner comes from the owner of the
 * process's /proc directory. Signal is a thin wrapper over kill.
 */
#include "TNeuvoProcesses.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

QList<TNeuvoProcesses::TProcess> TNeuvoProcesses::Running(const QStringList &executables)
{
    QStringList wanted;
    for (const QString &file : executables)
        wanted << QFileInfo(file).canonicalFilePath();
    QList<TProcess> found;
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        // Non-numeric entries and the updater's own process are skipped.
        if (!number || pid == qint64(getpid()))
            continue;
        // A link the updater may not read (another user's process) tells nothing and is skipped.
        const QString exe
            = QFileInfo(proc.filePath(entry + QStringLiteral("/exe"))).symLinkTarget();
        if (exe.isEmpty() || !wanted.contains(exe))
            continue;
        struct stat info
        {
        };
        const QByteArray path = QFile::encodeName(proc.filePath(entry));
        // A failed stat, such as for a process that has just ended, counts as not own.
        const bool own = ::stat(path.constData(), &info) == 0 && info.st_uid == ::getuid();
        found.append({pid, own});
    }
    return found;
}

bool TNeuvoProcesses::Signal(qint64 pid, bool kill)
{
    return ::kill(pid_t(pid), kill ? SIGKILL : SIGTERM) == 0;
}

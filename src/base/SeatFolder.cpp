/*
 * Picks and prepares the folder for the seat's files. It uses the folder named on the command
 * line, else the program's folder when that is not an install and can be written, else a folder in
 * the per-user data location. PrepareFolder creates a missing folder with owner-only rights and
 * proves it writable by creating a temporary file; its message, or an empty text, decides each
 * step. TakeSeatSwitch supplies the named folder from the arguments.
 */
#include "SeatFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

QString InstalledDataFolder(const QString &programFolder)
{
    QDir dir(programFolder);
    // Only a program folder whose last part is "bin" counts, and its parent must hold the share
    // data folder, which is returned cleaned and with a trailing slash.
    if (dir.dirName() != u"bin"_s || !dir.cdUp())
        return {};
    const QString data = dir.filePath(u"share/velimo"_s);
    return QFileInfo(data).isDir() ? QDir::cleanPath(data) + u'/' : QString();
}

bool FolderWritable(const QString &folder)
{
    QTemporaryFile probe(QDir(folder).filePath(u".velimo-XXXXXX"_s));
    // QTemporaryFile removes the probe again when it goes out of scope.
    return probe.open();
}

namespace {

// Creates the folder when missing (with `mode` for a new one) and proves it writable.
QString PrepareFolder(const QString &folder, QFile::Permissions mode)
{
    QDir dir(folder);
    if (!dir.exists()) {
        if (!QDir().mkpath(folder))
            return u"Složku %1 nelze vytvořit."_s.arg(QDir::toNativeSeparators(folder));
        // Rights are set only on a folder made here; an existing folder keeps its own.
        QFile::setPermissions(folder, mode);
    }
    if (!FolderWritable(folder))
        return u"Do složky %1 nelze zapisovat."_s.arg(QDir::toNativeSeparators(folder));
    return {};
}

QString WithSlash(const QString &folder)
{
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    return clean.endsWith(u'/') ? clean : clean + u'/';
}

} // namespace

TSeatFolderChoice ChooseSeatFolder(const QString &named, const QString &programFolder)
{
    const QFile::Permissions privateMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (!named.isEmpty()) {
        const QString error = PrepareFolder(named, privateMode);
        return error.isEmpty() ? TSeatFolderChoice{WithSlash(named), {}}
                               : TSeatFolderChoice{{}, error};
    }
    if (InstalledDataFolder(programFolder).isEmpty()
        && PrepareFolder(programFolder, privateMode).isEmpty())
        return {WithSlash(programFolder), {}};
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset or relative XDG_DATA_HOME is ignored in favour of ~/.local/share.
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + u"/.local/share"_s;
    const QString folder = data + u"/velimo"_s;
    const QString error = PrepareFolder(folder, privateMode);
    return error.isEmpty() ? TSeatFolderChoice{WithSlash(folder), {}}
                           : TSeatFolderChoice{{}, error};
}

bool TakeSeatSwitch(QStringList &arguments, QString *folder)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString argument = arguments.at(i);
        // Only the first switch is taken. "--seat=/srv/a" stores "/srv/a", the text after the
        // seven characters of "--seat="; a bare "--seat=" is removed but returns false.
        if (argument.startsWith(u"--seat="_s)) {
            *folder = argument.mid(7);
            arguments.removeAt(i);
            return !folder->isEmpty();
        }
        if (argument == u"--seat"_s) {
            // A "--seat" at the end leaves the arguments as they are and fails.
            if (i + 1 >= arguments.size())
                return false;
            *folder = arguments.at(i + 1);
            arguments.remove(i, 2);
            return !folder->isEmpty();
        }
    }
    // With no switch the call returns true and leaves *folder untouched.
    return true;
}

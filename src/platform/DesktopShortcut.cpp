/*
 * Writes a desktop launcher named after `name` into the user's desktop folder, creating that
 * folder when needed. QSaveFile replaces the file only on commit, so a failed write leaves no
 * partial file. The owner execute bit is added afterwards, and a failure there still returns true.
 */
#include "DesktopShortcut.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

bool DesktopShortcut(const QString &name, const QString &target)
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty() || !QDir().mkpath(desktop))
        return false;
    const QFileInfo info(target);
    QSaveFile file(QDir(desktop).filePath(name + QStringLiteral(".desktop")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\n"
                                         "Exec=\"%2\"\nPath=%3\nTerminal=false\n")
                              .arg(name, info.absoluteFilePath(), info.absolutePath());
    file.write(entry.toUtf8());
    if (!file.commit())
        return false;
    QFile::setPermissions(file.fileName(), QFile::permissions(file.fileName())
                                               | QFileDevice::ExeOwner);
    return true;
}

/*
 * Whole-file text and byte routines. Reads decode through DecodeTextFile, and text writes encode
 * to the program's code page. Whole-file writes go through QSaveFile, so the target changes only
 * on commit.
 */
#include "FileRoutines.h"

#include "CodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

bool LoadLines(const QString &fileName, QStringList &lines)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = DecodeTextFile(file.readAll());
    // CR LF is tried first, so it counts as one break, not two.
    lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // A final line break ends the last line; it does not start an empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

qint64 FileSize(const QString &fileName)
{
    const QFileInfo info(fileName);
    return info.exists() ? info.size() : -1;
}

bool ForceDelete(const QString &fileName)
{
    QFile file(fileName);
    if (!file.exists())
        return false;
    // Owner write permission is added first so a read-only file can still be removed. The return
    // value comes from remove alone.
    file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
    return file.remove();
}

QString ReadWholeFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return DecodeTextFile(file.readAll());
}

bool WriteWholeFile(const QString &fileName, const QString &text)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(ToProgramCodePage(text));
    return file.commit();
}

QString WriteFileWhole(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile file(fileName);
    // A short write counts as failure. Without a commit, QSaveFile discards its temporary file,
    // and errorString gives the reason.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return {};
    return QStringLiteral("Soubor %1 nelze zapsat: %2").arg(fileName, file.errorString());
}

bool AppendLine(const QString &fileName, const QString &text)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // The line break is appended after encoding, so it is always the CR LF bytes.
    const QByteArray bytes = ToProgramCodePage(text) + "\r\n";
    return file.write(bytes) == bytes.size();
}

bool WriteResourceFile(const QString &resource, const QString &fileName)
{
    QFile source(resource);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QSaveFile target(fileName);
    // The target is replaced only on commit, so a failure here leaves any existing file as it was.
    if (!target.open(QIODevice::WriteOnly))
        return false;
    target.write(source.readAll());
    return target.commit();
}

/*
 * The version numbers and flags come from the build's macros; Text and ShortText share the flag
 * words of FlagsText, and Compare works on version texts alone.
 */
#include "TVersionInfo.h"

#include "VelimoVersion.h"

#include <QStringList>

TVersionInfo TVersionInfo::OfProgram()
{
    TVersionInfo v;
    v.Major = VELIMO_VERSION_MAJOR;
    v.Minor = VELIMO_VERSION_MINOR;
    v.Release = VELIMO_VERSION_RELEASE;
    v.Build = VELIMO_VERSION_BUILD;
    v.PreRelease = VELIMO_FLAG_PRERELEASE;
    v.Debug = VELIMO_FLAG_DEBUG;
    v.Special = VELIMO_FLAG_SPECIAL;
    v.Private = VELIMO_FLAG_PRIVATE;
    return v;
}

QString TVersionInfo::FlagsText() const
{
    QString flags;
    if (PreRelease)
        flags += QStringLiteral(" Pre-Release");
    if (Debug)
        flags += QStringLiteral(" Debug");
    if (Special)
        flags += QStringLiteral(" Special");
    if (Private)
        flags += QStringLiteral(" Private");
    // Each flag adds a leading blank, which trimming removes from the first: Debug and Private
    // give "Debug Private".
    return flags.trimmed();
}

QString TVersionInfo::Text() const
{
    QString text = QStringLiteral("%1.%2.%3.%4").arg(Major).arg(Minor).arg(Release).arg(Build);
    const QString flags = FlagsText();
    if (!flags.isEmpty())
        text += QStringLiteral(" (") + flags + QStringLiteral(" build)");
    return text;
}

QString TVersionInfo::ShortText() const
{
    QString text = QStringLiteral("%1.%2 (Build %3.%4)").arg(Major).arg(Minor).arg(Release).arg(Build);
    const QString flags = FlagsText();
    if (!flags.isEmpty())
        text += QStringLiteral(" (") + flags + QStringLiteral(")");
    return text;
}

int TVersionInfo::Compare(const QString &a, const QString &b)
{
    const QStringList pa = a.trimmed().split(u'.');
    const QStringList pb = b.trimmed().split(u'.');
    const qsizetype n = qMax<qsizetype>(4, qMax(pa.size(), pb.size()));
    for (qsizetype i = 0; i < n; ++i) {
        // An unreadable part reads as 0; "1.10" against "1.9.5" compares 10 with 9 and returns 1.
        const qlonglong x = i < pa.size() ? pa.at(i).trimmed().toLongLong() : 0;
        const qlonglong y = i < pb.size() ? pb.at(i).trimmed().toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

#pragma once

#include <QString>

// The version of the running program (four numbers and the build flags) and its texts.
class TVersionInfo
{
public:
    int Major = 0;
    int Minor = 0;
    int Release = 0;
    int Build = 0;
    bool PreRelease = false;
    bool Debug = false;
    bool Special = false;
    bool Private = false;

    static TVersionInfo OfProgram();

    // "1.2.3.4", with " (Pre-Release Debug build)" style flags when any is set.
    QString Text() const;
    // "1.2 (Build 3.4)", with " (Debug)" style flags when any is set.
    QString ShortText() const;

    // Compares two version texts "a.b.c.d" number by number (missing or unreadable parts count
    // as 0): negative when a is older, 0 when equal, positive when a is newer.
    static int Compare(const QString &a, const QString &b);

private:
    QString FlagsText() const;
};

#pragma once

#include "TestBuildPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>

// A path the build hands a test (its source folder, the fixtures, a program of the build, each a
// macro of the test's TestBuildPaths.h) comes relative to the test's own executable: an absolute
// path would differ between two clones, and the compiler cache could not serve a fresh clone what
// an earlier one compiled.
inline QString TestPath(const char *path)
{
    const QString text = QString::fromUtf8(path);
    if (text.startsWith(u'/'))
        return text;
    const QString whole = QDir::cleanPath(QCoreApplication::applicationDirPath() + u'/' + text);
    return text.endsWith(u'/') ? whole + u'/' : whole;
}

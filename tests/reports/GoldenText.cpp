#include "GoldenText.h"

#include "TestPaths.h"

#include <QFile>
#include <QStringList>

using namespace Qt::StringLiterals;

QString CompareGolden(const QString &name, const QString &actual)
{
    const QString path = TestPath(SRCDIR) + u"expected/"_s + name;
    if (qEnvironmentVariableIntValue("VELIMO_REWRITE_GOLDEN") == 1) {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return u"cannot write "_s + path;
        out.write(actual.toUtf8());
        return {};
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return u"expected file missing: "_s + path
               + u" (run with VELIMO_REWRITE_GOLDEN=1 and review it)"_s;
    const QStringList expected = QString::fromUtf8(in.readAll()).split(u'\n');
    const QStringList got = actual.split(u'\n');
    for (qsizetype i = 0; i < std::max(expected.size(), got.size()); ++i) {
        const QString e = expected.value(i);
        const QString g = got.value(i);
        if (e != g)
            return u"%1 line %2:\nexpected |%3|\nactual   |%4|"_s.arg(name).arg(i + 1).arg(e, g);
    }
    return {};
}

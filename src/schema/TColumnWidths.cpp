#include "TColumnWidths.h"

#include "base/TDataFile.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

namespace {

// Every text column of the table with its width, read once per table.
QHash<QString, int> TextColumns(const QString &table)
{
    static QMutex mutex;
    static QHash<QString, QHash<QString, int>> cache;
    const QString key = table.toLower();
    QMutexLocker lock(&mutex);
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QHash<QString, int> widths;
    TDataFile file(QStringLiteral(":/MainSet.dat"), TDataFile::TAccess::ReadOnly);
    const QString definition = file.ReadString(QStringLiteral("Reinkarnace"), table);
    static const QRegularExpression column(
        QStringLiteral("`([^`]+)`\\s+(?:var)?char\\((\\d+)\\)"), QRegularExpression::CaseInsensitiveOption);
    for (auto match = column.globalMatch(definition); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        widths.insert(m.captured(1).toLower(), m.captured(2).toInt());
    }
    cache.insert(key, widths);
    return widths;
}

} // namespace

int TColumnWidths::TextLength(const QString &table, const QString &column, int fallback)
{
    return TextColumns(table).value(column.toLower(), fallback);
}

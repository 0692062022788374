#include "ToolArguments.h"

#include <QRegularExpression>

std::optional<QDate> ParseToolDate(const QString &text)
{
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression czech(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    const QString trimmed = text.trimmed();
    QDate date;
    if (const auto m = iso.match(trimmed); m.hasMatch())
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    else if (const auto c = czech.match(trimmed); c.hasMatch())
        date = QDate(c.captured(3).toInt(), c.captured(2).toInt(), c.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QString> TakeOption(QStringList &arguments, const QString &name, bool &missing)
{
    missing = false;
    const QString prefix = name + QLatin1Char('=');
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument.startsWith(prefix)) {
            const QString value = argument.mid(prefix.size());
            arguments.removeAt(i);
            return value;
        }
        if (argument == name) {
            if (i + 1 >= arguments.size()) {
                missing = true;
                arguments.removeAt(i);
                return std::nullopt;
            }
            const QString value = arguments.at(i + 1);
            arguments.remove(i, 2);
            return value;
        }
    }
    return std::nullopt;
}

bool TakeFlag(QStringList &arguments, const QString &name)
{
    return arguments.removeAll(name) > 0;
}

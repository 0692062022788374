/*
 * Helpers that remove recognised options from the argument list in place, so what remains is the
 * positional arguments, which callers then check. Usage problems come back through the `missing`
 * flag or the `usage` message, leaving the exit status to the caller.
 */
#include "ToolArguments.h"

std::optional<std::pair<QDate, QDate>> DateRange(const QStringList &arguments, QString &usage)
{
    // Exactly two arguments: one is too few, and a third is named in the message.
    if (arguments.size() < 2) {
        usage = QStringLiteral("chybí datum od a do");
        return std::nullopt;
    }
    if (arguments.size() > 2) {
        usage = QStringLiteral("nečekaný argument %1").arg(arguments.at(2));
        return std::nullopt;
    }
    std::optional<QDate> dates[2];
    for (int i = 0; i < 2; ++i) {
        dates[i] = ParseTypedDate(arguments.at(i));
        if (!dates[i]) {
            usage = QStringLiteral("chybné datum %1 (zadejte 2026-03-01 nebo 1.3.2026)")
                        .arg(arguments.at(i));
            return std::nullopt;
        }
    }
    // Equal dates pass, so a range of a single day is allowed.
    if (*dates[0] > *dates[1]) {
        usage = QStringLiteral("Datum od nesmí být po datu do.");
        return std::nullopt;
    }
    return std::pair{*dates[0], *dates[1]};
}

// Only the first occurrence is taken; later ones stay in the list. "--name=" yields an empty value
// rather than none.
std::optional<QString> TakeOption(QStringList &arguments, const QString &name, bool &missing)
{
    // Reset on each call, so the flag describes only this option.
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
            // A trailing "--name" is still removed, so it is not left over as a positional
            // argument.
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
    // Every occurrence is removed, so a repeated flag counts once.
    return arguments.removeAll(name) > 0;
}

std::optional<QDate> TakeDate(QStringList &arguments, const QString &name, const QDate &fallback,
                              QString &usage)
{
    bool missing = false;
    const std::optional<QString> text = TakeOption(arguments, name, missing);
    if (missing) {
        usage = QStringLiteral("%1 bez hodnoty").arg(name);
        return std::nullopt;
    }
    if (!text)
        return fallback;
    const std::optional<QDate> date = ParseTypedDate(*text);
    // An unparsable date returns nothing with `usage` set; the fallback is used only when the
    // option is absent.
    if (!date)
        usage = QStringLiteral("chybné datum %1 (zadejte 2026-03-01 nebo 1.3.2026)").arg(*text);
    return date;
}

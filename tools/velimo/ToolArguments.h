#pragma once

#include "base/DateTimeFormat.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Reading the command line of the command tool.

// The two dates FROM TO that are all that is left of the arguments, FROM not after TO; nothing,
// with the message for the usage error in `usage`, otherwise.
std::optional<std::pair<QDate, QDate>> DateRange(const QStringList &arguments, QString &usage);

// Takes "--name VALUE" (or "--name=VALUE") out of the arguments; nothing when absent. `missing`
// is set when the option is given without its value.
std::optional<QString> TakeOption(QStringList &arguments, const QString &name, bool &missing);
// Takes "--name DATE" out of the arguments: the date, `fallback` when the option is absent;
// nothing, with the message for the usage error in `usage`, when it has no value or no date.
std::optional<QDate> TakeDate(QStringList &arguments, const QString &name, const QDate &fallback,
                              QString &usage);
// Takes a flag such as "--set" out of the arguments; true when it was there.
bool TakeFlag(QStringList &arguments, const QString &name);

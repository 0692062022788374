#pragma once

#include <QDate>
#include <QString>

#include <optional>

// The meal counts of a range of days handed to the stock keeping in table pocty_jidel: the
// range's rows deleted and written anew by "ExportPoctuDoSkladu" in one transaction, so a
// failure keeps the old counts and two seats exporting the same days leave one set.
class TMealCountExport
{
public:
    // Whether counts of a day of the range exist already; none when the question failed.
    static std::optional<bool> HasCounts(const QDate &from, const QDate &to);
    // Empty on success, else the operator's message (the query component has shown the cause).
    static QString Export(const QString &mainSetFile, const QDate &from, const QDate &to);
    // "Počty objednávek na období od … do … byly exportovány do skladu."
    static QString DoneText(const QDate &from, const QDate &to);
};

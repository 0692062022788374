#pragma once

#include <QDate>
#include <QString>

#include <optional>

class QDateEdit;
class QWidget;

// A date field as the windows show it: the short date form and a calendar to pick from.
QDateEdit *NewDateField(const QDate &date, QWidget *parent);

// A date as people type it into a cell: "1.1.2027", "01.01.27", "1. 1. 2027", "2027-01-01".
// A two-digit year is of this century. Nothing for any other text or a day that does not exist
// ("31.2.2027").
std::optional<QDate> ParseTypedDate(const QString &text);
// Why a typed text is no date, for the operator.
QString TypedDateRefusal(const QString &text);

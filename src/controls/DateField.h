#pragma once

#include "base/DateTimeFormat.h"

#include <QDate>
#include <QString>

#include <optional>

class QDateEdit;
class QWidget;

// A date field as the windows show it: the short date form and a calendar to pick from.
QDateEdit *NewDateField(const QDate &date, QWidget *parent);

// Why a typed text is no date, for the operator.
QString TypedDateRefusal(const QString &text);

#pragma once

#include <QDate>

class QDateEdit;
class QWidget;

// A date field as the windows show it: the short date form and a calendar to pick from.
QDateEdit *NewDateField(const QDate &date, QWidget *parent);

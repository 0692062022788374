#include "DateField.h"

#include <QDateEdit>

QDateEdit *NewDateField(const QDate &date, QWidget *parent)
{
    auto *field = new QDateEdit(date, parent);
    field->setCalendarPopup(true);
    field->setDisplayFormat(QStringLiteral("d.M.yyyy"));
    return field;
}

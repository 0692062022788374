/*
 * Builds date fields with a calendar popup and day.month.year display, and words the refusal for
 * typed text that is no date.
 */
#include "DateField.h"

#include <QDateEdit>

QDateEdit *NewDateField(const QDate &date, QWidget *parent)
{
    auto *field = new QDateEdit(date, parent);
    field->setCalendarPopup(true);
    field->setDisplayFormat(QStringLiteral("d.M.yyyy"));
    return field;
}

QString TypedDateRefusal(const QString &text)
{
    return QStringLiteral("\"%1\" není platné datum. Zadejte je například jako 1.9.2027.")
        .arg(text.trimmed());
}

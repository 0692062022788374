#include "controls/TMonthEdit.h"

TMonthEdit::TMonthEdit(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("MMMM yyyy"));
}

QString TMonthEdit::textFromDateTime(const QDateTime &dateTime) const
{
    const QDate day = dateTime.date();
    return locale().standaloneMonthName(day.month()) + QLatin1Char(' ')
           + QString::number(day.year());
}

QValidator::State TMonthEdit::validate(QString &input, int &position) const
{
    // Qt's parser reads month names in the genitive only: no text is taken as typed, so the
    // shown month never goes through it.
    Q_UNUSED(input);
    Q_UNUSED(position);
    return QValidator::Intermediate;
}

QDateTime TMonthEdit::dateTimeFromText(const QString &text) const
{
    Q_UNUSED(text);
    return dateTime();
}

#pragma once

#include <QDateEdit>

// A month picker that names the month in the nominative ("březen 2026"): Qt's own month
// section gives the genitive of a date ("března 2026"). The month and year change by the arrows,
// the wheel and the calendar; typed text is not taken.
class TMonthEdit : public QDateEdit
{
public:
    explicit TMonthEdit(QWidget *parent = nullptr);

protected:
    QString textFromDateTime(const QDateTime &dateTime) const override;
    QValidator::State validate(QString &input, int &position) const override;
    QDateTime dateTimeFromText(const QString &text) const override;
};

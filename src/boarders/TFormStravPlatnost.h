#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QGroupBox;

// "Platnost strávníka": the first day of a validity period and, when ticked, its last day.
class TFormStravPlatnost : public QDialog
{
    Q_OBJECT

public:
    explicit TFormStravPlatnost(QWidget *parent = nullptr);

    // Shows the period: an open end (invalid `to`) unticks the end and shows today there.
    void Prepare(const QDate &from, const QDate &to);
    QDate From() const;
    // Invalid when the end is not ticked: an open period.
    QDate To() const;

    QCalendarWidget *FromCalendar() const { return m_from; }
    QCalendarWidget *ToCalendar() const { return m_to; }
    QGroupBox *ToGroup() const { return m_toGroup; }

private:
    QCalendarWidget *m_from = nullptr;
    QCalendarWidget *m_to = nullptr;
    QGroupBox *m_toGroup = nullptr;
};

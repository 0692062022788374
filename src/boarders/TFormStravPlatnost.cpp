/*
 * A dialog for the first and last day of one validity period, with one calendar for each. The
 * second calendar sits in a checkable group, and the tick decides whether the period has an end.
 * Prepare loads a period into the calendars, and From and To read it back. To returns an invalid
 * date for an unticked end, the same open-period convention TBoarderPeriod uses.
 */
#include "TFormStravPlatnost.h"

#include "base/TCanteenClock.h"
#include "base/ProgramLocale.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormStravPlatnost::TFormStravPlatnost(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(u"Platnost strávníka"_s);
    auto *fromGroup = new QGroupBox(u" Platnost od "_s, this);
    m_from = new QCalendarWidget(fromGroup);
    (new QVBoxLayout(fromGroup))->addWidget(m_from);
    m_toGroup = new QGroupBox(u" Platnost do "_s, this);
    // Unticking the group disables the calendar inside it, and To then reports an open period
    // whatever date that calendar shows.
    m_toGroup->setCheckable(true);
    m_to = new QCalendarWidget(m_toGroup);
    (new QVBoxLayout(m_toGroup))->addWidget(m_to);
    // Both calendars share the program locale, a Monday week start and a grid.
    for (QCalendarWidget *calendar : {m_from, m_to}) {
        calendar->setLocale(ProgramLocale());
        calendar->setFirstDayOfWeek(Qt::Monday);
        calendar->setGridVisible(true);
    }

    auto *save = new QGroupBox(u" Uložení "_s, this);
    auto *buttons = new QDialogButtonBox(save);
    buttons->addButton(u"Uložit"_s, QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(u"Storno"_s, QDialogButtonBox::RejectRole);
    (new QVBoxLayout(save))->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *calendars = new QHBoxLayout;
    calendars->addWidget(fromGroup);
    calendars->addWidget(m_toGroup);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(calendars);
    layout->addWidget(save);
}

void TFormStravPlatnost::Prepare(const QDate &from, const QDate &to)
{
    // An invalid first day falls back to today, so the calendar always has a selected date to
    // return from From.
    m_from->setSelectedDate(from.isValid() ? from : TCanteenClock::Today());
    m_toGroup->setChecked(to.isValid());
    // With an open end the hidden calendar still shows today. Ticking the end then starts from
    // today rather than from the previous boarder's date.
    m_to->setSelectedDate(to.isValid() ? to : TCanteenClock::Today());
}

QDate TFormStravPlatnost::From() const
{
    return m_from->selectedDate();
}

QDate TFormStravPlatnost::To() const
{
    return m_toGroup->isChecked() ? m_to->selectedDate() : QDate();
}

#include "moc_TFormStravPlatnost.cpp"

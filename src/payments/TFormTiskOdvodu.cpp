/*
 * Asks for the period a cash hand-over document is printed for. The constructor proposes the
 * hand-over's month up to its date, Confirm closes only when the period is in order, and Run
 * returns the two dates or nothing.
 */
#include "TFormTiskOdvodu.h"

#include "base/TCanteenClock.h"
#include "base/TDialogs.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormTiskOdvodu::TFormTiskOdvodu(const QDate &handOver, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(u"Tisk odvodu z pokladny"_s);
    // Without a valid hand-over date the period ends today; a hand-over on 17.3. proposes 1.3. to
    // 17.3.
    const QDate to = handOver.isValid() ? handOver : TCanteenClock::Today();
    m_from = new QDateEdit(QDate(to.year(), to.month(), 1), this);
    m_to = new QDateEdit(to, this);
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(u"d.M.yyyy"_s);
    }
    auto *form = new QFormLayout;
    form->addRow(u"Od :"_s, m_from);
    form->addRow(u"Do :"_s, m_to);
    m_print = new QPushButton(u"Tisknout"_s, this);
    m_print->setDefault(true);
    auto *cancel = new QPushButton(u"Storno"_s, this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_print);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(m_print, &QPushButton::clicked, this, &TFormTiskOdvodu::Confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormTiskOdvodu::Confirm()
{
    // Equal dates pass, giving a one-day period.
    if (m_from->date() > m_to->date()) {
        ShowWarning(u"Datum od nesmí být po datu do."_s);
        return;
    }
    accept();
}

std::optional<std::pair<QDate, QDate>> TFormTiskOdvodu::Run()
{
    // Storno, Esc or closing the window all leave exec short of Accepted.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return std::make_pair(m_from->date(), m_to->date());
}

#include "moc_TFormTiskOdvodu.cpp"

/*
 * Asks for a closure of the canteen: a first and a last day, both starting on the given day, and a
 * reason. Uložit is enabled only once the reason holds more than spaces, and moving the first day
 * past the last pulls the last along. The caller reads From, To and Reason after exec returns
 * Accepted.
 */
#include "TfPridatUzavreni.h"

#include "TCanteenCalendar.h"
#include "controls/DateField.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfPridatUzavreni::TfPridatUzavreni(const QDate &day, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(u"Přidat uzavření"_s);
    m_from = NewDateField(day, this);
    m_to = NewDateField(day, this);
    m_reason = new QLineEdit(this);
    // The reason is capped at TCanteenCalendar::MaxReason characters, the calendar's own limit.
    m_reason->setMaxLength(TCanteenCalendar::MaxReason);
    m_reason->setPlaceholderText(u"například Podzimní prázdniny"_s);
    m_reason->setMinimumWidth(320);

    auto *fields = new QFormLayout;
    fields->addRow(u"Od :"_s, m_from);
    fields->addRow(u"Do :"_s, m_to);
    fields->addRow(u"Důvod :"_s, m_reason);

    auto *buttons = new QDialogButtonBox(this);
    m_save = buttons->addButton(u"Uložit"_s, QDialogButtonBox::AcceptRole);
    buttons->addButton(u"Storno"_s, QDialogButtonBox::RejectRole);
    // Disabled at the start because the reason starts empty; the textChanged handler below turns
    // it on.
    m_save->setEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);

    // A single day is the common case: moving the first day past the last takes the last along.
    connect(m_from, &QDateEdit::dateChanged, this, [this](const QDate &from) {
        // Only m_from drives this; editing m_to on its own is not checked against m_from.
        if (m_to->date() < from)
            m_to->setDate(from);
    });
    // Whitespace alone does not count: a reason of two spaces keeps Uložit disabled.
    connect(m_reason, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_save->setEnabled(!text.trimmed().isEmpty()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QDate TfPridatUzavreni::From() const
{
    return m_from->date();
}

QDate TfPridatUzavreni::To() const
{
    return m_to->date();
}

QString TfPridatUzavreni::Reason() const
{
    return m_reason->text();
}

#include "moc_TfPridatUzavreni.cpp"

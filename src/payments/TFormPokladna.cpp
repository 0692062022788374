/*
 * Records one cash-desk receipt or hand-over row. The constructor fills the operation and desk
 * lists and preselects the seat's desk. ShowStates shows the cash total and the chosen desk's
 * state, and refreshes them whenever the desk changes. Confirm checks the amount and the desk,
 * writes the row through TPokladna, and closes only when a row id above zero comes back, which Run
 * then returns.
 */
#include "TFormPokladna.h"

#include "base/TCanteenClock.h"
#include "base/TDialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormPokladna::TFormPokladna(TPaymentContext context, TPokladna::TOperation operation,
                             QWidget *parent)
    : QDialog(parent)
    , m_context(std::move(context))
{
    setWindowTitle(u"Příjem / odvod z pokladny"_s);
    m_operation = new QComboBox(this);
    m_operation->addItems({TPokladna::OperationName(TPokladna::TOperation::Prijem),
                           TPokladna::OperationName(TPokladna::TOperation::Odvod)});
    // The items are in the order Prijem, Odvod. Confirm maps index 0 back to Prijem and any other
    // index to Odvod, so the two places must change together.
    m_operation->setCurrentIndex(operation == TPokladna::TOperation::Prijem ? 0 : 1);
    m_desk = new QComboBox(this);
    // When the desk list cannot be read the combo stays empty and its current index is -1, so
    // Confirm refuses to write.
    m_desks = TPokladna::Desks().value_or(QList<TPokladna::TDesk>{});
    // The seat's desk becomes current; with no match, the first desk added stays current.
    const int seatDesk = m_context.Number(m_context.pokladnaId);
    for (const TPokladna::TDesk &desk : std::as_const(m_desks)) {
        m_desk->addItem(desk.name, desk.id);
        if (desk.id == seatDesk)
            m_desk->setCurrentIndex(m_desk->count() - 1);
    }
    m_date = new QDateEdit(TCanteenClock::Today(), this);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(u"d.M.yyyy"_s);
    m_amount = new QLineEdit(this);

    auto *form = new QFormLayout;
    form->addRow(u"Druh operace :"_s, m_operation);
    form->addRow(u"Příjem na pokladnu :"_s, m_desk);
    form->addRow(u"Datum :"_s, m_date);
    form->addRow(u"Částka :"_s, m_amount);

    auto *group = new QGroupBox(u" Stav hotovosti "_s, this);
    m_total = new QLabel(group);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_deskState = new QLabel(group);
    m_deskState->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *states = new QFormLayout(group);
    states->addRow(u"Celkem :"_s, m_total);
    states->addRow(u"Pokladna :"_s, m_deskState);

    m_write = new QPushButton(u"Zapsat"_s, this);
    m_write->setDefault(true);
    auto *cancel = new QPushButton(u"Storno"_s, this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_write);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(group);
    layout->addLayout(buttons);

    connect(m_write, &QPushButton::clicked, this, &TFormPokladna::Confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_desk, &QComboBox::currentIndexChanged, this, &TFormPokladna::ShowStates);
    ShowStates();
    m_amount->setFocus();
}

void TFormPokladna::ShowStates()
{
    const std::optional<qint64> total = TPokladna::CashTotal();
    m_total->setText(total ? TPokladna::AmountText(*total) : QString());
    m_deskState->clear();
    const int index = m_desk->currentIndex();
    // The index is checked against m_desks because the combo's items were added from it in the
    // same order.
    if (index >= 0 && index < m_desks.size()) {
        // A fresh state: another seat may have written since the dialog opened.
        const auto desks = TPokladna::Desks();
        // Should the fresh read fail, the states read when the dialog opened are shown instead.
        for (const TPokladna::TDesk &desk : desks.value_or(m_desks))
            if (desk.id == m_desks.at(index).id)
                m_deskState->setText(TPokladna::AmountText(desk.state));
    }
}

void TFormPokladna::Confirm()
{
    // An empty amount returns without a warning, so the dialog just stays open.
    if (m_amount->text().trimmed().isEmpty())
        return;
    if (!TPokladna::ParseHellers(m_amount->text())) {
        ShowWarning(u"Částka musí být číslo."_s);
        m_amount->setFocus();
        return;
    }
    if (m_desk->currentIndex() < 0) {
        ShowWarning(u"Není zadána žádná pokladna."_s);
        return;
    }
    // A second press while the row is written must not write a second row.
    m_write->setEnabled(false);
    const auto operation = m_operation->currentIndex() == 0 ? TPokladna::TOperation::Prijem
                                                            : TPokladna::TOperation::Odvod;
    // Write returns the new row's id. The button is enabled again whatever the result, so a failed
    // write can be retried, and only an id above zero closes the dialog.
    m_written = TPokladna(m_context).Write(operation, m_desk->currentData().toInt(), m_date->date(),
                                           m_amount->text());
    m_write->setEnabled(true);
    if (m_written > 0)
        accept();
}

qint64 TFormPokladna::Run()
{
    // Confirm accepts only after a positive id, so the result is either that id or 0.
    return exec() == QDialog::Accepted ? m_written : 0;
}

#include "moc_TFormPokladna.cpp"

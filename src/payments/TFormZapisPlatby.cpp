/*
 * Records one payment of one boarder. Open resets the reused dialog for a boarder, fills the
 * method and kind lists, and starts reading the account balance on a worker thread. The balance
 * comes back on the main thread and is shown only if the dialog was not opened again meanwhile;
 * m_opening, a counter raised on every opening, decides this. UpdateActions enables the save
 * buttons while the amount is acceptable. SavePayment hands the fields to TZapisPlatby, keeps its
 * outcome and closes the dialog only when the payment was saved.
 */
#include "TFormZapisPlatby.h"
#include "base/TCanteenClock.h"
#include "schema/TColumnWidths.h"

#include "prices/TKonto.h"
#include "base/TDialogs.h"
#include "data/TADOQueryX.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

TFormZapisPlatby::TFormZapisPlatby(TPaymentContext context, QWidget *parent)
    : QDialog(parent)
    , m_context(std::move(context))
    , m_writer(m_context)
{
    setWindowTitle(u"Zápis platby"_s);
    auto *form = new QFormLayout;
    m_boarderName = new QLineEdit(this);
    m_boarderName->setReadOnly(true);
    m_date = new QDateEdit(TCanteenClock::Today(), this);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(u"d.M.yyyy"_s);
    m_amount = new QLineEdit(this);
    m_note = new QLineEdit(this);
    // Both text fields are limited to the lengths TColumnWidths gives for their tplatby columns.
    m_note->setMaxLength(TColumnWidths::TextLength(u"tplatby"_s, u"Poznamka"_s, 250));
    m_number = new QLineEdit(this);
    m_number->setMaxLength(TColumnWidths::TextLength(u"tplatby"_s, u"CisloDokladu"_s, 30));
    m_method = new QComboBox(this);
    m_kind = new QComboBox(this);
    m_balance = new QLineEdit(this);
    m_balance->setReadOnly(true);
    m_autoReceipt = new QCheckBox(u"Účtenka automaticky"_s, this);
    form->addRow(u"Strávník :"_s, m_boarderName);
    form->addRow(u"Datum :"_s, m_date);
    form->addRow(u"Částka :"_s, m_amount);
    form->addRow(u"Způsob platby :"_s, m_method);
    form->addRow(u"Druh platby :"_s, m_kind);
    form->addRow(u"Číslo dokladu :"_s, m_number);
    form->addRow(u"Poznámka :"_s, m_note);
    form->addRow(u"Konto celkem :"_s, m_balance);
    form->addRow(QString(), m_autoReceipt);

    auto *kinds = new QHBoxLayout;
    auto *meals = new QPushButton(u"Stravné"_s, this);
    auto *chips = new QPushButton(u"Čipy"_s, this);
    kinds->addWidget(meals);
    kinds->addWidget(chips);
    kinds->addStretch();
    auto *buttons = new QHBoxLayout;
    m_save = new QPushButton(u"Zapsat platbu"_s, this);
    m_save->setDefault(true);
    m_savePrint = new QPushButton(u"Uložení a tisk účtenky"_s, this);
    auto *back = new QPushButton(u"Zpět"_s, this);
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_savePrint);
    buttons->addWidget(back);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(kinds);
    layout->addLayout(buttons);

    // The quick buttons pick the first payment kind of type 1 or 2, the same types Open uses for
    // an ordinary payment and for one after a chip operation.
    connect(meals, &QPushButton::clicked, this, [this] { ChooseKindOfType(1); });
    connect(chips, &QPushButton::clicked, this, [this] { ChooseKindOfType(2); });
    // The plain save prints a receipt only when the automatic receipt box is checked; the second
    // button always prints.
    connect(m_save, &QPushButton::clicked, this,
            [this] { SavePayment(m_autoReceipt->isChecked()); });
    connect(m_savePrint, &QPushButton::clicked, this, [this] { SavePayment(true); });
    connect(back, &QPushButton::clicked, this, &QDialog::reject); // Esc as well
    connect(m_amount, &QLineEdit::textChanged, this, &TFormZapisPlatby::UpdateActions);
    // Only a user's click stores the choice, and only when the context supplies the hook.
    connect(m_autoReceipt, &QCheckBox::clicked, this, [this](bool checked) {
        if (m_context.setAutoUctenka)
            m_context.setAutoUctenka(checked);
    });
    UpdateActions();
}

TFormZapisPlatby::~TFormZapisPlatby()
{
    ++m_opening; // a balance still on its way finds no opening
}

bool TFormZapisPlatby::Open(int boarderId, bool afterChip)
{
    // The new opening makes stale any balance still requested by the previous one.
    ++m_opening;
    m_outcome.reset();
    // A dialog left open past midnight, or a date set for one payment, must not date the next.
    m_date->setDate(TCanteenClock::Today());
    m_boarder = TZapisPlatby::ReadBoarder(boarderId);
    m_boarderName->setText(m_boarder ? m_boarder->name : QString());
    m_amount->clear();
    m_note->clear();
    m_number->clear();
    m_balance->clear();
    m_balanceLoaded = false;
    // Without a boarder the fields stay cleared and no balance is fetched.
    if (!m_boarder)
        return false;
    const int kindId = TZapisPlatby::FirstKindOfType(afterChip ? 2 : 1);
    StartBalanceFetch();
    FillLists(kindId);
    {
        // The box takes the stored setting with its signals blocked, so loading it is not passed
        // to anything connected to the box.
        const QSignalBlocker block(m_autoReceipt);
        m_autoReceipt->setChecked(m_context.Flag(m_context.autoUctenka));
    }
    m_amount->setFocus();
    if (m_context.readTerminals)
        m_context.readTerminals(boarderId);
    UpdateActions();
    return true;
}

int TFormZapisPlatby::ShowModal(int boarderId, bool afterChip)
{
    if (!Open(boarderId, afterChip)) {
        ShowWarning(u"Strávník nemá žádnou platnost, platbu nelze zapsat."_s);
        return QDialog::Rejected;
    }
    // Open returned true, so m_boarder holds a boarder; a period that does not cover today is
    // announced before the dialog opens.
    if (!m_boarder->coversToday)
        ShowInfo(TZapisPlatby::LatestPeriodNotice(*m_boarder));
    return exec();
}

void TFormZapisPlatby::FillLists(int kindId)
{
    m_method->clear();
    m_kind->clear();
    TADOQueryX list(nullptr, u"qSeznam"_s);
    if (list.OpenText(
            u"SELECT ZpusobPlatby_id, ZpusobPlatbyTxt, Format FROM tzpusobplatby ORDER BY ZpusobPlatbyTxt"_s)) {
        for (list.First(); !list.Eof(); list.Next())
            m_method->addItem(list.AsStringDef(u"ZpusobPlatbyTxt"_s),
                              list.AsIntegerDef(u"ZpusobPlatby_id"_s));
    }
    if (list.OpenText(
            u"SELECT DruhPlatby_id, DruhPlatbyTxt FROM tdruhplatby ORDER BY DruhPlatbyTxt"_s)) {
        for (list.First(); !list.Eof(); list.Next())
            m_kind->addItem(list.AsStringDef(u"DruhPlatbyTxt"_s),
                            list.AsIntegerDef(u"DruhPlatby_id"_s));
    }
    // findData gives -1 when the id is not listed, which leaves the box with no current item.
    m_kind->setCurrentIndex(m_kind->findData(qint64(kindId)));
    // With the nenabizetZpPl flag the first method of class 1 is preselected; otherwise the
    // boarder's own method is.
    const int methodId = m_context.Flag(m_context.nenabizetZpPl)
                             ? TZapisPlatby::FirstMethodOfClass(1)
                             : m_boarder->zpusobPlatbyMenuId;
    m_method->setCurrentIndex(m_method->findData(qint64(methodId)));
}

void TFormZapisPlatby::ChooseKindOfType(int type)
{
    const int index = m_kind->findData(qint64(TZapisPlatby::FirstKindOfType(type)));
    if (index >= 0)
        m_kind->setCurrentIndex(index);
    m_amount->setFocus();
}

void TFormZapisPlatby::StartBalanceFetch()
{
    // The opening and the boarder id are copied now, so the worker reads no member of the dialog.
    const quint64 opening = m_opening;
    const int boarderId = m_boarder->boarderId;
    m_balance->clear();
    // The flag is read once here and captured by value in the TKonto copy the worker uses.
    const bool bezDotace = m_context.Flag(m_context.bezDotace);
    TKonto konto(m_context.mainSetFile, [bezDotace] { return bezDotace; });
    konto.SetShowErrors(false);
    QPointer<TFormZapisPlatby> self(this);
    (void)QtConcurrent::run([self, opening, boarderId, konto] {
        // The worker's query runs on the worker thread's own connection.
        const std::optional<double> balance = konto.AccountBalance(boarderId);
        // Queued on the application object, the lambda runs on the main thread, where the widgets
        // may be touched.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, opening, balance] {
                // A balance of an earlier opening (or of another boarder) never fills the fields.
                if (self && opening == self->m_opening)
                    self->ShowBalance(balance);
            },
            Qt::QueuedConnection);
    });
}

void TFormZapisPlatby::ShowBalance(std::optional<double> balance)
{
    // m_balanceLoaded turns true for an error as well, so BalanceLoaded reports the fetch finished
    // either way.
    m_balanceLoaded = true;
    if (!balance) {
        m_balance->setText(u"Chyba"_s);
    } else {
        m_balance->setText(TZapisPlatby::AmountText(*balance));
        // A debt fills an empty amount with its size: a balance of -120 offers 120, selected for
        // overwriting. An amount already typed is kept.
        if (*balance < 0 && m_amount->text().isEmpty()) {
            m_amount->setText(TZapisPlatby::AmountText(-*balance));
            m_amount->selectAll();
        }
    }
    emit BalanceShown();
}

void TFormZapisPlatby::UpdateActions()
{
    // Both save buttons require a boarder and an amount TZapisPlatby accepts.
    const bool acceptable = m_boarder && TZapisPlatby::AmountAcceptable(m_amount->text());
    m_save->setEnabled(acceptable);
    m_savePrint->setEnabled(acceptable);
}

void TFormZapisPlatby::SavePayment(bool printReceipt)
{
    // The enabled state is checked here too, so calls that bypass the button keep the same rule.
    if (!m_save->isEnabled() || !m_boarder)
        return;
    TZapisPlatby::TPayment payment;
    payment.date = m_date->date();
    payment.amountText = m_amount->text();
    payment.methodId = m_method->currentData().toInt();
    payment.methodText = m_method->currentText();
    payment.kindId = m_kind->currentData().toInt();
    payment.kindText = m_kind->currentText();
    payment.number = m_number->text();
    payment.note = m_note->text();
    // The outcome is kept whatever the result; anything but Saved leaves the dialog open with the
    // fields as typed.
    m_outcome = m_writer.Save(*m_boarder, payment, printReceipt);
    if (m_outcome->result == TZapisPlatby::TResult::Saved)
        accept();
}

#include "moc_TFormZapisPlatby.cpp"

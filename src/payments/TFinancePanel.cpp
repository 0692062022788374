/*
 * Shows a boarder's account figures, receivables and payments for the month of the period date.
 * Each is read by its own loader on a worker thread and is shown only while the boarder, month and
 * payments choice it was read for are still current. StartLoader builds the statement and its
 * arguments, runs the query on a worker and queues FinishLoader back onto the application thread.
 * FinishLoader then either shows the rows or restarts the loader for the current request. Buttons
 * are found by caption; UpdateActions enables them from the loaded payment ids, the boarder and
 * the operator's rights.
 */
#include "TFinancePanel.h"

#include "base/TCanteenClock.h"
#include "TPlatebniDenik.h"
#include "TTiskDokladu.h"

#include "reports/TGenerator.h"
#include "prices/TKonto.h"
#include "base/NamedTexts.h"
#include "base/TDialogs.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryTorvik.h"
#include "data/TFormat.h"
#include "data/TLogger.h"
#include "users/RightsCatalogue.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace {

// These are the account fields in the order of the constructor's captions; each name is both the
// field's object name and the query column it shows.
const QStringList kAccountColumns
    = {u"ZustatekKonta"_s, u"Objed1DPH"_s, u"Castka"_s, u"Zustatek"_s};
// These are the receivables columns in grid order; ShowReceivables formats the ones starting with
// Cen or Celkem as amounts.
const QStringList kReceivableColumns
    = {u"ChodTxt"_s, u"Pocet1"_s,         u"Cena1VcetneDPH"_s, u"Celkem1"_s,
       u"Pocet2"_s,  u"Cena2VcetneDPH"_s, u"Celkem2"_s,        u"CelkemCel"_s};

// Cells cannot be edited, and rows are selected whole, one at a time; rows are 22 pixels high and
// there is no row header.
QTableWidget *ReadOnlyGrid(const QStringList &titles, QWidget *parent)
{
    auto *grid = new QTableWidget(0, int(titles.size()), parent);
    grid->setHorizontalHeaderLabels(titles);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(22);
    return grid;
}

// Sizes an account field to its text, at least to a six-digit debt, so that no figure is ever
// cut (a field narrower than its right-aligned text hides the first digit).
void FitAmountField(QLineEdit *field)
{
    const QFontMetrics metrics(field->font());
    const QMargins margins = field->textMargins();
    // The frame and the line edit's own inner margin on both sides.
    const int chrome = 2 * 2 + 2 * 4 + margins.left() + margins.right();
    // The width is that of the wider of the sample debt and the current text. The field only ever
    // grows, so a later boarder never shrinks it below an earlier figure.
    const int text = std::max(metrics.horizontalAdvance(u"-000 000,00"_s),
                              metrics.horizontalAdvance(field->text()));
    if (field->minimumWidth() < text + chrome)
        field->setMinimumWidth(text + chrome);
}

QString Amount(const TADOQueryX &query, const QString &field)
{
    // The value is rounded to hellers and printed with two decimals and a decimal comma: 12.5
    // shows as 12,50.
    return QString::number(TKonto::RoundHellers(query.AsFloatDef(field)), 'f', 2)
        .replace(u'.', u',');
}

} // namespace

TFinancePanel::TFinancePanel(TPaymentContext context, std::function<bool(int)> hasRight,
                             QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_hasRight(std::move(hasRight))
{
    auto *accountBox = new QGroupBox(u" Konto strávníka "_s, this);
    auto *accountForm = new QFormLayout(accountBox);
    const QStringList captions
        = {u"Převod :"_s, u"Objednáno :"_s, u"Zaplaceno :"_s, u"Zůstatek :"_s};
    for (int i = 0; i < 4; ++i) {
        m_account[i] = new QLineEdit(accountBox);
        m_account[i]->setReadOnly(true);
        m_account[i]->setAlignment(Qt::AlignRight);
        m_account[i]->setObjectName(kAccountColumns.at(i));
        accountForm->addRow(captions.at(i), m_account[i]);
        FitAmountField(m_account[i]);
    }

    auto *receivablesBox = new QGroupBox(u" Pohledávky "_s, this);
    auto *receivablesLayout = new QVBoxLayout(receivablesBox);
    m_receivables = ReadOnlyGrid(
        {u"Chod"_s, u"KS1"_s, u"C1"_s, u"Cel1"_s, u"KS2"_s, u"C2"_s, u"Cel2"_s, u"Cel"_s},
        receivablesBox);
    receivablesLayout->addWidget(m_receivables);

    auto *paymentsBox = new QGroupBox(u" Přehled plateb "_s, this);
    auto *paymentsLayout = new QVBoxLayout(paymentsBox);
    m_choice = new QComboBox(paymentsBox);
    m_choice->addItems(
        {u"Přehled plateb pro vybrané období"_s, u"Všechny platby vybraného strávníka"_s});
    m_payments = ReadOnlyGrid({u"Datum"_s, u"Druh"_s, u"Způsob"_s, u"Částka"_s}, paymentsBox);
    paymentsLayout->addWidget(m_choice);
    paymentsLayout->addWidget(m_payments);

    auto *buttons = new QHBoxLayout;
    // The lambda captures the local layout by reference, so it is used only inside the
    // constructor. The caption given here is what Button later finds the button by.
    auto addButton = [&](const QString &caption, void (TFinancePanel::*command)()) {
        auto *button = new QPushButton(caption, this);
        // The commands act on the payments list; clicking them leaves the focus there.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, command);
        buttons->addWidget(button);
        m_buttons.append(button);
    };
    addButton(u"Zapsat platbu"_s, &TFinancePanel::EnterPayment);
    addButton(u"Tisk účtenky"_s, &TFinancePanel::PrintReceipt);
    addButton(u"Tisk dokladu"_s, &TFinancePanel::PrintDocument);
    addButton(u"Zrušení platby"_s, &TFinancePanel::DeletePayment);
    buttons->addStretch();

    auto *top = new QHBoxLayout;
    top->addWidget(accountBox, 1);
    top->addWidget(receivablesBox, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 2);
    layout->addWidget(paymentsBox, 3);
    layout->addLayout(buttons);

    // A change of the payments choice reloads only the payments.
    connect(m_choice, &QComboBox::currentIndexChanged, this, [this] { RefreshPayments(); });
    // A mouse press counts as choosing a row. A move of the current cell counts only while the
    // list has the focus, so keyboard moves count but a selection made in code while the list is
    // unfocused does not.
    connect(m_payments, &QTableWidget::itemPressed, this, [this] { m_rowChosen = true; });
    connect(m_payments, &QTableWidget::currentCellChanged, this,
            [this] { m_rowChosen = m_payments->hasFocus(); });
    // No boarder is set yet and no payments are loaded, so every button starts disabled.
    UpdateActions();
}

TFinancePanel::~TFinancePanel() = default;

QPushButton *TFinancePanel::Button(const QString &caption) const
{
    // This is a linear search by exact caption. UpdateActions and the commands dereference the
    // result, so their captions must stay identical to those given in the constructor.
    for (QPushButton *button : m_buttons) {
        if (button->text() == caption)
            return button;
    }
    return nullptr;
}

void TFinancePanel::SetBoarder(int boarderId, const QDate &periodDate)
{
    m_boarderId = boarderId;
    // An invalid period date means today. No loader starts here; RefreshFinance or the single
    // Refresh calls do that.
    m_periodDate = periodDate.isValid() ? periodDate : TCanteenClock::Today();
    if (boarderId <= 0) {
        // No boarder (the next one still loading): nothing of the previous one stays shown.
        for (QLineEdit *field : m_account)
            field->clear();
        m_receivables->setRowCount(0);
        m_payments->setRowCount(0);
        m_paymentIds.clear();
    }
    UpdateActions();
}

TFinancePanel::TRequest TFinancePanel::Request() const
{
    // The range is the whole month of the period date: a date in February of a leap year gives the
    // 1st to the 29th.
    const QDate first(m_periodDate.year(), m_periodDate.month(), 1);
    return {m_boarderId, first, QDate(first.year(), first.month(), first.daysInMonth()),
            m_choice->currentIndex()};
}

bool TFinancePanel::SameRequest(const TRequest &a, const TRequest &b) const
{
    // last is not compared because it follows from first.
    return a.boarderId == b.boarderId && a.first == b.first && a.choice == b.choice;
}

bool TFinancePanel::Idle() const
{
    return !m_platby.Busy(TPlatby::Konto) && !m_platby.Busy(TPlatby::Platby)
           && !m_platby.Busy(TPlatby::Pohled);
}

void TFinancePanel::RefreshFinance()
{
    RefreshAccount();
    RefreshPayments();
    RefreshReceivables();
}

void TFinancePanel::RefreshAccount()
{
    StartLoader(TPlatby::Konto);
}

void TFinancePanel::RefreshPayments()
{
    StartLoader(TPlatby::Platby);
}

void TFinancePanel::RefreshReceivables()
{
    StartLoader(TPlatby::Pohled);
}

void TFinancePanel::SetPaymentsChoice(int choice)
{
    m_choice->setCurrentIndex(choice);
}

void TFinancePanel::StartLoader(TPlatby::TLoader loader)
{
    // Nothing starts without a boarder, or when m_platby.Start refuses the loader.
    if (m_boarderId <= 0 || !m_platby.Start(loader))
        return;
    if (loader == TPlatby::Konto) {
        for (QLineEdit *field : m_account)
            field->setText(u"Výpočet"_s);
    }
    const TRequest request = Request();
    // Everything the worker needs is copied here on the application thread, so the worker's lambda
    // reads none of the panel's members.
    const QString file = TKonto(m_context.mainSetFile).MainSetFile();
    const bool bezDotace = m_context.Flag(m_context.bezDotace);
    QString key;
    TFmtArgs args;
    switch (loader) {
    case TPlatby::Konto:
        key = NamedTextVariant(u"KontoSQL"_s, bezDotace);
        // The thirteen arguments follow the order of the KontoSQL statement's placeholders;
        // changing either means changing both.
        args = {request.boarderId, request.boarderId, request.first, request.last,
                request.boarderId, request.first,     request.last,  request.boarderId,
                request.boarderId, request.first,     request.first, request.boarderId,
                request.first};
        break;
    case TPlatby::Pohled:
        key = NamedTextVariant(u"PohledavkaSQL"_s, bezDotace);
        args = {request.boarderId, request.first, request.last};
        break;
    default:
        // Choice 0 limits the payments to the month; any other choice reads all of the boarder's
        // payments with the boarder id alone.
        key = request.choice == 0 ? u"PlatbaStravObd"_s : u"PlatbaStravFull"_s;
        args = request.choice == 0 ? TFmtArgs{request.boarderId, request.first, request.last}
                                   : TFmtArgs{request.boarderId};
        break;
    }
    QPointer<TFinancePanel> self(this);
    (void)QtConcurrent::run([self, loader, request, file, key, args] {
        // The worker's query runs on the worker thread's own connection and shows no boxes: a
        // failure leaves the panel empty (the account says "Chyba").
        auto result = std::make_shared<TADOQueryTorvik>(nullptr, key);
        result->SetShowErrors(false);
        result->DataSQLOpen(file, u"SQLCommand"_s, int(args.size()), args, key);
        // The query object was made on the worker thread, so it is moved to the application thread
        // before it is handed there. The shared pointer keeps it alive until the queued call has
        // run.
        result->moveToThread(QCoreApplication::instance()->thread());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, loader, request, result] {
                // The QPointer is null when the panel was destroyed while the query ran; the
                // result is then dropped.
                if (self)
                    self->FinishLoader(loader, request, *result);
            },
            Qt::QueuedConnection);
    });
}

void TFinancePanel::FinishLoader(TPlatby::TLoader loader, const TRequest &request,
                                 TADOQueryX &result)
{
    // Finish comes first so that the loader is free again for the StartLoader calls below.
    const bool pending = m_platby.Finish(loader);
    // Figures of another boarder, month or choice are not shown; the current ones are read.
    if (!SameRequest(request, Request())) {
        // A stale result is dropped, and the loader restarts for the current request whatever
        // Finish returned.
        StartLoader(loader);
        return;
    }
    switch (loader) {
    case TPlatby::Konto:
        ShowAccount(result);
        break;
    case TPlatby::Pohled:
        ShowReceivables(result);
        break;
    default:
        ShowPayments(result);
        break;
    }
    emit Loaded(loader);
    // A request made while this load ran is served now with a fresh read.
    if (pending)
        StartLoader(loader);
}

void TFinancePanel::ShowAccount(TADOQueryX &result)
{
    // A failed query and an empty result both show Chyba in all four fields.
    const bool ok = result.Active() && result.HasRecords();
    for (int i = 0; i < 4; ++i) {
        m_account[i]->setText(ok ? Amount(result, kAccountColumns.at(i)) : u"Chyba"_s);
        FitAmountField(m_account[i]);
    }
}

void TFinancePanel::ShowReceivables(TADOQueryX &result)
{
    m_receivables->setRowCount(0);
    if (!result.Active())
        return;
    m_receivables->setRowCount(result.RecordCount());
    int row = 0;
    for (result.First(); !result.Eof(); result.Next(), ++row) {
        for (int column = 0; column < kReceivableColumns.size(); ++column) {
            const QString &field = kReceivableColumns.at(column);
            // CelkemCel is also shown as an amount, while ChodTxt, Pocet1 and Pocet2 are shown as
            // their text.
            const bool amount = field.startsWith(u"Cen"_s) || field.startsWith(u"Celkem"_s);
            auto *item
                = new QTableWidgetItem(amount ? Amount(result, field) : result.AsStringDef(field));
            // Only the first column stays left-aligned.
            if (column > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_receivables->setItem(row, column, item);
        }
    }
    m_receivables->resizeColumnsToContents();
}

void TFinancePanel::ShowPayments(TADOQueryX &result)
{
    // A row kept by DeletePayment is selected again, clamped to the new last row. For example,
    // deleting the fifth of five payments at row 4 leaves four rows and selects row 3. Without a
    // kept row, the first row is selected.
    const int keep = m_keepPaymentRow >= 0 ? m_keepPaymentRow : 0;
    m_keepPaymentRow = -1;
    m_payments->setRowCount(0);
    m_paymentIds.clear();
    if (result.Active()) {
        m_payments->setRowCount(result.RecordCount());
        int row = 0;
        for (result.First(); !result.Eof(); result.Next(), ++row) {
            // m_paymentIds stays parallel to the grid rows, and PrintReceipt and DeletePayment
            // index it by the current row.
            m_paymentIds.append(result.AsIntegerDef(u"Platba_Id"_s));
            m_payments->setItem(
                row, 0,
                new QTableWidgetItem(result.AsDate(u"DatumPlatby"_s).toString(u"d.M.yyyy"_s)));
            m_payments->setItem(row, 1,
                                new QTableWidgetItem(result.AsStringDef(u"DruhPlatbyTxt"_s)));
            m_payments->setItem(row, 2,
                                new QTableWidgetItem(result.AsStringDef(u"ZpusobPlatbyTxt"_s)));
            auto *amount = new QTableWidgetItem(Amount(result, u"Castka"_s));
            amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_payments->setItem(row, 3, amount);
        }
    }
    // selectRow may fire currentCellChanged and set m_rowChosen. The reset after it makes sure the
    // load's own selection never counts as the operator's choice.
    if (m_payments->rowCount() > 0)
        m_payments->selectRow(qMin(keep, m_payments->rowCount() - 1));
    // The row shown after a load is the list's own; a payment is deleted only once the operator
    // has chosen its row.
    m_rowChosen = false;
    m_payments->resizeColumnsToContents();
    UpdateActions();
}

void TFinancePanel::UpdateActions()
{
    // An empty or failed payments list disables receipt printing and deletion. A missing right, or
    // an empty hasRight, disables entry and deletion.
    const bool rows = !m_paymentIds.isEmpty();
    Button(u"Tisk účtenky"_s)->setEnabled(rows);
    Button(u"Zrušení platby"_s)->setEnabled(rows && m_hasRight && m_hasRight(Right::PaymentDelete));
    Button(u"Zapsat platbu"_s)
        ->setEnabled(m_boarderId > 0 && m_hasRight && m_hasRight(Right::PaymentEntry));
    Button(u"Tisk dokladu"_s)->setEnabled(m_boarderId > 0);
}

void TFinancePanel::EnterPayment()
{
    // Each command checks its own button, so a call from code obeys the same rights and state as a
    // click.
    if (!Button(u"Zapsat platbu"_s)->isEnabled())
        return;
    // The payment dialog is modal: the lists are read again once it has closed.
    emit PaymentRequested(m_boarderId);
    RefreshPayments();
    RefreshAccount();
}

void TFinancePanel::PrintReceipt()
{
    const int row = m_payments->currentRow();
    // The row must have a payment id; without a printReceipt callback in the context, nothing is
    // printed.
    if (row < 0 || row >= m_paymentIds.size() || !m_context.printReceipt)
        return;
    m_context.printReceipt(m_paymentIds.at(row));
}

void TFinancePanel::PrintDocument()
{
    if (m_boarderId <= 0)
        return;
    TGenerator local(
        {m_context.pokladnaId, m_context.userName, m_context.userId, m_context.mainSetFile});
    // The program-wide generator is used when there is one; otherwise a local one is built from
    // the context for this document.
    TGenerator &generator = TGenerator::Program() ? *TGenerator::Program() : local;
    generator.LoadQuery(
        u"SELECT Stravnik_id, StravnikJmeno, StravnikPrijmeni from tstravnicistat where stravnik_id = "_s
        + QString::number(m_boarderId));
    generator.timeStamp = TCanteenClock::Now();
    const QString text = generator.ExpandTemplate(u"%D.%M.%RRRR, %OBJD"_s);
    // The expanded text is split at CRLF into the lines of the preview.
    TTiskDokladu(m_context, this).PreviewLines(u"Doklad"_s, text.split(u"\r\n"_s));
}

void TFinancePanel::DeletePayment()
{
    if (!Button(u"Zrušení platby"_s)->isEnabled())
        return;
    const int row = m_payments->currentRow();
    // The list must have the focus, and its current row must have been chosen since the last load;
    // otherwise the operator is asked to choose one.
    if (!m_payments->hasFocus() || !m_rowChosen || row < 0 || row >= m_paymentIds.size()) {
        ShowInfo(u"Vyberte platbu v přehledu plateb."_s);
        return;
    }
    const qint64 paymentId = m_paymentIds.at(row);
    // The question names the payment as it is stored now, which also shows a payment that
    // another seat has deleted meanwhile.
    TADOQueryX payment(nullptr, u"qPlatba"_s);
    // When the payment cannot be read, nothing more happens.
    if (!payment.OpenFormat(u"SELECT Stravnik_Id, DatumPlatby, Castka, CisloDokladu FROM tplatby "
                            "WHERE Platba_Id = %0:d"_s,
                            {paymentId}))
        return;
    if (!payment.HasRecords()) {
        ShowWarning(u"Platba mezitím byla smazána jiným pracovištěm."_s);
        // The payments are reloaded keeping the row position, and the account is reloaded because
        // its figures may have changed.
        m_keepPaymentRow = row;
        RefreshPayments();
        RefreshAccount();
        return;
    }
    const QString date = payment.AsDate(u"DatumPlatby"_s).toString(u"d.M.yyyy"_s);
    const QString amount = Amount(payment, u"Castka"_s);
    const QString number = payment.AsStringDef(u"CisloDokladu"_s);
    const int boarderId = int(payment.AsIntegerDef(u"Stravnik_Id"_s));
    // A payment of a document is refused before the question, naming the way to undo it.
    const std::optional<QString> owned = TPlatebniDenik::DeleteRefusal(paymentId);
    // No value means the check itself failed; an empty text means the payment may be deleted.
    if (!owned)
        return;
    if (!owned->isEmpty()) {
        ShowWarning(*owned);
        return;
    }
    const TDialogAnswer answer = ShowDialog(
        FormatText(u"Opravdu smazat vybranou platbu ?\r\n\r\nDatum : %0:s\r\nČástka : %1:s\r\n"
                   "Číslo dokladu : %2:s"_s,
                   {date, amount, number}),
        TMsgDlgType::Confirmation, {TMsgDlgBtn::Yes, TMsgDlgBtn::No}, {}, false,
        u"Mazání platby..."_s, {u"Ano"_s, u"Ne"_s});
    if (answer.result != mrYes)
        return;
    const TPlatebniDenik::TDeleteResult deleted = TPlatebniDenik::DeletePayment(paymentId);
    // A failed deletion returns without reloading anything.
    if (deleted.outcome == TPlatebniDenik::TDeletion::Failed)
        return;
    // Refused and Gone only warn. Any other outcome is a completed deletion and is logged with the
    // values read before it, the date as yyyy-MM-dd.
    if (deleted.outcome == TPlatebniDenik::TDeletion::Refused)
        ShowWarning(deleted.refusal);
    else if (deleted.outcome == TPlatebniDenik::TDeletion::Gone)
        ShowWarning(u"Platba mezitím byla smazána jiným pracovištěm."_s);
    else if (m_context.logger)
        m_context.logger->Log(FormatText(
            u"Zrušení platby PlatbaID : %0:d, StravID : %1:d, Datum : %2:s, Castka : %3:s, "
            "Doklad : %4:s, UID : %5:d"_s,
            {paymentId, boarderId, payment.AsDate(u"DatumPlatby"_s).toString(u"yyyy-MM-dd"_s),
             amount, number, m_context.Number(m_context.userId)}));
    // Keeping the row position leaves the selection next to where the removed payment was.
    m_keepPaymentRow = row;
    RefreshPayments();
    RefreshAccount();
}

#include "moc_TFinancePanel.cpp"

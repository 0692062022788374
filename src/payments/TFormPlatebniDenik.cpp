/*
 * Shows the payment journal for a date range whose ends may each be left open, and runs the
 * cash-desk operations, the cash state, deletion and document printing on its rows. Each Load
 * numbers its request and queues the query on a private worker thread. Fill then takes only the
 * newest request's rows back on the interface thread and restores the selection by payment id or
 * by row. Commands are actions, each mirrored by a button whose enabled state follows the action;
 * deletion is enabled only while the list has the focus, which the event filter tracks.
 */
#include "TFormPlatebniDenik.h"

#include "base/TCanteenClock.h"
#include "TFormPokladna.h"
#include "TPlatebniDenik.h"
#include "TPlatebniDenikModel.h"
#include "TPokladna.h"
#include "TTiskDokladu.h"
#include "base/TDialogs.h"
#include "base/TGlobalStatus.h"
#include "data/TADOQueryX.h"
#include "data/TBackgroundWork.h"
#include "reports/TReportNumber.h"
#include "users/RightsCatalogue.h"

#include <QAction>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The open end of a range shows as an empty field.
const QDate kOpen(1900, 1, 1);

// kOpen is the editors' minimum date, shown as a blank by the special value text. It reads as an
// invalid QDate, meaning no bound.
QDate FieldDate(const QDateEdit *edit)
{
    return edit->date() == kOpen ? QDate() : edit->date();
}

} // namespace

TFormPlatebniDenik::TFormPlatebniDenik(TPaymentContext context,
                                       std::function<bool(int right)> hasRight, QWidget *parent)
    : QDialog(parent)
    , m_context(std::move(context))
    , m_hasRight(std::move(hasRight))
{
    setWindowTitle(u"Platební deník"_s);
    resize(1000, 600);
    m_from = new QDateEdit(this);
    m_to = new QDateEdit(this);
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setMinimumDate(kOpen);
        edit->setSpecialValueText(u" "_s);
        edit->setDisplayFormat(u"d.M.yyyy"_s);
        edit->setCalendarPopup(true);
    }
    // From starts at DefaultFrom of today, and To starts open.
    m_from->setDate(TPlatebniDenik::DefaultFrom(TCanteenClock::Today()));
    m_to->setDate(kOpen);
    auto *range = new QHBoxLayout;
    range->addWidget(new QLabel(u"Od :"_s, this));
    range->addWidget(m_from);
    range->addWidget(new QLabel(u"Do :"_s, this));
    range->addWidget(m_to);
    range->addStretch();

    m_model = new TPlatebniDenikModel(this);
    m_list = new QTableView(this);
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->installEventFilter(this);

    auto *buttons = new QHBoxLayout;
    // Each command is an action with an optional shortcut plus a button that triggers it. The
    // action's enabledChanged drives the button, so enabling the action is enough.
    auto command = [&](const QString &text, const QKeySequence &key, auto slot) {
        auto *action = new QAction(text, this);
        if (!key.isEmpty())
            action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
        m_actions << action;
        auto *button = new QPushButton(text, this);
        button->setAutoDefault(false);
        // A click leaves the focus where it is: "Zrušit platbu" acts only while the list has it.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::enabledChanged, button, &QPushButton::setEnabled);
        buttons->addWidget(button);
        return action;
    };
    addAction(command(u"Příjem do pokladny"_s, {}, [this] { CashDeskOperation(false); }));
    addAction(command(u"Odvod z pokladny"_s, {}, [this] { CashDeskOperation(true); }));
    addAction(command(u"Aktualní stav hotovosti"_s, {}, &TFormPlatebniDenik::ShowCashState));
    // Del acts only in the list: elsewhere it edits a date.
    m_delete = command(u"Zrušit platbu"_s, QKeySequence(Qt::Key_Delete),
                       &TFormPlatebniDenik::DeletePayment);
    // With a widget shortcut, Del acts only while the list itself has the focus.
    m_delete->setShortcutContext(Qt::WidgetShortcut);
    m_list->addAction(m_delete);
    addAction(
        command(u"Tisk dokladu"_s, QKeySequence(Qt::Key_F12), &TFormPlatebniDenik::PrintDocument));
    // Closing rejects the dialog, which ends exec in Run.
    addAction(command(u"Zavřít platební deník"_s, {}, &QDialog::reject));
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addWidget(m_list);
    layout->addLayout(buttons);

    // A date change reloads with the current payment kept selected. SetRange sets both dates while
    // this is suppressed, so a range change costs the single load its caller makes.
    auto reload = [this] {
        if (!m_settingRange)
            Load(CurrentPaymentId());
    };
    connect(m_from, &QDateEdit::dateChanged, this, reload);
    connect(m_to, &QDateEdit::dateChanged, this, reload);
    // The counter is shared with the worker's closures and outlives the form, so a closure can
    // still check it after the window is gone.
    m_latest = std::make_shared<std::atomic<quint64>>(0);
    m_thread = new QThread(this);
    m_worker = new QObject;
    m_worker->moveToThread(m_thread);
    // The worker object has no parent; it is deleted on its own thread once the thread ends.
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
    UpdateActions();
}

TFormPlatebniDenik::~TFormPlatebniDenik()
{
    // A load still running hands its rows to nobody; its thread must end before the window.
    m_latest->store(0);
    // wait blocks until a query already running on the worker has finished, so no work outlives
    // the window.
    m_thread->quit();
    m_thread->wait();
}

QAction *TFormPlatebniDenik::Action(const QString &text) const
{
    for (QAction *action : m_actions)
        if (action->text() == text)
            return action;
    return nullptr;
}

bool TFormPlatebniDenik::eventFilter(QObject *watched, QEvent *event)
{
    // Focus moving into or out of the list changes whether deletion is allowed.
    if (watched == m_list
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        UpdateActions();
    return QDialog::eventFilter(watched, event);
}

void TFormPlatebniDenik::UpdateActions()
{
    m_delete->setEnabled(m_hasRight && m_hasRight(Right::PaymentDelete) && m_list->hasFocus()
                         && RowCount() > 0);
}

void TFormPlatebniDenik::Run()
{
    Load();
    exec();
}

QDate TFormPlatebniDenik::From() const
{
    return FieldDate(m_from);
}

QDate TFormPlatebniDenik::To() const
{
    return FieldDate(m_to);
}

void TFormPlatebniDenik::SetRange(const QDate &from, const QDate &to)
{
    m_settingRange = true;
    m_from->setDate(from.isValid() ? from : kOpen);
    m_to->setDate(to.isValid() ? to : kOpen);
    m_settingRange = false;
}

int TFormPlatebniDenik::RowCount() const
{
    return m_model->rowCount();
}

QVariant TFormPlatebniDenik::Cell(int row, const QString &field) const
{
    return m_model->Value(row, field);
}

qint64 TFormPlatebniDenik::CurrentPaymentId() const
{
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() ? Cell(current.row(), u"Platba_Id"_s).toLongLong() : 0;
}

void TFormPlatebniDenik::Load(qint64 selectId)
{
    // Every load gets a higher generation, and m_running counts the loads not yet filled, for the
    // status line.
    const quint64 generation = ++m_generation;
    const QString statement = TPlatebniDenik::ListStatement(From(), To());
    if (m_context.status)
        m_context.status->SetStatus(u"Načítání platebního deníku..."_s);
    ++m_running;
    m_latest->store(generation);
    QPointer<TFormPlatebniDenik> self(this);
    const std::shared_ptr<std::atomic<quint64>> latest = m_latest;
    QMetaObject::invokeMethod(m_worker, [self, latest, generation, statement, selectId] {
        QStringList fields;
        QList<QVariantList> rows;
        bool ok = false;
        // A request overtaken before it started is not run at all.
        if (latest->load() == generation) {
            TADOQueryX query(nullptr, u"PlatebniDenik"_s);
            ok = query.OpenText(statement);
            // The field names travel with the rows, so the model takes its columns from the
            // statement.
            for (const TQueryField &field : query.Fields())
                fields << field.name;
            rows = query.Rows();
        }
        // Even a skipped request posts back, so Fill always counts m_running down.
        TBackgroundWork::OnUserInterfaceThread(
            [self, generation, fields, rows = std::move(rows), ok, selectId] {
                if (self)
                    self->Fill(generation, fields, rows, ok, selectId);
            });
    });
}

void TFormPlatebniDenik::Fill(quint64 generation, const QStringList &fields,
                              const QList<QVariantList> &rows, bool ok, qint64 selectId)
{
    --m_running;
    if (m_running == 0 && m_context.status)
        m_context.status->ClearStatus();
    // A stale result has counted m_running down above but leaves the list alone.
    if (generation != m_generation)
        return; // a newer request is on its way
    // The previous current row, or 0, is the fallback when selectId is 0 or not found, clamped to
    // the last row. Row 7 with 5 rows left gives row 4, and an empty list gives -1, which selects
    // nothing.
    const int keepRow = m_list->currentIndex().isValid() ? m_list->currentIndex().row() : 0;
    // A failed query shows no rows but keeps the column names.
    m_model->SetRows(fields, ok ? rows : QList<QVariantList>{});
    const int selectRow = selectId > 0 ? m_model->RowOf(selectId) : -1;
    const int row = selectRow >= 0 ? selectRow : std::min(keepRow, m_model->rowCount() - 1);
    if (row >= 0) {
        m_list->setCurrentIndex(m_model->index(row, 0));
        m_list->scrollTo(m_model->index(row, 0));
    }
    if (!m_sized && m_model->rowCount() > 0) {
        // Sized once to the first rows shown; later loads keep what the operator set.
        m_list->resizeColumnsToContents();
        m_sized = true;
    }
    UpdateActions();
    emit Loaded();
}

void TFormPlatebniDenik::CashDeskOperation(bool odvod)
{
    qint64 id = 0;
    // runCashDesk replaces the dialog when it is set; an id of 0 or less means nothing was
    // written.
    if (runCashDesk) {
        id = runCashDesk(odvod);
    } else {
        TFormPokladna dialog(
            m_context, odvod ? TPokladna::TOperation::Odvod : TPokladna::TOperation::Prijem, this);
        id = dialog.Run();
    }
    if (id <= 0)
        return;
    // The row this seat wrote is selected by its id: another seat's row may be the last one.
    // A row outside the range widens it.
    TADOQueryX row(nullptr, u"PlatebniDenikRadek"_s);
    if (row.OpenFormat(u"SELECT DatumPlatby FROM tplatby WHERE Platba_Id = %0:d"_s, {id})
        && row.HasRecords()) {
        const QDate date = row.AsDate(u"DatumPlatby"_s);
        // Only the bound that excludes the date moves, and an open bound stays open: a payment
        // dated before From becomes the new From.
        if (date.isValid() && !TPlatebniDenik::InRange(date, From(), To()))
            SetRange(From().isValid() && date < From() ? date : From(),
                     To().isValid() && date > To() ? date : To());
    }
    // SetRange does not load, so this one load shows the widened range with the new payment
    // selected.
    Load(id);
}

void TFormPlatebniDenik::ShowCashState()
{
    const std::optional<qint64> total = TPokladna::CashTotal();
    if (!total)
        return;
    QString text = u"Hotovost celkem : %1 Kč"_s.arg(TPokladna::AmountText(*total));
    const auto desks = TPokladna::Desks();
    // Per-desk states are added only when there is more than one desk; a failed desk list shows
    // the total alone.
    if (desks && desks->size() > 1)
        for (const TPokladna::TDesk &desk : *desks)
            text += u"\r\n%1 : %2 Kč"_s.arg(desk.name, TPokladna::AmountText(desk.state));
    ShowInfo(text);
}

void TFormPlatebniDenik::DeletePayment()
{
    // The enabled state is recomputed first because focus or rows may have changed since it was
    // last set, so a call from code meets the same conditions.
    UpdateActions();
    if (!m_delete->isEnabled())
        return;
    const qint64 id = CurrentPaymentId();
    if (id <= 0)
        return;
    // A payment of a document is refused before the question, naming the way to undo it.
    const std::optional<QString> owned = TPlatebniDenik::DeleteRefusal(id);
    // No value means the check failed; an empty text means the deletion may go ahead.
    if (!owned)
        return;
    if (!owned->isEmpty()) {
        ShowWarning(*owned);
        return;
    }
    if (!AskQuestion(u"Skutečně zrušit vybranou platbu ?"_s, TDefaultAnswer::No))
        return;
    const TPlatebniDenik::TDeleteResult deleted = TPlatebniDenik::DeletePayment(id);
    if (deleted.outcome == TPlatebniDenik::TDeletion::Refused)
        ShowWarning(deleted.refusal);
    else if (deleted.outcome == TPlatebniDenik::TDeletion::Gone)
        ShowWarning(u"Platba mezitím byla smazána jiným pracovištěm."_s);
    // Every outcome except Failed reloads; with no id given, Fill keeps the row position.
    if (deleted.outcome != TPlatebniDenik::TDeletion::Failed)
        Load();
}

void TFormPlatebniDenik::PrintDocument()
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return;
    const qint64 id = Cell(current.row(), u"Platba_Id"_s).toLongLong();
    // DocumentOf decides from the row's boarder id and amount which document the payment has, if
    // any.
    switch (TPokladna::DocumentOf(Cell(current.row(), u"Stravnik_Id"_s).toLongLong(),
                                  Cell(current.row(), u"Castka"_s).toDouble())) {
    case TPokladna::TDocument::Receipt:
        // The form's own hooks come first, then the context's receipt printer or TTiskDokladu.
        if (printReceipt)
            printReceipt(id);
        else if (m_context.printReceipt)
            m_context.printReceipt(id);
        break;
    case TPokladna::TDocument::Transfer:
        if (printTransfer)
            printTransfer(id);
        else
            TTiskDokladu(m_context, this).PrintTransferDocument(id);
        break;
    case TPokladna::TDocument::Nothing:
        break;
    }
}

#include "moc_TFormPlatebniDenik.cpp"

#include "TFormFaktury.h"

#include "base/TCanteenClock.h"
#include "TFakturace.h"
#include "TFormFakturyUdaje.h"
#include "TTiskFaktury.h"
#include "base/TDialogs.h"
#include "data/TADOQueryX.h"
#include "data/TBackgroundWork.h"
#include "data/TFormat.h"
#include "reports/TPreviewForm.h"
#include "users/RightsCatalogue.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLocale>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The list's columns: heading and field.
const QList<std::pair<QString, QString>> kColumns = {
    {u"Číslo"_s, u"FakturaCislo"_s},
    {u"Splatnost"_s, u"DatumSplatnosti"_s},
    {u"Vystavení"_s, u"DatumVystaveni"_s},
    {u"Plnění"_s, u"DatumPlneni"_s},
    {u"Plátce"_s, u"Platce"_s},
    {u"Platba"_s, u"ZpusobPlatby"_s},
    {u"Stav"_s, u"Stav"_s},
    {u"Fakturováno"_s, u"Celkem"_s},
    {u"Zaúčtováno"_s, u"Zauctovano"_s},
};

constexpr int kIdRole = Qt::UserRole + 1;

} // namespace

TFormFaktury::TFormFaktury(TFakturyContext context, QWidget *parent)
    : QDialog(parent)
    , m_context(std::move(context))
{
    setWindowTitle(u"Faktury"_s);
    resize(1000, 500);
    m_model = new QStandardItemModel(0, int(kColumns.size()), this);
    for (int column = 0; column < kColumns.size(); ++column)
        m_model->setHeaderData(column, Qt::Horizontal, kColumns.at(column).first);
    m_list = new QTableView(this);
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    // Every column in view at once, the totals included.
    const QList<int> widths = {70, 80, 80, 80, 170, 80, 85, 95};
    for (int column = 0; column < widths.size(); ++column)
        m_list->setColumnWidth(column, widths.at(column));

    auto *buttons = new QHBoxLayout;
    auto command = [&](const QString &text, auto slot) {
        auto *action = new QAction(text, this);
        connect(action, &QAction::triggered, this, slot);
        m_actions << action;
        auto *button = new QPushButton(text, this);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::enabledChanged, button, &QPushButton::setEnabled);
        buttons->addWidget(button);
        return action;
    };
    command(u"Založit novou fakturu"_s, &TFormFaktury::NewInvoice);
    command(u"Opravit fakturu"_s, &TFormFaktury::EditInvoice);
    command(u"Smazat fakturu"_s, &TFormFaktury::DeleteInvoice);
    command(u"Zaúčtovat fakturu"_s, &TFormFaktury::PostInvoice);
    command(u"Stornovat fakturu"_s, &TFormFaktury::CancelInvoice);
    command(u"Opravný doklad"_s, &TFormFaktury::CreditInvoice);
    command(u"Tisk faktury"_s, &TFormFaktury::PrintInvoice);
    command(u"Zavřít"_s, &QDialog::reject);
    buttons->addStretch();
    connect(m_list, &QTableView::doubleClicked, this, [this] {
        if (Action(u"Opravit fakturu"_s)->isEnabled())
            EditInvoice();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    UpdateActions();
}

QAction *TFormFaktury::Action(const QString &text) const
{
    for (QAction *action : m_actions)
        if (action->text() == text)
            return action;
    return nullptr;
}

void TFormFaktury::Run()
{
    Load();
    exec();
}

void TFormFaktury::UpdateActions()
{
    const bool any = RowCount() > 0;
    Action(u"Založit novou fakturu"_s)->setEnabled(m_context.HasRight(Right::InvoicesAdd));
    Action(u"Opravit fakturu"_s)->setEnabled(any && m_context.HasRight(Right::InvoicesEdit));
    Action(u"Smazat fakturu"_s)->setEnabled(any && m_context.HasRight(Right::InvoicesDelete));
    Action(u"Zaúčtovat fakturu"_s)->setEnabled(any && m_context.HasRight(Right::InvoicesPost));
    Action(u"Stornovat fakturu"_s)->setEnabled(any && m_context.HasRight(Right::InvoicesEdit));
    Action(u"Opravný doklad"_s)->setEnabled(any && m_context.HasRight(Right::InvoicesPost));
    Action(u"Tisk faktury"_s)->setEnabled(any);
}

void TFormFaktury::Load(int selectId)
{
    m_model->removeRows(0, m_model->rowCount());
    TADOQueryX query(nullptr, u"Faktury"_s);
    if (query.OpenText(TFakturace::ListStatement())) {
        int selectRow = -1;
        for (query.First(); !query.Eof(); query.Next()) {
            QList<QStandardItem *> items;
            for (const auto &[heading, field] : kColumns) {
                const QDate date = query.Value(field).toDate();
                QString text;
                if (field.startsWith(u"Datum"_s))
                    text = date.isValid() ? date.toString(u"d.M.yyyy"_s) : QString();
                else if (field == u"Stav"_s)
                    text = query.AsIntegerDef(u"Puvodni_Id"_s) > 0
                               ? u"opravný doklad"_s
                               : TFakturace::StavText(int(query.AsIntegerDef(field)));
                else if (field == u"Celkem"_s || field == u"Zauctovano"_s)
                    text = query.IsNull(field) && field == u"Celkem"_s
                               ? QString()
                               : QLocale(QLocale::Czech).toString(query.AsFloatDef(field), 'f', 2);
                else
                    text = query.AsStringDef(field);
                auto *item = new QStandardItem(text);
                if (field == u"Celkem"_s || field == u"Zauctovano"_s)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                item->setData(int(query.AsIntegerDef(u"Faktury_Id"_s)), kIdRole);
                items << item;
            }
            if (query.AsIntegerDef(u"Faktury_Id"_s) == selectId)
                selectRow = m_model->rowCount();
            m_model->appendRow(items);
        }
        if (selectRow < 0)
            selectRow = m_model->rowCount() - 1;
        if (selectRow >= 0) {
            m_list->setCurrentIndex(m_model->index(selectRow, 0));
            m_list->scrollTo(m_model->index(selectRow, 0));
        }
    }
    UpdateActions();
}

int TFormFaktury::RowCount() const
{
    return m_model->rowCount();
}

int TFormFaktury::CurrentId() const
{
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() ? current.data(kIdRole).toInt() : 0;
}

QString TFormFaktury::CurrentNumber() const
{
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() ? m_model->index(current.row(), 0).data().toString() : QString();
}

int TFormFaktury::Edit(int id)
{
    if (editInvoice)
        return editInvoice(id);
    TFormFakturyUdaje dialog(m_context, id, this);
    return dialog.exec() == QDialog::Accepted ? dialog.SavedId() : 0;
}

void TFormFaktury::NewInvoice()
{
    const int saved = Edit(0);
    if (saved > 0)
        Load(saved);
}

void TFormFaktury::EditInvoice()
{
    const int id = CurrentId();
    if (id <= 0)
        return;
    // What the store would refuse on saving is said before anything is typed.
    const TFakturace store(m_context.mainSetFile, m_context.localSetFile);
    TFakturace::TFaktura faktura;
    if (store.Read(id, faktura)
        && (faktura.stav != TFakturace::Vystavena || faktura.puvodniId > 0)) {
        ShowWarning(faktura.stav == TFakturace::Stornovana
                        ? FormatText(u"Faktura číslo %0:s je stornovaná."_s, {faktura.cislo})
                        : FormatText(u"Faktura číslo %0:s je zaúčtována, nelze ji změnit ani "
                                     "smazat. Opravte ji opravným daňovým dokladem."_s,
                                     {faktura.cislo}));
        return;
    }
    const int saved = Edit(id);
    if (saved > 0)
        Load(saved);
}

void TFormFaktury::DeleteInvoice()
{
    const int id = CurrentId();
    if (id <= 0)
        return;
    if (!AskQuestion(u"Opravdu smazat vybranou fakturu ?"_s, TDefaultAnswer::No))
        return;
    Report(TFakturace(m_context.mainSetFile, m_context.localSetFile).Delete(id), QString());
}

// Shows the outcome of an invoice operation and lists the invoices again.
void TFormFaktury::Report(const TFakturace::TResult &result, const QString &done)
{
    if (!result.ok)
        ShowError(result.detail.isEmpty() ? result.message
                                          : result.message + u"\n"_s + result.detail);
    else if (!done.isEmpty())
        ShowInfo(done);
    Load(result.ok && result.id > 0 ? result.id : CurrentId());
}

QDate TFormFaktury::PostingDate() const
{
    return m_context.postingDate.isValid() ? m_context.postingDate : TCanteenClock::Today();
}

void TFormFaktury::PostInvoice()
{
    const int id = CurrentId();
    if (id <= 0)
        return;
    const QString number = CurrentNumber();
    if (!AskQuestion(FormatText(u"Skutečně provést zaúčtování faktury číslo %0:s"_s, {number})))
        return;
    const TFakturace store(m_context.mainSetFile, m_context.localSetFile);
    const QDate postingDate = PostingDate();
    const int userId = m_context.userId ? m_context.userId() : 0;
    TFakturace::TResult result;
    // The posting runs on a connection of their own; the window stays painted.
    setEnabled(false);
    TBackgroundWork::Run([&] { result = store.Post(id, postingDate, userId); });
    setEnabled(true);
    Report(result, FormatText(u"Faktura číslo %0:s byla zaúčtována."_s, {result.cislo}));
}

void TFormFaktury::CancelInvoice()
{
    const int id = CurrentId();
    if (id <= 0)
        return;
    if (!AskQuestion(FormatText(u"Stornovat fakturu číslo %0:s ?"_s, {CurrentNumber()}),
                     TDefaultAnswer::No))
        return;
    const TFakturace::TResult result
        = TFakturace(m_context.mainSetFile, m_context.localSetFile).Cancel(id);
    Report(result, FormatText(u"Faktura číslo %0:s byla stornována."_s, {result.cislo}));
}

void TFormFaktury::CreditInvoice()
{
    const int id = CurrentId();
    if (id <= 0)
        return;
    if (!AskQuestion(FormatText(u"Vystavit k faktuře číslo %0:s opravný daňový doklad a vrátit "
                                "její zaúčtované platby ?"_s,
                                {CurrentNumber()}),
                     TDefaultAnswer::No))
        return;
    const int userId = m_context.userId ? m_context.userId() : 0;
    const TFakturace::TResult result = TFakturace(m_context.mainSetFile, m_context.localSetFile)
                                           .Credit(id, PostingDate(), userId);
    Report(result, FormatText(u"Opravný daňový doklad číslo %0:s byl vystaven a zaúčtován."_s,
                              {result.cislo}));
}

void TFormFaktury::PrintInvoice()
{
    const int id = CurrentId();
    if (id <= 0)
        return;
    TTiskFaktury print({m_context.mainSetFile,
                        m_context.userName ? m_context.userName() : QString(), m_context.status});
    TReportTexts texts;
    texts.printed = TCanteenClock::Now();
    QString error;
    const std::optional<TBuiltReport> built = print.Build(id, texts, &error);
    if (!built) {
        ShowError(error);
        return;
    }
    if (showPrint) {
        showPrint(*built);
        return;
    }
    TPreviewForm preview(*built, texts, this);
    preview.exec();
}

#include "moc_TFormFaktury.cpp"

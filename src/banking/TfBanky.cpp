/*
 * Runs the banking window. Its first tab lists imported statement items with the actions on them;
 * two more tabs write payment order files (collection and transfer). The list lives in m_list, a
 * query opened with TVypisyBanky::ViewStatement for the chosen view. CurrentMoved keeps m_list's
 * current record, the selected statement date, the labels and the enabled buttons in step with the
 * grid's current row. Every long action sets m_busy through SetBusy, runs its database work
 * through TBackgroundWork::Run and clears m_busy again; most then reread the list with SetView or
 * ReadList. Run must be called to show the window, since it loads the first view and the canteen's
 * fields before exec.
 */
#include "TfBanky.h"

#include "base/TCanteenClock.h"
#include "TfPrirazeniPlatby.h"

#include "TBankOrders.h"
#include "TImportPlatby.h"
#include "TVypisyBanky.h"
#include "base/TDialogs.h"
#include "base/TProgram.h"
#include "controls/TDBGridDelegate.h"
#include "controls/TDBGridX.h"
#include "data/TADOQueryX.h"
#include "data/TBackgroundWork.h"
#include "data/TFormat.h"
#include "data/TMoneyLog.h"
#include "reports/TCatalogueReport.h"
#include "reports/TPreviewForm.h"
#include "reports/TReportBuilder.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMetaProperty>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Base of the window title; in service mode CurrentMoved appends the selected statement's sum to
// it.
const QString kCaption = u"Bankovní operace"_s;

// The item grid: only the booking date and the symbol are the operator's to change; the state
// follows the pairing and its undoing.
class TItemGrid : public TDBGridX
{
public:
    using TDBGridX::TDBGridX;

protected:
    // Returning false keeps every other column, StavImportu and the computed ones included, from
    // opening an editor. An index beyond the configured columns is left to the base grid.
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override
    {
        if (index.isValid() && index.column() < Columns().size()) {
            const QString field = Columns().at(index.column()).field;
            if (field != u"Datum"_s && field != u"VariabilniSymbol"_s)
                return false;
        }
        return TDBGridX::edit(index, trigger, event);
    }
};

// Refuses an edit the rules do not allow, saying why; the old value stays.
class TCheckedDelegate : public TDBGridDelegate
{
public:
    // The grid is kept to turn a column index into its field name, which CheckEdit needs.
    explicit TCheckedDelegate(TDBGridX *grid) : TDBGridDelegate(grid), m_grid(grid) {}

    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        // The editor's user property holds what it would store (the text of a line edit, the date
        // of a date edit), so the value is checked before the model sees it.
        const QByteArray property = editor->metaObject()->userProperty().name();
        const QVariant value = editor->property(property.constData());
        const QString field = index.column() < m_grid->Columns().size()
                                  ? m_grid->Columns().at(index.column()).field
                                  : QString();
        const QString refusal = TVypisyBanky::CheckEdit(field, value);
        if (!refusal.isEmpty()) {
            // Returning without calling the base leaves the model untouched, so the cell keeps its
            // old value after the warning.
            ShowWarning(refusal);
            return;
        }
        TDBGridDelegate::setModelData(editor, model, index);
    }

private:
    TDBGridX *m_grid;
};

} // namespace

// Builds the three tabs and the bottom bar. m_list is created here, parented to the window, and is
// only opened later by ReadList.
TfBanky::TfBanky(TBankyContext context, QWidget *parent)
    : QDialog(parent), m_context(std::move(context)), m_list(new TADOQueryX(this, u"qVypisy"_s))
{
    setWindowTitle(kCaption);
    auto *layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    layout->addWidget(m_pages, 1);

    auto *page = new QWidget(m_pages);
    m_pages->addTab(page, u"Bankovní výpisy"_s);
    auto *pageLayout = new QVBoxLayout(page);
    auto *group = new QGroupBox(u"Výpisy"_s, page);
    pageLayout->addWidget(group, 1);
    auto *groupLayout = new QVBoxLayout(group);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(u"Zobrazené platby :"_s, group));
    m_view = new QComboBox(group);
    m_view->addItems(TVypisyBanky::ViewNames());
    top->addWidget(m_view);
    top->addSpacing(24);
    top->addWidget(new QLabel(u"Vybrané datum výpisu :"_s, group));
    m_date = new QLabel(group);
    QFont bold = m_date->font();
    bold.setBold(true);
    m_date->setFont(bold);
    m_date->setMinimumWidth(90);
    top->addWidget(m_date);
    top->addStretch(1);
    groupLayout->addLayout(top);

    // TItemGrid limits which cells open an editor; the delegate set below checks what they store.
    m_grid = new TItemGrid(group);
    m_grid->SetDataSet(m_list);
    QList<TDBGridColumn> columns;
    // Columns are bound by field name. Zaplaceno comes from ViewStatement's subquery.
    // Neodsouhlasen has no column of its own: only the date label and the print note read it.
    for (const auto &[field, title, width] :
         {std::tuple{u"VypisDatum"_s, u"Výpis"_s, 80}, std::tuple{u"Datum"_s, u"Datum"_s, 80},
          std::tuple{u"VariabilniSymbol"_s, u"V symbol"_s, 90},
          std::tuple{u"Poznamka"_s, u"Poznámka"_s, 170},
          std::tuple{u"Castka"_s, u"Částka"_s, 90}, std::tuple{u"Ucet"_s, u"Účet"_s, 130},
          std::tuple{u"KodBanky"_s, u"Banka"_s, 50}, std::tuple{u"StavImportu"_s, u"Stav"_s, 40},
          std::tuple{u"Zaplaceno"_s, u"Strávník"_s, 170}}) {
        TDBGridColumn column;
        column.field = field;
        column.title = title;
        column.width = width;
        // Castka is shown with two decimals, and StavImportu as text through ItemStateText instead
        // of its number.
        if (field == u"Castka"_s)
            column.decimals = 2;
        if (field == u"StavImportu"_s)
            column.text = &TCatalogueReport::ItemStateText;
        columns.append(column);
    }
    m_grid->SetColumns(columns);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->SetXDMOptions(TDBGridX::xdmoColorSel);
    m_grid->SetColorSel(QColor(Qt::yellow));
    m_grid->setItemDelegate(new TCheckedDelegate(m_grid));
    groupLayout->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    m_open = new QPushButton(u"Otevřít výpis"_s, group);
    m_pair = new QPushButton(u"Spárovat platby"_s, group);
    m_print = new QPushButton(u"Tisk"_s, group);
    m_assign = new QPushButton(u"Přiřadit strávníkovi"_s, group);
    m_unpair = new QPushButton(u"Zrušit spárování"_s, group);
    m_remove = new QPushButton(u"Odstranit výpis"_s, group);
    for (QPushButton *button : {m_open, m_pair, m_print, m_assign, m_unpair, m_remove})
        buttons->addWidget(button);
    buttons->addStretch(1);
    m_progress = new QProgressBar(group);
    // A range of 0 to 0 makes an indeterminate bar. It is visible only between SetBusy(true) and
    // SetBusy(false).
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumWidth(200);
    m_progress->hide();
    buttons->addWidget(m_progress);
    groupLayout->addLayout(buttons);

    m_pages->addTab(CollectionPage(), u"Inkaso"_s);
    m_pages->addTab(TransferPage(), u"Úhrada"_s);

    auto *bottom = new QHBoxLayout;
    m_count = new QLabel(this);
    m_status = new QLabel(this);
    bottom->addWidget(m_count);
    bottom->addSpacing(24);
    bottom->addWidget(m_status, 1);
    m_close = new QPushButton(u"Zavřít"_s, this);
    bottom->addWidget(m_close);
    layout->addLayout(bottom);

    // activated fires only on the operator's choice, not on SetView's setCurrentIndex, so a
    // programmatic view change does not read the list twice.
    connect(m_view, &QComboBox::activated, this, [this](int view) { SetView(view); });
    connect(m_open, &QPushButton::clicked, this, [this] { OpenStatement(); });
    connect(m_pair, &QPushButton::clicked, this, &TfBanky::PairPayments);
    connect(m_print, &QPushButton::clicked, this, &TfBanky::Print);
    connect(m_assign, &QPushButton::clicked, this, [this] { AssignItem(); });
    connect(m_unpair, &QPushButton::clicked, this, &TfBanky::UnpairItem);
    connect(m_remove, &QPushButton::clicked, this, &TfBanky::RemoveStatement);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // A row change by mouse or keyboard moves m_list to that row and refreshes the labels and
    // buttons.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { CurrentMoved(); });
    resize(980, 640);
}

TfBanky::~TfBanky() = default;

void TfBanky::Run()
{
    // The list is read first so that the buttons match real rows, then the canteen's fields are
    // filled, then the modal loop runs.
    SetView(ViewImported);
    FillCanteenFields();
    exec();
}

namespace {

QDateEdit *DateField(QWidget *parent)
{
    // Starts on the canteen clock's day rather than the system date.
    auto *edit = new QDateEdit(TCanteenClock::Today(), parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(u"d.M.yyyy"_s);
    edit->setMinimumWidth(130);
    return edit;
}

QLineEdit *DigitsField(int length, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setMaxLength(length);
    // Accepts up to `length` digits and nothing else; the {0,n} quantifier also lets the field be
    // empty.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(u"[0-9]{0,%1}"_s.arg(length)), edit));
    edit->setMaximumWidth(80);
    return edit;
}

} // namespace

QWidget *TfBanky::CollectionPage()
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    auto *group = new QGroupBox(u" Soubor inkasa "_s, page);
    auto *form = new QFormLayout(group);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    auto *bank = new QComboBox(group);
    bank->addItem(u"ČSOB"_s, 2);
    form->addRow(u"Banka :"_s, bank);
    m_collectionDue = DateField(group);
    form->addRow(u"Datum splatnosti :"_s, m_collectionDue);
    m_collectionSymbol = new QLineEdit(u"0308"_s, group);
    m_collectionSymbol->setMaxLength(4);
    m_collectionSymbol->setMaximumWidth(80);
    form->addRow(u"Konstantní symbol :"_s, m_collectionSymbol);
    m_makeCollection = new QPushButton(u"Vytvořit soubor"_s, group);
    form->addRow(QString(), m_makeCollection);
    layout->addWidget(group);
    layout->addStretch(1);
    connect(m_makeCollection, &QPushButton::clicked, this, &TfBanky::MakeCollectionFile);
    return page;
}

QWidget *TfBanky::TransferPage()
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    auto *group = new QGroupBox(u" Úhrada "_s, page);
    auto *form = new QFormLayout(group);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    m_transferAccount = new QLineEdit(group);
    m_transferAccount->setMaxLength(20);
    m_transferAccount->setMinimumWidth(200);
    form->addRow(u"Číslo účtu :"_s, m_transferAccount);
    m_transferBankCode = DigitsField(4, group);
    form->addRow(u"Kód banky :"_s, m_transferBankCode);
    m_transferName = new QLineEdit(group);
    m_transferName->setMaxLength(100);
    m_transferName->setMinimumWidth(420);
    form->addRow(u"Název :"_s, m_transferName);
    m_transferSymbol = DigitsField(4, group);
    form->addRow(u"Konstantní symbol :"_s, m_transferSymbol);
    m_transferMessage = new QLineEdit(group);
    m_transferMessage->setMaxLength(140);
    m_transferMessage->setMinimumWidth(420);
    form->addRow(u"Zpráva pro příjemce :"_s, m_transferMessage);
    m_transferDue = DateField(group);
    form->addRow(u"Datum splatnosti :"_s, m_transferDue);
    m_transferAsOf = DateField(group);
    form->addRow(u"K datu :"_s, m_transferAsOf);
    m_makeTransfer = new QPushButton(u"Vytvořit soubor"_s, group);
    form->addRow(QString(), m_makeTransfer);
    layout->addWidget(group);
    layout->addStretch(1);
    connect(m_makeTransfer, &QPushButton::clicked, this, &TfBanky::MakeTransferFile);
    return page;
}

QString TfBanky::ProgramFolder() const
{
    // An empty folder in the context falls back to the program's folder; the transfer file is
    // written there.
    return m_context.programFolder.isEmpty() ? TProgram::Folder() : m_context.programFolder;
}

void TfBanky::FillCanteenFields()
{
    // Without a canteen record the transfer fields stay as they are, for the operator to fill.
    TBankOrders orders({m_context.mainSetFile, m_context.bezDotace, ProgramFolder()});
    const std::optional<TExportPlateb::TCanteen> canteen = orders.Canteen();
    if (!canteen)
        return;
    m_transferAccount->setText(canteen->account);
    m_transferBankCode->setText(canteen->bankCode);
    m_transferName->setText(canteen->name);
    m_transferDue->setDate(TCanteenClock::Today());
    m_transferAsOf->setDate(TCanteenClock::Today());
}

QString TfBanky::StatusText() const
{
    return m_status->text();
}

void TfBanky::MakeCollectionFile()
{
    // A busy window ignores the click, and nothing is computed before the operator confirms.
    if (m_busy || !AskQuestion(u"Skutečně vytvořit soubor inkasa ?"_s))
        return;
    const TBankOrders orders({m_context.mainSetFile, m_context.bezDotace, ProgramFolder()});
    const QString symbol = m_collectionSymbol->text();
    const QDate due = m_collectionDue->date();
    const QDateTime now = TCanteenClock::Now();
    TExportPlateb::TFile file;
    SetBusy(true, u"Generování souboru inkasa..."_s);
    // `file` is read right after Run returns, so the collection must be built by then for the
    // checks below.
    TBackgroundWork::Run([&] { file = orders.Collection(symbol, due, now); });
    QString copyError;
    // The copy is saved only for a file the orders accepted, and before the operator picks a
    // target, so a cancelled save still leaves the copy.
    if (file.refusal.isEmpty())
        copyError = orders.SaveCollectionCopy(file, now);
    // Busy is cleared before any message, so the buttons are usable again whichever way this ends.
    SetBusy(false);
    if (!file.refusal.isEmpty()) {
        ShowError(file.refusal);
        return;
    }
    if (!copyError.isEmpty()) {
        ShowError(copyError);
        return;
    }
    ShowPending(file);
    QString target = ChooseSaveFile(u"Uložit soubor inkasa"_s, QString(), file.proposedName,
                                    u"Formát ČSOB ABO (*.gpc) (*.kpc);;Všechny soubory (*)"_s);
    if (target.isEmpty())
        return;
    // A name typed without extension gets .kpc; a name with any extension, .gpc included, is kept
    // as typed.
    if (QFileInfo(target).suffix().isEmpty())
        target += u".kpc"_s;
    // WriteBatch asks about overwriting and shows its own errors; false means there is nothing
    // more to report.
    if (!WriteBatch(orders, TBankOrders::Inkaso, file, due, target))
        return;
    ShowInfo(u"Soubor inkasa uložen."_s);
}

void TfBanky::MakeTransferFile()
{
    if (m_busy)
        return;
    const TBankOrders orders({m_context.mainSetFile, m_context.bezDotace, ProgramFolder()});
    TExportPlateb::TTransferInput input;
    input.canteen = {m_transferName->text(), m_transferBankCode->text().trimmed(),
                     m_transferAccount->text().trimmed()};
    input.constantSymbol = m_transferSymbol->text();
    input.message = m_transferMessage->text();
    input.due = m_transferDue->date();
    input.now = TCanteenClock::Now();
    // Refused before the long calculation: an account CheckAccount rejects, and also an empty one.
    if (!TExportPlateb::CheckAccount(input.canteen.account) || input.canteen.account.isEmpty()) {
        ShowError(u"Účet provozovny je chybný : "_s + input.canteen.account);
        return;
    }
    const QDate asOf = m_transferAsOf->date();
    TExportPlateb::TFile file;
    SetBusy(true, u"Probíhá výpočet celkové částky..."_s);
    TBackgroundWork::Run([&] { file = orders.Transfer(input, asOf); });
    SetBusy(false);
    if (!file.refusal.isEmpty()) {
        ShowError(file.refusal);
        return;
    }
    // Before the total, so that the operator knows why it may be smaller than expected.
    ShowPending(file);
    // The total is in hellers: 123456 shows as 1234,56 and 5 as 0,05, with the remainder padded to
    // two digits.
    const qint64 total = file.totalHellers;
    if (!AskQuestion(u"Úhrady celkem : %1,%2"_s.arg(total / 100).arg(
            QString::number(total % 100).rightJustified(2, u'0'))))
        return;
    // The transfer file goes into the program folder under the proposed name, without a save
    // dialog.
    const QString target = QDir(ProgramFolder()).filePath(file.proposedName);
    // When the calculation listed problems, SettleProblems runs and the problems are shown, capped
    // at 1500 characters. No batch is written, and the function returns whether or not
    // SettleProblems reported an error.
    if (!file.problems.isEmpty()) {
        QString error;
        SetBusy(true, u"Generování úhrad ..."_s);
        TBackgroundWork::Run([&] { error = orders.SettleProblems(file, target); });
        SetBusy(false);
        if (!error.isEmpty())
            ShowError(error);
        ShowError(file.problems.join(u"\r\n"_s).left(1500));
        return;
    }
    if (!WriteBatch(orders, TBankOrders::Uhrada, file, input.due, target))
        return;
    ShowInfo(u"Soubor úhrad uložen: %1"_s.arg(target));
}

void TfBanky::ShowPending(const TExportPlateb::TFile &file)
{
    if (!file.pending.isEmpty())
        ShowInfo(file.pending.join(u"\n"_s));
}

bool TfBanky::WriteBatch(const TBankOrders &orders, int typ, const TExportPlateb::TFile &file,
                         const QDate &due, const QString &target)
{
    // The operator decides here; the batch then replaces only what was agreed to.
    if (QFileInfo::exists(target)
        && !AskRepeatQuestion(u"Soubor %1 již existuje. Přepsat ?"_s.arg(target)))
        return false;
    // The user number is taken here on the window's side and handed by value to the work below.
    const int user = m_context.Number(m_context.userId);
    QString error;
    SetBusy(true, u"Zápis dávky příkazů..."_s);
    TBackgroundWork::Run([&] {
        error = orders.WriteBatch(TBankOrders::TBatchType(typ), file, due, target, true, user);
    });
    SetBusy(false);
    if (!error.isEmpty()) {
        ShowError(error);
        return false;
    }
    return true;
}

void TfBanky::FitColumns()
{
    // The columns as wide as what they show, none past a third of the window so one long
    // note cannot push the rest out; the boarder, last, takes what is left.
    if (!m_list->HasRecords())
        return;
    // For example, a 900-pixel window caps each column at 300, and below 360 pixels the cap stays
    // at 120.
    const int widest = qMax(120, width() / 3);
    for (int column = 0; column < m_grid->model()->columnCount(); ++column) {
        // The rows as the selected one is painted (bold), the heading as the header draws it.
        m_grid->FitColumnWidth(column);
        // The larger of content width and header hint, so a column of short values still shows its
        // whole title.
        const int fitted = qMax(m_grid->columnWidth(column),
                                m_grid->horizontalHeader()->sectionSizeHint(column));
        m_grid->setColumnWidth(column, qMin(fitted, widest));
    }
}

int TfBanky::View() const
{
    return m_view->currentIndex();
}

void TfBanky::SetView(int view)
{
    // Also used after each item action to reread the current view with its new states.
    m_view->setCurrentIndex(view);
    ReadList();
}

void TfBanky::ReadList()
{
    // ViewStatement is called without a date, so the view lists the items of every statement in
    // it.
    m_list->OpenText(TVypisyBanky::ViewStatement(View()));
    FitColumns();
    // The grid's current row goes to the first record; with no records CurrentMoved clears the
    // date and turns the item buttons off.
    m_list->First();
    if (m_list->HasRecords())
        m_grid->setCurrentIndex(m_grid->model()->index(0, 0));
    CurrentMoved();
}

QString TfBanky::DateText() const
{
    return m_date->text();
}

QString TfBanky::CountText() const
{
    return m_count->text();
}

void TfBanky::CurrentMoved()
{
    const QModelIndex current = m_grid->currentIndex();
    // SetRecNo is 1-based while grid rows are 0-based: grid row 0 is record 1.
    if (current.isValid() && m_list->HasRecords())
        m_list->SetRecNo(current.row() + 1);
    m_selectedDate = m_list->HasRecords() ? m_list->AsDate(u"VypisDatum"_s) : QDate();
    // Neodsouhlasen is ViewStatement's EXISTS column: 1 when the row's statement record carries
    // the unreconciled mark.
    const bool unreconciled = m_list->HasRecords() && m_list->AsIntegerDef(u"Neodsouhlasen"_s) == 1;
    m_date->setText(!m_selectedDate.isValid() ? QString()
                    : unreconciled ? m_selectedDate.toString(u"d.M.yyyy"_s)
                                         + u"  – neodsouhlasený, importován bez kontroly"_s
                                   : m_selectedDate.toString(u"d.M.yyyy"_s));
    m_date->setStyleSheet(unreconciled ? u"color: #b00000;"_s : QString());
    m_count->setText(u"  Počet zobrazených řádků : %1"_s.arg(m_list->RecordCount()));
    QString caption = kCaption;
    // The sum is queried on every move, but only in service mode; a failed query leaves the plain
    // title.
    if (TProgram::ServiceMode() && m_selectedDate.isValid()) {
        if (const auto hellers = TVypisyBanky::StatementHellers(m_selectedDate))
            caption += u"  "_s + TVypisyBanky::AmountText(*hellers);
    }
    setWindowTitle(caption);
    UpdateActions();
}

void TfBanky::UpdateActions()
{
    // Pairing is offered only in the imported and unpaired views, and only when they have rows.
    const bool pairable = (View() == ViewImported || View() == ViewUnpaired)
                          && m_list->HasRecords();
    m_pair->setEnabled(!m_busy && pairable);
    m_open->setEnabled(!m_busy);
    m_print->setEnabled(!m_busy && m_list->HasRecords());
    // A state of -1 means no row, so assigning and undoing stay off on an empty list. Assigning
    // needs an item in state 0 or 2 with a nonzero amount; undoing needs state 1.
    const int state = m_list->HasRecords() ? int(m_list->AsIntegerDef(u"StavImportu"_s)) : -1;
    m_assign->setEnabled(!m_busy && (state == 0 || state == 2)
                         && m_list->AsFloatDef(u"Castka"_s) != 0);
    m_unpair->setEnabled(!m_busy && state == 1);
    m_remove->setEnabled(!m_busy && m_list->HasRecords());
    m_view->setEnabled(!m_busy);
    m_makeCollection->setEnabled(!m_busy);
    m_makeTransfer->setEnabled(!m_busy);
    m_grid->setEnabled(!m_busy);
    m_close->setEnabled(!m_busy);
}

void TfBanky::SetBusy(bool busy, const QString &text)
{
    // Each button, the view choice, the grid and Close follow m_busy through UpdateActions, so no
    // second action can start while one runs.
    m_busy = busy;
    m_status->setText(text);
    m_progress->setVisible(busy);
    UpdateActions();
}

void TfBanky::ShowSeconds(const QString &text, int seconds)
{
    // For example, "text" with 12 seconds reads "text (12 s)"; zero or fewer seconds show the text
    // alone.
    m_status->setText(seconds > 0 ? u"%1 (%2 s)"_s.arg(text).arg(seconds) : text);
}

void TfBanky::OpenStatement(const QString &fileName)
{
    if (m_busy)
        return;
    // A given file name skips the open dialog; an empty one asks the operator, and cancelling that
    // ends here.
    QString file = fileName;
    if (file.isEmpty())
        file = ChooseOpenFile(u"Otevřít výpis"_s, QString(), TImportPlatby::StatementFileFilter());
    if (file.isEmpty())
        return;
    if (!QFileInfo(file).isReadable()) {
        ShowWarning(u"Soubor %1 nelze přečíst."_s.arg(file));
        return;
    }
    // ReadStatement below is called only for its message; nothing is imported on that path.
    const int format = TImportPlatby::DetectStatementFormat(file);
    if (format == kBankaNeznamy) {
        // The reader names what is wrong: an unknown format or a file cut short.
        ShowWarning(TImportPlatby::ReadStatement(file, TCanteenClock::Today()).message);
        return;
    }
    TImportPlatby::TImportResult result;
    const QString mainSet = m_context.mainSetFile;
    // `import` runs the whole import, with or without force, and leaves the outcome in `result`,
    // which it shares by reference. mainSet, format and file are copied into the worker.
    const auto import = [&](bool force) {
        SetBusy(true, u"Probíhá import výpisu..."_s);
        TBackgroundWork::Run(
            [&result, mainSet, format, file, force] {
                result = TImportPlatby(mainSet).ImportStatement(format, file, TCanteenClock::Today(),
                                                                force);
            },
            [this](int seconds) { ShowSeconds(u"Probíhá import výpisu..."_s, seconds); });
        SetBusy(false);
    };
    import(false);
    // A statement that does not reconcile goes in only when the operator says so, marked.
    if (!result.ok && !result.discrepancies.isEmpty()) {
        if (!AskRepeatQuestion(result.message + u"\n\nImportovat výpis přesto jako neodsouhlasený ?"_s))
            return;
        import(true);
    }
    if (!result.ok) {
        // A message alone is shown as a warning; a message with detail is shown as an error.
        if (result.detail.isEmpty())
            ShowWarning(result.message);
        else
            ShowError(result.message + u"\n"_s + result.detail);
        return;
    }
    // The imported view is reread so that the new items are listed.
    SetView(ViewImported);
    // The new statement's first item.
    for (const TStatementLine &line : result.statement.lines) {
        if (!line.item)
            continue;
        for (int row = 0; row < m_list->Rows().size(); ++row) {
            m_list->SetRecNo(row + 1);
            if (m_list->AsDate(u"VypisDatum"_s) == line.vypisDatum
                && m_list->AsInteger(u"BankaID"_s) == result.statement.bankaId) {
                m_grid->setCurrentIndex(m_grid->model()->index(row, 0));
                break;
            }
        }
        break;
    }
    CurrentMoved();
    ShowInfo(u"Import výpisu je dokončen."_s);
}

void TfBanky::PairPayments()
{
    // Besides the button's own rules, a selected statement date is required, since pairing works
    // on one statement date.
    if (m_busy || !m_pair->isEnabled() || !m_selectedDate.isValid())
        return;
    if (!AskQuestion(u"Skutečně provést spárování plateb ?"_s))
        return;
    // retry is true only in the unpaired view and is passed to PairStatement with the date.
    const bool retry = View() == ViewUnpaired;
    const QDate date = m_selectedDate;
    const QString mainSet = m_context.mainSetFile;
    const int pokladna = m_context.Number(m_context.pokladnaId);
    const int user = m_context.Number(m_context.userId);
    TImportPlatby::TPairResult result;
    SetBusy(true, u"Probíhá spárování plateb..."_s);
    TBackgroundWork::Run(
        [&result, mainSet, date, retry, pokladna, user] {
            result = TImportPlatby(mainSet).PairStatement(date, retry, pokladna, user);
        },
        [this](int seconds) { ShowSeconds(u"Probíhá spárování plateb..."_s, seconds); });
    SetBusy(false);
    // The list is reread before any message, so the grid shows the database's states whether or
    // not pairing succeeded.
    ReadList();
    if (!result.ok) {
        if (result.detail.isEmpty())
            ShowWarning(result.message);
        else
            ShowError(result.message + u"\n"_s + result.detail);
        return;
    }
    ShowInfo(TImportPlatby::PairedText(result.count));
}

void TfBanky::Print()
{
    if (m_busy || !m_list->HasRecords())
        return;
    const TCatalogueEntry *entry = TReportCatalogue::Find(u"vypis"_s);
    if (!entry)
        return;
    // In the imported view the period is the selected statement's date alone.
    QDate from = m_selectedDate, to = m_selectedDate;
    if (View() != ViewImported) {
        // The other views list items of several statements: the period spans them all.
        const int day = m_list->FieldIndex(u"VypisDatum"_s);
        from = to = QDate();
        for (const QVariantList &row : m_list->Rows()) {
            const QDate date = row.value(day).toDate();
            if (!date.isValid())
                continue;
            if (!from.isValid() || date < from)
                from = date;
            if (!to.isValid() || date > to)
                to = date;
        }
    }
    // No dated row means no period, and nothing is printed.
    if (!from.isValid())
        return;
    TReportTexts texts;
    texts.dateFrom = from.toString(u"d.M.yyyy"_s);
    texts.dateTo = to.toString(u"d.M.yyyy"_s);
    texts.printed = TCanteenClock::Now();
    // A statement imported although it did not reconcile says so on paper as on the screen.
    QStringList unreconciled;
    const int day = m_list->FieldIndex(u"VypisDatum"_s);
    const int mark = m_list->FieldIndex(u"Neodsouhlasen"_s);
    for (const QVariantList &row : m_list->Rows()) {
        const QDate date = row.value(day).toDate();
        const QString text = date.toString(u"d.M.yyyy"_s);
        // Each marked date inside the period is listed once, in list order.
        if (row.value(mark).toInt() == 1 && date >= from && date <= to
            && !unreconciled.contains(text))
            unreconciled << text;
    }
    if (!unreconciled.isEmpty())
        texts.info = (unreconciled.size() == 1
                          ? u"Neodsouhlasený výpis ze dne %1, importován bez kontroly."_s
                          : u"Neodsouhlasené výpisy ze dnů %1, importovány bez kontroly."_s)
                         .arg(unreconciled.join(u", "_s));
    // bezDotace is read once, and the builder gets a function that returns that fixed value, so
    // the builder and Build see the same value.
    const bool bezDotace = m_context.bezDotace && m_context.bezDotace();
    TReportBuilder builder(
        {m_context.mainSetFile, [bezDotace] { return bezDotace; }, m_context.status});
    // The whole window is disabled while the report is built, so nothing can be clicked meanwhile.
    setEnabled(false);
    const std::optional<TBuiltReport> built = TCatalogueReport::Build(
        builder, m_context.mainSetFile, bezDotace, *entry, {from, to, {}, 0}, {}, texts);
    setEnabled(true);
    if (!built)
        return; // the query component has said why
    TPreviewForm preview(*built, texts, this);
    // Emitted just before the preview runs modally.
    emit PreviewShown();
    preview.exec();
}

#include "moc_TfBanky.cpp"

namespace {

// The operator's undo and assignment run on a connection of their own, off the window's thread.
TImportPlatby::TPairResult RunBanking(const QString &text,
                                      const std::function<TImportPlatby::TPairResult()> &work,
                                      const std::function<void(bool, const QString &)> &busy)
{
    TImportPlatby::TPairResult result;
    // Callers pass SetBusy as `busy`, so the buttons stay off while the work runs. The progress
    // callback ignores the seconds that import and pairing show.
    busy(true, text);
    TBackgroundWork::Run([&result, &work] { result = work(); }, [](int) {});
    busy(false, QString());
    return result;
}

void ShowRefusal(const TImportPlatby::TPairResult &result)
{
    // Shared by assigning, undoing and removal, with the same split as import and pairing: message
    // alone is a warning, message with detail an error.
    if (result.detail.isEmpty())
        ShowWarning(result.message);
    else
        ShowError(result.message + u"\n"_s + result.detail);
}

} // namespace

qint64 TfBanky::CurrentItemId() const
{
    // 0 means no row; each item action below refuses an id of 0 or less.
    return m_list->HasRecords() ? m_list->AsInt64(u"ImportPlatby_Id"_s) : 0;
}

void TfBanky::AssignItem(const QString &boarder)
{
    const qint64 itemId = CurrentItemId();
    if (m_busy || !m_assign->isEnabled() || itemId <= 0)
        return;
    QString text = boarder;
    // Without a given boarder, the chooser opens with the item's date, amount, symbol (a dash when
    // empty), account/bank and note. Its first search uses the symbol and account.
    if (text.isEmpty()) {
        const QString symbol = m_list->AsStringDef(u"VariabilniSymbol"_s).trimmed();
        const QString account = m_list->AsStringDef(u"Ucet"_s).trimmed();
        const QString item = u"%1, %2, symbol %3, účet %4/%5 %6"_s.arg(
            m_list->AsDate(u"Datum"_s).toString(u"d.M.yyyy"_s),
            TMoneyLog::Amount(m_list->AsFloatDef(u"Castka"_s)), symbol.isEmpty() ? u"—"_s : symbol,
            account, m_list->AsStringDef(u"KodBanky"_s).trimmed(),
            m_list->AsStringDef(u"Poznamka"_s).trimmed());
        TfPrirazeniPlatby chooser(item.trimmed(), TBoarderLookup::FirstSearch(symbol, account),
                                  this);
        if (chooser.exec() != QDialog::Accepted || chooser.ChosenBoarder() <= 0)
            return;
        text = QString::number(chooser.ChosenBoarder());
    }
    bool ok = false;
    // The given or chosen number must parse as a positive integer; "12a" or "0" is refused with a
    // warning.
    const qint64 boarderId = text.trimmed().toLongLong(&ok);
    if (!ok || boarderId <= 0) {
        ShowWarning(u"„%1“ není číslo strávníka."_s.arg(text.trimmed()));
        return;
    }
    // Money out of the canteen's account given to a boarder lowers his balance: say so first.
    if (m_list->AsFloatDef(u"Castka"_s) < 0
        && !AskQuestion(u"Položka je platba z účtu jídelny. Zapsat ji strávníkovi %1 jako "
                        "vrácení přeplatku ?"_s.arg(boarderId),
                        TDefaultAnswer::No))
        return;
    const QString mainSet = m_context.mainSetFile;
    const int pokladna = m_context.Number(m_context.pokladnaId);
    const int user = m_context.Number(m_context.userId);
    const auto result = RunBanking(
        u"Probíhá zápis platby..."_s,
        [&] { return TImportPlatby(mainSet).AssignItem(itemId, boarderId, pokladna, user); },
        [this](bool busy, const QString &status) { SetBusy(busy, status); });
    if (!result.ok) {
        ShowRefusal(result);
        return;
    }
    // Rereads the current view; the item's new state may take it out of this view.
    SetView(View());
    ShowInfo(u"Platba %1 zapsána strávníkovi %2."_s.arg(TVypisyBanky::AmountText(result.hellers))
                 .arg(boarderId));
}

void TfBanky::UnpairItem()
{
    const qint64 itemId = CurrentItemId();
    if (m_busy || !m_unpair->isEnabled() || itemId <= 0)
        return;
    const TDialogAnswer answer = ShowDialog(
        u"Zrušit spárování vybrané platby, nebo všech spárovaných plateb výpisu ze dne %1 ?"_s.arg(
            m_selectedDate.toString(u"d.M.yyyy"_s)),
        TMsgDlgType::Confirmation, {TMsgDlgBtn::Yes, TMsgDlgBtn::All, TMsgDlgBtn::Cancel}, {},
        false, {}, {u"Vybrané platby"_s, u"Celého výpisu"_s, u"Storno"_s}, 2);
    if (answer.result != mrYes && answer.result != mrAll)
        return;
    // Both forms of undo get the current item's id; only the chosen button decides which one runs.
    const bool wholeStatement = answer.result == mrAll;
    const QString mainSet = m_context.mainSetFile;
    const int pokladna = m_context.Number(m_context.pokladnaId);
    const int user = m_context.Number(m_context.userId);
    const auto result = RunBanking(
        u"Probíhá zrušení spárování..."_s,
        [&] {
            TImportPlatby banking(mainSet);
            return wholeStatement ? banking.UnpairStatement(itemId, pokladna, user)
                                  : banking.UnpairItem(itemId, pokladna, user);
        },
        [this](bool busy, const QString &status) { SetBusy(busy, status); });
    if (!result.ok) {
        ShowRefusal(result);
        return;
    }
    SetView(View());
    // result.lines are joined one per line below the heading.
    ShowInfo(u"Spárování zrušeno: "_s + result.lines.join(u'\n'));
}

void TfBanky::RemoveStatement()
{
    // Removal is keyed on the current item's id, while the question names the selected statement
    // date.
    const qint64 itemId = CurrentItemId();
    if (m_busy || !m_remove->isEnabled() || itemId <= 0)
        return;
    // No is the default answer, so a reflex Enter does not remove the statement.
    if (!AskQuestion(
            u"Skutečně odstranit výpis ze dne %1 ?"_s.arg(m_selectedDate.toString(u"d.M.yyyy"_s)),
            TDefaultAnswer::No))
        return;
    const QString mainSet = m_context.mainSetFile;
    const auto result = RunBanking(
        u"Probíhá odstranění výpisu..."_s,
        [&] { return TImportPlatby(mainSet).RemoveStatement(itemId); },
        [this](bool busy, const QString &status) { SetBusy(busy, status); });
    if (!result.ok) {
        ShowRefusal(result);
        return;
    }
    SetView(View());
    ShowInfo(u"Výpis odstraněn."_s);
}

/*
 * Main window of the canteen program: a month and year, a search column and a search text choose
 * which boarders the grid shows, and most commands open a dialog for the row the list stands on.
 * LoadList saves the sort, the current boarder and, through m_keepPeriod, a period row, then hands
 * a statement to the loader; OnListLoaded restores them when the rows arrive. UpdateActions sets
 * the commands from the operator's rights and runs before most commands and after every load. Key
 * presses pass through one application-wide filter that feeds the chip reader first and the
 * incremental search box second.
 */
#include "TfMainOld.h"

#include "TFirstRunGuide.h"

#include "orders/TCanteenCalendar.h"
#include "base/TCanteenClock.h"
#include "data/TBackgroundWork.h"
#include "orders/TSablony.h"
#include "orders/TfZmenaVydejny.h"
#include "orders/TfProvozniKalendar.h"
#include "orders/TfJidelnicek.h"

#include "TBoarderList.h"
#include "TBoarderListLoader.h"
#include "TFormNastaveni.h"
#include "TfOProgramu.h"
#include "base/TDialogs.h"
#include "app/TMainVars.h"
#include "base/SetIni.h"
#include "base/TProgram.h"
#include "controls/TStatusBarMirror.h"
#include "controls/TDBGridX.h"
#include "data/TADOQueryX.h"
#include "data/TBackgroundWork.h"
#include "data/TDbConnection.h"
#include "data/TFormat.h"
#include "banking/TFormSrazky.h"
#include "banking/TPaymentRequest.h"
#include "banking/TfBanky.h"
#include "reports/TFormPrint.h"
#include "reports/TfExportPoctu.h"
#include "invoices/TFormFaktury.h"
#include "import/TfImport.h"
#include "boarders/TBoarderRecords.h"
#include "boarders/TFormInsert.h"
#include "boarders/TFormUdaje.h"
#include "chips/TCipy.h"
#include "chips/TFormCipy.h"
#include "orders/TFormCiselniky.h"
#include "orders/TSablony.h"
#include "payments/TFinancePanel.h"
#include "orders/TOrdersPage.h"
#include "terminals/TFormTerminal.h"
#include "payments/TFormZapisPlatby.h"
#include "payments/TTiskDokladu.h"
#include "payments/TFormPlatebniDenik.h"
#include "reports/TGenerator.h"
#include "users/RightsCatalogue.h"
#include "users/TFormUzivatel.h"
#include "users/TFormUzivatele.h"
#include "users/TfPrihlaseni.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Index 0 is the first month of the year, so Month() adds 1 to the combo index and SetPeriod
// subtracts 1 from it.
const QStringList kMonths = {u"Leden"_s, u"Únor"_s,    u"Březen"_s, u"Duben"_s,
                             u"Květen"_s, u"Červen"_s, u"Červenec"_s, u"Srpen"_s,
                             u"Září"_s,  u"Říjen"_s,   u"Listopad"_s, u"Prosinec"_s};

} // namespace

// Builds the whole window: the period and search bars, the first-run guide, the grid bound to the
// boarder list, the status panels and the menus. It then sets the period to today and wires the
// signals.
TfMainOld::TfMainOld(TMainVars &vars, QWidget *parent)
    : QMainWindow(parent)
    , m_vars(vars)
    , m_list(new TADOQueryX(this, u"qStravnici"_s))
    , m_loader(new TBoarderListLoader(m_list, this))
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *top = new QHBoxLayout;

    // The whole group is enabled only with the PeriodMove right (see UpdateActions). PreviousMonth
    // and NextMonth check the group's enabled state too, so the shortcuts also obey that right.
    m_periodGroup = new QGroupBox(u" Období "_s, central);
    auto *periodLayout = new QHBoxLayout(m_periodGroup);
    m_month = new QComboBox(m_periodGroup);
    m_month->addItems(kMonths);
    // The year's bounds come from TPeriodMonth, the same type PreviousMonth and NextMonth use to
    // step between months.
    m_year = new QSpinBox(m_periodGroup);
    m_year->setRange(TPeriodMonth::FirstYear, TPeriodMonth::LastYear);
    // The year moves by its arrows only; typing is kept out.
    m_year->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // findChild returns the spin box's own line edit. Making it read-only leaves the value
    // reachable only through stepping.
    m_year->findChild<QLineEdit *>()->setReadOnly(true);
    auto *previous = new QPushButton(u"<< - Předchozí"_s, m_periodGroup);
    auto *next = new QPushButton(u"Následující - >>"_s, m_periodGroup);
    periodLayout->addWidget(m_month);
    periodLayout->addWidget(m_year);
    periodLayout->addWidget(previous);
    periodLayout->addWidget(next);

    auto *searchGroup = new QGroupBox(u" Strávník "_s, central);
    auto *searchLayout = new QHBoxLayout(searchGroup);
    // LoadList passes the combo's current index, not its caption, into TBoarderList::Statement, so
    // the order of SearchCaptions decides which column a given index searches.
    m_searchColumn = new QComboBox(searchGroup);
    m_searchColumn->addItems(TBoarderList::SearchCaptions());
    m_searchText = new QLineEdit(searchGroup);
    auto *select = new QPushButton(u"Vybrat"_s, searchGroup);
    searchLayout->addWidget(new QLabel(u"Sloupec :"_s, searchGroup));
    searchLayout->addWidget(m_searchColumn);
    searchLayout->addWidget(new QLabel(u"Vybrat :"_s, searchGroup));
    searchLayout->addWidget(m_searchText);
    searchLayout->addWidget(select);

    top->addWidget(m_periodGroup);
    top->addWidget(searchGroup, 1);
    layout->addLayout(top);

    // A canteen without boarders is shown what to set up first; hidden once it has some.
    m_guide = new TFirstRunGuide(central);
    // It starts hidden; UpdateGuide shows it after a successful load when TSetupSteps::FirstRun
    // reports true.
    m_guide->hide();
    layout->addWidget(m_guide);
    connect(m_guide, &TFirstRunGuide::StepChosen, this, &TfMainOld::OpenSetupStep);

    // The grid shows m_list directly. Each column pairs a field name with a title:
    // IncrementalSearch uses the field and the TitleClick handler uses the title as the sort
    // caption.
    m_grid = new TDBGridX(central);
    m_grid->SetDataSet(m_list);
    QList<TDBGridColumn> columns;
    for (const auto &[field, title] : TBoarderList::GridColumns()) {
        TDBGridColumn column;
        column.field = field;
        column.title = title;
        columns.append(column);
    }
    m_grid->SetColumns(columns);
    m_grid->SetXDMOptions(TDBGridX::xdmoTitleSort | TDBGridX::xdmoColorSel | TDBGridX::xdmoHintCell);
    m_grid->SetColorSel(QColor(Qt::yellow));
    m_grid->SetAlternateColor(palette().color(QPalette::AlternateBase));
    // The grid is view-only. Enter and double-click open the boarder window instead of editing a
    // cell.
    m_grid->SetReadOnly(true);
    m_grid->setAlternatingRowColors(true);
    // The grid's filter handles key presses (incremental search, Backspace, Enter). The viewport's
    // filter catches mouse presses, because clicks land on the viewport rather than on the grid
    // itself.
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    layout->addWidget(m_grid, 1);

    // The search box is a child of the viewport, so the cell rectangle from visualRect, which is
    // in viewport coordinates, can be used as its geometry unchanged.
    m_incremental = new QLineEdit(m_grid->viewport());
    m_incremental->hide();
    m_incremental->installEventFilter(this);

    setCentralWidget(central);
    // Within the smallest screen a canteen desk has (1024 × 768, with the panel).
    resize(1000, 700);

    // Eight labels in pairs: a caption at each even index, followed by an empty value label at the
    // odd index. Only the value labels get stretch 1, so they take up the spare width.
    const QStringList captions = {u"Počet :"_s, QString(), u"Řazení :"_s, QString(),
                                  u"Operace :"_s, QString(), u"Přihlášen :"_s, QString()};
    for (int i = 0; i < captions.size(); ++i) {
        auto *panel = new QLabel(captions.at(i), this);
        statusBar()->addWidget(panel, i % 2 == 1 ? 1 : 0);
        m_panels.append(panel);
    }
    // The operation panel is the one handed to TStatusBarMirror below, together with
    // m_vars.Status.
    m_panels.at(OperationPanel)->setStyleSheet(u"color: red;"_s);
    QFont bold = m_panels.at(OperatorPanel)->font();
    bold.setBold(true);
    m_panels.at(OperatorPanel)->setFont(bold);
    m_operationMirror = new TStatusBarMirror(m_vars.Status, m_panels.at(OperationPanel));

    // This has to follow the creation of m_grid and m_periodGroup, because the context menu built
    // here uses both.
    BuildMenus();

    // SetPeriod loads only when TProgram::Started() is already true. Before that it just sets the
    // two controls.
    const QDate today = TCanteenClock::Today();
    SetPeriod(today.month(), today.year());

    connect(previous, &QPushButton::clicked, this, &TfMainOld::PreviousMonth);
    connect(next, &QPushButton::clicked, this, &TfMainOld::NextMonth);
    connect(select, &QPushButton::clicked, this, &TfMainOld::LoadList);
    connect(m_searchText, &QLineEdit::returnPressed, this, &TfMainOld::LoadList);
    // Month and year changes reload only once the program runs.
    connect(m_month, &QComboBox::currentIndexChanged, this, [this] {
        // SetPeriod blocks the signals of both controls, so these handlers react only to changes
        // made in the controls themselves, and only after StartProgram has set the started flag.
        if (TProgram::Started())
            LoadList();
    });
    connect(m_year, &QSpinBox::valueChanged, this, [this] {
        if (TProgram::Started())
            LoadList();
    });
    // Loading happens in the loader; the window reacts only when the loader reports the result,
    // whether it succeeded or failed.
    connect(m_loader, &TBoarderListLoader::Loaded, this, &TfMainOld::OnListLoaded);
    // A column index outside the grid's columns leaves the previous caption in place. The status
    // bar is refreshed in both cases.
    connect(m_grid, &TDBGridX::TitleClick, this, [this](int column) {
        const QList<TDBGridColumn> gridColumns = m_grid->Columns();
        if (column >= 0 && column < gridColumns.size())
            m_sortCaption = gridColumns.at(column).title;
        UpdateStatusBar();
    });
    // Each edit of the box runs the search again with the whole text. setText calls made in code
    // do not emit textEdited.
    connect(m_incremental, &QLineEdit::textEdited, this, &TfMainOld::IncrementalSearch);
    // Double-click uses the same path as Enter and F4: OpenBoarder takes whichever row is current.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TfMainOld::OpenBoarder);
    // The desk chip reader types into whatever control of the window has the focus.
    qApp->installEventFilter(this);
}

// m_generator and m_cipy are destroyed with this window. The static program pointers are cleared
// only when they still point at these objects, so a generator or chip handler registered elsewhere
// is left alone.
TfMainOld::~TfMainOld()
{
    if (m_generator && TGenerator::Program() == m_generator.get())
        TGenerator::SetProgram(nullptr);
    if (m_cipy && TCipy::Program() == m_cipy.get())
        TCipy::SetProgram(nullptr);
}

// The actions are kept as members so that UpdateActions, the menu bar and the grid's context menu
// share one enabled state and one set of shortcuts.
void TfMainOld::BuildMenus()
{
    QMenu *boarder = menuBar()->addMenu(u"Strávník"_s);
    m_addBoarderAction = boarder->addAction(u"Přidat strávníka"_s, this, &TfMainOld::AddBoarder);
    m_addBoarderAction->setShortcut(Qt::Key_Insert);
    m_openBoarderAction = boarder->addAction(u"Otevřít údaje strávníka"_s, this, &TfMainOld::OpenBoarder);
    m_openBoarderAction->setShortcut(Qt::Key_F4);
    m_deleteBoarderAction = boarder->addAction(u"Zrušit strávníka"_s, this, &TfMainOld::DeleteBoarder);
    m_paymentAction = boarder->addAction(u"Zapsat platbu"_s, this, &TfMainOld::EnterPayment);
    m_paymentAction->setShortcut(Qt::Key_F5);
    boarder->addSeparator();
    m_blockChipAction = boarder->addAction(u"Zablokovat čip"_s, this, &TfMainOld::BlockChip);
    m_unblockChipAction = boarder->addAction(u"Odblokovat čip"_s, this, &TfMainOld::UnblockChip);
    m_assignChipAction
        = boarder->addAction(u"Přiřadit volný čip"_s, this, &TfMainOld::AssignFreeChip);
    m_assignChipAction->setShortcut(Qt::Key_F8);
    m_takeBackChipAction = boarder->addAction(u"Odebrat čip"_s, this, &TfMainOld::TakeBackChip);
    m_takeBackChipAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F8));
    boarder->addSeparator();
    // Escape reaches Quit, which first closes an open search box; only a second Escape asks to end
    // the program.
    m_quitAction = boarder->addAction(u"Ukončit program"_s, this, &TfMainOld::Quit);
    m_quitAction->setShortcut(Qt::Key_Escape);

    QMenu *settings = menuBar()->addMenu(u"Nastavení"_s);
    // A lambda is used because ShowCodeLists takes a page; calling it with no argument uses its
    // default page.
    m_codeListsAction = settings->addAction(u"Číselníky"_s, this, [this] { ShowCodeLists(); });
    m_rightsAction = settings->addAction(u"Uživatelská práva"_s, this, &TfMainOld::ShowRights);
    m_passwordAction = settings->addAction(u"Změna hesla"_s, this, &TfMainOld::ChangePassword);
    m_switchUserAction = settings->addAction(u"Přepnout uživatele"_s, this, &TfMainOld::SwitchUser);
    m_importsAction = settings->addAction(u"Importy"_s, this, &TfMainOld::ShowImports);
    m_settingsAction = settings->addAction(u"Nastavení programu"_s, this, &TfMainOld::ShowSettings);

    QMenu *payments = menuBar()->addMenu(u"Platby"_s);
    m_journalAction = payments->addAction(u"Platební deník"_s, this, &TfMainOld::ShowJournal);
    m_journalAction->setShortcut(Qt::Key_F11);
    m_banksAction = payments->addAction(u"Bankovní operace"_s, this, &TfMainOld::ShowBanks);
    m_invoicesAction = payments->addAction(u"Fakturace"_s, this, &TfMainOld::ShowInvoices);
    m_deductionsAction = payments->addAction(u"Srážky"_s, this, &TfMainOld::ShowDeductions);

    QMenu *calendars = menuBar()->addMenu(u"Kalendáře"_s);
    m_templatesAction = calendars->addAction(u"Rozpis objednávek"_s, this,
                                             &TfMainOld::WriteOutTemplates);
    m_canteenCalendarAction = calendars->addAction(u"Provozní kalendář"_s, this,
                                                   &TfMainOld::ShowCanteenCalendar);

    QMenu *operation = menuBar()->addMenu(u"Provoz"_s);
    m_bulkChangesAction = operation->addAction(u"Hromadné změny objednávek"_s, this,
                                               &TfMainOld::ShowBulkChanges);
    m_menuAction = operation->addAction(u"Jídelníček"_s, this, &TfMainOld::ShowMenu);

    QMenu *reports = menuBar()->addMenu(u"Sestavy"_s);
    m_reportsAction = reports->addAction(u"Tiskové sestavy"_s, this, &TfMainOld::ShowReports);
    m_reportsAction->setShortcut(Qt::Key_F10);
    QMenu *stores = menuBar()->addMenu(u"Sklady"_s);
    m_mealCountsAction = stores->addAction(u"Export počtů do skladu"_s, this, &TfMainOld::ShowMealCountExport);

    QMenu *terminal = menuBar()->addMenu(u"Terminál"_s);
    m_terminalAction = terminal->addAction(u"Terminál - posílání dat, komunikace"_s, this,
                                           &TfMainOld::ShowTerminalWindow);

    m_aboutAction = menuBar()->addAction(u"O programu"_s, this, &TfMainOld::ShowAbout);

    // Ctrl+Left and Ctrl+Right have no menu entry. They are added to the window so the shortcuts
    // work while any of its controls has the focus.
    auto *previous = new QAction(this);
    previous->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Left));
    connect(previous, &QAction::triggered, this, &TfMainOld::PreviousMonth);
    auto *next = new QAction(this);
    next->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Right));
    connect(next, &QAction::triggered, this, &TfMainOld::NextMonth);
    addAction(previous);
    addAction(next);

    // The listed menus refresh the enabled states just before they open, so a change of rights or
    // of the row count shows without any other trigger.
    for (QMenu *menu : {boarder, settings, payments, calendars, operation, reports, stores})
        connect(menu, &QMenu::aboutToShow, this, &TfMainOld::UpdateActions);

    // The grid's context menu repeats the commands of the window.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The context menu is built afresh on each request and runs modally. UpdateActions runs first
    // so the shared actions reflect the current row and rights. The two month items are new
    // actions that copy the period group's enabled state.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        UpdateActions();
        QMenu menu(this);
        QAction *previousMonth = menu.addAction(u"<< - Předchozí"_s, this, &TfMainOld::PreviousMonth);
        QAction *nextMonth = menu.addAction(u"Následující - >>"_s, this, &TfMainOld::NextMonth);
        previousMonth->setEnabled(m_periodGroup->isEnabled());
        nextMonth->setEnabled(m_periodGroup->isEnabled());
        menu.addSeparator();
        menu.addAction(m_addBoarderAction);
        menu.addAction(m_openBoarderAction);
        menu.addAction(m_deleteBoarderAction);
        menu.addSeparator();
        menu.addAction(m_codeListsAction);
        menu.addAction(m_settingsAction);
        menu.addSeparator();
        QMenu *paymentsMenu = menu.addMenu(u"Platby"_s);
        paymentsMenu->addAction(m_journalAction);
        paymentsMenu->addAction(m_banksAction);
        paymentsMenu->addAction(m_invoicesAction);
        paymentsMenu->addAction(m_deductionsAction);
        menu.addAction(m_reportsAction);
        menu.addSeparator();
        for (QAction *chip :
             {m_blockChipAction, m_unblockChipAction, m_assignChipAction, m_takeBackChipAction})
            menu.addAction(chip);
        menu.addSeparator();
        menu.addAction(m_quitAction);
        // The position delivered by customContextMenuRequested for a scroll area is relative to
        // the viewport, so it is mapped from the viewport, not from the grid.
        menu.exec(m_grid->viewport()->mapToGlobal(pos));
    });
}

// Maps each right of the signed-in operator onto its command. It runs before most commands, when a
// menu opens and after each load, so a changed right or an empty list takes effect on the next
// use.
void TfMainOld::UpdateActions()
{
    const TRightsManager &rights = m_vars.Rights;
    m_codeListsAction->setEnabled(rights.HasRight(Right::CodeListsView));
    m_terminalAction->setEnabled(rights.HasRight(Right::OfflineTerminal));
    m_banksAction->setEnabled(rights.HasRight(Right::BankImport));
    m_templatesAction->setEnabled(rights.HasRight(Right::OrderCalendar));
    // Seen by whoever sees the code lists; changed with the right to write out calendars.
    m_canteenCalendarAction->setEnabled(rights.HasRight(Right::CodeListsView));
    m_invoicesAction->setEnabled(rights.HasRight(Right::InvoicesView));
    m_importsAction->setEnabled(rights.HasRight(Right::BoarderImports));
    m_journalAction->setEnabled(rights.HasRight(Right::PaymentJournal));
    m_reportsAction->setEnabled(rights.HasRight(Right::Reports));
    m_mealCountsAction->setEnabled(rights.HasRight(Right::MealCountExport));
    m_addBoarderAction->setEnabled(rights.HasRight(Right::BoarderAdd));
    // Deleting with history is offered only while the list has the focus.
    const bool deletion = rights.HasRight(Right::BoarderDelete);
    m_deleteBoarderAction->setVisible(deletion);
    m_deleteBoarderAction->setEnabled(deletion && m_grid->hasFocus());
    // These commands act on the current row, so they also need a loaded list that has at least one
    // row.
    const bool rows = m_list->Active() && m_list->HasRecords();
    m_paymentAction->setEnabled(rights.HasRight(Right::PaymentEntry) && rows);
    m_blockChipAction->setEnabled(rights.HasRight(Right::ChipBlock) && rows);
    m_unblockChipAction->setEnabled(rights.HasRight(Right::ChipBlock) && rows);
    m_assignChipAction->setEnabled(rights.HasRight(Right::ChipAssign) && rows);
    m_takeBackChipAction->setEnabled(rights.HasRight(Right::ChipRemove) && rows);
    m_rightsAction->setVisible(rights.HasRight(Right::AdminRights));
    m_settingsAction->setEnabled(rights.HasRight(Right::AdminSettings));
    m_passwordAction->setVisible(rights.HasRight(Right::AdminPassword));
    // Disabling the group also disables the month and year controls, and it makes PreviousMonth
    // and NextMonth return at once.
    m_periodGroup->setEnabled(rights.HasRight(Right::PeriodMove));
    m_menuAction->setEnabled(rights.HasRight(Right::CodeListsView));
}

// For example, the combo index 0 gives month 1 and the index 11 gives month 12.
int TfMainOld::Month() const
{
    return m_month->currentIndex() + 1;
}

int TfMainOld::Year() const
{
    return m_year->value();
}

// The blockers stop each setter from starting its own load, which would mean two loads for one
// change. A single LoadList follows, but only once the program has started.
void TfMainOld::SetPeriod(int month, int year)
{
    const QSignalBlocker blockMonth(m_month);
    const QSignalBlocker blockYear(m_year);
    m_month->setCurrentIndex(month - 1);
    m_year->setValue(year);
    if (TProgram::Started())
        LoadList();
}

// TPeriodMonth decides the step. SetPeriod runs only when Previous reports success; otherwise the
// period stays as it is.
void TfMainOld::PreviousMonth()
{
    if (!m_periodGroup->isEnabled())
        return;
    TPeriodMonth period(Month(), Year());
    if (period.Previous())
        SetPeriod(period.Month(), period.Year());
}

// This works the same way as PreviousMonth, moving forward; a failed Next leaves the period
// unchanged.
void TfMainOld::NextMonth()
{
    if (!m_periodGroup->isEnabled())
        return;
    TPeriodMonth period(Month(), Year());
    if (period.Next())
        SetPeriod(period.Month(), period.Year());
}

// Only the controls are set; the caller must call LoadList to apply the new search.
void TfMainOld::SetSearch(int column, const QString &text)
{
    m_searchColumn->setCurrentIndex(column);
    m_searchText->setText(text);
}

// The load is asynchronous: this method only records what must be restored and sends the
// statement. OnListLoaded restores the sort and the row.
void TfMainOld::LoadList()
{
    // What the operator looked at comes back after the load.
    m_keepSort = m_list->SortField().isEmpty() ? u"StravnikPrijmeni"_s : m_list->SortField();
    // With no sort field yet, the list comes back sorted by surname, ascending. Otherwise the
    // field and its direction are kept as they were.
    m_keepDescending = m_list->SortField().isEmpty() ? false : m_list->SortDescending();
    if (m_sortCaption.isEmpty())
        m_sortCaption = u"Příjmení"_s;
    // An empty list leaves m_keepBoarder at its previous value, so the boarder seen before an
    // empty result can still be found by a later load.
    if (m_list->HasRecords())
        m_keepBoarder = m_list->AsInteger(u"Stravnik_Id"_s);
    // The statement depends on three inputs: the period date derived from the month and year, the
    // search column index and the search text.
    const QString statement = TBoarderList::Statement(TBoarderList::PeriodDate(Month(), Year()),
                                                      m_searchColumn->currentIndex(),
                                                      m_searchText->text());
    m_loader->Request(statement);
}

bool TfMainOld::ListBusy() const
{
    return m_loader->Busy();
}

void TfMainOld::UpdateGuide()
{
    const bool firstRun = TSetupSteps::FirstRun();
    if (firstRun)
        m_guide->Refresh();
    m_guide->setVisible(firstRun);
}

// Each guide step opens the place where it is done. For the Boarders step, variant 0 adds a
// boarder by hand and any other variant opens the imports. UpdateGuide afterwards refreshes the
// guide, or hides it once the setup is done.
void TfMainOld::OpenSetupStep(TSetupSteps::TStepKind kind, int variant)
{
    // The code lists' pages where the firm, the courses and the prices are set.
    constexpr int kCoursesPage = 0;
    // These are page indexes in the code lists window (TFormCiselniky::Pages), passed on to
    // ShowCodeLists.
    constexpr int kPricesPage = 2;
    constexpr int kFirmsPage = 4;
    switch (kind) {
    case TSetupSteps::Firm:
        ShowCodeLists(kFirmsPage);
        break;
    case TSetupSteps::CodeLists:
        ShowCodeLists(kCoursesPage);
        break;
    case TSetupSteps::Prices:
        ShowCodeLists(kPricesPage);
        break;
    case TSetupSteps::Boarders:
        if (variant == 0)
            AddBoarder();
        else
            ShowImports();
        break;
    case TSetupSteps::Terminals:
        ShowTerminalWindow();
        break;
    }
    UpdateGuide();
}

void TfMainOld::OnListLoaded(bool ok, const QString &error)
{
    // The commands that need a row (and their shortcuts) follow the list.
    UpdateActions();
    // The guide is rechecked only after a successful load; a failed load leaves its visibility as
    // it was.
    if (ok)
        UpdateGuide();
    // A failed load is logged, and ListLoaded is still emitted, so anyone waiting for the load
    // does not wait forever. The sort and the row are not restored.
    if (!ok) {
        m_vars.Logger.Log(u"Načtení seznamu strávníků selhalo: "_s + error);
        UpdateStatusBar();
        emit ListLoaded();
        return;
    }
    // The sort is applied before the lookups below, so the located row is the one shown after
    // sorting.
    m_list->Sort(m_keepSort, m_keepDescending);
    // After the boarder window saved, its period; otherwise the boarder looked at before.
    const bool period = m_keepPeriod > 0 && m_list->Locate(u"Stravnici_Id"_s, m_keepPeriod);
    m_keepPeriod = -1;
    if (!period && (m_keepBoarder < 0 || !m_list->Locate(u"Stravnik_Id"_s, m_keepBoarder)))
        m_list->First();
    // The columns are fitted only once, on the first load that has rows; an empty first list
    // leaves the fitting for the next load.
    if (!m_columnsFitted && m_list->HasRecords()) {
        // The first list sizes the columns to what they show; the operator's changes stay.
        m_grid->resizeColumnsToContents();
        m_columnsFitted = true;
    }
    UpdateStatusBar();
    emit ListLoaded();
}

void TfMainOld::UpdateStatusBar()
{
    // An inactive list shows a count of 0 rather than a stale or undefined count.
    m_panels.at(CountPanel)->setText(QString::number(m_list->Active() ? m_list->RecordCount() : 0));
    m_panels.at(SortPanel)->setText(m_sortCaption);
}

QString TfMainOld::StatusPanelText(int panel) const
{
    // QList::value returns a null pointer for an index out of range, so an unknown panel number
    // gives an empty string instead of failing.
    return m_panels.value(panel) ? m_panels.at(panel)->text() : QString();
}

void TfMainOld::SetOperatorName(const QString &name)
{
    m_panels.at(OperatorPanel)->setText(name);
}

// This must run once the operator has signed in. The started flag is set last, so the earlier
// steps do not trigger loads. From then on, period changes reload the list. This method does not
// load the list itself.
void TfMainOld::StartProgram(const QString &title)
{
    setWindowTitle(title);
    SetOperatorName(m_vars.Rights.UserName());
    // Readers of the "Mifare" kind send the code's bytes in reverse order.
    m_reader.SetReversedBytes(ReadSetIniInteger(u"System"_s, u"KlavCtecka"_s) == 1);
    UpdateActions();
    // Made once here and reused: every show refills it from the stores.
    SettingsWindow();
    TProgram::SetStarted(true);
}

// Searches within the column of the current cell, or the first column when no cell is current, for
// the first row whose value matches the typed text. FindTyped gives a 0-based row, while SetRecNo
// counts from 1, hence row + 1. For example, typing "No" that matches row 4 selects record 5.
// Returns false, and leaves the position where it was, when nothing matches.
bool TfMainOld::IncrementalSearch(const QString &text)
{
    const QModelIndex current = m_grid->currentIndex();
    const QList<TDBGridColumn> columns = m_grid->Columns();
    const int column = current.isValid() ? current.column() : 0;
    if (column >= columns.size() || !m_list->HasRecords())
        return false;
    const int field = m_list->FieldIndex(columns.at(column).field);
    if (field < 0)
        return false;
    const int row = m_list->FindTyped(field, text);
    if (row < 0)
        return false;
    m_list->SetRecNo(row + 1);
    const QString value = TADOQueryX::ValueText(m_list->Rows().at(row).at(field));
    // The box sits on the row it found, not on the row where the typing began.
    if (m_incremental->isVisible())
        PlaceIncrementalSearch();
    // Only a longer value is completed. For example, with "No" typed and "Novák" found, the box
    // shows "Novák" with "vák" selected (start 2, length 3). The next key then replaces the
    // selection.
    if (m_incremental->isVisible() && value.size() > text.size()) {
        // The whole value, with the part not typed yet selected.
        const QSignalBlocker block(m_incremental);
        m_incremental->setText(value);
        m_incremental->setSelection(int(text.size()), int(value.size() - text.size()));
    }
    return true;
}

// scrollTo runs first so that the current cell is visible and visualRect gives a real rectangle.
// Without a current index, a fixed rectangle at the top left is used.
void TfMainOld::PlaceIncrementalSearch()
{
    m_grid->scrollTo(m_grid->currentIndex());
    const QRect cell = m_grid->visualRect(m_grid->currentIndex());
    m_incremental->setGeometry(cell.isValid() ? cell : QRect(0, 0, 120, 22));
}

// The key arrives while the grid has the focus, so its character is added here. From then on the
// box has the focus and handles the typing itself. A selected completion is dropped before the
// character is appended: with "Novák" and "vák" selected, typing "v" gives "Nov".
void TfMainOld::ShowIncrementalSearch(const QString &text)
{
    PlaceIncrementalSearch();
    m_incremental->show();
    m_incremental->setFocus();
    const QString typed = m_incremental->selectedText().isEmpty()
        ? m_incremental->text() + text
        : m_incremental->text().left(m_incremental->selectionStart()) + text;
    m_incremental->setText(typed);
    IncrementalSearch(typed);
}

// Clearing the text means the next printable key on the grid starts a new search rather than
// extending the old one.
void TfMainOld::HideIncrementalSearch()
{
    m_incremental->hide();
    m_incremental->clear();
    m_grid->setFocus();
}

// One filter serves the whole application. Each key press is offered to the chip reader first, and
// a key the reader takes goes no further. The rest of the filter only handles the grid, its
// viewport and the search box.
bool TfMainOld::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && ReaderKey(watched, static_cast<QKeyEvent *>(event)))
        return true;
    // A click on a cell ends the search.
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonPress
        && m_incremental->isVisible()) {
        // The click is passed on after the box is hidden, so it still selects the cell that was
        // clicked.
        HideIncrementalSearch();
        return QMainWindow::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (watched == m_grid) {
        // Backspace removes the selected completion and then one character. For example, "Novák"
        // with "vák" selected becomes "N". An empty result is not searched, but the box stays
        // open.
        if (key->key() == Qt::Key_Backspace && m_incremental->isVisible()) {
            QString typed = m_incremental->selectedText().isEmpty()
                ? m_incremental->text()
                : m_incremental->text().left(m_incremental->selectionStart());
            typed.chop(1);
            m_incremental->setText(typed);
            if (!typed.isEmpty())
                IncrementalSearch(typed);
            return true;
        }
        const QString text = key->text();
        // Any character that prints starts or continues the search, except "[" and "]", which go
        // on to the grid.
        const bool printable = !text.isEmpty() && text.at(0).isPrint() && text != u"["_s
            && text != u"]"_s;
        if (printable && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) {
            ShowIncrementalSearch(text);
            return true;
        }
        // Enter on the grid opens the current boarder, the same as F4.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            OpenBoarder();
            return true;
        }
    } else if (watched == m_incremental) {
        // Other keys go to the line edit as usual, and its textEdited signal runs the search.
        switch (key->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            HideIncrementalSearch();
            return true;
        // The box is closed before the list moves, so the row change is not followed by a search
        // for text that is already gone.
        case Qt::Key_Up:
        case Qt::Key_Down:
            HideIncrementalSearch();
            if (key->key() == Qt::Key_Up)
                m_list->Prior();
            else
                m_list->Next();
            return true;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Escape, through the quit action, first only closes an open search box; the program ends only on
// a press made while no search is shown.
void TfMainOld::Quit()
{
    if (m_incremental->isVisible()) {
        HideIncrementalSearch();
        return;
    }
    close();
}

void TfMainOld::closeEvent(QCloseEvent *event)
{
    // The question defaults to "No". Only after it is confirmed is the started flag cleared, so
    // period changes stop loading, and the program's connection is closed.
    if (!AskQuestion(u"Skutečně ukončit program Velimo - modul stravné ?"_s, TDefaultAnswer::No)) {
        event->ignore();
        return;
    }
    TProgram::SetStarted(false);
    if (TDbConnection *connection = TDbConnection::Program())
        connection->Close();
    event->accept();
}

// Without a log-in dialog the command does nothing. The signed-in state is saved before the
// dialog, because running it may change the rights even when the log-in fails; that state is
// restored then.
void TfMainOld::SwitchUser()
{
    if (!m_login)
        return;
    // A failed log-in keeps the operator who was logged in.
    const TRightsManager::TSignedIn previous = m_vars.Rights.SignedIn();
    // After a successful switch, the operator panel and all commands follow the new operator's
    // rights.
    m_login->Run();
    if (!m_login->LoggedIn()) {
        m_vars.Rights.Restore(previous);
        return;
    }
    SetOperatorName(m_vars.Rights.UserName());
    UpdateActions();
}

// The dialog is made once and reused, opened each time in password mode for the signed-in
// operator's id.
void TfMainOld::ChangePassword()
{
    if (!m_userDialog)
        m_userDialog = new TFormUzivatel(this);
    m_userDialog->Open(m_vars.Rights.UserId(), TFormUzivatel::Password);
    m_userDialog->exec();
}

void TfMainOld::ShowRights()
{
    if (!m_rightsDialog)
        m_rightsDialog = new TFormUzivatele(this);
    m_rightsDialog->ShowModal();
}

// Made on first use and kept. Its terminal callback checks m_terminalWindow at the time it is
// called, because the terminal window may not exist yet.
TFormNastaveni *TfMainOld::SettingsWindow()
{
    if (!m_settingsWindow) {
        m_settingsWindow = std::make_unique<TFormNastaveni>(m_vars, this);
        m_settingsWindow->SetTerminalRefresh([this](bool inTerminal) {
            if (m_terminalWindow)
                m_terminalWindow->Refresh(inTerminal);
        });
    }
    return m_settingsWindow.get();
}

void TfMainOld::ShowSettings()
{
    // The right is checked here as well as on the action, and a refusal is written to the log as a
    // security entry.
    if (!m_vars.Rights.HasRight(Right::AdminSettings)) {
        m_vars.Logger.Log(TLogger::SecurityText(u"Odepřeno právo: nastavení systému"_s));
        return;
    }
    // The callback applies a changed reader kind straight away. Kind 1 sets reversed bytes,
    // matching the KlavCtecka value of 1 that StartProgram reads.
    SettingsWindow()->Run([this](int kind) { m_reader.SetReversedBytes(kind == 1); });
}

void TfMainOld::ShowAbout()
{
    if (!m_about)
        m_about = new TfOProgramu(this);
    m_about->exec();
}

// UpdateActions runs first so a right withdrawn since the menu was last built is obeyed. The
// window is a new local each time, opened on the requested page.
void TfMainOld::ShowCodeLists(int page)
{
    UpdateActions();
    if (!m_codeListsAction->isEnabled())
        return;
    TFormCiselniky window(m_vars.Rights, m_vars.Prices, m_vars.Status, this);
    window.Pages()->setCurrentIndex(page);
    window.Run();
}

// Made on first use together with its records store and its callbacks. The settings are captured
// by reference and read only when called, so later changes are seen. The chip handler is created
// before the window is used.
TFormUdaje *TfMainOld::BoarderWindow()
{
    if (!m_boarderWindow) {
        m_boarderRecords = std::make_unique<TBoarderRecords>(m_vars.MainSetFile);
        TNastaveni &settings = m_vars.Settings;
        TBoarderOptions options;
        options.nextVarSymbol = [&settings] { return settings.NextVarSymbol(); };
        options.advanceVarSymbol = [&settings] { settings.AdvanceCounterVS(); };
        options.accessSheetTemplate = [&settings] { return settings.TextIO(); };
        options.printerKeepsDiacritics = [&settings] { return settings.ParagonPodporaDiak(); };
        options.logger = &m_vars.Logger;
        // The access sheet goes where receipts go: the receipt printer, else the preview.
        options.paymentCode = [this](int boarderId) {
            // The payment code is for the first day of next month: on any day of March, the date
            // is 1 April of the same year. An empty string is returned when no request can be
            // built.
            const QDate today = TCanteenClock::Today();
            const auto request = TPaymentRequest::For(
                boarderId, QDate(today.year(), today.month(), 1).addMonths(1), std::nullopt,
                nullptr, m_vars.MainSetFile);
            return request ? request->spayd : QString();
        };
        options.printLines = [this](const QString &title, const QStringList &lines,
                                    const QString &qrText) {
            // Printing is parented to whatever modal window is open, typically the boarder window,
            // so the print dialog stays on top of it.
            QWidget *parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                                : this;
            return TTiskDokladu(PaymentContext(), parent)
                .PrintLines(lines, title, u"Přístupové údaje"_s, qrText);
        };
        m_boarderWindow = new TFormUdaje(m_vars.Rights, *m_boarderRecords, options, this);
        const TRightsManager &rights = m_vars.Rights;
        TOrdersPage::TContext orders;
        orders.mainSetFile = m_vars.MainSetFile;
        orders.hasRight = [&rights](int right) { return rights.HasRight(right); };
        orders.events = &m_vars.OrderEvents;
        orders.bezDotace = [&settings] { return settings.BezDotace(); };
        m_boarderWindow->SetOrdersPage(new TOrdersPage(orders));
        Chips(); // the boarder window's chip editor works with the program's chip commands
        auto *finance = new TFinancePanel(PaymentContext(),
                                          [&rights](int right) { return rights.HasRight(right); });
        // A payment asked for from the finance panel opens only with the payment entry right;
        // without it, the request is ignored.
        connect(finance, &TFinancePanel::PaymentRequested, this, [this, &rights](int boarderId) {
            if (rights.HasRight(Right::PaymentEntry))
                PaymentDialog()->ShowModal(boarderId);
        });
        m_boarderWindow->SetFinancePanel(finance);
        // After a save, the saved period row is kept and the list reloaded, so the grid shows the
        // changes and stays on that row.
        connect(m_boarderWindow, &TFormUdaje::Saved, this, [this](int periodId) {
            m_keepPeriod = periodId;
            LoadList();
        });
    }
    return m_boarderWindow;
}

TFormTerminal *TfMainOld::TerminalWindow()
{
    if (!m_terminalWindow)
        m_terminalWindow = new TFormTerminal(m_vars.Terminals, this);
    return m_terminalWindow;
}

// Before the window opens, the terminal's time is read and the window is refreshed with whether
// data is waiting in the terminal.
void TfMainOld::ShowTerminalWindow()
{
    if (!m_terminalAction->isEnabled())
        return;
    TFormTerminal *window = TerminalWindow();
    window->ReadTerminalTime();
    window->Refresh(m_vars.Terminals.DataInTerminal());
    window->exec();
}

// Writes out orders from the templates for the shown month. The first question chooses between
// overwrite ("Nové", Yes) and update ("Aktualizace", No). The second chooses the scope: one
// boarder, the shown list, or all boarders.
void TfMainOld::WriteOutTemplates()
{
    UpdateActions();
    if (!m_templatesAction->isEnabled())
        return;
    const TDialogAnswer kind = ShowDialog(
        u"Způsob vytvoření objednávek :\n\nNové - přepíše původní kaledáře a vytvoří nové\n"
        "Aktualizace - nepřepisuje stávající objednávky, pouze aktualizuje\nStorno - zruší akci"_s,
        TMsgDlgType::Confirmation, {TMsgDlgBtn::Yes, TMsgDlgBtn::No, TMsgDlgBtn::Cancel}, {}, false,
        u"Rozpis objednávek"_s, {u"Nové"_s, u"Aktualizace"_s, u"Storno"_s});
    // Only Yes or No go on. Cancel, or closing the dialog, ends the command without doing
    // anything.
    if (kind.result != mrYes && kind.result != mrNo)
        return;
    const TDialogAnswer scope = ShowDialog(
        u"Vyberte druh rozpisu objednávek :\n\n"
        "Stravník - rozepíše objednávky pouze vybranému strávníkovi\n"
        "Seznam - rozepíše objednávky vybranému seznamu strávníků\n"
        "Všichni - rozpis objednávek všem strávníkům (rychlejší)\nStorno - zruší akci"_s,
        TMsgDlgType::Confirmation,
        {TMsgDlgBtn::Yes, TMsgDlgBtn::No, TMsgDlgBtn::All, TMsgDlgBtn::Cancel}, {}, false,
        u"Druh rozpisu objednávek ..."_s, {u"Strávník"_s, u"Seznam"_s, u"Všichni"_s, u"Storno"_s});
    TSablony::TRequest request;
    request.overwrite = kind.result == mrYes;
    const QDate month = TBoarderList::PeriodDate(Month(), Year());
    request.first = TSablony::MonthFirst(month);
    request.last = TSablony::MonthLast(month);
    // The "Strávník" scope uses the current row, so an empty list ends the command.
    if (scope.result == mrYes) {
        if (!m_list->HasRecords())
            return;
        request.scope = TSablony::TScope::Boarder;
        request.id = m_list->AsInteger(u"Stravnik_Id"_s);
    } else if (scope.result == mrNo) {
        // The boarders the list shows, by their ids.
        request.scope = TSablony::TScope::List;
        // The ids come from every row the list holds, so the current search and period filter
        // decide who is written out. Rows too short for the column are skipped.
        const int column = m_list->FieldIndex(u"Stravnik_Id"_s);
        for (const QVariantList &row : m_list->Rows())
            if (column >= 0 && column < row.size())
                request.boarders << row.at(column).toInt();
    } else if (scope.result == mrAll) {
        request.scope = TSablony::TScope::All;
    } else {
        return;
    }

    TGlobalStatus *status = &m_vars.Status;
    const QString mainSet = m_vars.MainSetFile;
    TSablony::TResult result;
    // The window is disabled while the work runs so no other command can start. The result is read
    // right after Run, so the code relies on Run returning only once the work is done. The lambda
    // captures the locals by reference.
    setEnabled(false);
    TBackgroundWork::Run([&] {
        TSablony sablony(mainSet);
        // Progress is reported from the work and passed to the user interface thread before it
        // touches the status. Empty text clears the status instead of setting it.
        sablony.SetProgress([status](const QString &text, int percent) {
            TBackgroundWork::OnUserInterfaceThread([status, text, percent] {
                if (text.isEmpty()) {
                    status->ClearStatus();
                    return;
                }
                status->SetStatus(text);
                status->SetProgress(percent);
            });
        });
        result = sablony.Run(request);
    });
    setEnabled(true);
    status->ClearStatus();
    // On failure only the message is shown, and nothing is logged.
    if (!result.ok) {
        ShowError(result.message);
        return;
    }
    // The log records the range, formatted as d.M.yyyy, with the counts of inserted and changed
    // orders.
    m_vars.Logger.Log(u"Rozpis objednávek %1 - %2: vloženo %3, změněno %4"_s.arg(
        request.first.toString(u"d.M.yyyy"_s), request.last.toString(u"d.M.yyyy"_s))
                          .arg(result.inserted)
                          .arg(result.changed));
    // A failed split of the subsidised prices is reported separately, after the log line is
    // written.
    if (!result.splitOk)
        ShowError(u"Rozpis dotovaných cen se nezdařil."_s);
}

void TfMainOld::ShowCanteenCalendar()
{
    UpdateActions();
    if (!m_canteenCalendarAction->isEnabled())
        return;
    // The window gets rights, the operator's name and a log callback rather than the objects
    // themselves.
    const TRightsManager &rights = m_vars.Rights;
    TfProvozniKalendar::TContext context;
    context.hasRight = [&rights](int right) { return rights.HasRight(right); };
    context.userName = rights.UserName();
    context.mainSetFile = m_vars.MainSetFile;
    context.log = [this](const QString &line) { m_vars.Logger.Log(line); };
    TfProvozniKalendar window(context, this);
    window.Run();
}

// No right is checked here; the window receives hasRight and the terminal callbacks. The list is
// reloaded afterwards in every case, because orders may have changed.
void TfMainOld::ShowBulkChanges()
{
    const TRightsManager &rights = m_vars.Rights;
    TfZmenaVydejny::TContext context;
    context.mainSetFile = m_vars.MainSetFile;
    context.status = &m_vars.Status;
    context.hasRight = [&rights](int right) { return rights.HasRight(right); };
    TAktualizaceStrav &terminals = m_vars.Terminals;
    context.dataInTerminal = [&terminals] { return terminals.DataInTerminal(); };
    context.heldWeeks = [&terminals](QDate &week1, QDate &week2) {
        return terminals.HeldWeeks(week1, week2);
    };
    context.writeBoarders = [&terminals](const QList<int> &boarders) {
        terminals.WriteChanged(boarders);
    };
    context.log = [this](const QString &line) { m_vars.Logger.Log(line); };
    TfZmenaVydejny window(context, this);
    window.Run();
    LoadList();
}

// The menu window opens at today's date from the canteen clock.
void TfMainOld::ShowMenu()
{
    UpdateActions();
    if (!m_menuAction->isEnabled())
        return;
    const TRightsManager &rights = m_vars.Rights;
    TfJidelnicek::TContext context;
    context.mainSetFile = m_vars.MainSetFile;
    context.status = &m_vars.Status;
    context.hasRight = [&rights](int right) { return rights.HasRight(right); };
    TfJidelnicek window(context, this);
    window.Run(TCanteenClock::Today());
}

// The desk and the operator are passed as callbacks, so the window reads their current values when
// it needs them.
void TfMainOld::ShowBanks()
{
    UpdateActions();
    if (!m_banksAction->isEnabled())
        return;
    TNastaveni &settings = m_vars.Settings;
    const TRightsManager &rights = m_vars.Rights;
    TBankyContext context;
    context.mainSetFile = m_vars.MainSetFile;
    context.pokladnaId = [&settings] { return settings.PokladnaID(); };
    context.userId = [&rights] { return int(rights.UserId()); };
    context.bezDotace = [&settings] { return settings.BezDotace(); };
    context.status = &m_vars.Status;
    TfBanky window(context, this);
    window.Run();
}

void TfMainOld::ShowInvoices()
{
    UpdateActions();
    if (!m_invoicesAction->isEnabled())
        return;
    const TRightsManager &rights = m_vars.Rights;
    TFakturyContext context;
    context.mainSetFile = m_vars.MainSetFile;
    context.localSetFile = m_vars.LocalSetFile;
    context.hasRight = [&rights](int right) { return rights.HasRight(right); };
    context.userId = [&rights] { return int(rights.UserId()); };
    context.userName = [&rights] { return rights.UserName(); };
    // The posting date is m_started, a value held by this window, not the date this dialog is
    // opened.
    context.postingDate = m_started;
    context.status = &m_vars.Status;
    TFormFaktury window(context, this);
    window.Run();
}

void TfMainOld::ShowImports()
{
    UpdateActions();
    if (!m_importsAction->isEnabled())
        return;
    CreateImportWindow();
    m_importWindow->Run();
}

// The import window is created once and kept. listChanged reloads the grid after an import changes
// the boarders.
void TfMainOld::CreateImportWindow()
{
    if (m_importWindow)
        return;
    const TRightsManager &rights = m_vars.Rights;
    TImportContext context;
    context.mainSetFile = m_vars.MainSetFile;
    context.userId = [&rights] { return int(rights.UserId()); };
    context.deskId = [this] { return m_vars.Settings.PokladnaID(); };
    context.status = &m_vars.Status;
    context.listChanged = [this] { LoadList(); };
    context.log = [this](const QString &line) { m_vars.Logger.Log(line); };
    m_importWindow = new TfImport(context, this);
}

void TfMainOld::ShowDeductions()
{
    // No right is checked here; the window gets only the settings callbacks, the status and the
    // logger.
    TNastaveni &settings = m_vars.Settings;
    TLogger &logger = m_vars.Logger;
    TFormSrazky::TContext context;
    context.mainSetFile = m_vars.MainSetFile;
    context.pokladnaId = [&settings] { return settings.PokladnaID(); };
    context.bezDotace = [&settings] { return settings.BezDotace(); };
    context.status = &m_vars.Status;
    context.log = [&logger](const QString &text) { logger.Log(text); };
    TFormSrazky window(context, this);
    window.Run();
}

void TfMainOld::ShowJournal()
{
    UpdateActions();
    if (!m_journalAction->isEnabled())
        return;
    const TRightsManager &rights = m_vars.Rights;
    // The journal shares PaymentContext with the payment dialog, so receipts print the same way.
    TFormPlatebniDenik window(PaymentContext(),
                              [&rights](int right) { return rights.HasRight(right); }, this);
    window.Run();
}

void TfMainOld::ShowReports()
{
    UpdateActions();
    if (!m_reportsAction->isEnabled())
        return;
    TNastaveni &settings = m_vars.Settings;
    TAktualizaceStrav &terminals = m_vars.Terminals;
    // The status is set before the window is built and cleared before its lists are filled.
    m_vars.Status.SetStatus(u"Probíhá otevírání tiskových sestav..."_s);
    TFormPrintContext context;
    context.mainSetFile = m_vars.MainSetFile;
    context.bezDotace = [&settings] { return settings.BezDotace(); };
    context.status = &m_vars.Status;
    context.operatorName = m_vars.Rights.UserName();
    // The four Tarmo values come from the ini file, with the given fallbacks: 50, 22.5, 1 and 1.
    context.tarmo.base = ReadSetIniFloat(u"Tarmo"_s, u"Castka"_s, 50);
    context.tarmo.subsidy = ReadSetIniFloat(u"Tarmo"_s, u"Dot"_s, 22.5);
    context.tarmo.negativeMode = ReadSetIniInteger(u"Tarmo"_s, u"Neg"_s, 1);
    context.tarmo.positiveMode = ReadSetIniInteger(u"Tarmo"_s, u"Pos"_s, 1);
    context.dataInTerminal = [&terminals] { return terminals.DataInTerminal(); };
    context.updateFromTerminal = [&terminals] { return terminals.Update(); };
    context.closedDays = &TCanteenCalendar::ClosedDays;
    // A new window each time, its lists filled afresh.
    TFormPrint window(context, this);
    m_vars.Status.ClearStatus();
    window.FillLists();
    window.exec();
}

void TfMainOld::ShowMealCountExport()
{
    UpdateActions();
    if (!m_mealCountsAction->isEnabled())
        return;
    TfExportPoctu window(m_vars.MainSetFile, &m_vars.Status, this);
    window.exec();
}

// A new context is built on each call. Its callbacks read the settings and rights at the moment
// they are called. On the first call while no generator is registered, this window's generator is
// made and registered; the destructor unregisters it.
TPaymentContext TfMainOld::PaymentContext()
{
    TNastaveni &settings = m_vars.Settings;
    const TRightsManager &rights = m_vars.Rights;
    TPaymentContext context;
    context.mainSetFile = m_vars.MainSetFile;
    context.bezDotace = [&settings] { return settings.BezDotace(); };
    context.pokladnaId = [&settings] { return settings.PokladnaID(); };
    context.userId = [&rights] { return int(rights.UserId()); };
    context.userName = [&rights] { return rights.UserName(); };
    context.nenabizetZpPl = [&settings] { return settings.NenabizetZpPl(); };
    context.autoUctenka = [&settings] { return settings.AutoUctenka(); };
    context.setAutoUctenka = [&settings](bool on) { settings.SetAutoUctenka(on); };
    context.logger = &m_vars.Logger;
    context.paragonTiskEnabled = [&settings] { return settings.ParagonTiskEnabled(); };
    context.paragonTisk = [&settings] { return settings.ParagonTisk(); };
    context.centralUcet = [&settings] { return settings.CentralUcet(); };
    context.paragonPodporaDiak = [&settings] { return settings.ParagonPodporaDiak(); };
    context.uctenkaText = [&settings] { return settings.UctenkaText(); };
    context.status = &m_vars.Status;
    // The payment dialog, the boarder window and the journal print through this one entry.
    context.printReceipt = [this](qint64 paymentId) {
        // A receipt builds a fresh context when it prints and is parented to the open modal
        // window, whether that is the payment dialog, the boarder window or the journal.
        QWidget *parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                            : this;
        return TTiskDokladu(PaymentContext(), parent).PrintReceipt(paymentId);
    };
    TAktualizaceStrav &terminals = m_vars.Terminals;
    context.readTerminals = [&terminals](int boarderId) { terminals.ReadBoarder(boarderId); };
    context.writeTerminals = [&terminals](int boarderId) { terminals.WriteBoarder(boarderId); };
    if (!TGenerator::Program()) {
        m_generator = std::make_unique<TGenerator>(TGenerator::TContext{
            context.pokladnaId, context.userName, context.userId, context.mainSetFile});
        TGenerator::SetProgram(m_generator.get());
    }
    return context;
}

// Made on first use and reused, with the context taken at that moment.
TFormZapisPlatby *TfMainOld::PaymentDialog()
{
    if (!m_paymentDialog)
        m_paymentDialog = new TFormZapisPlatby(PaymentContext(), this);
    return m_paymentDialog;
}

void TfMainOld::EnterPayment()
{
    // The search box is closed first so it cannot keep the focus behind the dialog. The action
    // check then requires the right and at least one row.
    HideIncrementalSearch();
    UpdateActions();
    if (!m_paymentAction->isEnabled())
        return;
    PaymentDialog()->ShowModal(m_list->AsInteger(u"Stravnik_Id"_s));
}

// The shared boarder record is filled from the current row for the boarder window and cleared
// afterwards, so no stale boarder stays behind. A null default serving point becomes 1.
void TfMainOld::OpenBoarder()
{
    HideIncrementalSearch();
    if (!m_list->Active() || !m_list->HasRecords()) {
        ShowInfo(u"Nenalezen žádný záznam"_s);
        return;
    }
    TStravnik &boarder = m_vars.Stravnik;
    boarder.boarderId = m_list->AsInteger(u"Stravnik_Id"_s);
    boarder.periodId = m_list->AsInteger(u"Stravnici_Id"_s);
    boarder.periodDate = TBoarderList::PeriodDate(Month(), Year());
    boarder.servingPoint = m_list->IsNull(u"defaultVydejna"_s) ? 1 : m_list->AsInteger(u"defaultVydejna"_s);
    boarder.chipCode = m_list->AsString(u"CipKod"_s);
    BoarderWindow()->ShowModal(boarder);
    boarder.Clear();
}

// A boarderId of 0 or less means creation failed, and nothing more is done. On success the new
// period row is kept before the reload, so the grid selects it. The boarder window then opens at
// once with the new ids and the start date from the dialog.
void TfMainOld::AddBoarder()
{
    UpdateActions();
    if (!m_addBoarderAction->isEnabled())
        return;
    TFormInsert dialog(this);
    dialog.Prepare();
    if (dialog.exec() != QDialog::Accepted)
        return;
    const TBoarderRecords::TNewBoarder created =
        TBoarderRecords::Create(dialog.Surname(), dialog.FirstName(), dialog.From());
    if (created.boarderId <= 0)
        return;
    m_keepPeriod = created.periodId;
    LoadList();
    TStravnik &boarder = m_vars.Stravnik;
    boarder.Clear();
    boarder.boarderId = created.boarderId;
    boarder.periodId = created.periodId;
    boarder.periodDate = dialog.From();
    BoarderWindow()->ShowModal(boarder);
    boarder.Clear();
}

// Deletes the current boarder with his whole history after a warning. The action check covers the
// right and the grid's focus, and there must be a current row.
void TfMainOld::DeleteBoarder()
{
    UpdateActions();
    if (!m_deleteBoarderAction->isEnabled() || !m_list->HasRecords())
        return;
    const int boarderId = m_list->AsInteger(u"Stravnik_Id"_s);
    // The question names whom it deletes and Enter answers "Ne": the deletion cannot be undone.
    const QString who = u"%1 %2 (ID %3)"_s.arg(m_list->AsString(u"StravnikPrijmeni"_s),
                                              m_list->AsString(u"StravnikJmeno"_s))
                            .arg(boarderId);
    const TDialogAnswer answer = ShowDialog(
        u"Odstranit strávníka %1 z databází včetně historie ?\nTato funkce provede nenávratnou operaci,\n"
        "která zruší označeného strávníka včetně jeho historie !!!"_s.arg(who.simplified()),
        TMsgDlgType::Warning, {TMsgDlgBtn::Yes, TMsgDlgBtn::No}, {}, false, u"Mazání strávníka"_s,
        {}, 1);
    if (answer.result != mrYes)
        return;
    // His chips stay with the terminals until it is clear that he may go.
    const std::optional<QString> owned = TBoarderRecords::DeleteRefusal(boarderId);
    // DeleteRefusal has three outcomes. No value ends the command silently, a non-empty text is
    // the reason shown to the operator, and an empty text lets the deletion go on.
    if (!owned)
        return;
    if (!owned->isEmpty()) {
        ShowWarning(*owned);
        return;
    }
    Chips().WithdrawBoarder(boarderId); // the terminals must refuse his chips from now on
    m_vars.Status.SetStatus(u"Mázání strávníka včetně historie..."_s);
    // The list is reloaded and the success is shown only when the deletion reports success; the
    // status is cleared either way.
    const bool deleted = TBoarderRecords::DeleteWithHistory(boarderId, m_vars.Rights.UserName(),
                                                            &m_vars.Logger);
    m_vars.Status.ClearStatus();
    if (!deleted)
        return;
    LoadList();
    ShowInfo(u"Strávník odstraněn."_s);
}

bool TfMainOld::ReaderKey(QObject *watched, QKeyEvent *key)
{
    // Every key once, where it arrives first: the control of this window that has the focus
    // (the window itself when none has). Keys of other windows, and a key passed on to the
    // parents of its control, are not the reader's.
    QWidget *target = focusWidget() ? focusWidget() : this;
    // The application filter sees the same key at every object it passes through. Only the focus
    // widget, or the window when no widget has the focus, counts, and repeated keys from a held
    // key are ignored. The return value tells eventFilter to swallow keys the reader took.
    if (watched != target || key->isAutoRepeat())
        return false;
    const bool reading = m_reader.Key(key->key(), key->text(), key->nativeScanCode());
    // A finished code is handled at once, inside the key event that completed it.
    if (m_reader.Complete())
        ChipRead();
    return reading;
}

// A positive result is a boarder id: the list is moved to that boarder, the attempt is logged with
// the row the list stands on, and a warning follows when the boarder is not found. A free chip or
// an unknown code is offered to the selected row's period instead. Other results are ignored.
void TfMainOld::ChipRead()
{
    HideIncrementalSearch();
    const int result = m_reader.Result();
    if (result > 0) {
        m_vars.Status.SetStatus(FormatText(u"Hledání strávníka ID %0:d"_s, {result}));
        // found and rows are both false when the list is inactive. The log then holds empty names
        // and zero ids next to the searched id and code.
        const bool found = m_list->Active() && m_list->Locate(u"Stravnik_Id"_s, result);
        const bool rows = m_list->Active() && m_list->HasRecords();
        m_vars.Logger.Log(FormatText(
            u"Hledani stravnika cteckou Nalezen - (Str : %0:s, ID : %1:d, Kod : %2:s, ID : %3:d) "
            "Hledan - (IDStr : %4:d, Kod : %5:s)"_s,
            {rows ? m_list->AsStringDef(u"StravnikPrijmeni"_s) + u" "_s
                        + m_list->AsStringDef(u"StravnikJmeno"_s)
                  : QString(),
             rows ? m_list->AsIntegerDef(u"Stravnik_Id"_s) : 0,
             rows ? m_list->AsStringDef(u"CipKod"_s) : QString(),
             rows ? m_list->AsIntegerDef(u"Cip_id"_s) : 0, result, m_reader.Code()}));
        m_vars.Status.ClearStatus();
        if (!found)
            ShowWarning(u"Hledaný strávník nebyl nalezen !!!\nZkuste přiložit čip znovu."_s);
        return;
    }
    // A chip without a boarder, or an unknown code, is offered to the selected period.
    if (!m_list->Active() || !m_list->HasRecords()
        || (result != TKlavCtecka::FreeChip && result != TKlavCtecka::UnknownCode))
        return;
    // A free chip is offered with the selected boarder's name, and an unknown code with the code
    // as read. Only an assignment reloads the list.
    const int periodId = m_list->AsInteger(u"Stravnici_Id"_s);
    TCipy::TOffer offer = TCipy::TOffer::Declined;
    if (result == TKlavCtecka::FreeChip) {
        const QString name = m_list->AsStringDef(u"StravnikPrijmeni"_s) + u" "_s
                             + m_list->AsStringDef(u"StravnikJmeno"_s);
        offer = Chips().OfferChip(periodId, name, m_reader.CipId());
    } else {
        offer = Chips().OfferCode(periodId, m_reader.Code());
    }
    if (offer == TCipy::TOffer::Assigned)
        ReloadSameRow();
}

// Keeps the current period row so the reload returns to it. With no row, the list reloads without
// one.
void TfMainOld::ReloadSameRow()
{
    if (m_list->Active() && m_list->HasRecords())
        m_keepPeriod = m_list->AsInteger(u"Stravnici_Id"_s);
    LoadList();
}

// The chip handler is made once and registered as the program's instance. The boarder window and
// the chip list use it, and the destructor unregisters it.
TCipy &TfMainOld::Chips()
{
    if (!m_cipy) {
        TNastaveni &settings = m_vars.Settings;
        TCipyContext context;
        context.mainSetFile = m_vars.MainSetFile;
        context.terminals = &m_vars.Terminals;
        context.status = &m_vars.Status;
        context.neblokovatCip = [&settings] { return settings.NeblokovatCip(); };
        context.openZadaniPoradCisla = [&settings] { return settings.OpenZadaniPoradCisla(); };
        context.openPlatbaCip = [&settings] { return settings.OpenPlatbaCip(); };
        // The chip deposit is a payment like any other: only with the payment entry right.
        context.chipDeposit = [this](int boarderId) {
            // A chip deposit opens the payment dialog in its deposit form, and only with the
            // payment entry right; without it nothing happens.
            if (m_vars.Rights.HasRight(Right::PaymentEntry))
                PaymentDialog()->ShowModal(boarderId, true);
        };
        context.listChanged = [this] { ReloadSameRow(); };
        context.logger = &m_vars.Logger;
        context.hasRight = [this](int right) { return m_vars.Rights.HasRight(right); };
        m_cipy = std::make_unique<TCipy>(context);
        TCipy::SetProgram(m_cipy.get());
    }
    return *m_cipy;
}

// The chip list is made on first use and shares the program's chip handler.
TFormCipy *TfMainOld::ChipList()
{
    if (!m_chipList) {
        const TRightsManager &rights = m_vars.Rights;
        m_chipList = new TFormCipy(
            Chips(), [&rights](int right) { return rights.HasRight(right); }, this);
    }
    return m_chipList;
}

// The search box is closed and the rights rechecked before the chip of the current boarder is
// blocked.
void TfMainOld::BlockChip()
{
    HideIncrementalSearch();
    UpdateActions();
    if (m_blockChipAction->isEnabled())
        Chips().Block(m_list->AsInteger(u"Stravnik_Id"_s));
}

void TfMainOld::UnblockChip()
{
    HideIncrementalSearch();
    UpdateActions();
    if (m_unblockChipAction->isEnabled())
        Chips().Unblock(m_list->AsInteger(u"Stravnik_Id"_s));
}

void TfMainOld::AssignFreeChip()
{
    HideIncrementalSearch();
    UpdateActions();
    if (!m_assignChipAction->isEnabled())
        return;
    // The chip list opens for the current period row. Afterwards that row is kept and the list
    // reloaded, so the grid returns to it.
    const int periodId = m_list->AsInteger(u"Stravnici_Id"_s);
    ChipList()->ShowModal(periodId);
    // Chips edited in the list show in the main list too.
    m_keepPeriod = periodId;
    LoadList();
}

// Taking a chip back needs both the boarder id and the period row of the current line.
void TfMainOld::TakeBackChip()
{
    HideIncrementalSearch();
    UpdateActions();
    if (m_takeBackChipAction->isEnabled())
        Chips().TakeBack(m_list->AsInteger(u"Stravnik_Id"_s), m_list->AsInteger(u"Stravnici_Id"_s));
}

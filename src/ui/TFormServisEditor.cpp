/*
 * A service window for running SQL straight against the program's database, plus a few canned
 * repairs. Its four pages are the SQL editor, a list of the program's own open datasets, special
 * repairs with a date range, and chip repair with a window-opacity slider. Editor statements go to
 * a TServisWorker that is created lazily on the program's connection and holds its own
 * transaction. Its signals (Finished, TransactionEnded, Progress and others) drive the busy state,
 * the result grid and the pending-changes row. Repairs and bulk jobs run through TBackgroundWork
 * between SetBusy calls and are refused while the worker still holds uncommitted rows. Closing is
 * refused while a statement runs; with pending changes it first commits or rolls back, then closes
 * once the transaction has ended.
 */
#include "TFormServisEditor.h"

#include "base/TCanteenClock.h"
#include "TFormServisEditorModel.h"
#include "app/TMainVars.h"
#include "app/TServisClipboard.h"
#include "app/TServisRepairs.h"
#include "app/TSqlScript.h"
#include "app/TServisWorker.h"
#include "base/TDialogs.h"
#include "data/TADOQueryX.h"
#include "data/TBackgroundWork.h"
#include "data/TDbConnection.h"
#include "data/TFormat.h"
#include "data/TLiveQueries.h"
#include "data/TQueryModel.h"
#include "data/SqlRoutines.h"
#include "orders/TObdobi.h"
#include "schema/TStrukturaDB.h"
#include "platform/WindowOpacity.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A canned check statement: `name` is what the "Servisní funkce" combo shows, and `statement`
// replaces the whole editor text when it is inserted.
struct TServisFunction
{
    QString name;
    QString statement;
};

// Built once on first call and kept for the program's lifetime. The order of the entries is what
// BuildEditorPage relies on: the combo index it reads is used as the index into this list. The
// payment entry ends in "Platba_Id = " with no number, so the operator must finish the statement
// before running it.
const QList<TServisFunction> &ServisFunctions()
{
    static const QList<TServisFunction> functions = {
        {u"Platby - Zobrazení nulových plateb."_s, u"SELECT * FROM tplatby WHERE Castka = 0"_s},
        {u"Objednavky - Kontrola datumů objednávek"_s,
         u"SELECT * FROM tobjednavky WHERE Datum IS NULL"_s},
        {u"Platby - Kontrola plateb s nulovým datem"_s,
         u"SELECT tp.Platba_Id, CONCAT(ts.StravnikJmeno, ' ', ts.StravnikPrijmeni) AS Jmeno,\n"
         "  UPPER(tp.DatumPlatby) AS Datum, tp.Stravnik_Id, tp.Castka\n"
         "FROM tstravnici AS t\n"
         "LEFT JOIN tstravnicistat AS ts ON (t.Stravnik_Id = ts.Stravnik_Id)\n"
         "LEFT JOIN tplatby AS tp ON (t.Stravnik_Id = tp.Stravnik_Id)\n"
         "WHERE tp.DatumPlatby = '0000-00-00'"_s},
        {u"Objednavky - Kontrola objednávek - správnost chodů vzhledem ke strávníkovi"_s,
         u"SELECT CONCAT(ts.StravnikPrijmeni, ' ', ts.StravnikJmeno) AS StravJm, tch.ChodTxt,\n"
         "  o.Objednavka_Id, o.Stravnik_Id, o.Chod_Id, o.Datum, o.Kusu\n"
         "FROM tobjednavky AS o\n"
         "JOIN tstravnici AS t ON (t.Stravnik_Id = o.Stravnik_Id AND o.Datum >= t.PlatnostOd\n"
         "  AND (t.PlatnostDo IS NULL OR t.PlatnostDo = '0000-00-00' OR o.Datum <= t.PlatnostDo))\n"
         "JOIN tstravnicistat AS ts ON (ts.Stravnik_Id = o.Stravnik_Id)\n"
         "LEFT JOIN tchody AS tch ON (tch.Chod_Id = o.Chod_Id)\n"
         "LEFT JOIN tcenik AS TCen ON (TCen.Kategorie_Id = t.Kategorie_Id AND TCen.Chod_Id = o.Chod_Id\n"
         "  AND TCen.PlatnostCenyOd <= o.Datum AND (TCen.PlatnostCenyDo IS NULL\n"
         "  OR TCen.PlatnostCenyDo = '0000-00-00' OR TCen.PlatnostCenyDo >= o.Datum))\n"
         "WHERE TCen.Chod_Id IS NULL\n"
         "ORDER BY ts.StravnikPrijmeni, tch.Poradi, o.Datum"_s},
        // A payment is deleted in the payment journal (or "velimo journal delete"), which keeps
        // a document's payments and closed days; the editor shows what it belongs to.
        {u"Platby - Platba a její doklad číslo : ----"_s,
         u"SELECT Platba_Id, Stravnik_Id, DatumPlatby, Castka, ZpusobPlatby_Id, Pokladna_id,\n"
         "  Doklad, Doklad_Id, Storno_Id, Zapsal\n"
         "FROM tplatby WHERE Platba_Id = "_s},
        {u"Objednavky - prevod poctu do skladu"_s,
         u"SELECT t.Kategorie_Id, o.Chod_Id, o.Datum, SUM(o.Kusu) AS Kusu, c.KatSpotr, c.koef_ksk,\n"
         "  c.Stredisko_Id, c.FNVcetneDPH, c.Norm_id, c.PlatnostCenyOd, c.PlatnostCenyDo\n"
         "FROM tobjednavky AS o\n"
         "JOIN tstravnici AS t ON (t.Stravnik_Id = o.Stravnik_Id AND o.Datum >= t.PlatnostOd\n"
         "  AND (t.PlatnostDo IS NULL OR t.PlatnostDo = '0000-00-00' OR o.Datum <= t.PlatnostDo))\n"
         "LEFT JOIN tcenik AS c ON (c.Kategorie_Id = t.Kategorie_Id AND c.Chod_Id = o.Chod_Id\n"
         "  AND c.PlatnostCenyOd <= o.Datum AND (c.PlatnostCenyDo IS NULL\n"
         "  OR c.PlatnostCenyDo = '0000-00-00' OR c.PlatnostCenyDo >= o.Datum))\n"
         "WHERE o.Datum BETWEEN 'yy-mm-dd' AND 'yy-mm-dd' AND o.Kusu <> 0\n"
         "GROUP BY t.Kategorie_Id, o.Chod_Id, o.Datum"_s},
    };
    // The same list object is returned on every call, so the index taken from the combo stays
    // valid for as long as the combo is not refilled.
    return functions;
}

// Creates the button without a parent; the layout it is added to later reparents it to the page.
// An empty key sequence (the default) leaves the button without a shortcut.
QPushButton *Button(const QString &text, QKeySequence key = {})
{
    auto *button = new QPushButton(text);
    if (!key.isEmpty())
        button->setShortcut(key);
    return button;
}

} // namespace

TFormServisEditor::TFormServisEditor(TMainVars &vars, QWidget *parent)
    : QDialog(parent)
    , m_vars(vars)
{
    setWindowTitle(u"Servis editor"_s);
    // Kept above other windows, with a maximise and a close button but no minimise button.
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(960, 680);
    // The tab widget must exist before the Build*Page calls, because each of them ends by adding
    // its page to m_pages.
    m_pages = new QTabWidget;
    BuildEditorPage();
    BuildQueriesPage();
    BuildSpecialsPage();
    BuildTerminalPage();
    // The status bar is created after the pages, but it is only used by SetBusy and Progress,
    // which cannot run before the constructor returns.
    m_status = new QStatusBar;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_status);
    // No worker exists yet, so this hides the pending labels and disables Potvrdit and Vrátit
    // until a statement leaves open changes.
    UpdatePending();
}

TFormServisEditor::~TFormServisEditor() = default;

// Builds the editor page: pickers that insert text into the editor, the editor above the result
// grid, the run and transaction buttons, the pending-changes row, and the per-row command bar.
void TFormServisEditor::BuildEditorPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *picks = new QGridLayout;
    m_commands = new QComboBox;
    // Each entry ends with a space, so inserting several in a row leaves the words apart.
    m_commands->addItems({u"SELECT "_s, u"UPDATE "_s, u"INSERT "_s, u"DELETE "_s});
    m_tables = new QComboBox;
    m_phrases = new QComboBox;
    m_phrases->addItems({u"SELECT * FROM "_s, u"INSERT INTO "_s, u"UPDATE "_s, u"DELETE FROM "_s,
                         u"WHERE "_s, u"LEFT JOIN "_s, u"ON(  =  ) "_s, u"AS "_s, u"ORDER BY "_s,
                         u"LIMIT "_s, u"DISTINCT "_s, u"GROUP BY "_s, u"TRUNCATE TABLE"_s});
    m_functions = new QComboBox;
    // The long names of the check statements must not widen the window past 1024 × 768.
    for (QComboBox *box : {m_commands, m_tables, m_phrases, m_functions}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(16);
    }
    // Names are added in list order, so the combo index equals the index into ServisFunctions()
    // used by the "Vložit funkci" handler below.
    for (const TServisFunction &function : ServisFunctions())
        m_functions->addItem(function.name);
    auto *insertCommand = Button(u"Vložit příkaz"_s, Qt::Key_F1);
    auto *insertTable = Button(u"Vložit tabulku"_s, Qt::Key_F2);
    auto *insertPhrase = Button(u"Vložit frázi"_s, Qt::Key_F3);
    auto *insertFunction = Button(u"Vložit funkci"_s, Qt::Key_F4);
    picks->addWidget(new QLabel(u"SQL příkaz :"_s), 0, 0);
    picks->addWidget(m_commands, 0, 1);
    picks->addWidget(insertCommand, 0, 2);
    picks->addWidget(new QLabel(u"Tabulka :"_s), 0, 3);
    picks->addWidget(m_tables, 0, 4);
    picks->addWidget(insertTable, 0, 5);
    picks->addWidget(new QLabel(u"Fráze :"_s), 1, 0);
    picks->addWidget(m_phrases, 1, 1);
    picks->addWidget(insertPhrase, 1, 2);
    picks->addWidget(new QLabel(u" Servisní funkce "_s), 1, 3);
    picks->addWidget(m_functions, 1, 4);
    picks->addWidget(insertFunction, 1, 5);
    picks->setColumnStretch(4, 1);
    layout->addLayout(picks);
    connect(insertCommand, &QPushButton::clicked, this,
            [this] { InsertAtCaret(m_commands->currentText()); });
    connect(insertTable, &QPushButton::clicked, this,
            [this] { InsertAtCaret(m_tables->currentText()); });
    connect(insertPhrase, &QPushButton::clicked, this,
            [this] { InsertAtCaret(m_phrases->currentText()); });
    // Unlike the other three pickers, this one replaces the whole editor text instead of inserting
    // at the caret. The index is -1 only when the combo is empty, so the check avoids an
    // out-of-range at().
    connect(insertFunction, &QPushButton::clicked, this, [this] {
        const int index = m_functions->currentIndex();
        if (index >= 0)
            m_editor->setPlainText(ServisFunctions().at(index).statement);
    });

    auto *splitter = new QSplitter(Qt::Vertical);
    m_editor = new QPlainTextEdit;
    m_editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    splitter->addWidget(m_editor);
    // Parented to the dialog, so it lives as long as the window; Finished refills it through
    // SetResult after each run that has a result.
    m_model = new TFormServisEditorModel(this);
    m_grid = new QTableView;
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    splitter->addWidget(m_grid);
    // The grid gets twice the editor's share of any extra height.
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);

    auto *run = new QHBoxLayout;
    auto *show = Button(u"Zobrazit (F5)"_s, Qt::Key_F5);
    auto *execute = Button(u"Provést (F6)"_s, Qt::Key_F6);
    // Přerušit is deliberately not among m_runButtons: SetBusy enables it only while a statement
    // runs, the opposite of the others.
    m_cancel = Button(u"Přerušit"_s);
    m_commit = Button(u"Potvrdit změny"_s);
    m_rollback = Button(u"Vrátit změny"_s);
    auto *close = Button(u"Zavřít"_s, Qt::Key_Escape);
    m_result = new QLabel;
    // Each pointer is cast because an initializer list of mixed button and label pointers cannot
    // deduce a single element type.
    for (QWidget *w : {static_cast<QWidget *>(show), static_cast<QWidget *>(execute),
                       static_cast<QWidget *>(m_cancel), static_cast<QWidget *>(m_result)})
        run->addWidget(w);
    run->addStretch();
    run->addWidget(m_commit);
    run->addWidget(m_rollback);
    run->addWidget(close);
    layout->addLayout(run);
    // These two labels stay hidden unless UpdatePending finds an open transaction on the worker.
    // The red warning is there because other seats block on the rows that transaction holds.
    m_pending = new QLabel;
    m_pendingWarning = new QLabel(u"Ostatní pracoviště čekají na změněné řádky, dokud změny "
                                  "nepotvrdíte nebo nevrátíte."_s);
    m_pendingWarning->setStyleSheet(u"color: #b00000"_s);
    auto *pendingRow = new QHBoxLayout;
    pendingRow->addWidget(m_pending);
    pendingRow->addWidget(m_pendingWarning, 1);
    layout->addLayout(pendingRow);

    auto *bulk = new QHBoxLayout;
    m_template = new QComboBox;
    m_template->setEditable(true);
    // The template's text and the index of the column picked in m_field are handed as they are to
    // the worker's ExecuteForEachRow.
    m_template->addItems({u"DELETE FROM tobjednavky WHERE Objednavka_Id = %0:s"_s,
                          u"INSERT INTO"_s, u"UPDATE"_s});
    m_template->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_template->setMinimumContentsLength(30);
    // A statement longer than the field reads from its start: its command is what matters.
    m_template->lineEdit()->setCursorPosition(0);
    // Filled from the result's field names by Finished, with the first field selected. It stays
    // empty, with index -1, until a result arrives, which is what RunForEachRow checks.
    m_field = new QComboBox;
    m_field->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_field->setMinimumContentsLength(12);
    auto *runEach = Button(u"Spustit"_s);
    auto *insert = Button(u"Kopie jako INSERT"_s);
    auto *copy = Button(u"Kopie sloupce"_s);
    bulk->addWidget(new QLabel(u"Příkaz pro každý řádek :"_s));
    bulk->addWidget(m_template, 1);
    bulk->addWidget(m_field);
    bulk->addWidget(runEach);
    bulk->addWidget(insert);
    bulk->addWidget(copy);
    layout->addLayout(bulk);

    // Disabled and re-enabled together by SetBusy. Commit and rollback are listed too, so they are
    // blocked while any statement runs; UpdatePending then narrows them to "pending and not busy".
    m_runButtons = {show, execute, runEach, m_commit, m_rollback};
    connect(show, &QPushButton::clicked, this, &TFormServisEditor::ShowStatements);
    connect(execute, &QPushButton::clicked, this, &TFormServisEditor::ExecuteStatements);
    connect(m_cancel, &QPushButton::clicked, this, &TFormServisEditor::Cancel);
    connect(m_commit, &QPushButton::clicked, this, &TFormServisEditor::CommitChanges);
    connect(m_rollback, &QPushButton::clicked, this, &TFormServisEditor::RollbackChanges);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(runEach, &QPushButton::clicked, this, &TFormServisEditor::RunForEachRow);
    connect(insert, &QPushButton::clicked, this, &TFormServisEditor::CopyInsert);
    connect(copy, &QPushButton::clicked, this, &TFormServisEditor::CopyColumn);
    // Starts disabled, matching the idle state that SetBusy(false) would set.
    m_cancel->setEnabled(false);
    m_pages->addTab(page, u"Editor SQL"_s);
}

// Builds the page listing every dataset of the program found by TLiveQueries. It shows the
// selected dataset's SQL and rows, and can reopen the dataset with its own text or with the edited
// text, or close it.
void TFormServisEditor::BuildQueriesPage()
{
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    m_queries = new QListWidget;
    m_queries->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *refresh = Button(u"Obnovit"_s);
    left->addWidget(m_queries, 1);
    left->addWidget(refresh);
    layout->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    m_queryText = new QPlainTextEdit;
    auto *buttons = new QHBoxLayout;
    auto *useSql = Button(u"Použít SQL"_s);
    auto *open = Button(u"Otevřít"_s);
    buttons->addWidget(useSql);
    buttons->addWidget(open);
    buttons->addStretch();
    m_queryGrid = new QTableView;
    right->addWidget(m_queryText);
    right->addLayout(buttons);
    right->addWidget(m_queryGrid, 2);
    layout->addLayout(right, 2);

    // Changed is ignored while the window is hidden; showEvent refreshes the list anyway when the
    // window appears.
    m_live = new TLiveQueries(this);
    connect(m_live, &TLiveQueries::Changed, this, [this] {
        if (isVisible())
            RefreshQueries();
    });
    connect(refresh, &QPushButton::clicked, this, &TFormServisEditor::RefreshQueries);
    // Each list item stores a QPointer, so a dataset destroyed since the last refresh yields null
    // here instead of a dangling pointer.
    const auto selected = [this]() -> TADOQueryX * {
        QListWidgetItem *item = m_queries->currentItem();
        return item ? item->data(Qt::UserRole).value<QPointer<TADOQueryX>>().data() : nullptr;
    };
    // The previous grid model is deleted before a new one is made for the selected dataset. With
    // no dataset the grid is given a null model and shows nothing.
    connect(m_queries, &QListWidget::currentRowChanged, this, [this, selected] {
        TADOQueryX *query = selected();
        m_queryText->setPlainText(query ? query->SQL() : QString());
        delete m_queryModel;
        m_queryModel = query ? new TQueryModel(query, this) : nullptr;
        m_queryGrid->setModel(m_queryModel);
    });
    // The program's own queries run on this thread: only reading statements are let through.
    const auto openSelected = [this, selected](bool useText) {
        TADOQueryX *query = selected();
        if (!query)
            return;
        const QString text = useText ? m_queryText->toPlainText() : query->SQL();
        const QStringList statements = TSqlScript::Split(text);
        // Exactly one reading statement is allowed. For example "SELECT 1; SELECT 2" splits into
        // two and is refused, just as a single UPDATE is.
        if (statements.size() != 1
            || TSqlScript::Classify(statements.first()) != TStatementKind::Reading) {
            ShowError(u"Příkaz mění data, použijte Provést (F6)."_s);
            return;
        }
        // Only "Použít SQL" replaces the dataset's SQL; "Otevřít" reopens it with the SQL it
        // already had.
        if (useText)
            query->SetSQL(text);
        query->Open();
        // Refreshed so the item's colour and line text show the new open state.
        RefreshQueries();
    };
    connect(useSql, &QPushButton::clicked, this, [openSelected] { openSelected(true); });
    connect(open, &QPushButton::clicked, this, [openSelected] { openSelected(false); });
    connect(m_queries, &QWidget::customContextMenuRequested, this,
            [this, selected](const QPoint &pos) {
                QMenu menu(this);
                QAction *close = menu.addAction(u"Zavřít"_s);
                // exec returns the action chosen, or null when the menu is dismissed, so only
                // picking Zavřít closes the dataset.
                if (menu.exec(m_queries->viewport()->mapToGlobal(pos)) == close) {
                    if (TADOQueryX *query = selected())
                        query->Close();
                    RefreshQueries();
                }
            });
    m_pages->addTab(page, u"Datové sady"_s);
}

// Builds the special-repairs page: emptying the tables, duplicate orders, login names, template
// serving points, and writing out orders or rebuilding the day list over the from–to dates.
void TFormServisEditor::BuildSpecialsPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *duplicates = Button(u"Duplicita strav v importu"_s);
    auto *logins = Button(u"Přihlašovací jména bez diakritiky"_s);
    auto *emptyAll = Button(u"Vyprázdnit tabulky"_s);
    auto *templates = Button(u"Aktualizace šablon – výdejna podle výchozí výdejny strávníka"_s);
    // The range starts at today and ends a week later, using the canteen's clock and not the
    // system date.
    m_specialFrom = new QDateEdit(TCanteenClock::Today());
    m_specialTo = new QDateEdit(TCanteenClock::Today().addDays(7));
    for (QDateEdit *edit : {m_specialFrom, m_specialTo}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(u"d.M.yyyy"_s);
    }
    auto *period = Button(u"Rozpis období od–do"_s);
    auto *dayList = Button(u"Rozpis týdenních šablon od–do"_s);
    layout->addWidget(emptyAll, 0, Qt::AlignLeft);
    layout->addWidget(duplicates, 0, Qt::AlignLeft);
    layout->addWidget(logins, 0, Qt::AlignLeft);
    layout->addWidget(templates, 0, Qt::AlignLeft);
    auto *dates = new QHBoxLayout;
    dates->addWidget(m_specialFrom);
    dates->addWidget(m_specialTo);
    dates->addWidget(period);
    dates->addWidget(dayList);
    dates->addStretch();
    layout->addLayout(dates);
    layout->addStretch();
    // Any change of the start date pushes the end date to seven days after it, overwriting an end
    // date set earlier, so the start must be set before the end.
    connect(m_specialFrom, &QDateEdit::dateChanged, this,
            [this](const QDate &day) { m_specialTo->setDate(day.addDays(7)); });
    connect(emptyAll, &QPushButton::clicked, this, &TFormServisEditor::EmptyAllTables);
    connect(templates, &QPushButton::clicked, this, &TFormServisEditor::TemplateServingPoints);
    connect(period, &QPushButton::clicked, this, &TFormServisEditor::WriteOutPeriod);
    connect(dayList, &QPushButton::clicked, this, &TFormServisEditor::RebuildDayList);
    connect(duplicates, &QPushButton::clicked, this, [this] {
        if (!ConfirmYesNo(u"Odstranit duplicity ?"_s, TDefaultAnswer::No))
            return;
        QString text;
        // The date is typed, not picked. An empty or cancelled entry ends quietly, and only text
        // that parses as yyyy-MM-dd goes on.
        if (!InputBox(u"Datum importu - datum od"_s, u"Datum ve tvaru rrrr-mm-dd :"_s, QChar(),
                      text)
            || text.trimmed().isEmpty())
            return;
        const QDate day = QDate::fromString(text.trimmed(), u"yyyy-MM-dd"_s);
        if (!day.isValid()) {
            ShowError(u"Zadejte platné datum ve tvaru rrrr-mm-dd."_s);
            return;
        }
        // The first function lists what would be changed, for the operator's confirmation; the
        // second performs the change for the same import date.
        RunRepair(
            [day](QString *error) {
                QStringList lines;
                for (const auto &d : TServisRepairs::Duplicates(day, error))
                    lines.append(TServisRepairs::Text(d));
                return lines;
            },
            [day](QString *error) { return TServisRepairs::RemoveDuplicates(day, error); });
    });
    connect(logins, &QPushButton::clicked, this, [this] {
        RunRepair(
            [](QString *error) {
                QStringList lines;
                for (const auto &n : TServisRepairs::LoginNames(error))
                    lines.append(TServisRepairs::Text(n));
                return lines;
            },
            [](QString *error) { return TServisRepairs::FixLoginNames(error); });
    });
    m_pages->addTab(page, u"Zvláštní úpravy"_s);
}

// Returns true when there is no worker yet or it holds no open transaction. Otherwise it warns and
// returns false, and callers abandon their operation.
bool TFormServisEditor::NoPendingChanges()
{
    // Work on another connection would wait for the rows the editor's transaction holds.
    if (!m_worker || !m_worker->Pending())
        return true;
    ShowWarning(u"Nejprve potvrďte nebo vraťte neuložené změny editoru."_s);
    return false;
}

// Callers capture locals by reference and read them straight after this call, so they rely on the
// work having finished when Run returns.
void TFormServisEditor::RunBackground(const QString &status, const std::function<void()> &work)
{
    SetBusy(true, status);
    TBackgroundWork::Run(work);
    SetBusy(false);
}

// Needs no pending editor changes and a confirmation. The backup runs first inside the same
// background job, and any refusal text it returns stops the emptying and is shown.
void TFormServisEditor::EmptyAllTables()
{
    if (!NoPendingChanges()
        || !ConfirmYesNo(u"Skutečně vyprázdnit tabulky programu ?"_s, TDefaultAnswer::No))
        return;
    // Copied out of m_vars before the job starts, so the worker reads a local string.
    const QString mainSet = m_vars.MainSetFile;
    QString refusal;
    RunBackground(u"Probíhá zpracování dat na serveru..."_s, [this, &mainSet, &refusal] {
        refusal = m_vars.BackupBefore(u"vyprázdnění tabulek"_s);
        if (refusal.isEmpty())
            TStrukturaDB(mainSet).EmptyTables(0);
    });
    if (!refusal.isEmpty()) {
        ShowError(refusal);
        return;
    }
    // Logged with the user's name only when the backup raised no refusal.
    m_vars.Logger.Log(
        FormatText(u"Servis editor (%0:s): vyprázdněny tabulky programu"_s, {m_vars.Rights.UserName()}));
}

// Sets each template's serving point from its boarder's default, as one UPDATE statement run off
// the GUI thread.
void TFormServisEditor::TemplateServingPoints()
{
    if (!NoPendingChanges())
        return;
    // Stays -1 unless ExecSQL returns a count. A negative result skips both the log entry and
    // "Hotovo".
    int rows = -1;
    // Only the templates of a boarder who has a default serving point: the others (of a
    // category, group or class, or the day list) would lose theirs to NULL.
    RunBackground(u"Probíhá zpracování dat na serveru..."_s, [&rows] {
        rows = ExecSQL(u"UPDATE tsabl SET Vydejna_Id = (SELECT s.defaultVydejna FROM "
                       "tstravnicistat s WHERE s.Stravnik_Id = tsabl.Stravnik_Id) WHERE EXISTS "
                       "(SELECT 1 FROM tstravnicistat s WHERE s.Stravnik_Id = tsabl.Stravnik_Id "
                       "AND s.defaultVydejna > 0)"_s);
    });
    if (rows < 0)
        return;
    m_vars.Logger.Log(FormatText(u"Servis editor (%0:s): výdejny šablon podle strávníků, řádků %1:d"_s,
                                 {m_vars.Rights.UserName(), rows}));
    ShowInfo(u"Hotovo"_s);
}

// Deletes the orders in the from–to range and writes them out again from the templates, after a
// confirmation that names both dates.
void TFormServisEditor::WriteOutPeriod()
{
    const QDate first = m_specialFrom->date();
    const QDate last = m_specialTo->date();
    if (!NoPendingChanges()
        || !ConfirmYesNo(FormatText(u"Opravdu smazat objednávky od %0:s do %1:s a rozepsat je ze "
                                    "šablon ?"_s,
                                    {first.toString(u"d.M.yyyy"_s), last.toString(u"d.M.yyyy"_s)}),
                         TDefaultAnswer::No))
        return;
    TObdobi::TResult result;
    const QString mainSet = m_vars.MainSetFile;
    // `result` is filled inside the background job and read only after RunBackground returns.
    RunBackground(u"Rozpis..."_s,
                  [&] { result = TObdobi(mainSet).WriteOut(true, first, last); });
    if (!result.ok) {
        ShowError(result.message);
        return;
    }
    m_vars.Logger.Log(FormatText(
        u"Servis editor (%0:s): rozpis období %1:s - %2:s, smazáno %3:d, zapsáno %4:d"_s,
        {m_vars.Rights.UserName(), first.toString(u"d.M.yyyy"_s), last.toString(u"d.M.yyyy"_s),
         result.deleted, result.inserted}));
    // A failed split of subsidised prices still leaves the orders written, so it is only a warning
    // and the counts are not shown.
    if (!result.splitOk)
        ShowWarning(u"Objednávky jsou zapsány, rozpis dotovaných cen se nezdařil."_s);
    else
        ShowInfo(FormatText(u"Hotovo, smazáno : %0:d, zapsáno : %1:d"_s,
                            {result.deleted, result.inserted}));
}

// Unlike WriteOutPeriod there is no confirmation here; `inserted` counts days, as the message
// shows.
void TFormServisEditor::RebuildDayList()
{
    if (!NoPendingChanges())
        return;
    TObdobi::TResult result;
    const QDate first = m_specialFrom->date();
    const QDate last = m_specialTo->date();
    const QString mainSet = m_vars.MainSetFile;
    RunBackground(u"Rozpis..."_s, [&] { result = TObdobi(mainSet).RebuildDayList(first, last); });
    if (!result.ok)
        ShowError(result.message);
    else
        ShowInfo(FormatText(u"Hotovo, dnů : %0:d"_s, {result.inserted}));
}

void TFormServisEditor::RunRepair(const std::function<QStringList(QString *)> &list,
                                  const std::function<int(QString *)> &apply)
{
    // Both steps run on a connection of their own, off this thread; the repair is its own
    // transaction, so it never mixes with the editor's pending changes.
    QString error;
    QStringList lines;
    SetBusy(true, u"Čekáme na data ze serveru..."_s);
    TBackgroundWork::Run([&] { lines = list(&error); });
    SetBusy(false);
    if (!error.isEmpty()) {
        ShowError(error);
        return;
    }
    if (lines.isEmpty()) {
        ShowInfo(u"Není co opravit."_s);
        return;
    }
    // At most 25 lines are listed. For example, 40 found lines show 25 plus "… a dalších 15", and
    // the question asks "Opravit (40) ?".
    QStringList shown = lines.mid(0, 25);
    if (lines.size() > shown.size())
        shown.append(FormatText(u"… a dalších %0:d"_s, {int(lines.size() - shown.size())}));
    if (!ConfirmYesNo(shown.join(u'\n')
                          + FormatText(u"\n\nOpravit (%0:d) ?"_s, {int(lines.size())}),
                      TDefaultAnswer::No))
        return;
    // Stays -1 when the backup refuses, so the error shown is "Nic nebylo zapsáno: " followed by
    // the backup's refusal text.
    int done = -1;
    SetBusy(true, u"Probíhá zpracování dat na serveru..."_s);
    TBackgroundWork::Run([&] {
        // The backup runs first in the same job; its non-empty return is the refusal and is kept
        // in `error`.
        error = m_vars.BackupBefore(u"servisní oprava"_s);
        if (error.isEmpty())
            done = apply(&error);
    });
    SetBusy(false);
    if (done < 0) {
        ShowError(u"Nic nebylo zapsáno: "_s + error);
        return;
    }
    m_vars.Logger.Log(FormatText(u"Servis editor (%0:s): oprava, řádků %1:d"_s,
                                 {m_vars.Rights.UserName(), done}));
    ShowInfo(FormatText(u"Hotovo, opraveno : %0:d"_s, {done}));
}

// Builds the page with chip repair, which uses the same list-confirm-apply steps as the other
// repairs, and the opacity slider.
void TFormServisEditor::BuildTerminalPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *chips = Button(u"Oprava čipů"_s);
    layout->addWidget(chips, 0, Qt::AlignLeft);
    connect(chips, &QPushButton::clicked, this, [this] {
        RunRepair(
            [](QString *error) {
                QStringList lines;
                for (const auto &r : TServisRepairs::ChipRepairs(error))
                    lines.append(TServisRepairs::Text(r));
                return lines;
            },
            [](QString *error) { return TServisRepairs::RepairChips(error); });
    });
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, 255);
    // The value is set before the slider is connected, so opening the page does not change the
    // window; only moving the slider sets opacity in the range 0–255.
    slider->setValue(100);
    connect(slider, &QSlider::valueChanged, this,
            [this](int value) { SetWindowTransparency(this, value); });
    layout->addWidget(slider);
    layout->addStretch();
    m_pages->addTab(page, u"Čipy a okno"_s);
}

// Rebuilds the dataset list by letting TLiveQueries collect datasets under the application object
// and every top-level window. Open datasets show green and closed ones orange.
void TFormServisEditor::RefreshQueries()
{
    QList<QObject *> roots{QCoreApplication::instance()};
    for (QWidget *window : QApplication::topLevelWidgets())
        roots.append(window);
    const QString current = m_queries->currentItem() ? m_queries->currentItem()->text() : QString();
    // Signals are blocked so that clearing and refilling does not fire currentRowChanged and
    // rebuild the grid model for every row.
    m_queries->blockSignals(true);
    m_queries->clear();
    for (const TLiveQueries::TEntry &entry : TLiveQueries::Collect(roots)) {
        auto *item = new QListWidgetItem(TLiveQueries::LineText(entry), m_queries);
        item->setData(Qt::UserRole, QVariant::fromValue(entry.query));
        item->setBackground(entry.open ? QColor(Qt::green) : QColor(255, 165, 0));
    }
    m_queries->blockSignals(false);
    m_queries->setStyleSheet(u"QListWidget::item:selected { background: aqua; color: black; }"_s);
    Q_UNUSED(current);
}

// Each showing makes sure the worker exists, reloads the table names for the "Tabulka" picker and
// refreshes the dataset list.
void TFormServisEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    EnsureWorker();
    m_tables->clear();
    TADOQueryX tables(nullptr, u"qTabulky"_s);
    // When SHOW TABLES fails the picker simply stays empty; no error is shown.
    if (tables.OpenText(u"SHOW TABLES"_s)) {
        for (tables.First(); !tables.Eof(); tables.Next())
            m_tables->addItem(tables.Value(0).toString());
    }
    RefreshQueries();
}

// Creates the worker once, on the program's connection. It returns false when the program has no
// connection, and every caller then does nothing.
bool TFormServisEditor::EnsureWorker()
{
    if (m_worker)
        return true;
    TDbConnection *program = TDbConnection::Program();
    if (!program)
        return false;
    m_worker = std::make_unique<TServisWorker>(*program);
    // Backups requested by the worker run on the worker's own connection, which is passed in, not
    // on the program's.
    m_worker->SetBackupStep([this](TDbConnection &connection, const QString &step) {
        return m_vars.BackupBefore(step, &connection);
    });
    connect(m_worker.get(), &TServisWorker::Finished, this, &TFormServisEditor::Finished);
    connect(m_worker.get(), &TServisWorker::TransactionEnded, this,
            [this](bool ok, const QString &error) {
                SetBusy(false);
                UpdatePending();
                if (!ok)
                    ShowError(error);
                emit Answered();
                if (m_closeAfterAnswer) {
                    m_closeAfterAnswer = false;
                    close();
                }
            });
    connect(m_worker.get(), &TServisWorker::Opened, this, [this](bool ok, const QString &error) {
        if (!ok)
            ShowError(u"Servisní připojení k databázi se nezdařilo: "_s + error);
    });
    connect(m_worker.get(), &TServisWorker::Refused, this, [](const QString &message) {
        ShowError(message);
    });
    connect(m_worker.get(), &TServisWorker::Changed, this, [this](const QString &statement, int rows) {
        m_vars.Logger.Log(FormatText(u"Servis editor (%0:s): %1:s; změněno řádků %2:d"_s,
                                     {m_vars.Rights.UserName(), statement.simplified(), rows}));
    });
    // `done` counts from zero, so the first of three statements shows "1 / 3"; a single statement
    // shows no progress.
    connect(m_worker.get(), &TServisWorker::Progress, this, [this](int done, int total) {
        if (total > 1)
            m_status->showMessage(FormatText(u"Odesílání do DB... %0:d / %1:d"_s, {done + 1, total}));
    });
    // Started only after all connections are made, so no early signal, for example Opened with an
    // error, can be missed.
    m_worker->Start();
    return true;
}

// Strips any "<$Cursor$>" marker from the text, inserts the rest at the caret, and gives focus
// back to the editor so typing can continue.
void TFormServisEditor::InsertAtCaret(const QString &text)
{
    QString clean = text;
    clean.remove(u"<$Cursor$>"_s);
    m_editor->insertPlainText(clean);
    m_editor->setFocus();
}

// While busy, every run button is disabled and only Přerušit works. When idle, UpdatePending runs
// last because the loop has just re-enabled commit and rollback regardless of the pending state.
void TFormServisEditor::SetBusy(bool busy, const QString &status)
{
    for (QPushButton *button : std::as_const(m_runButtons))
        button->setEnabled(!busy);
    m_cancel->setEnabled(busy);
    if (busy)
        m_status->showMessage(status);
    else
        m_status->clearMessage();
    if (!busy)
        UpdatePending();
}

void TFormServisEditor::ShowStatements()
{
    const QString text = m_editor->toPlainText();
    // Showing only reads (the session refuses a changing statement): nothing to confirm.
    if (text.trimmed().isEmpty() || !EnsureWorker())
        return;
    // Finished picks its message from this: the found-row count for "show", a notice for "each",
    // the changed-row count otherwise.
    m_lastCommand = u"show"_s;
    SetBusy(true, u"Čekáme na data ze serveru..."_s);
    m_worker->Show(text);
}

void TFormServisEditor::ExecuteStatements()
{
    const QString text = m_editor->toPlainText();
    if (text.trimmed().isEmpty() || !EnsureWorker())
        return;
    // Only a statement that changes data is worth a question; a reading one runs at once.
    const QStringList statements = TSqlScript::Split(text);
    // One changing statement is enough to ask. For example "SELECT …; UPDATE …" asks, while two
    // SELECTs run at once.
    const bool changing = std::any_of(statements.cbegin(), statements.cend(), [](const QString &s) {
        return TSqlScript::Classify(s) != TStatementKind::Reading;
    });
    if (changing && !AskQuestion(u"Skutečně provést příkaz ?"_s, TDefaultAnswer::No))
        return;
    m_lastCommand = u"execute"_s;
    // Kept so Finished can send the same text again when the worker asks to confirm a statement
    // that commits by itself.
    m_lastText = text;
    SetBusy(true, u"Probíhá zpracování dat na serveru..."_s);
    m_worker->Execute(text);
}

void TFormServisEditor::RunForEachRow()
{
    // Needs a column chosen in m_field, which exists only after a run that returned fields.
    if (!EnsureWorker() || m_field->currentIndex() < 0)
        return;
    if (!ConfirmYesNo(u"Opravdu spustit úpravy ?"_s, TDefaultAnswer::No))
        return;
    m_lastCommand = u"each"_s;
    SetBusy(true, u"Příprava příkazů..."_s);
    m_worker->ExecuteForEachRow(m_template->currentText(), m_field->currentIndex());
}

// Handles every run's end. A request to confirm a self-committing statement shows run.error as the
// question and, on Ano, runs m_lastText again with that confirmation. Otherwise the grid and field
// list are refilled and the message follows m_lastCommand.
void TFormServisEditor::Finished(const TServisRun &run)
{
    SetBusy(false);
    if (run.needsSelfCommitConfirmation) {
        if (ConfirmYesNo(run.error, TDefaultAnswer::No)) {
            SetBusy(true, u"Probíhá zpracování dat na serveru..."_s);
            m_worker->Execute(m_lastText, true);
            // No Answered is emitted here: the repeated run ends in another Finished, which emits
            // it.
            return;
        }
        emit Answered();
        return;
    }
    if (run.hasResult) {
        m_model->SetResult(run.fields, run.rows);
        m_field->clear();
        m_field->addItems(run.fields);
        // The first field is preselected, so "Spustit" works at once; a result with no fields
        // leaves -1.
        m_field->setCurrentIndex(run.fields.isEmpty() ? -1 : 0);
    }
    if (!run.ok) {
        ShowError(run.error);
    } else if (m_lastCommand == u"show") {
        m_result->setText(run.totalRows > 0
                              ? FormatText(u"Nalezeno řádků : %0:d"_s, {run.totalRows})
                              : u"Žádný výsledek..."_s);
    } else if (m_lastCommand == u"each") {
        m_grid->setCurrentIndex(m_model->index(0, 0));
        ShowInfo(u"Úpravy dokončeny..."_s);
    } else {
        m_result->setText(FormatText(u"Změněno řádků : %0:d"_s, {run.changedRows}));
    }
    UpdatePending();
    emit Answered();
}

void TFormServisEditor::UpdatePending()
{
    const bool pending = m_worker && m_worker->Pending();
    m_pending->setText(pending ? FormatText(u"Neuložené změny, změněno řádků : %0:d"_s,
                                            {m_worker->PendingRows()})
                               : QString());
    m_pending->setVisible(pending);
    m_pendingWarning->setVisible(pending);
    const bool busy = m_worker && m_worker->Busy();
    // Enabled only while a transaction is open and no statement is running, so a commit cannot
    // overlap a running statement.
    m_commit->setEnabled(pending && !busy);
    m_rollback->setEnabled(pending && !busy);
}

// The text of the result label, for example "Změněno řádků : 3".
QString TFormServisEditor::ResultText() const
{
    return m_result->text();
}

// The pending-row text; empty whenever no changes are pending.
QString TFormServisEditor::PendingText() const
{
    return m_pending->text();
}

// Builds INSERT lines for every grid row into the table named by the operator. An empty optional
// from InsertLines means the name was refused, and nothing reaches the clipboard.
void TFormServisEditor::CopyInsert()
{
    QString table;
    if (!InputBox(u"Tabulka"_s, u"Tabulka"_s, QChar(), table) || table.trimmed().isEmpty())
        return;
    const std::optional<QString> lines =
        TServisClipboard::InsertLines(table.trimmed(), m_model->Fields(), m_model->Rows());
    if (!lines) {
        ShowError(u"Název tabulky smí obsahovat jen písmena, číslice a podtržítko."_s);
        return;
    }
    QApplication::clipboard()->setText(*lines);
}

void TFormServisEditor::CopyColumn()
{
    // Takes the column of the current cell; the whole column, over all result rows, is copied, not
    // just the one cell.
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    QApplication::clipboard()->setText(TServisClipboard::ColumnText(m_model->Rows(), current.column()));
    ShowInfo(u"Vybraný sloupec byl překopírován do paměti..."_s);
}

void TFormServisEditor::Cancel()
{
    QString error;
    // Without a worker there is nothing to cancel and no error is shown.
    if (m_worker && !m_worker->Cancel(&error))
        ShowError(u"Příkaz nelze přerušit: "_s + error);
}

void TFormServisEditor::CommitChanges()
{
    if (!m_worker || !m_worker->Pending())
        return;
    // Stays busy until TransactionEnded, which clears busy and updates the pending row.
    SetBusy(true, u"Potvrzení změn..."_s);
    m_worker->Commit();
}

void TFormServisEditor::RollbackChanges()
{
    if (!m_worker || !m_worker->Pending())
        return;
    SetBusy(true, u"Vrácení změn..."_s);
    m_worker->Rollback();
}

// Closing is refused while a statement runs. With pending changes it asks: Ano commits and Ne
// rolls back, each closing afterwards from the TransactionEnded handler, while Storno leaves the
// window open.
void TFormServisEditor::closeEvent(QCloseEvent *event)
{
    if (m_worker && m_worker->Busy()) {
        ShowInfo(u"Příkaz ještě běží; přerušte jej tlačítkem Přerušit."_s);
        event->ignore();
        return;
    }
    if (m_worker && m_worker->Pending()) {
        const TDialogAnswer answer =
            ShowDialog(u"Potvrdit provedené změny ?"_s, TMsgDlgType::Confirmation,
                       {TMsgDlgBtn::Yes, TMsgDlgBtn::No, TMsgDlgBtn::Cancel}, {}, false, {},
                       {u"Ano"_s, u"Ne"_s, u"Storno"_s});
        // Ignored in every pending case. The window closes only once the transaction has ended,
        // because the commit or rollback runs on the worker's thread.
        event->ignore();
        if (answer.result == mrYes) {
            m_closeAfterAnswer = true;
            CommitChanges();
        } else if (answer.result == mrNo) {
            m_closeAfterAnswer = true;
            RollbackChanges();
        }
        return;
    }
    // Full opacity is restored so that the next showing does not keep a value set with the slider.
    SetWindowTransparency(this, 255);
    QDialog::closeEvent(event);
}

/*
 * The boarder's detail window has two pages. The data page edits two rows at once: the person row
 * from tstravnicistat and the selected validity period row from tstravnici. The orders and finance
 * page starts as a placeholder until SetOrdersPage and SetFinancePanel fill it. Open rereads the
 * drop-down code lists and starts a background load; FinishLoad takes the worker's results, fills
 * the widgets and enables the pages. Edits flow back into the two query rows through m_bindings,
 * Save posts the person row before the period row, and period, chip, web log-in and parent account
 * actions go through TBoarderRecords, TfCipyEdit and TParentAccounts and reread what they change.
 */
#include "TFormUdaje.h"

#include "base/TCanteenClock.h"
#include "TBoarderRecords.h"
#include "TFormStravPlatnost.h"
#include "chips/TfCipyEdit.h"
#include "orders/TOrdersPage.h"
#include "parents/TParentAccounts.h"
#include "payments/TFinancePanel.h"
#include "base/DateTimeFormat.h"
#include "base/ProgramLocale.h"
#include "base/TDialogs.h"
#include "base/TextRoutines.h"
#include "schema/TColumnWidths.h"
#include "data/TADOQueryX.h"
#include "data/TFormat.h"
#include "data/TLogger.h"
#include "users/RightsCatalogue.h"
#include "users/TRightsManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Reads only the columns the data page shows. The stored password becomes the flag WebHeslo,
// nonzero when one is set, so no password data reaches the window. %0:d is filled with the boarder
// id by OpenFormat.
const QString kPersonStatement
    = u"SELECT Stravnik_Id, StravnikJmeno, StravnikPrijmeni, StravnikPoznamka, "
      "DatumNarozeni, RodCislo, StravnikLoginName, "
      "(IFNULL(StravnikPassword, '') <> '') AS WebHeslo, InkMax, InkMin\r\n"
      "FROM tstravnicistat\r\n"
      "WHERE Stravnik_Id = %0:d"_s;
// Every period of the boarder is read, with the chip as "order number - code". The left join keeps
// periods without a chip, whose Popis is then NULL. Ordering by first day and then id fixes the
// row order that the grid rows and RecNo share.
const QString kPeriodStatement = u"SELECT tstravnici.*, CONCAT(tcipy.CipPoradCislo,\" - \", tcipy.CipKod) AS Popis\r\n"
                                 "FROM tstravnici\r\n"
                                 "LEFT JOIN tcipy\r\n"
                                 "ON (tstravnici.Cip_Id = tcipy.cip_Id)\r\n"
                                 "WHERE (Stravnik_Id = %0:d)\r\n"
                                 "ORDER BY PlatnostOd, Stravnici_Id"_s;

// A missing or NULL value gives empty text. Any other value is shown with two decimals in the
// program locale, so 150 shows as 150 followed by the locale's decimal separator and 00.
QString NumberText(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? ProgramLocale().toString(value.toDouble(), 'f', 2)
                                              : QString();
}

} // namespace

// m_person and m_periods are children of the window and hold the rows shown and edited. The period
// dialog is created once here and reused for every new and edited period.
TFormUdaje::TFormUdaje(TRightsManager &rights, TBoarderRecords &records, TBoarderOptions options,
                       QWidget *parent)
    : QDialog(parent)
    , m_rights(rights)
    , m_records(records)
    , m_options(std::move(options))
    , m_person(new TADOQueryX(this, u"qOsoba"_s))
    , m_periods(new TADOQueryX(this, u"qPlatnosti"_s))
    , m_periodDialog(new TFormStravPlatnost(this))
{
    setWindowTitle(u"Údaje strávníka"_s);
    m_pages = new QTabWidget(this);
    m_dataPage = new QWidget(m_pages);
    BuildPage(m_dataPage);
    m_pages->addTab(m_dataPage, u" Údaje strávníka "_s);
    // The orders page starts with only a placeholder label. ClearOrdersPlaceholder removes it when
    // an orders page or finance panel is set.
    auto *ordersPage = new QWidget(m_pages);
    m_ordersPage = ordersPage;
    auto *ordersLayout = new QVBoxLayout(ordersPage);
    ordersLayout->addWidget(new QLabel(u"Objednávky a finance strávníka se zde zobrazí v další verzi."_s, ordersPage),
                            0, Qt::AlignCenter);
    m_pages->addTab(ordersPage, u" Objednávky a finance "_s);
    // Leaving a page with changes asks first, however the page is changed (mouse, Ctrl+Tab,
    // Ctrl+PgDn); "Storno" keeps the operator on it and reads nothing.
    m_shownPage = m_dataPage;
    // m_shownPage is what PageChanged compares a tab change against. m_lastPage is the page the
    // next Open returns to.
    m_lastPage = m_dataPage;
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { PageChanged(); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    resize(1000, 720);
}

// Deletes the placeholder's items only while neither the orders page nor the finance panel has
// been set. After the first of them arrives, later calls return at once and leave the real widgets
// alone.
void TFormUdaje::ClearOrdersPlaceholder()
{
    QLayout *layout = m_ordersPage->layout();
    if (m_orders || m_finance)
        return;
    // takeAt(0) repeats until the layout is empty, deleting each widget and its layout item.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void TFormUdaje::SetFinancePanel(TFinancePanel *panel)
{
    // The panels take the place of the page's placeholder, beside the order grid when it is there.
    ClearOrdersPlaceholder();
    m_finance = panel;
    // Once the orders page exists, the finance panel goes beside its grid as the side panel.
    // Before that, it sits directly in the page layout until SetOrdersPage moves it.
    if (m_orders) {
        m_orders->SetSidePanel(panel);
        return;
    }
    panel->setParent(m_ordersPage);
    m_ordersPage->layout()->addWidget(panel);
}

void TFormUdaje::SetOrdersPage(TOrdersPage *page)
{
    ClearOrdersPlaceholder();
    m_orders = page;
    page->setParent(m_ordersPage);
    QLayout *layout = m_ordersPage->layout();
    // A finance panel set earlier is taken out of the page layout and handed to the orders page,
    // so both call orders end with the same arrangement.
    if (m_finance) {
        layout->removeWidget(m_finance);
        page->SetSidePanel(m_finance);
    }
    layout->addWidget(page);
    // Saved orders and orders read from the terminals change the account.
    for (auto signal : {&TOrdersPage::OrdersSaved, &TOrdersPage::TerminalRead})
        connect(page, signal, this, [this] {
            // m_finance is checked when the signal arrives, because the panel may be set after
            // this connection was made.
            if (m_finance)
                m_finance->RefreshFinance();
        });
}

// True when the page may be left. The data page has nothing to settle before its load finished,
// and the orders page only once it was opened.
bool TFormUdaje::SettlePage(QWidget *page)
{
    if (page == m_dataPage)
        return !m_loaded || SettleChanges();
    if (page == m_ordersPage)
        return !m_orders || !m_ordersOpened || m_orders->SettleChanges();
    return true;
}

// Setting the tab back emits currentChanged again; m_turningBack makes that nested call return at
// once. When the page being left cannot be settled, the operator stays on it and nothing else
// changes.
void TFormUdaje::PageChanged()
{
    QWidget *now = m_pages->currentWidget();
    if (m_turningBack || now == m_shownPage)
        return;
    if (!SettlePage(m_shownPage)) {
        m_turningBack = true;
        m_pages->setCurrentWidget(m_shownPage);
        m_turningBack = false;
        return;
    }
    m_shownPage = now;
    m_lastPage = now;
    OpenOrdersIfShown();
}

// Switches tabs without settling the page left and without opening the orders page. m_lastPage
// stays as it was.
void TFormUdaje::ShowPageQuietly(QWidget *page)
{
    m_turningBack = true;
    m_pages->setCurrentWidget(page);
    m_turningBack = false;
    m_shownPage = page;
}

void TFormUdaje::OpenOrdersIfShown()
{
    // The page reads the boarder (and, when the terminals hold the data, asks them first) only
    // when the operator comes to it.
    if (!m_orders || !m_loaded || m_ordersOpened || m_pages->currentWidget() != m_ordersPage)
        return;
    // Set before Open so that the orders page is opened once per loaded boarder.
    m_ordersOpened = true;
    m_orders->Open(m_boarder.boarderId, m_boarder.periodId, m_boarder.periodDate);
}

TFormUdaje::~TFormUdaje()
{
    ++m_generation; // a load still on its way finds no window
}

// The edit is named after its column, which is how Field finds it again. Text bindings write back
// on each keystroke through textEdited, which setText does not emit, so filling the fields writes
// nothing. Dates and numbers are checked when editing finishes through TakeTypedValues, which
// checks every typed field at once.
QLineEdit *TFormUdaje::AddLine(QFormLayout *form, const QString &caption, bool person,
                               const QString &column, TKind kind)
{
    auto *edit = new QLineEdit(form->parentWidget());
    edit->setObjectName(column);
    // Person columns take their width from tstravnicistat and period columns from tstravnici. A
    // width of zero or less leaves the length uncapped.
    if (kind == TKind::Text) {
        const int width = TColumnWidths::TextLength(
            person ? u"tstravnicistat"_s : u"tstravnici"_s, column);
        if (width > 0)
            edit->setMaxLength(width);
    }
    form->addRow(caption, edit);
    const TBinding binding{edit, person, column, kind};
    m_bindings.append(binding);
    if (kind == TKind::Text) {
        connect(edit, &QLineEdit::textEdited, this, [this, binding] { WriteBack(binding); });
    } else {
        connect(edit, &QLineEdit::editingFinished, this, [this] { TakeTypedValues(); });
    }
    return edit;
}

// The code-list statement is kept as the combo's "statement" property so that Open can read it
// again. activated fires only on the operator's choice, not on setCurrentIndex.
QComboBox *TFormUdaje::AddCombo(QFormLayout *form, const QString &caption, const QString &column,
                                const QString &statement)
{
    auto *combo = new QComboBox(form->parentWidget());
    combo->setObjectName(column);
    combo->setProperty("statement", statement);
    form->addRow(caption, combo);
    const TBinding binding{combo, false, column, TKind::Combo};
    m_bindings.append(binding);
    connect(combo, &QComboBox::activated, this, [this, binding] { WriteBack(binding); });
    return combo;
}

void TFormUdaje::BuildPage(QWidget *page)
{
    auto group = [page](const QString &title) { return new QGroupBox(title, page); };
    // Every button is connected to its slot and recorded in m_buttons, where Button finds it again
    // by caption.
    auto button = [this](QWidget *parent, const QString &caption, auto slot) {
        auto *b = new QPushButton(caption, parent);
        connect(b, &QPushButton::clicked, this, slot);
        m_buttons.append(b);
        return b;
    };

    QGroupBox *required = group(u" Povinné údaje - zařazení strávníka "_s);
    auto *requiredForm = new QFormLayout(required);
    // A true fourth argument binds the field to the person row, false to the selected period.
    // Names, note, birth data, log-in name and debit limits therefore belong to the person;
    // classification, bank, address, free account and personal number belong to each period.
    AddLine(requiredForm, u"Příjmení :"_s, true, u"StravnikPrijmeni"_s, TKind::Text);
    AddLine(requiredForm, u"Jméno :"_s, true, u"StravnikJmeno"_s, TKind::Text);
    AddCombo(requiredForm, u"Kategorie :"_s, u"Kategorie_Id"_s,
             u"SELECT Kategorie_Id, KategorieTxt FROM tkategorie ORDER BY KategorieTxt"_s);
    AddCombo(requiredForm, u"Skupina :"_s, u"Skupina_Id"_s,
             u"SELECT Skupina_Id, SkupinaTxt FROM tskupiny ORDER BY SkupinaTxt"_s);
    AddCombo(requiredForm, u"Třída :"_s, u"Trida_Id"_s,
             u"SELECT Trida_Id, TridaTxt FROM ttridy ORDER BY TridaTxt"_s);
    AddCombo(requiredForm, u"Způsob platby Menu :"_s, u"ZpusobPlatbyMenu_Id"_s,
             u"SELECT ZpusobPlatby_Id, ZpusobPlatbyTxt FROM tzpusobplatby ORDER BY ZpusobPlatbyTxt"_s);

    QGroupBox *bank = group(u" Bankovní spojení "_s);
    auto *bankForm = new QFormLayout(bank);
    AddLine(bankForm, u"Číslo účtu :"_s, false, u"StravnikCisloUctu"_s, TKind::Text);
    AddLine(bankForm, u"Kód B :"_s, false, u"StravnikKodBanky"_s, TKind::Text);
    AddLine(bankForm, u"Variabilní symbol :"_s, false, u"StravnikVarSymbol"_s, TKind::Text);
    AddLine(bankForm, u"Specifický symbol :"_s, false, u"StravnikSpecSymbol"_s, TKind::Text);

    QGroupBox *other = group(u" Ostatní údaje "_s);
    auto *otherForm = new QFormLayout(other);
    AddLine(otherForm, u"Ulice :"_s, false, u"StravnikUliceCislo"_s, TKind::Text);
    AddLine(otherForm, u"Město :"_s, false, u"StravnikMesto"_s, TKind::Text);
    AddLine(otherForm, u"PSČ :"_s, false, u"StravnikPSC"_s, TKind::Text);
    AddLine(otherForm, u"Telefon :"_s, false, u"StravnikGSM"_s, TKind::Text);
    AddLine(otherForm, u"E-Mail :"_s, false, u"StravnikEMail"_s, TKind::Text);
    AddLine(otherForm, u"Poznámka :"_s, true, u"StravnikPoznamka"_s, TKind::Text);
    // The ID field is not a binding. ShowPerson fills it from m_boarder, and nothing writes it
    // back.
    auto *idField = new QLineEdit(other);
    idField->setObjectName(u"Stravnik_Id"_s);
    idField->setReadOnly(true);
    otherForm->addRow(u"ID strávníka :"_s, idField);
    AddLine(otherForm, u"Osobní číslo :"_s, false, u"StravnikCis"_s, TKind::Integer);
    AddLine(otherForm, u"Rodné číslo :"_s, true, u"RodCislo"_s, TKind::Text);
    AddLine(otherForm, u"Datum narození :"_s, true, u"DatumNarozeni"_s, TKind::Date);
    otherForm->addRow(QString(), button(other, u"V symbol"_s, &TFormUdaje::GenerateVarSymbol));

    QGroupBox *chip = group(u" Údaje čipu "_s);
    auto *chipForm = new QFormLayout(chip);
    m_chipLine = new QLineEdit(chip);
    m_chipLine->setReadOnly(true);
    chipForm->addRow(u"Pořadové číslo, kód čipu :"_s, m_chipLine);
    m_chipEdit = button(chip, u"Úprava čipu"_s, &TFormUdaje::EditChip);
    chipForm->addRow(QString(), m_chipEdit);

    QGroupBox *validity = group(u" Platnost strávníka v aktuálním období "_s);
    auto *validityLayout = new QVBoxLayout(validity);
    // A two-column read-only grid with one selectable row. Row n shows period record n + 1 of
    // m_periods.
    m_periodGrid = new QTableWidget(0, 2, validity);
    m_periodGrid->setHorizontalHeaderLabels({u"Platnost od"_s, u"Platnost do"_s});
    m_periodGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_periodGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_periodGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_periodGrid->verticalHeader()->hide();
    m_periodGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_periodGrid->setStyleSheet(
        u"QTableWidget::item:selected { background: red; color: white; }"_s);
    m_periodGrid->setMinimumHeight(90);
    // currentCellChanged also fires when only the column changes within a row. The row test keeps
    // that from moving m_periods.
    connect(m_periodGrid, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previous, int) {
                if (row != previous && row >= 0)
                    SelectPeriodRow(row);
            });
    // A double-click acts as the edit button, and only while that button is enabled, which needs
    // the ValidityEdit right.
    connect(m_periodGrid, &QTableWidget::cellDoubleClicked, this, [this] {
        if (m_editPeriod->isEnabled())
            EditPeriod();
    });
    validityLayout->addWidget(m_periodGrid);
    auto *periodButtons = new QHBoxLayout;
    m_newPeriod = button(validity, u"Nová platnost"_s, &TFormUdaje::NewPeriod);
    m_editPeriod = button(validity, u"Oprava platnosti"_s, &TFormUdaje::EditPeriod);
    m_deletePeriod = button(validity, u"Zrušit platnost"_s, &TFormUdaje::DeletePeriod);
    for (QPushButton *b : {m_newPeriod, m_editPeriod, m_deletePeriod})
        periodButtons->addWidget(b);
    validityLayout->addLayout(periodButtons);

    QGroupBox *web = group(u" Internetové objednávky "_s);
    auto *webForm = new QFormLayout(web);
    AddLine(webForm, u"Přihlašovací jméno :"_s, true, u"StravnikLoginName"_s, TKind::Text);
    // Only whether there is a password: the database keeps nothing that could be shown.
    m_webPassword = new QLineEdit(web);
    m_webPassword->setObjectName(u"WebHeslo"_s);
    m_webPassword->setReadOnly(true);
    webForm->addRow(u"Heslo :"_s, m_webPassword);
    auto *webButtons = new QHBoxLayout;
    webButtons->addWidget(button(web, u"Heslo"_s, &TFormUdaje::GenerateWebLogin));
    webButtons->addWidget(button(web, u"Tisk"_s, &TFormUdaje::PrintAccessSheet));
    webForm->addRow(QString(), webButtons);

    QGroupBox *parents = group(u" Rodičovský účet "_s);
    auto *parentsLayout = new QVBoxLayout(parents);
    m_parentList = new QListWidget(parents);
    m_parentList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_parentList->setMinimumHeight(60);
    m_parentList->setToolTip(u"Rodiče, kteří strávníka vidí na stránkách objednávek "
                             "(přihlašují se svou e-mailovou adresou)"_s);
    connect(m_parentList, &QListWidget::currentRowChanged, this, [this] { UpdateActions(); });
    parentsLayout->addWidget(m_parentList);
    auto *parentButtons = new QHBoxLayout;
    m_addParent = button(parents, u"Přidat…"_s, &TFormUdaje::AddParentAccount);
    m_removeParent = button(parents, u"Odebrat"_s, &TFormUdaje::RemoveParentAccount);
    parentButtons->addWidget(m_addParent);
    parentButtons->addWidget(m_removeParent);
    parentsLayout->addLayout(parentButtons);

    QGroupBox *settings = group(u" Nastavení "_s);
    auto *settingsForm = new QFormLayout(settings);
    m_freeAccount = new QCheckBox(u"Volný účet"_s, settings);
    m_freeAccount->setObjectName(u"SimulaceKr"_s);
    settingsForm->addRow(m_freeAccount);
    // The free account checkbox is bound by hand because AddLine and AddCombo make only line edits
    // and combos. clicked fires only on the operator's click.
    const TBinding freeAccount{m_freeAccount, false, u"SimulaceKr"_s, TKind::Check};
    m_bindings.append(freeAccount);
    connect(m_freeAccount, &QCheckBox::clicked, this, [this, freeAccount] { WriteBack(freeAccount); });
    AddLine(settingsForm, u"Limit volného účtu :"_s, false, u"LimitKr"_s, TKind::Float);

    QGroupBox *debit = group(u" Inkaso "_s);
    auto *debitForm = new QFormLayout(debit);
    AddLine(debitForm, u"Minimální :"_s, true, u"InkMin"_s, TKind::Float);
    AddLine(debitForm, u"Maximální :"_s, true, u"InkMax"_s, TKind::Float);

    QGroupBox *save = group(u" Uložení "_s);
    auto *saveLayout = new QVBoxLayout(save);
    QPushButton *saveButton = button(save, u"Uložit údaje"_s, &TFormUdaje::SaveAndClose);
    saveButton->setDefault(true);
    saveLayout->addWidget(saveButton);
    saveLayout->addWidget(button(save, u"Storno"_s, &TFormUdaje::reject));

    // Three columns: classification and bank; other data; chip, validity, web and settings.
    auto *grid = new QGridLayout(page);
    grid->addWidget(required, 0, 0);
    grid->addWidget(bank, 1, 0);
    grid->addWidget(settings, 2, 0);
    grid->addWidget(debit, 3, 0);
    grid->addWidget(other, 0, 1, 3, 1);
    grid->addWidget(parents, 3, 1);
    grid->addWidget(chip, 0, 2);
    grid->addWidget(validity, 1, 2);
    grid->addWidget(web, 2, 2);
    grid->addWidget(save, 3, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(1, 1);
}

// Searches all descendants of the data page by object name, which is the column name. Returns null
// when no such line edit exists.
QLineEdit *TFormUdaje::Field(const QString &column) const
{
    return m_dataPage->findChild<QLineEdit *>(column);
}

QComboBox *TFormUdaje::Combo(const QString &column) const
{
    return m_dataPage->findChild<QComboBox *>(column);
}

// Returns the first recorded button with that exact caption, or null. UpdateActions looks up "V
// symbol" and "Heslo" this way.
QPushButton *TFormUdaje::Button(const QString &caption) const
{
    for (QPushButton *b : m_buttons) {
        if (b->text() == caption)
            return b;
    }
    return nullptr;
}

// The id of the period row m_periods is on, or 0 when the boarder has no periods.
int TFormUdaje::SelectedPeriodId() const
{
    return m_periods->HasRecords() ? m_periods->AsInteger(u"Stravnici_Id"_s) : 0;
}

// Resets the loaded and opened flags and disables both pages before the load starts. The finance
// panel is set to boarder 0 so it shows nothing of the previous boarder meanwhile.
void TFormUdaje::Open(const TStravnik &boarder)
{
    m_boarder = boarder;
    m_loaded = false;
    m_ordersOpened = false;
    m_dataPage->setEnabled(false);
    // Nothing of the previous boarder can be acted on while this one loads.
    m_ordersPage->setEnabled(false);
    if (m_finance)
        m_finance->SetBoarder(0, boarder.periodDate);
    // The window opens on the page used last.
    ShowPageQuietly(m_lastPage);
    // The code lists of the drop-down lists are read again: another seat may have changed them.
    for (const TBinding &binding : std::as_const(m_bindings)) {
        if (binding.kind != TKind::Combo)
            continue;
        auto *combo = static_cast<QComboBox *>(binding.widget);
        const QSignalBlocker block(combo);
        combo->clear();
        // A fresh query per list. A failed read leaves that combo empty. Column 1 gives the item
        // text and column 0 its id.
        TADOQueryX list(nullptr, u"Ciselnik"_s);
        if (list.OpenText(combo->property("statement").toString())) {
            for (list.First(); !list.Eof(); list.Next())
                combo->addItem(list.Value(1).toString(), list.Value(0).toInt());
        }
    }
    StartLoad();
}

// Blocking use. After exec, raising the generation drops any load still running. The queries are
// closed and the boarder cleared, so the next Open starts from nothing.
int TFormUdaje::ShowModal(const TStravnik &boarder)
{
    Open(boarder);
    const int result = exec();
    ++m_generation; // a load still on its way finds the window closed
    m_person->Close();
    m_periods->Close();
    m_boarder.Clear();
    return result;
}

// Each load takes a new generation number. Any later Open or closing raises the counter, so an
// older load's result is dropped when it arrives. The QPointer covers a window deleted before the
// queued call runs.
void TFormUdaje::StartLoad()
{
    const quint64 generation = ++m_generation;
    const int boarderId = m_boarder.boarderId;
    QPointer<TFormUdaje> self(this);
    (void)QtConcurrent::run([self, generation, boarderId] {
        // The worker's queries run on the worker thread's own connection.
        auto person = std::make_shared<TADOQueryX>(nullptr, u"qOsoba"_s);
        auto periods = std::make_shared<TADOQueryX>(nullptr, u"qPlatnosti"_s);
        person->OpenFormat(kPersonStatement, {boarderId});
        periods->OpenFormat(kPeriodStatement, {boarderId});
        // The queries were created on the worker thread. They are moved to the main thread before
        // being handed over so FinishLoad can use them there; the shared pointers keep them alive
        // until the queued call has run.
        person->moveToThread(QCoreApplication::instance()->thread());
        periods->moveToThread(QCoreApplication::instance()->thread());
        // Queued to the application object so the call runs on the main thread's event loop. Its
        // context is not the window, so the window is checked inside.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, generation, person, periods] {
            if (self && generation == self->m_generation)
                self->FinishLoad(*person, *periods);
        }, Qt::QueuedConnection);
    });
}

// Takes the worker's rows into the window's own queries. It then positions on the period the
// window was opened for, or on the first period when that one is gone. The pages are enabled only
// after every widget is filled.
void TFormUdaje::FinishLoad(TADOQueryX &person, TADOQueryX &periods)
{
    m_person->TakeResult(person);
    m_periods->TakeResult(periods);
    if (!m_periods->Locate(u"Stravnici_Id"_s, m_boarder.periodId))
        m_periods->First();
    FillPeriodGrid();
    ShowPerson();
    ShowPeriod();
    ShowParents();
    UpdateCaption();
    UpdateActions();
    m_loaded = true;
    m_dataPage->setEnabled(true);
    m_ordersPage->setEnabled(true);
    OpenOrdersIfShown();
    if (m_finance) {
        m_finance->SetBoarder(m_boarder.boarderId, m_boarder.periodDate);
        m_finance->RefreshFinance();
    }
    emit LoadFinished();
}

void TFormUdaje::UpdateCaption()
{
    const QString name = (m_person->AsStringDef(u"StravnikPrijmeni"_s) + u' '
                          + m_person->AsStringDef(u"StravnikJmeno"_s));
    // The caption names the month of the boarder's period date, or the current month when there is
    // none, e.g. "Údaje strávníka : Novák Jan (12)  - " followed by that month and year.
    const QDate month = m_boarder.periodDate.isValid() ? m_boarder.periodDate : TCanteenClock::Today();
    setWindowTitle(u"Údaje strávníka : %1 (%2)  - %3"_s.arg(
        name, QString::number(m_boarder.boarderId),
        FormatDateTime(u"mmmm yyyy"_s, QDateTime(month, QTime(0, 0)))));
}

// Signals are blocked so that filling and selecting do not reach SelectPeriodRow. Rows are read
// from Rows() without moving the query's cursor. The selected row is RecNo minus one, so RecNo 3
// selects row 2 and RecNo 0 selects none.
void TFormUdaje::FillPeriodGrid()
{
    const QSignalBlocker block(m_periodGrid);
    m_periodGrid->setRowCount(m_periods->RecordCount());
    const int current = m_periods->RecNo() - 1;
    const int from = m_periods->FieldIndex(u"PlatnostOd"_s);
    const int to = m_periods->FieldIndex(u"PlatnostDo"_s);
    for (int row = 0; row < m_periods->RecordCount(); ++row) {
        const QVariantList &values = m_periods->Rows().at(row);
        m_periodGrid->setItem(row, 0, new QTableWidgetItem(ShortDateText(values.value(from).toDate())));
        m_periodGrid->setItem(row, 1, new QTableWidgetItem(ShortDateText(values.value(to).toDate())));
    }
    if (current >= 0)
        m_periodGrid->selectRow(current);
}

// While m_showing is set, WriteBack and TakeTypedValues return at once, so filling the fields is
// never taken as an edit.
void TFormUdaje::ShowPerson()
{
    m_showing = true;
    for (const TBinding &binding : std::as_const(m_bindings)) {
        if (!binding.person)
            continue;
        auto *edit = static_cast<QLineEdit *>(binding.widget);
        // Without a person row every person field is emptied.
        const QVariant value = m_person->HasRecords() ? m_person->Value(binding.column) : QVariant();
        if (binding.kind == TKind::Date)
            edit->setText(ShortDateText(value.toDate()));
        else if (binding.kind == TKind::Float)
            edit->setText(NumberText(value));
        else
            edit->setText(m_person->HasRecords() ? m_person->AsString(binding.column) : QString());
    }
    if (QLineEdit *id = Field(u"Stravnik_Id"_s))
        id->setText(QString::number(m_boarder.boarderId));
    // Only whether a password is stored is shown, never the password.
    m_webPassword->setText(m_person->HasRecords() && m_person->AsInteger(u"WebHeslo"_s) != 0
                               ? u"nastaveno (uloženo jen jako otisk)"_s
                               : QString());
    m_showing = false;
}

// Fills every period binding from the current period row, or empties them all when the boarder has
// no period.
void TFormUdaje::ShowPeriod()
{
    m_showing = true;
    const bool any = m_periods->HasRecords();
    for (const TBinding &binding : std::as_const(m_bindings)) {
        if (binding.person)
            continue;
        const QVariant value = any ? m_periods->Value(binding.column) : QVariant();
        switch (binding.kind) {
        case TKind::Combo: {
            auto *combo = static_cast<QComboBox *>(binding.widget);
            const QSignalBlocker block(combo);
            // findData gives -1 for an id missing from the list, or for a NULL value read as 0,
            // which leaves the combo blank.
            combo->setCurrentIndex(combo->findData(value.toInt()));
            break;
        }
        case TKind::Check:
            // Only a stored 1 ticks the box; NULL and any other number leave it unticked.
            static_cast<QCheckBox *>(binding.widget)->setChecked(value.toInt() == 1);
            break;
        case TKind::Float:
            static_cast<QLineEdit *>(binding.widget)->setText(NumberText(value));
            break;
        case TKind::Integer:
            static_cast<QLineEdit *>(binding.widget)->setText(
                value.isValid() && !value.isNull() ? QString::number(value.toLongLong()) : QString());
            break;
        default:
            static_cast<QLineEdit *>(binding.widget)->setText(any ? m_periods->AsString(binding.column) : QString());
        }
    }
    m_chipLine->setText(any ? m_periods->AsString(u"Popis"_s) : QString());
    m_showing = false;
}

TADOQueryX *TFormUdaje::RowOf(const TBinding &binding) const
{
    return binding.person ? m_person : m_periods;
}

// Copies one widget's value into its row. Nothing is written while fields are being filled or when
// the row does not exist.
void TFormUdaje::WriteBack(const TBinding &binding)
{
    TADOQueryX *row = RowOf(binding);
    if (m_showing || !row->HasRecords())
        return;
    switch (binding.kind) {
    case TKind::Text:
        row->SetAsString(binding.column, static_cast<QLineEdit *>(binding.widget)->text());
        break;
    case TKind::Combo:
        row->SetAsInteger(binding.column, static_cast<QComboBox *>(binding.widget)->currentData().toInt());
        break;
    case TKind::Check:
        row->SetAsInteger(binding.column, static_cast<QCheckBox *>(binding.widget)->isChecked() ? 1 : 0);
        break;
    default:
        break; // dates and numbers are taken by TakeTypedValues
    }
}

// Parses every date, float and integer field against its row and stores only values that differ.
// Empty text stores NULL. On text that does not parse, e.g. "31.2.2026", the operator is warned,
// the field gets back its stored value, and false is returned without taking the fields after it.
bool TFormUdaje::TakeTypedValues()
{
    if (m_showing)
        return true;
    for (const TBinding &binding : std::as_const(m_bindings)) {
        if (binding.kind != TKind::Date && binding.kind != TKind::Float && binding.kind != TKind::Integer)
            continue;
        TADOQueryX *row = RowOf(binding);
        if (!row->HasRecords())
            continue;
        auto *edit = static_cast<QLineEdit *>(binding.widget);
        const QString text = edit->text().trimmed();
        const QVariant stored = row->Value(binding.column);
        QVariant typed;
        bool ok = true;
        if (!text.isEmpty()) {
            if (binding.kind == TKind::Date) {
                const QDate date = ReadShortDate(text);
                ok = date.isValid();
                typed = date;
            } else if (binding.kind == TKind::Float) {
                const double number = ProgramLocale().toDouble(text, &ok);
                typed = number;
            } else {
                const qint64 number = text.toLongLong(&ok);
                typed = number;
            }
        }
        if (!ok) {
            ShowWarning(u"Hodnota \"%1\" není platné %2."_s.arg(
                text, binding.kind == TKind::Date ? u"datum"_s : u"číslo"_s));
            m_showing = true;
            edit->setText(binding.kind == TKind::Date ? ShortDateText(stored.toDate())
                          : binding.kind == TKind::Float
                              ? NumberText(stored)
                              : (stored.isValid() && !stored.isNull() ? QString::number(stored.toLongLong()) : QString()));
            m_showing = false;
            return false;
        }
        // Values match when both are empty or NULL, or both are present and equal. Dates are
        // compared as dates, and numbers, integers included, as doubles. Retyping 150 in place of
        // a stored 150 writes nothing.
        const bool same = (!typed.isValid() && (!stored.isValid() || stored.isNull()))
                          || (typed.isValid() && stored.isValid() && !stored.isNull()
                              && (binding.kind == TKind::Date ? typed.toDate() == stored.toDate()
                                                              : typed.toDouble() == stored.toDouble()));
        if (!same)
            row->SetValue(binding.column, typed);
    }
    return true;
}

// True while either row has an unposted edit.
bool TFormUdaje::Modified() const
{
    return m_person->IsEditing() || m_periods->IsEditing();
}

// Typed values and the variable symbol question come first. The person row is posted before the
// period row, so a failed period post leaves the person already saved. Saved carries the selected
// period's id.
bool TFormUdaje::Save()
{
    if (!m_loaded || !TakeTypedValues() || !ConfirmVarSymbol())
        return false;
    // A failed post returns false through ReloadAfterConflict, which also rereads the rows when
    // another seat changed them.
    if (m_person->IsEditing() && !m_person->Post())
        return ReloadAfterConflict(*m_person);
    if (m_periods->IsEditing() && !m_periods->Post())
        return ReloadAfterConflict(*m_periods);
    emit Saved(SelectedPeriodId());
    return true;
}

void TFormUdaje::LogPeriod(const QString &text)
{
    if (m_options.logger)
        m_options.logger->Log(text);
}

// E.g. "1.9.2026 - 30.6.2027". An open end gives "1.9.2026 - ".
QString TFormUdaje::PeriodText(const QDate &from, const QDate &to)
{
    return from.toString(u"d.M.yyyy"_s) + u" - "_s + (to.isValid() ? to.toString(u"d.M.yyyy"_s) : QString());
}

// Asks only when the period row has unposted edits and a non-empty symbol after trimming. The
// question's default answer is No.
bool TFormUdaje::ConfirmVarSymbol()
{
    const QString symbol = m_periods->HasRecords() ? m_periods->AsString(u"StravnikVarSymbol"_s).trimmed()
                                                   : QString();
    if (symbol.isEmpty() || !m_periods->IsEditing())
        return true;
    const QString other = TBoarderRecords::DuplicateVarSymbol(symbol, TCanteenClock::Today(),
                                                              m_boarder.boarderId);
    // "Ne" writes nothing and keeps the window open with the edits.
    return other.isEmpty()
           || AskQuestion(u"Byl nalezen duplicitní variabilní symbol. Pokračovat ?\n\n"_s + other,
                          TDefaultAnswer::No);
}

// Returns false in every case so the caller stops. Only on a conflict are both rows' edits dropped
// and reread, keeping the selected period. Otherwise the edits stay for another try.
bool TFormUdaje::ReloadAfterConflict(const TADOQueryX &query)
{
    // Another seat changed or deleted the row since it was read (the query component has said
    // so): the window shows the row as it stands now.
    if (query.LastPostConflict()) {
        const int periodId = SelectedPeriodId();
        m_person->Cancel();
        m_periods->Cancel();
        m_person->OpenFormat(kPersonStatement, {m_boarder.boarderId});
        ReloadPeriods(periodId);
        ShowPerson();
    }
    return false;
}

// The window closes only when the data page saved and the orders page settled. An orders page that
// was never opened counts as settled.
void TFormUdaje::SaveAndClose()
{
    if (Save() && SettlePage(m_ordersPage))
        accept();
}

// A field that does not parse is warned about and reset by TakeTypedValues. Its false result is
// not used here, so the question covers whatever edits were taken. True when nothing is pending,
// the edits are discarded, or the save succeeds.
bool TFormUdaje::SettleChanges()
{
    TakeTypedValues();
    if (!Modified())
        return true;
    switch (AskAboutChanges(
        u"Údaje byly změněny ! Vyberte akci ?\n\nZrušit - zruší provedené změny\n"
        "Uložit - provedené změny uloží do databáze\nStorno - navrátí zpět k úpravám údajů"_s)) {
    case TChangesChoice::Discard:
        CancelChanges();
        return true;
    case TChangesChoice::Save:
        return Save();
    case TChangesChoice::Stay:
        return false;
    }
    // Reached only for a value outside the three choices.
    return false;
}

void TFormUdaje::CancelChanges()
{
    m_person->Cancel();
    m_periods->Cancel();
    ShowPerson();
    ShowPeriod();
}

// Closing by Esc, the window's close button or "Storno" comes here. A loaded data page and an
// opened orders page must each settle their changes before the dialog closes.
void TFormUdaje::reject()
{
    if (m_loaded && !SettleChanges())
        return;
    if (m_orders && m_ordersOpened && !m_orders->SettleChanges())
        return;
    QDialog::reject();
}

// Writes only the period row, with the variable symbol question. True when nothing was pending.
// Period and chip actions call it first so they start from saved data.
bool TFormUdaje::PostPeriodChanges()
{
    TakeTypedValues();
    if (!m_periods->IsEditing())
        return true;
    if (!ConfirmVarSymbol())
        return false;
    return m_periods->Post() || ReloadAfterConflict(*m_periods);
}

// Grid rows count from 0 and RecNo from 1. When the shown period's edits cannot be written, the
// grid selection returns to that period with signals blocked, and m_periods stays put.
void TFormUdaje::SelectPeriodRow(int row)
{
    if (row + 1 == m_periods->RecNo())
        return;
    // The edits of the period shown so far stay: they are written before another one shows.
    if (!PostPeriodChanges()) {
        const QSignalBlocker block(m_periodGrid);
        m_periodGrid->selectRow(m_periods->RecNo() - 1);
        return;
    }
    m_periods->SetRecNo(row + 1);
    {
        const QSignalBlocker block(m_periodGrid);
        m_periodGrid->selectRow(row);
    }
    ShowPeriod();
}

// Drops any unposted period edits and rereads the periods. An id of 0 or one no longer present
// selects the last row, the period with the latest first day.
void TFormUdaje::ReloadPeriods(int selectId)
{
    m_periods->Cancel();
    m_periods->OpenFormat(kPeriodStatement, {m_boarder.boarderId});
    if (selectId <= 0 || !m_periods->Locate(u"Stravnici_Id"_s, selectId))
        m_periods->Last();
    FillPeriodGrid();
    ShowPeriod();
    UpdateActions();
}

// Copies the selected period into a new one whose days the operator chooses. The dialog proposes
// today as the first day. The end is the copied period's end only while that still reaches today;
// otherwise the end is open. E.g. copying 1.9.2025 - 30.6.2026 when today is 1.9.2026 proposes
// 1.9.2026 with an open end.
void TFormUdaje::NewPeriod()
{
    if (!m_periods->HasRecords() || !m_rights.HasRight(Right::ValidityEdit) || !PostPeriodChanges())
        return;
    const int id = SelectedPeriodId();
    const std::optional<TBoarderPeriod> copied = TBoarderRecords::Period(id);
    if (!copied)
        return;
    // The new period's days are asked first; the copy is made with them in one step.
    const QDate today = TCanteenClock::Today();
    const bool copiedReachesToday = !copied->to.isValid() || copied->to >= today;
    m_periodDialog->Prepare(today, copiedReachesToday ? copied->to : QDate());
    if (m_periodDialog->exec() != QDialog::Accepted)
        return;
    const TBoarderRecords::TPeriodChange change
        = m_records.CopyPeriod(id, m_periodDialog->From(), m_periodDialog->To(), today);
    // Nothing was changed, so the periods are reread with the copied one still selected.
    if (!change.done) {
        if (!change.refusal.isEmpty())
            ShowWarning(change.refusal);
        ReloadPeriods(id);
        return;
    }
    LogPeriod(u"Nová platnost %1 strávníka ID %2: %3 (kopie platnosti %4)"_s.arg(
        QString::number(change.periodId), QString::number(m_boarder.boarderId),
        PeriodText(m_periodDialog->From(), m_periodDialog->To()), QString::number(id)));
    // The new copy becomes the selected period.
    ReloadPeriods(change.periodId);
    emit Saved(change.periodId);
}

void TFormUdaje::EditPeriod()
{
    if (!m_periods->HasRecords() || !m_rights.HasRight(Right::ValidityEdit) || !PostPeriodChanges())
        return;
    const int id = SelectedPeriodId();
    const std::optional<TBoarderPeriod> period = TBoarderRecords::Period(id);
    if (!period)
        return;
    m_periodDialog->Prepare(period->from, period->to);
    if (m_periodDialog->exec() != QDialog::Accepted)
        return;
    const TBoarderRecords::TPeriodChange change
        = TBoarderRecords::SetPeriodDates(id, m_periodDialog->From(), m_periodDialog->To());
    if (!change.done && !change.refusal.isEmpty())
        ShowWarning(change.refusal);
    // Reread in every case, so a refusal shows the period unchanged.
    ReloadPeriods(id);
    if (change.done) {
        LogPeriod(u"Oprava platnosti %1 strávníka ID %2: %3"_s.arg(
            QString::number(id), QString::number(m_boarder.boarderId),
            PeriodText(m_periodDialog->From(), m_periodDialog->To())));
        emit Saved(id);
    }
}

// The shown period's unposted edits are not written first. A successful deletion rereads the
// periods, which drops them; a refusal or failure returns without rereading, so they stay.
void TFormUdaje::DeletePeriod()
{
    if (!m_periods->HasRecords() || !m_rights.HasRight(Right::ValidityDelete))
        return;
    if (!AskQuestion(u"Opravdu zrušit vybranou platnost strávníka ?"_s, TDefaultAnswer::No))
        return;
    const int id = SelectedPeriodId();
    switch (TBoarderRecords::DeletePeriod(m_boarder.boarderId, id)) {
    case TBoarderRecords::TPeriodDeletion::LastPeriod:
        ShowWarning(u"Poslední platnost strávníka nelze zrušit !"_s);
        return;
    case TBoarderRecords::TPeriodDeletion::Failed:
        return;
    case TBoarderRecords::TPeriodDeletion::Deleted:
        LogPeriod(u"Zrušena platnost %1 strávníka ID %2"_s.arg(QString::number(id),
                                                             QString::number(m_boarder.boarderId)));
        break;
    }
    // After a deletion the period with the latest first day is shown.
    ReloadPeriods(0);
    emit Saved(SelectedPeriodId());
}

void TFormUdaje::EditChip()
{
    // The period's edits are written first: the editor may give it a chip, and the periods are
    // read again afterwards.
    if (!m_periods->HasRecords() || !PostPeriodChanges())
        return;
    const int id = SelectedPeriodId();
    // A period without a chip is passed to the editor as chip id 0.
    const int chipId = m_periods->IsNull(u"Cip_Id"_s) ? 0 : m_periods->AsInteger(u"Cip_Id"_s);
    // The chip editor is created on first use and then reused.
    if (!m_chipEditor)
        m_chipEditor = new TfCipyEdit(this);
    if (m_chipEditor->ShowModal(id, chipId) != QDialog::Accepted)
        return;
    ReloadPeriods(id);
    emit Saved(id);
}

// The candidate comes from nextVarSymbol. When any period already holds it, the operator is warned
// and the counter is not advanced. The counter moves on only after the symbol is in the row, which
// Save or a period change later posts.
void TFormUdaje::GenerateVarSymbol()
{
    if (!m_periods->HasRecords() || !m_options.nextVarSymbol)
        return;
    const QString symbol = m_options.nextVarSymbol();
    if (TBoarderRecords::VarSymbolInUse(symbol)) {
        ShowWarning(u"Byl nalezen duplicitní varibilní symbol : "_s + symbol
                    + u"\nZvyšte počítadlo variabilních symbolů v nastavení programu."_s);
        return;
    }
    if (!m_periods->AsString(u"StravnikVarSymbol"_s).isEmpty()
        && !AskQuestion(u"Strávník má již variabilní symbol přidělen. Přidělit jiný ?"_s,
                         TDefaultAnswer::No))
        return;
    m_periods->SetAsString(u"StravnikVarSymbol"_s, symbol);
    m_showing = true;
    Field(u"StravnikVarSymbol"_s)->setText(symbol);
    m_showing = false;
    if (m_options.advanceVarSymbol)
        m_options.advanceVarSymbol();
}

// The person's pending edits are posted first, because the log-in actions reread the person row,
// and the reread would otherwise lose them.
bool TFormUdaje::PostPersonFirst()
{
    TakeTypedValues();
    return !m_person->IsEditing() || m_person->Post();
}

// Replacing asks first only when a log-in name or password already exists. The print question
// comes before the reread, and without printing the new name and password are shown once in a
// message.
void TFormUdaje::GenerateWebLogin()
{
    if (!m_person->HasRecords())
        return;
    if ((!m_person->AsString(u"StravnikLoginName"_s).isEmpty()
         || m_person->AsInteger(u"WebHeslo"_s) != 0)
        && !AskQuestion(u"Opravdu nahradit údaje ?"_s, TDefaultAnswer::No))
        return;
    if (!PostPersonFirst())
        return;
    const std::optional<TBoarderRecords::TWebLogin> login = TBoarderRecords::IssueWebLogin(
        m_boarder.boarderId, TBoarderRecords::TWebLoginIssue::NewName);
    if (!login)
        return;
    const bool print = CanPrintAccessSheet() && AskQuestion(u"Vytisknout informace ?"_s);
    m_person->OpenFormat(kPersonStatement, {m_boarder.boarderId});
    ShowPerson();
    if (print)
        PrintWebLogin(*login);
    else
        ShowInfo(u"Přihlašovací jméno: %1\nHeslo: %2\n\nHeslo se ukládá jen jako otisk: znovu je "
                 "zobrazit ani vytisknout nelze. Tisk přístupových údajů vytvoří heslo nové."_s.arg(
                     login->name, login->password));
}

// Printing needs both the print callback and the template callback.
bool TFormUdaje::CanPrintAccessSheet() const
{
    return m_options.printLines && m_options.accessSheetTemplate;
}

// Issues a new password that keeps the existing log-in name, then prints it, since the stored
// password cannot be recovered.
void TFormUdaje::PrintAccessSheet()
{
    if (!m_person->HasRecords() || !CanPrintAccessSheet())
        return;
    // The stored hash cannot be turned back into the password: a sheet always carries a new one.
    if (!AskQuestion(u"Uložené heslo nelze vytisknout. Tisk přístupových údajů vytvoří nové heslo "
                     "a dosavadní přestane platit. Pokračovat ?"_s))
        return;
    if (!PostPersonFirst())
        return;
    const std::optional<TBoarderRecords::TWebLogin> login = TBoarderRecords::IssueWebLogin(
        m_boarder.boarderId, TBoarderRecords::TWebLoginIssue::KeepName);
    if (!login)
        return;
    m_person->OpenFormat(kPersonStatement, {m_boarder.boarderId});
    ShowPerson();
    PrintWebLogin(*login);
}

// Diacritics stay only when the printer callback says the printer keeps them. The payment code is
// empty without its callback. "WWWInfo" names the print to the callback.
void TFormUdaje::PrintWebLogin(const TBoarderRecords::TWebLogin &login)
{
    const bool keep = m_options.printerKeepsDiacritics && m_options.printerKeepsDiacritics();
    const QString code
        = m_options.paymentCode ? m_options.paymentCode(m_boarder.boarderId) : QString();
    m_options.printLines(u"WWWInfo"_s,
                         TBoarderRecords::AccessSheetLines(m_options.accessSheetTemplate(), login, keep),
                         code);
}

// A failed read shows an empty list. Each item keeps the account id in UserRole and the email in
// UserRole + 1 for the removal question. Signals are blocked, so callers call UpdateActions
// afterwards.
void TFormUdaje::ShowParents()
{
    const QSignalBlocker block(m_parentList);
    m_parentList->clear();
    using TAccounts = QList<TParentAccounts::TAccount>;
    const TAccounts parents = TParentAccounts::ParentsOf(m_boarder.boarderId).value_or(TAccounts{});
    for (const TParentAccounts::TAccount &account : parents) {
        auto *item = new QListWidgetItem(
            account.verified ? account.email : u"%1 (neověřen)"_s.arg(account.email), m_parentList);
        item->setData(Qt::UserRole, account.id);
        item->setData(Qt::UserRole + 1, account.email);
    }
    if (m_parentList->count() > 0)
        m_parentList->setCurrentRow(0);
}

// Links the typed address to the boarder. On failure TParentAccounts' message is shown. On success
// the list is reread and the linked account selected.
void TFormUdaje::AddParentAccount()
{
    if (!m_loaded || !m_rights.HasRight(Right::BoarderEdit))
        return;
    QString email;
    if (!InputBox(u"Rodičovský účet"_s, u"E-mailová adresa rodiče :"_s, QChar(), email))
        return;
    const TParentAccounts::TAdded added = TParentAccounts::LinkEmail(m_boarder.boarderId, email);
    if (!added.ok) {
        ShowWarning(added.message);
        return;
    }
    ShowParents();
    // Finds the added account among the reread rows by its id.
    for (int row = 0; row < m_parentList->count(); ++row) {
        if (m_parentList->item(row)->data(Qt::UserRole).toInt() == added.id)
            m_parentList->setCurrentRow(row);
    }
    UpdateActions();
    if (added.created)
        ShowInfo(u"Pro adresu %1 byl založen nový rodičovský účet. Na adresu odejde odkaz, "
                 "kterým ji rodič ověří a nastaví si heslo."_s.arg(
                     TParentAccounts::FoldEmail(email)));
}

// Unlinks the selected parent account after a question that defaults to No.
void TFormUdaje::RemoveParentAccount()
{
    const QListWidgetItem *item = m_parentList->currentItem();
    if (!m_loaded || !item || !m_rights.HasRight(Right::BoarderEdit))
        return;
    const int parentId = item->data(Qt::UserRole).toInt();
    if (!AskQuestion(u"Opravdu odebrat strávníkovi rodičovský účet %1 ?"_s.arg(
                         item->data(Qt::UserRole + 1).toString()),
                     TDefaultAnswer::No))
        return;
    // A negative result counts as failure, and the list is left as it was.
    if (TParentAccounts::Unlink(parentId, m_boarder.boarderId) < 0)
        return;
    ShowParents();
    UpdateActions();
}

// Rights decide what can be used. Line edits become read-only rather than disabled; the category
// combo also needs the BoarderCategory right, and the orders tab needs OrdersView.
void TFormUdaje::UpdateActions()
{
    const bool edit = m_rights.HasRight(Right::BoarderEdit);
    for (const TBinding &binding : std::as_const(m_bindings)) {
        if (auto *line = qobject_cast<QLineEdit *>(binding.widget))
            line->setReadOnly(!edit);
        else if (binding.kind == TKind::Combo)
            binding.widget->setEnabled(edit && (binding.column != u"Kategorie_Id"_s
                                                || m_rights.HasRight(Right::BoarderCategory)));
        else
            binding.widget->setEnabled(edit);
    }
    for (QPushButton *b : {Button(u"V symbol"_s), Button(u"Heslo"_s)})
        b->setEnabled(edit);
    m_newPeriod->setEnabled(m_rights.HasRight(Right::ValidityEdit));
    m_editPeriod->setEnabled(m_rights.HasRight(Right::ValidityEdit));
    m_deletePeriod->setEnabled(m_rights.HasRight(Right::ValidityDelete));
    // The chip button needs only a period, not a right.
    m_chipEdit->setEnabled(m_periods->HasRecords());
    m_addParent->setEnabled(edit);
    m_removeParent->setEnabled(edit && m_parentList->currentItem());
    m_pages->setTabEnabled(m_pages->indexOf(m_ordersPage), m_rights.HasRight(Right::OrdersView));
    if (m_orders)
        m_orders->UpdateActions();
}

#include "moc_TFormUdaje.cpp"

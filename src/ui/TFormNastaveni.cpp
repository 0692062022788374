/*
 * Builds the system settings dialog: six tab pages and a save group are made once in the
 * constructor. Fill copies the stored settings into the widgets, Save copies them back, and Run
 * wraps both around exec. TProgram's service-mode flag controls whether the service tab and button
 * are shown; event filters on the save group and the UTF panel switch that mode. Long tasks, list
 * imports and structure work go through RunLong, which disables the dialog while TBackgroundWork
 * runs them and clears the status display afterwards.
 */
#include "TFormNastaveni.h"

#include "base/TCanteenClock.h"
#include "TFormServisEditor.h"
#include "TStartup.h"
#include "TfConnect.h"
#include "app/TChipSeries.h"
#include "app/TConnectionSetup.h"
#include "app/TMainVars.h"
#include "app/TSettingsApply.h"
#include "app/TSettingsLookups.h"
#include "base/TDialogs.h"
#include "base/TProgram.h"
#include "ledger/TLedger.h"
#include "data/TBackgroundWork.h"
#include "data/TDbConnection.h"
#include "data/TFormat.h"
#include "import/TBankDataImport.h"
#include "import/TSezStravImport.h"
#include "import/TSeznamImport.h"
#include "platform/DesktopShortcut.h"
#include "prices/TDotCeny.h"
#include "reports/TGenerator.h"
#include "schema/TStrukturaDB.h"

#include <QTimeZone>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Returns an unparented spin box; the layout it is added to gives it a parent.
QSpinBox *Spin(int from, int to)
{
    auto *spin = new QSpinBox;
    spin->setRange(from, to);
    return spin;
}

// Used for the fill character of the number patterns, which is one character at most.
QLineEdit *OneCharacter()
{
    auto *edit = new QLineEdit;
    edit->setMaxLength(1);
    return edit;
}

} // namespace

TFormNastaveni::TFormNastaveni(TMainVars &vars, QWidget *parent)
    : QDialog(parent)
    , m_vars(vars)
{
    setWindowTitle(u"Systémové nastavení programu"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_pages = new QTabWidget;
    m_pages->setDocumentMode(true);
    // The call order fixes the tab order: Program, Generátory, Servis, Prostředí, Tisky, Zálohy.
    BuildProgramPage();
    BuildGeneratorPage();
    BuildServicePage();
    BuildEnvironmentPage();
    BuildPrintPage();
    BuildBackupPage();

    auto *save = new QGroupBox(u" Uložení "_s);
    save->setObjectName(u"saveGroup"_s);
    m_saveGroup = save;
    // The filter in eventFilter turns a double click on this group's frame into a request for the
    // service code.
    save->installEventFilter(this);
    auto *saveLayout = new QHBoxLayout(save);
    auto *ok = new QPushButton(u"Uložit nastavení"_s);
    ok->setDefault(true);
    auto *cancel = new QPushButton(u"Zrušit změny"_s);
    cancel->setShortcut(Qt::Key_Escape);
    m_serviceButton = new QPushButton(u"Servis"_s);
    saveLayout->addWidget(ok);
    saveLayout->addWidget(cancel);
    saveLayout->addWidget(m_serviceButton);
    connect(m_serviceButton, &QPushButton::clicked, this, &TFormNastaveni::OpenServisEditor);
    connect(ok, &QPushButton::clicked, this, &TFormNastaveni::SaveClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_pages, 1);
    layout->addWidget(save);
    // Every tab in sight at once, the service page's too, so the window never scrolls its tabs
    // and keeps one size in either mode; the pages are laid out for 436 pixels of height.
    const QMargins margins = layout->contentsMargins();
    // For example, a tab bar that wants 420 pixels gives 420 + 4 + 4 + 8 = 436; the width is never
    // below 402.
    const int tabs = m_pages->tabBar()->sizeHint().width() + margins.left() + margins.right() + 8;
    setFixedSize(qMax(402, tabs), 436);
    // Hides the service tab and button at once, unless service mode is already on.
    UpdateServiceMode();
}

// Called after every service-mode change, so the tab and the button follow TProgram's flag.
void TFormNastaveni::UpdateServiceMode()
{
    m_serviceButton->setVisible(TProgram::ServiceMode());
    m_pages->setTabVisible(m_pages->indexOf(m_servicePage), TProgram::ServiceMode());
}

void TFormNastaveni::OpenServisEditor()
{
    // Does nothing outside service mode, even when reached while the button is hidden.
    if (!TProgram::ServiceMode())
        return;
    if (!WarnYesNo(u"Tato funkce otevře servisní nastavení programu. Některé funkce v této sekci "
                   "mohou způsobit neobvyklé chování programu nebo ztrátu dat. Postupujte, prosím, "
                   "jako v minovém poli!\r\n\r\nOpravdu otevřít servisní nastavení programu ?"_s,
                   TDefaultAnswer::No))
        return;
    // The editor is created on first use and kept, so later openings reuse the same window.
    if (!m_servisEditor)
        m_servisEditor = std::make_unique<TFormServisEditor>(m_vars, this);
    m_servisEditor->exec();
}

TFormNastaveni::~TFormNastaveni() = default;

void TFormNastaveni::BuildProgramPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    auto *server = new QGroupBox(u" Server MySQL "_s);
    auto *serverLayout = new QFormLayout(server);
    m_connString = new QLineEdit;
    serverLayout->addRow(u"Připojovací řetězec :"_s, m_connString);
    auto *buttons = new QHBoxLayout;
    auto *build = new QPushButton(u"Sestavit řetězec"_s);
    auto *test = new QPushButton(u"Testovat připojení"_s);
    buttons->addWidget(build);
    buttons->addWidget(test);
    buttons->addStretch();
    connect(build, &QPushButton::clicked, this, &TFormNastaveni::BuildConnectionString);
    // The panel around the check box: a click on it (not on the box) toggles service mode.
    auto *utfPanel = new QWidget;
    utfPanel->setObjectName(u"utfPanel"_s);
    m_utfPanel = utfPanel;
    utfPanel->installEventFilter(this);
    auto *utfLayout = new QHBoxLayout(utfPanel);
    utfLayout->setContentsMargins(8, 2, 8, 2);
    m_utf = new QCheckBox(u"Databáze UTF8"_s);
    utfLayout->addWidget(m_utf);
    serverLayout->addRow(buttons);
    auto *utfRow = new QHBoxLayout;
    utfRow->addWidget(utfPanel);
    utfRow->addStretch();
    serverLayout->addRow(utfRow);
    connect(test, &QPushButton::clicked, this, &TFormNastaveni::TestConnection);
    layout->addWidget(server);

    auto *terminal = new QGroupBox(u" Komunikace s terminálem, čipy "_s);
    auto *terminalLayout = new QFormLayout(terminal);
    // Timeouts are in seconds: commands 1–300 and data 1–3000. The wait for another seat may be 0.
    m_timeOut = Spin(1, 300);
    m_timeOutData = Spin(1, 3000);
    terminalLayout->addRow(u"Příkazy (s) :"_s, m_timeOut);
    terminalLayout->addRow(u"Data (s) :"_s, m_timeOutData);
    m_lockWait = Spin(0, 120);
    terminalLayout->addRow(u"Čekání na jiné pracoviště (s) :"_s, m_lockWait);
    m_grouterPath = new QLineEdit;
    auto *find = new QPushButton(u"Najít cestu"_s);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(m_grouterPath, 1);
    pathRow->addWidget(find);
    terminalLayout->addRow(u"Cesta k programu GRouter :"_s, pathRow);
    connect(find, &QPushButton::clicked, this, &TFormNastaveni::FindRouterFolder);
    // Save stores the current index, so the item order is the stored meaning: 0 online, 1 GRouter,
    // 2 IOterm.
    m_komunikace = new QComboBox;
    m_komunikace->addItems({u"Online komunikace"_s, u"Přímá komunikace přes Grouter"_s,
                            u"Vzdálená komunikace IOterm"_s});
    terminalLayout->addRow(u"Typ komunikace :"_s, m_komunikace);
    // Stored as an index too. Fill shows any stored value other than 1 as Standard.
    m_klavCtecka = new QComboBox;
    m_klavCtecka->addItems({u"Standard"_s, u"Mifare"_s});
    terminalLayout->addRow(u"Typ klávesnicové čtečky :"_s, m_klavCtecka);
    layout->addWidget(terminal);

    auto *shortcut = new QPushButton(u"Vytvořit zástupce"_s);
    connect(shortcut, &QPushButton::clicked, this, &TFormNastaveni::CreateShortcut);
    auto *upgrade = new QPushButton(u"Aktualizovat struktury"_s);
    connect(upgrade, &QPushButton::clicked, this, &TFormNastaveni::UpgradeStructures);
    auto *commands = new QHBoxLayout;
    commands->addWidget(shortcut);
    commands->addWidget(upgrade);
    commands->addStretch();
    layout->addLayout(commands);
    layout->addStretch();
    m_pages->addTab(page, u" Program "_s);
}

void TFormNastaveni::BuildBackupPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *backups = new QGroupBox(u" Zálohy a protokoly "_s);
    auto *backupsLayout = new QFormLayout(backups);
    m_backupFolder = new QLineEdit;
    m_backupFolder->setPlaceholderText(u"Zálohy ve složce místa"_s);
    backupsLayout->addRow(u"Složka záloh :"_s, m_backupFolder);
    // The minimum, 0, is displayed as the special text "všechny" instead of a number.
    m_backupKeep = Spin(0, 999);
    m_backupKeep->setSpecialValueText(u"všechny"_s);
    backupsLayout->addRow(u"Ponechat záloh :"_s, m_backupKeep);
    // Off, the service functions, imports and structure upgrades run without a backup first.
    m_backupSkip = new QCheckBox(u"Nezálohovat před hromadnými změnami"_s);
    backupsLayout->addRow(m_backupSkip);
    // Up to 3650 days; 0 is displayed as "nikdy".
    m_logDays = Spin(0, 3650);
    m_logDays->setSpecialValueText(u"nikdy"_s);
    backupsLayout->addRow(u"Mazat protokoly po dnech :"_s, m_logDays);
    layout->addWidget(backups);
    layout->addStretch();
    m_pages->addTab(page, u" Zálohy "_s);
}

void TFormNastaveni::BuildGeneratorPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(2);

    auto *invoices = new QGroupBox(u" Generátor čísel faktur - následující číslo "_s);
    auto *invoiceLayout = new QGridLayout(invoices);
    m_fPrefix = new QLineEdit;
    m_fFill = OneCharacter();
    // Length 1–25 and counter 1–999999; the same limits are set for the variable symbols below.
    m_fLength = Spin(1, 25);
    m_fSuffix = new QLineEdit;
    m_fCounter = Spin(1, 999999);
    m_fPreview = new QLineEdit;
    m_fPreview->setReadOnly(true);
    invoiceLayout->addWidget(new QLabel(u"Předpona :"_s), 0, 0);
    invoiceLayout->addWidget(m_fPrefix, 0, 1);
    invoiceLayout->addWidget(new QLabel(u"Znak :"_s), 0, 2);
    invoiceLayout->addWidget(m_fFill, 0, 3);
    invoiceLayout->addWidget(new QLabel(u"Délka :"_s), 0, 4);
    invoiceLayout->addWidget(m_fLength, 0, 5);
    invoiceLayout->addWidget(new QLabel(u"Přípona :"_s), 1, 0);
    invoiceLayout->addWidget(m_fSuffix, 1, 1);
    invoiceLayout->addWidget(new QLabel(u"Počítadlo :"_s), 1, 2);
    invoiceLayout->addWidget(m_fCounter, 1, 3, 1, 3);
    invoiceLayout->addWidget(new QLabel(u"Test čísla faktury :"_s), 2, 0, 1, 3);
    invoiceLayout->addWidget(m_fPreview, 2, 3, 1, 3);
    layout->addWidget(invoices);

    auto *symbols = new QGroupBox(u" Generátor variabilních symbolů "_s);
    auto *symbolLayout = new QGridLayout(symbols);
    m_vPrefix = new QLineEdit;
    m_vCounter = Spin(1, 999999);
    m_vFill = OneCharacter();
    m_vSuffix = new QLineEdit;
    m_vLength = Spin(1, 25);
    m_vPreview = new QLineEdit;
    m_vPreview->setReadOnly(true);
    m_useGenerator = new QCheckBox(u"Použít generátor"_s);
    auto *last = new QPushButton(u"Poslední"_s);
    symbolLayout->addWidget(new QLabel(u"Předpona :"_s), 0, 0);
    symbolLayout->addWidget(m_vPrefix, 0, 1);
    symbolLayout->addWidget(new QLabel(u"Počítadlo :"_s), 0, 2);
    symbolLayout->addWidget(m_vCounter, 0, 3, 1, 3);
    symbolLayout->addWidget(new QLabel(u"Znak :"_s), 1, 0);
    symbolLayout->addWidget(m_vFill, 1, 1);
    symbolLayout->addWidget(new QLabel(u"Přípona :"_s), 1, 2);
    symbolLayout->addWidget(m_vSuffix, 1, 3);
    symbolLayout->addWidget(new QLabel(u"Délka :"_s), 1, 4);
    symbolLayout->addWidget(m_vLength, 1, 5);
    symbolLayout->addWidget(new QLabel(u"Test čísla variabilního symbolu :"_s), 2, 0, 1, 3);
    symbolLayout->addWidget(m_vPreview, 2, 3, 1, 3);
    symbolLayout->addWidget(m_useGenerator, 3, 0, 1, 3);
    symbolLayout->addWidget(last, 3, 4, 1, 2);
    connect(last, &QPushButton::clicked, this, &TFormNastaveni::ShowLastVarSymbol);
    layout->addWidget(symbols);

    auto *chips = new QGroupBox(u" Generátor čísel karet "_s);
    auto *chipLayout = new QGridLayout(chips);
    m_chipPrefix = new QLineEdit;
    // The field's limit follows TChipSeries::CodeLength, the same module that checks and generates
    // the series.
    m_chipPrefix->setMaxLength(TChipSeries::CodeLength);
    m_chipNumber = Spin(1, 999999);
    m_chipCount = Spin(1, 99999);
    auto *generate = new QPushButton(u"Vygenerovat"_s);
    auto *lastChip = new QPushButton(u"Poslední karta"_s);
    chipLayout->addWidget(new QLabel(u"Předpona :"_s), 0, 0);
    chipLayout->addWidget(m_chipPrefix, 0, 1);
    chipLayout->addWidget(new QLabel(u"Číslo :"_s), 0, 2);
    chipLayout->addWidget(m_chipNumber, 0, 3);
    chipLayout->addWidget(new QLabel(u"Počet :"_s), 1, 2);
    chipLayout->addWidget(m_chipCount, 1, 3);
    chipLayout->addWidget(generate, 1, 0, 1, 2);
    chipLayout->addWidget(lastChip, 1, 4, 1, 2);
    connect(generate, &QPushButton::clicked, this, &TFormNastaveni::GenerateChips);
    connect(lastChip, &QPushButton::clicked, this, &TFormNastaveni::ShowLastChip);
    layout->addWidget(chips);
    // Three groups on one page: kept tight so that none is squeezed.
    layout->setContentsMargins(4, 2, 4, 2);
    for (QGridLayout *grid : {invoiceLayout, symbolLayout, chipLayout}) {
        grid->setContentsMargins(6, 2, 6, 2);
        grid->setVerticalSpacing(2);
    }

    // Every field of both patterns feeds the previews. The chip fields do not, since chips have no
    // preview.
    for (QLineEdit *edit : {m_fPrefix, m_fFill, m_fSuffix, m_vPrefix, m_vFill, m_vSuffix})
        connect(edit, &QLineEdit::textChanged, this, &TFormNastaveni::UpdatePreviews);
    for (QSpinBox *spin : {m_fLength, m_fCounter, m_vCounter, m_vLength})
        connect(spin, &QSpinBox::valueChanged, this, &TFormNastaveni::UpdatePreviews);
    m_pages->addTab(page, u"Generátory"_s);
}

void TFormNastaveni::BuildServicePage()
{
    auto *page = new QWidget;
    // Kept so that UpdateServiceMode can find this tab by index and hide or show it.
    m_servicePage = page;
    auto *layout = new QVBoxLayout(page);

    auto *structures = new QPushButton(u"Uložení struktur"_s);
    // Red: it overwrites the reference structure every later upgrade compares with.
    structures->setStyleSheet(u"color: red"_s);
    connect(structures, &QPushButton::clicked, this, &TFormNastaveni::SaveStructures);
    layout->addWidget(structures, 0, Qt::AlignLeft);

    auto *dates = new QGroupBox(u" Období "_s);
    auto *datesLayout = new QGridLayout(dates);
    // Both dates start at the canteen's today. SplitPrices uses both; RenumberDocuments uses only
    // the first.
    m_serviceFrom = new QDateEdit(TCanteenClock::Today());
    m_serviceTo = new QDateEdit(TCanteenClock::Today());
    for (QDateEdit *edit : {m_serviceFrom, m_serviceTo}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(u"d.M.yyyy"_s);
    }
    auto *split = new QPushButton(u"Rozpis"_s);
    auto *renumber = new QPushButton(u"Rozpis čísel dokladů v platbách"_s);
    datesLayout->addWidget(new QLabel(u"Od :"_s), 0, 0);
    datesLayout->addWidget(m_serviceFrom, 0, 1);
    datesLayout->addWidget(new QLabel(u"Do :"_s), 0, 2);
    datesLayout->addWidget(m_serviceTo, 0, 3);
    datesLayout->addWidget(split, 1, 0, 1, 2);
    datesLayout->addWidget(renumber, 1, 2, 1, 2);
    connect(split, &QPushButton::clicked, this, &TFormNastaveni::SplitPrices);
    connect(renumber, &QPushButton::clicked, this, &TFormNastaveni::RenumberDocuments);
    layout->addWidget(dates);

    auto *terminal = new QPushButton(u"Datavterm"_s);
    terminal->setToolTip(u"Určí, zda platná data jsou v terminálech, nebo v počítači"_s);
    connect(terminal, &QPushButton::clicked, this, &TFormNastaveni::DataInTerminal);
    layout->addWidget(terminal, 0, Qt::AlignLeft);
    m_serviceImports = new QGroupBox(u" Importy "_s);
    m_serviceImportsLayout = new QGridLayout(m_serviceImports);
    layout->addWidget(m_serviceImports);
    // Must come after m_serviceImportsLayout is created, since the import buttons are added to it.
    BuildServiceImports();
    layout->addStretch();
    m_pages->addTab(page, u"Servis"_s);
}

void TFormNastaveni::RunLong(const QString &status, const std::function<void()> &work)
{
    // Disabling the dialog keeps a second task from starting. Callers read the work's results
    // right after RunLong returns, so they rely on Run having finished the work by then.
    setEnabled(false);
    m_vars.Status.SetStatus(status);
    TBackgroundWork::Run(work);
    // The worker's last status texts are still queued: shown now, so the clearing comes last.
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    // These run only after the flushed status texts, so a late worker update cannot reappear over
    // the cleared display.
    m_vars.Status.SetProgress(-1);
    m_vars.Status.ClearStatus();
    setEnabled(true);
}

void TFormNastaveni::BuildServiceImports()
{
    // The buttons keep their technicians' short names; the tip says what each one does.
    const auto add = [this](const QString &text, int row, int column,
                            void (TFormNastaveni::*slot)(), const QString &tip) {
              auto *button = new QPushButton(text);
              button->setToolTip(tip);
              // A member-function pointer lets one helper wire every import slot; the row and
              // column place the button in a two-by-three grid.
              connect(button, &QPushButton::clicked, this, slot);
              m_serviceImportsLayout->addWidget(button, row, column);
          };
    add(u"Import TVK"_s, 0, 0, &TFormNastaveni::ImportTvkList,
        u"Převod strávníků ze souboru sezstrav.dbf programu TVK"_s);
    add(u"f1"_s, 0, 1, &TFormNastaveni::ImportPrintedList,
        u"Import strávníků ze seznamu s pevnými sloupci"_s);
    add(u"f2"_s, 0, 2, &TFormNastaveni::ImportBankData,
        u"Doplnění bankovních spojení a kódů čipů ze seznamu s pevnými sloupci"_s);
    add(u"Button13"_s, 1, 0, &TFormNastaveni::PrintedListTotals,
        u"Součet částek seznamu s pevnými sloupci"_s);
    add(u"f1 TARMO"_s, 1, 1, &TFormNastaveni::ImportTarmoList,
        u"Import strávníků ze seznamu odděleného tabulátory"_s);
    add(u"f1 ;"_s, 1, 2, &TFormNastaveni::ImportSemicolonList,
        u"Import strávníků ze seznamu odděleného středníky"_s);
}

namespace {

// The file of a service-page import; empty when the operator cancelled or it cannot be read.
std::optional<QByteArray> ReadImportFile(const QString &caption, const QString &filter)
{
    // An empty path means the chooser was cancelled. Both that case and an open failure (after its
    // error box) return nullopt, so callers simply return.
    const QString path = ChooseOpenFile(caption, {}, filter);
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(FormatText(u"Soubor %0:s nelze otevřít: %1:s"_s, {path, file.errorString()}));
        return std::nullopt;
    }
    // The whole file is read at once, and the import's parse step gets the raw bytes.
    return file.readAll();
}

} // namespace

// Runs the write once with bad keys kept. If keys were refused, the operator may either stop
// there, with the refusals logged, or run a second pass that skips those rows. Either way the last
// result is logged and shown.
void TFormNastaveni::RunListImport(const QString &what, const TListWrite &write)
{
    TListImportResult result;
    TGlobalStatus &status = m_vars.Status;
    // Percent, line and last line, from the worker to the status display.
    const TListImportResult::TProgress progress = [&status](int done, int total) {
        // The callback runs on the worker thread, so the text is handed to the user-interface
        // thread. The status is referred to, not copied, and it belongs to m_vars, which outlives
        // the call.
        TBackgroundWork::OnUserInterfaceThread([&status, done, total] {
            status.SetStatus(
                u"%1 % %2 / %3"_s.arg(total > 0 ? done * 100 / total : 0).arg(done).arg(total));
        });
    };
    RunLong(what, [&] { result = write(progress, false); });
    if (result.keysRefused) {
        // The question lists the rows; declined, nothing more is shown.
        const bool skip = AskQuestion(result.Summary().join(u'\n')
                                          + u"\n\nVynechat strávníky uvedených řádků a importovat "
                                            "ostatní ?"_s,
                                      TDefaultAnswer::No);
        // The refusals are logged even when the operator declines the second pass.
        m_vars.Logger.Log(what + u": "_s + result.Summary().join(u"; "_s));
        if (!skip)
            return;
        // The second pass skips the refused rows, and result is replaced by its outcome.
        RunLong(what, [&] { result = write(progress, true); });
    }
    m_vars.Logger.Log(what + u": "_s + result.Summary().join(u"; "_s));
    // A completed import is reported as information; any other outcome uses the error box with the
    // same summary.
    if (result.done)
        ShowInfo(result.Summary().join(u'\n'));
    else
        ShowError(result.Summary().join(u'\n'));
}

void TFormNastaveni::ImportTvkList()
{
    // An empty folder means the operator cancelled the choice.
    const QString folder = BrowseFolder(u"Složka se souborem sezstrav.dbf"_s);
    if (folder.isEmpty())
        return;
    TSezStravImport::TParsed parsed;
    // Reading runs on the worker. A read error stops the import before anything is written or
    // asked.
    RunLong(u"Import TVK"_s, [&] { parsed = TSezStravImport::Read(folder); });
    if (!parsed.error.isEmpty()) {
        ShowError(parsed.error);
        return;
    }
    // The operator confirms only after seeing how many table rows were read.
    if (!AskQuestion(FormatText(u"CountInt %0:d\n\nImportovat strávníky ?"_s, {parsed.tableRows})))
        return;
    // The write lambda refers to parsed, which lives until this method returns, after every pass
    // has finished.
    RunListImport(u"Import TVK"_s,
                  [&parsed](const TListImportResult::TProgress &progress, bool skipBadKeys) {
                      TSezStravImport import;
                      import.SetSkipBadKeys(skipBadKeys);
                      return import.Write(parsed, false, progress);
                  });
}

void TFormNastaveni::ImportPrintedList()
{
    const std::optional<QByteArray> bytes = ReadImportFile(
        u"Seznam strávníků (f1)"_s, u"Textové soubory (*.txt *.prn);;Všechny soubory (*)"_s);
    if (!bytes)
        return;
    // The opening payments go into this seat's desk, by the operator logged in.
    TSeznamImport::TSettings settings;
    settings.deskId = m_vars.Settings.PokladnaID();
    // The user id is narrowed to int for the import settings.
    settings.operatorId = int(m_vars.Rights.UserId());
    RunListImport(u"Import seznamu strávníků"_s,
                  [&bytes, &settings](const TListImportResult::TProgress &progress,
                                      bool skipBadKeys) {
                      TSeznamImport import;
                      import.SetSkipBadKeys(skipBadKeys);
                      // Parsing happens inside the write lambda, so it runs on the worker and runs
                      // again on a second pass.
                      return import.Write(TSeznamImport::Parse(*bytes), settings, progress);
                  });
}

void TFormNastaveni::ImportBankData()
{
    const std::optional<QByteArray> bytes = ReadImportFile(
        u"Bankovní údaje a čipy (f2)"_s, u"Textové soubory (*.txt *.prn);;Všechny soubory (*)"_s);
    if (!bytes)
        return;
    RunListImport(
        u"Import bankovních údajů"_s, [&bytes](const TListImportResult::TProgress &progress, bool) {
            return TBankDataImport().Write(TBankDataImport::Parse(*bytes), false, progress);
        });
}

void TFormNastaveni::PrintedListTotals()
{
    const std::optional<QByteArray> bytes = ReadImportFile(
        u"Seznam strávníků (Button13)"_s, u"Textové soubory (*.txt *.prn);;Všechny soubory (*)"_s);
    if (!bytes)
        return;
    // Totals only read the file. Nothing is written, so there is no background run and no
    // confirmation; each refusal adds its own line.
    const TSeznamImport::TTotals totals = TSeznamImport::Totals(*bytes);
    QStringList lines{totals.Text()};
    for (const TImportRefusal &refusal : totals.refusals)
        lines.append(refusal.Message());
    ShowInfo(lines.join(u'\n'));
}

void TFormNastaveni::ImportTarmoList()
{
    ImportNumberedList(TNumberedListImport::TFormat::Tarmo);
}

void TFormNastaveni::ImportSemicolonList()
{
    ImportNumberedList(TNumberedListImport::TFormat::Strednik);
}

void TFormNastaveni::ImportNumberedList(TNumberedListImport::TFormat format)
{
    // The flag only picks the chooser's caption; the format itself goes to Parse.
    const bool tarmo = format == TNumberedListImport::TFormat::Tarmo;
    const std::optional<QByteArray> bytes
        = ReadImportFile(tarmo ? u"Seznam strávníků TARMO"_s : u"Seznam strávníků (;)"_s,
                         u"Textové soubory (*.txt *.csv);;Všechny soubory (*)"_s);
    if (!bytes)
        return;
    RunListImport(u"Import seznamu strávníků"_s,
                  [&bytes, format](const TListImportResult::TProgress &progress, bool skipBadKeys) {
                      TNumberedListImport import;
                      import.SetSkipBadKeys(skipBadKeys);
                      return import.Write(TNumberedListImport::Parse(*bytes, format), false,
                                          progress);
                  });
}

void TFormNastaveni::BuildConnectionString()
{
    TDbConnection *program = TDbConnection::Program();
    // The source is saved before Close so the same connection can be reopened. Without a program
    // connection, nothing is closed or reopened.
    const QString source = program ? program->Source() : QString();
    if (program)
        program->Close();
    {
        // The block ends the window's life before the reconnection below.
        TfConnect window(&m_vars.Status, this);
        const QString chosen = window.Run(m_connString->text());
        // An empty result, as on cancel, leaves the field as it was.
        if (!chosen.isEmpty())
            m_connString->setText(chosen);
    }
    // Back to the live database whatever the window's result: the chosen string takes effect
    // once the settings are saved.
    if (program && !program->IsOpen() && !source.isEmpty())
        program->Open(source);
}

namespace {

// The structure work's texts and progress reach the status display from the worker thread.
TStrukturaDB::TStatus QueuedStatus(TGlobalStatus &status)
{
    // Both callbacks hold the status by reference and post each update to the user-interface
    // thread. The third member is left empty.
    return {[&status](const QString &text) {
                TBackgroundWork::OnUserInterfaceThread([&status, text] { status.SetStatus(text); });
            },
            [&status](int position, int count) {
                TBackgroundWork::OnUserInterfaceThread(
                    [&status, position, count] { status.SetProgressOf(position, count); });
            },
            {}};
}

} // namespace

void TFormNastaveni::UpgradeStructures()
{
    if (!AskQuestion(u"Opravdu spustit aktualizaci struktur ?"_s, TDefaultAnswer::No))
        return;
    bool ok = false;
    QStringList failures;
    QString refused;
    // The path is copied, so the worker gets it as a value.
    const QString mainSet = m_vars.MainSetFile;
    TStrukturaDB::TStatus status = QueuedStatus(m_vars.Status);
    RunLong(u"Aktualizace struktur..."_s, [&] {
        TStrukturaDB structure(mainSet);
        structure.SetStatus(status);
        // The upgrade calls this hook before changing anything. The hook returns BackupBefore's
        // text and also keeps it in refused: empty lets the upgrade proceed, non-empty stops it.
        structure.SetBeforeChanges([this, &refused] {
            refused = m_vars.BackupBefore(u"aktualizace struktury databáze"_s);
            return refused;
        });
        ok = structure.Upgrade();
        failures = structure.Failures();
    });
    // Without its backup the upgrade did not start: its error box said so, nothing was done.
    if (!refused.isEmpty())
        return;
    // Failures go only to the log; the closing message is the same either way.
    if (!ok)
        m_vars.Logger.Log(u"Aktualizace struktur: "_s + failures.join(u"; "_s));
    ShowInfo(u"Aktualizace dokončena..."_s);
}

void TFormNastaveni::SaveStructures()
{
    if (!AskWarningQuestion(u"Uložit struktury do MainSet.dat ? NENÁVRATNÁ OPERACE."_s,
                            TDefaultAnswer::No))
        return;
    // As in the upgrade, the path and the queued status callbacks are prepared before the worker
    // starts.
    const QString mainSet = m_vars.MainSetFile;
    TStrukturaDB::TStatus status = QueuedStatus(m_vars.Status);
    RunLong(u"SHOW TABLES..."_s, [&] {
        TStrukturaDB structure(mainSet);
        structure.SetStatus(status);
        structure.SnapshotDefinitions();
    });
    m_vars.Logger.Log(u"Struktury uloženy do MainSet.dat"_s);
    ShowInfo(u"Uloženo."_s);
}

void TFormNastaveni::SplitPrices()
{
    const QDate first = m_serviceFrom->date();
    const QDate last = m_serviceTo->date();
    // Equal dates pass, giving a one-day period.
    if (first > last) {
        ShowError(u"Datum od nesmí být po datu do."_s);
        return;
    }
    if (!AskQuestion(u"Rozpis : "_s + first.toString(u"d.M.yyyy"_s) + u" - "_s
                     + last.toString(u"d.M.yyyy"_s)))
        return;
    bool ok = false;
    const QString mainSet = m_vars.MainSetFile;
    // On false, the error text tells the operator that months completed before the failure stay
    // written.
    RunLong(u"Probíhá rozpis"_s, [&] { ok = TDotCeny(mainSet).Prepare(0, first, last); });
    if (ok)
        ShowInfo(u"Ok"_s);
    else
        ShowError(u"Rozpis dotovaných cen se nezdařil; zapsány zůstaly jen měsíce hotové před "
                  "chybou."_s);
}

void TFormNastaveni::RenumberDocuments()
{
    const QDate from = m_serviceFrom->date();
    if (!AskQuestion(u"Číslovat od data : "_s + from.toString(u"d.M.yyyy"_s)))
        return;
    // Starts negative, so the error branch is taken unless Renumber returns a count of zero or
    // more.
    int renumbered = -1;
    RunLong(u"Číslování dokladů..."_s, [&] {
        TGenerator generator;
        renumbered = TLedger().Renumber(from, generator);
    });
    if (renumbered < 0) {
        ShowError(u"Doklady nebyly přečíslovány, nic se nezměnilo."_s);
        return;
    }
    // Logs the start date in d.M.yyyy form and the count, for example 42 renumbered documents.
    m_vars.Logger.Log(FormatText(u"Přečíslovány doklady plateb od %0:s: %1:d"_s,
                                 {from.toString(u"d.M.yyyy"_s), renumbered}));
    ShowInfo(u"Ok"_s);
}

void TFormNastaveni::DataInTerminal()
{
    // Yes stands for data in the terminals and No for data in the computer. Any other result, such
    // as closing the box, changes nothing.
    const TDialogAnswer answer
        = ShowDialog(u"Data ..."_s, TMsgDlgType::Confirmation, {TMsgDlgBtn::Yes, TMsgDlgBtn::No},
                     {}, false, {}, {u"Term"_s, u"PC"_s});
    if (answer.result != mrYes && answer.result != mrNo)
        return;
    const bool inTerminal = answer.result == mrYes;
    // On failure, neither the log line nor the refresh callback runs.
    if (!m_vars.Terminals.SetDataInTerminalFlag(inTerminal)) {
        ShowError(u"Stav dat terminálů nelze nastavit: terminály nejsou připojeny přes GRouter "
                  "nebo jejich zdroj objednávek nelze přečíst."_s);
        return;
    }
    m_vars.Logger.Log(inTerminal ? u"Data v terminálech (Datavterm)"_s
                                 : u"Data v počítači (Datavterm)"_s);
    // The callback is optional; when it is set, it is told the new state.
    if (m_terminalRefresh)
        m_terminalRefresh(inTerminal);
}

void TFormNastaveni::BuildEnvironmentPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *chips = new QGroupBox(u" Čipy "_s);
    auto *chipLayout = new QVBoxLayout(chips);
    m_platbaCip = new QCheckBox(u"Platba za čip automaticky"_s);
    m_zadaniPoradCisla = new QCheckBox(u"Otevřít zadání pořadového čísla"_s);
    m_neblokovatCip = new QCheckBox(u"Neblokovat čip při odebrání"_s);
    for (QCheckBox *box : {m_platbaCip, m_zadaniPoradCisla, m_neblokovatCip})
        chipLayout->addWidget(box);
    layout->addWidget(chips);
    auto *desk = new QGroupBox(u" Označení místní pokladny "_s);
    auto *deskLayout = new QVBoxLayout(desk);
    m_pokladna = new QComboBox;
    deskLayout->addWidget(m_pokladna);
    layout->addWidget(desk);
    auto *system = new QGroupBox(u" Systém "_s);
    auto *systemLayout = new QVBoxLayout(system);
    m_nenabizetZpPl = new QCheckBox(u"Nenabízet způsob platby"_s);
    m_bezDotace = new QCheckBox(u"Bez dotací"_s);
    systemLayout->addWidget(m_nenabizetZpPl);
    systemLayout->addWidget(m_bezDotace);
    layout->addWidget(system);
    // Shared by every seat: the web server reads it at each request.
    auto *deadline = new QGroupBox(u" Uzávěrka objednávek přes internet "_s);
    auto *deadlineLayout = new QGridLayout(deadline);
    auto *deadlineTimes = new QHBoxLayout;
    m_deadlineTime = new QTimeEdit;
    m_deadlineTime->setDisplayFormat(u"H:mm"_s);
    // From 0 days up to TOrderDeadline::MaxDaysBefore before the meal.
    m_deadlineDays = Spin(0, TOrderDeadline::MaxDaysBefore);
    deadlineTimes->addWidget(new QLabel(u"Čas :"_s));
    deadlineTimes->addWidget(m_deadlineTime);
    deadlineTimes->addSpacing(12);
    deadlineTimes->addWidget(new QLabel(u"Dní před jídlem :"_s));
    deadlineTimes->addWidget(m_deadlineDays);
    deadlineTimes->addStretch();
    deadlineLayout->addLayout(deadlineTimes, 0, 0, 1, 3);
    m_creditPositiveOnly = new QCheckBox(u"Objednávat přes internet jen při kladném zůstatku"_s);
    // Debt tolerated for web orders, from 0 to 99999 crowns with two decimals.
    m_creditTolerated = new QDoubleSpinBox;
    m_creditTolerated->setRange(0, 99999);
    m_creditTolerated->setDecimals(2);
    m_creditTolerated->setSuffix(u" Kč"_s);
    deadlineLayout->addWidget(m_creditPositiveOnly, 1, 0, 1, 3);
    deadlineLayout->addWidget(new QLabel(u"Tolerovaný dluh :"_s), 2, 0);
    deadlineLayout->addWidget(m_creditTolerated, 2, 1);
    deadlineLayout->setColumnStretch(2, 1);
    layout->addWidget(deadline);
    // Shared by every seat: without weekend service the calendar closes Saturdays and Sundays.
    auto *service = new QGroupBox(u" Provoz jídelny "_s);
    auto *serviceLayout = new QVBoxLayout(service);
    m_weekendService = new QCheckBox(u"Výdej o sobotách a nedělích"_s);
    serviceLayout->addWidget(m_weekendService);
    // The zone every "today", deadline and closed day of every seat and the web is taken in.
    auto *zoneRow = new QHBoxLayout;
    m_timeZone = new QComboBox;
    // Lists every zone id Qt knows. Fill selects the stored zone by its text, and a stored id
    // missing from this list leaves the selection unchanged.
    for (const QByteArray &zone : QTimeZone::availableTimeZoneIds())
        m_timeZone->addItem(QString::fromLatin1(zone));
    zoneRow->addWidget(new QLabel(u"Časové pásmo jídelny :"_s));
    zoneRow->addWidget(m_timeZone);
    zoneRow->addStretch();
    serviceLayout->addLayout(zoneRow);
    layout->addWidget(service);
    // Five groups on one page: kept tight so that none is squeezed.
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    // The casts give the initializer list one element type, since the five layouts are of two
    // different classes.
    for (QLayout *group :
         {static_cast<QLayout *>(chipLayout), static_cast<QLayout *>(deskLayout),
          static_cast<QLayout *>(systemLayout), static_cast<QLayout *>(deadlineLayout),
          static_cast<QLayout *>(serviceLayout)}) {
        group->setContentsMargins(6, 2, 6, 2);
        group->setSpacing(2);
    }
    layout->addStretch();
    m_pages->addTab(page, u" Prostředí "_s);
}

void TFormNastaveni::BuildPrintPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *prints = new QGroupBox(u" Tisky "_s);
    auto *printLayout = new QGridLayout(prints);
    // Filled in Fill with the printers available at that moment; the selected index is what gets
    // stored.
    m_printer = new QComboBox;
    auto *setup = new QPushButton(u"Nastavení"_s);
    m_paragonEnabled = new QCheckBox(u"Paragonová tiskárna"_s);
    m_podporaDiak = new QCheckBox(u"Podpora diakritiky"_s);
    m_centralUcet = new QCheckBox(u"Globální účtenka "_s);
    printLayout->addWidget(new QLabel(u"Tisk paragonu :"_s), 0, 0);
    printLayout->addWidget(m_printer, 0, 1);
    printLayout->addWidget(setup, 0, 2);
    printLayout->addWidget(m_paragonEnabled, 1, 0, 1, 3);
    printLayout->addWidget(m_podporaDiak, 2, 0, 1, 3);
    printLayout->addWidget(m_centralUcet, 3, 0, 1, 3);
    connect(setup, &QPushButton::clicked, this, &TFormNastaveni::PrinterSetup);
    layout->addWidget(prints);

    auto *texts = new QTabWidget;
    // Each call adds one tab to the inner tab widget and returns its editor, so the inner tabs run
    // Internet, Paragon, Doklad.
    const auto memoPage = [texts](const QString &tab, const QString &group) {
        auto *widget = new QWidget;
        auto *widgetLayout = new QVBoxLayout(widget);
        auto *box = new QGroupBox(group);
        auto *boxLayout = new QVBoxLayout(box);
        auto *memo = new QPlainTextEdit;
        boxLayout->addWidget(memo);
        widgetLayout->addWidget(box);
        texts->addTab(widget, tab);
        return memo;
    };
    m_textIO = memoPage(u"Internet"_s, u" Internetové objednávky "_s);
    m_uctenka = memoPage(u"Paragon"_s, u" Paragon "_s);
    // Mouse events of a plain-text editor arrive at its viewport, so the double-click preview
    // filters the viewport.
    m_uctenka->viewport()->installEventFilter(this);
    m_doklad = memoPage(u" Doklad "_s, u" Náhradní doklad "_s);
    layout->addWidget(texts, 1);
    m_pages->addTab(page, u" Tisky "_s);
}

bool TFormNastaveni::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the double click after asking for the code.
    if (watched == m_saveGroup && event->type() == QEvent::MouseButtonDblClick) {
        AskServiceCode();
        return true;
    }
    if (watched == m_utfPanel && event->type() == QEvent::MouseButtonPress) {
        // On: a click switches it off; off: it asks for the code as the double click does.
        if (TProgram::ServiceMode()) {
            TProgram::SetServiceMode(false);
            m_vars.Logger.Log(u"Servisní režim vypnut"_s);
            UpdateServiceMode();
        } else {
            AskServiceCode();
        }
        return true;
    }
    // A double click on the receipt text shows it in an information box.
    if (m_uctenka && watched == m_uctenka->viewport()
        && event->type() == QEvent::MouseButtonDblClick) {
        ShowInfo(m_uctenka->toPlainText());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormNastaveni::AskServiceCode()
{
    // The box opens with 00000 in it; cancelling leaves the mode as it was.
    QString code = u"00000"_s;
    if (!InputBox(u"Servis"_s, u"Kód"_s, u'x', code))
        return;
    // The expected code depends on the canteen's current time. A wrong entry turns service mode
    // off, even if it was on.
    const bool right = code == TStartup::ServiceCode(TCanteenClock::Now());
    TProgram::SetServiceMode(right);
    if (right) {
        m_vars.Logger.Log(TLogger::SecurityText(u"Servisní technik přihlášen"_s));
        // A successful login also makes sure a Debug folder exists in the program folder.
        QDir(m_vars.ProgramFolder).mkpath(u"Debug"_s);
    } else {
        m_vars.Logger.Log(TLogger::SecurityText(u"Neplatné heslo servisního technika"_s));
    }
    UpdateServiceMode();
}

void TFormNastaveni::Fill()
{
    // While filling, each setText would trigger UpdatePreviews; the flag suppresses that until a
    // single update at the end.
    m_filling = true;
    const TSystemSettings s = m_vars.Settings.ReadSystemSettings();
    m_connString->setText(s.connString);
    // Without a stored string the field shows the one the program is connected with.
    if (s.connString.isEmpty()) {
        if (TDbConnection *program = TDbConnection::Program())
            m_connString->setText(
                TConnectionSetup::ConnectionStringOf(program->Source().section(u';', 0, 0)));
    }
    m_utf->setChecked(s.kodovaniTextu);
    m_timeOut->setValue(s.timeOut);
    m_timeOutData->setValue(s.timeOutData);
    m_lockWait->setValue(s.lockWait);
    m_grouterPath->setText(s.grouterPath);
    m_backupFolder->setText(s.backupFolder);
    m_backupKeep->setValue(s.backupKeep);
    m_backupSkip->setChecked(s.backupSkip);
    m_logDays->setValue(s.logDays);
    m_komunikace->setCurrentIndex(s.komunikace);
    // Any stored value other than 1 shows as Standard.
    m_klavCtecka->setCurrentIndex(s.klavCtecka == 1 ? 1 : 0);
    m_fPrefix->setText(s.faktura.prefix);
    m_fFill->setText(s.faktura.fill);
    m_fLength->setValue(s.faktura.length);
    m_fSuffix->setText(s.faktura.suffix);
    m_fCounter->setValue(s.faktura.counter);
    m_vPrefix->setText(s.varSymbol.prefix);
    m_vFill->setText(s.varSymbol.fill);
    m_vLength->setValue(s.varSymbol.length);
    m_vSuffix->setText(s.varSymbol.suffix);
    m_vCounter->setValue(s.varSymbol.counter);
    m_useGenerator->setChecked(s.pouzitGenVS);
    m_platbaCip->setChecked(s.openPlatbaCip);
    m_zadaniPoradCisla->setChecked(s.openZadaniPoradCisla);
    m_neblokovatCip->setChecked(s.neblokovatCip);
    m_pokladna->clear();
    for (const TPokladnaVyber &desk : s.pokladny)
        m_pokladna->addItem(desk.nazev, desk.id);
    // findData gives -1 when the stored desk is not in the list, leaving no selection; Save then
    // keeps the stored id.
    m_pokladna->setCurrentIndex(m_pokladna->findData(s.pokladnaId));
    m_nenabizetZpPl->setChecked(s.nenabizetZpPl);
    m_bezDotace->setChecked(s.bezDotace);
    m_printer->clear();
    m_printer->addItems(QPrinterInfo::availablePrinterNames());
    // -1 is no printer; an index past the list shows none and is kept as it is.
    m_storedPrinter = s.paragonTisk;
    m_printer->setCurrentIndex(
        s.paragonTisk >= 0 && s.paragonTisk < m_printer->count() ? s.paragonTisk : -1);
    m_paragonEnabled->setChecked(s.paragonTiskEnabled);
    m_podporaDiak->setChecked(s.paragonPodporaDiak);
    m_centralUcet->setChecked(s.centralUcet);
    m_textIO->setPlainText(s.textIO);
    m_uctenka->setPlainText(s.uctenkaText);
    m_deadlineTime->setTime(s.webDeadline.time);
    m_deadlineDays->setValue(s.webDeadline.daysBefore);
    m_creditPositiveOnly->setChecked(s.webCredit.positiveOnly);
    m_creditTolerated->setValue(s.webCredit.toleratedDebt);
    m_weekendService->setChecked(s.weekendService);
    m_timeZone->setCurrentText(s.timeZone);
    m_filling = false;
    UpdatePreviews();
    UpdateServiceMode();
}

void TFormNastaveni::Save()
{
    // Starts from the stored settings, so values this dialog does not show keep what they had.
    TSystemSettings s = m_vars.Settings.ReadSystemSettings();
    s.connString = m_connString->text();
    s.kodovaniTextu = m_utf->isChecked();
    s.timeOut = m_timeOut->value();
    s.timeOutData = m_timeOutData->value();
    s.lockWait = m_lockWait->value();
    s.grouterPath = m_grouterPath->text();
    // Who turned the backups off and when is worth a line of its own.
    if (m_backupSkip->isChecked() != s.backupSkip)
        m_vars.Logger.Log(m_backupSkip->isChecked()
                              ? u"Zálohy databáze před hromadnými změnami vypnuty"_s
                              : u"Zálohy databáze před hromadnými změnami zapnuty"_s);
    s.backupFolder = m_backupFolder->text();
    s.backupKeep = m_backupKeep->value();
    // Assigned only after the comparison above, which needs the stored value.
    s.backupSkip = m_backupSkip->isChecked();
    s.logDays = m_logDays->value();
    s.komunikace = m_komunikace->currentIndex();
    s.klavCtecka = m_klavCtecka->currentIndex();
    // The member order is prefix, suffix, counter, fill, length, the same as the patterns built in
    // UpdatePreviews.
    s.faktura = {m_fPrefix->text(), m_fSuffix->text(), m_fCounter->value(), m_fFill->text(),
                 m_fLength->value()};
    s.varSymbol = {m_vPrefix->text(), m_vSuffix->text(), m_vCounter->value(), m_vFill->text(),
                   m_vLength->value()};
    s.pouzitGenVS = m_useGenerator->isChecked();
    s.openPlatbaCip = m_platbaCip->isChecked();
    s.openZadaniPoradCisla = m_zadaniPoradCisla->isChecked();
    s.neblokovatCip = m_neblokovatCip->isChecked();
    // With no desk selected, the stored desk id is kept.
    if (m_pokladna->currentIndex() >= 0)
        s.pokladnaId = m_pokladna->currentData().toInt();
    s.nenabizetZpPl = m_nenabizetZpPl->isChecked();
    s.bezDotace = m_bezDotace->isChecked();
    // Keeps a stored index that had no matching printer, unless the operator picked one.
    s.paragonTisk = m_printer->currentIndex() >= 0 ? m_printer->currentIndex() : m_storedPrinter;
    s.paragonTiskEnabled = m_paragonEnabled->isChecked();
    s.paragonPodporaDiak = m_podporaDiak->isChecked();
    s.centralUcet = m_centralUcet->isChecked();
    s.textIO = m_textIO->toPlainText();
    s.uctenkaText = m_uctenka->toPlainText();
    s.webDeadline = {m_deadlineTime->time(), m_deadlineDays->value()};
    s.webCredit = {m_creditPositiveOnly->isChecked(), m_creditTolerated->value()};
    s.weekendService = m_weekendService->isChecked();
    s.timeZone = m_timeZone->currentText();
    m_vars.Settings.SaveSystemSettings(s);
    // The options component still holds what it read before: reload it, or a later SaveConf
    // would write those values back over the new ones.
    m_vars.Nastaveni.LoadConf();
}

bool TFormNastaveni::Run(const std::function<void(int)> &chipReader)
{
    // Refilled on every run, so a reused dialog shows the current stored state, opened at the
    // first tab.
    Fill();
    m_pages->setCurrentIndex(0);
    // Cancel or Escape returns false with nothing saved or applied.
    if (exec() != QDialog::Accepted)
        return false;
    Save();
    // The settings are applied after saving. A non-empty string returned by the apply step
    // replaces the field's text.
    const QString live = TSettingsApply::Run(m_vars, m_connString->text(), chipReader);
    if (!live.isEmpty())
        m_connString->setText(live);
    return true;
}

void TFormNastaveni::SaveClicked()
{
    // Declining the question keeps the dialog open with its edits.
    if (AskQuestion(u"Opravdu uložit všechny změny ?"_s))
        accept();
}

QString TFormNastaveni::InvoicePreview() const
{
    return m_fPreview->text();
}

QString TFormNastaveni::VarSymbolPreview() const
{
    return m_vPreview->text();
}

void TFormNastaveni::UpdatePreviews()
{
    // Skipped while Fill sets the fields one by one; Fill calls this once at its end.
    if (m_filling)
        return;
    // An empty fill character previews with "0", as the number is built.
    const TNumberPattern invoice{m_fPrefix->text(), m_fSuffix->text(), m_fCounter->value(),
                                 m_fFill->text(), m_fLength->value()};
    const TNumberPattern symbol{m_vPrefix->text(), m_vSuffix->text(), m_vCounter->value(),
                                m_vFill->text(), m_vLength->value()};
    m_fPreview->setText(invoice.Number());
    m_vPreview->setText(symbol.Number());
}

void TFormNastaveni::TestConnection()
{
    const QString text = m_connString->text();
    bool ok = false;
    setEnabled(false);
    m_vars.Status.SetStatus(u"Testování připojení..."_s);
    // Tests the field's text rather than the saved setting, so an unsaved string can be tried
    // before saving.
    TBackgroundWork::Run([&] { ok = TConnectionSetup::TestConnectionString(text, nullptr); });
    m_vars.Status.ClearStatus();
    setEnabled(true);
    if (ok)
        ShowInfo(u"Připojení úspěšné."_s);
    else
        ShowError(u"Pripojení selhalo !"_s);
}

void TFormNastaveni::FindRouterFolder()
{
    // The browser starts at the current path. Cancelling keeps the field as it was.
    const QString folder = BrowseFolder(u"Adresář GRouter"_s, {}, m_grouterPath->text());
    if (!folder.isEmpty())
        m_grouterPath->setText(folder);
}

void TFormNastaveni::CreateShortcut()
{
    // The shortcut points at the running executable's path.
    if (!DesktopShortcut(u"Velimo - modul Stravné"_s, QCoreApplication::applicationFilePath()))
        ShowError(u"Zástupce na ploše nelze vytvořit."_s);
}

void TFormNastaveni::ShowLastVarSymbol()
{
    // The lookup runs directly in this call, not through the background worker.
    ShowInfo(
        FormatText(u"Poslední variabilní symbol : %0:s"_s, {TSettingsLookups::LastVarSymbol()}));
}

void TFormNastaveni::ShowLastChip()
{
    ShowInfo(FormatText(u"Poslední číslo karty : %0:s"_s, {TSettingsLookups::LastChip()}));
}

void TFormNastaveni::GenerateChips()
{
    // Trimmed before the check, so the checked prefix can be shorter than the field's limit.
    const QString prefix = m_chipPrefix->text().trimmed();
    const int from = m_chipNumber->value();
    const int count = m_chipCount->value();
    // A non-empty refusal stops before anything is generated.
    const QString refusal = TChipSeries::Check(prefix, from, count);
    if (!refusal.isEmpty()) {
        ShowError(refusal);
        return;
    }
    TChipSeries::TResult result;
    setEnabled(false);
    m_vars.Status.SetStatus(u"Vytváření řady karet..."_s);
    // Unlike RunLong, there is no flush of queued status texts before the status is cleared.
    TBackgroundWork::Run([&] { result = TChipSeries::Generate(prefix, from, count); });
    m_vars.Status.ClearStatus();
    setEnabled(true);
    if (!result.ok) {
        ShowError(result.error);
        return;
    }
    ShowInfo(u"Řada karet byla vytvořena."_s);
}

void TFormNastaveni::PrinterSetup()
{
    QPrinter printer;
    // Preselects the chosen printer. The dialog's result and any settings made in it are not kept
    // by this form.
    if (m_printer->currentIndex() >= 0)
        printer.setPrinterName(m_printer->currentText());
    QPrintDialog dialog(&printer, this);
    dialog.exec();
}

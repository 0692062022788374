#pragma once

#include "app/TSetupSteps.h"

#include "chips/TKlavCtecka.h"

#include "base/TCanteenClock.h"
#include <QDate>
#include <QMainWindow>

#include <memory>

class TFormTerminal;
class QAction;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TADOQueryX;
class TCipy;
class TFormCipy;
class TBoarderListLoader;
class TDBGridX;
class TFormUdaje;
class TFormZapisPlatby;
class TGenerator;
struct TPaymentContext;
class TFormUzivatel;
class TBoarderRecords;
class TFormUzivatele;
class TFormNastaveni;
class TMainVars;
class TfOProgramu;
class TfPrihlaseni;
class TStatusBarMirror;

// The program's main window: the boarders valid in the chosen month, a search by column prefix,
// and the commands that open the other windows, each allowed by the operator's rights.
class TfMainOld : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfMainOld(TMainVars &vars, QWidget *parent = nullptr);
    ~TfMainOld() override;

    // The start-up's last preparation: title, month, operator panel, started flag.
    void StartProgram(const QString &title);
    // The log-in window the start-up created; "Přepnout uživatele" runs it again.
    void SetLoginWindow(TfPrihlaseni *login) { m_login = login; }

    // Loads the list for the chosen month and search (after the 100 ms wait, in the background).
    void LoadList();
    bool ListBusy() const;
    TADOQueryX *List() const { return m_list; }
    TDBGridX *Grid() const { return m_grid; }

    void PreviousMonth();
    void NextMonth();
    int Month() const;
    int Year() const;
    void SetPeriod(int month, int year);
    void SetSearch(int column, const QString &text);
    // Re-reads the rights into the commands' enabled and visible states.
    void UpdateActions();
    // The incremental search of the grid: locates the first row whose selected column begins
    // with the text; false when none does.
    bool IncrementalSearch(const QString &text);
    QLineEdit *SearchField() const { return m_incremental; }
    // The status bar's panels: a caption, then its value.
    enum TStatusPanel {
        CountCaptionPanel,
        CountPanel,
        SortCaptionPanel,
        SortPanel,
        OperationCaptionPanel,
        OperationPanel,
        OperatorCaptionPanel,
        OperatorPanel,
    };
    QString StatusPanelText(int panel) const;
    void SetOperatorName(const QString &name);

    // The boarder commands, callable from tests as from the menu.
    void OpenBoarder();
    void AddBoarder();
    void DeleteBoarder();
    // The boarder window (created on first use).
    TFormUdaje *BoarderWindow();
    QAction *OpenBoarderAction() const { return m_openBoarderAction; }
    QAction *AddBoarderAction() const { return m_addBoarderAction; }
    QAction *DeleteBoarderAction() const { return m_deleteBoarderAction; }
    // "Zapsat platbu" for the selected boarder, and its dialog (created on first use).
    void EnterPayment();
    TFormZapisPlatby *PaymentDialog();
    QAction *PaymentAction() const { return m_paymentAction; }
    // The chip commands of the selected row, callable from tests as from the menu.
    void BlockChip();
    void UnblockChip();
    void AssignFreeChip();
    void TakeBackChip();
    QAction *BlockChipAction() const { return m_blockChipAction; }
    QAction *UnblockChipAction() const { return m_unblockChipAction; }
    QAction *AssignChipAction() const { return m_assignChipAction; }
    QAction *TakeBackChipAction() const { return m_takeBackChipAction; }
    // The chip commands with the program's options and terminal layer (created on first use).
    TCipy &Chips();
    // The free-chip window (created on first use, kept for its "Otevřená DB").
    TFormCipy *ChipList();
    // The desk chip reader every key of this window is fed to.
    TKlavCtecka &ChipReader() { return m_reader; }
    QAction *CodeListsAction() const { return m_codeListsAction; }
    QAction *RightsAction() const { return m_rightsAction; }
    QAction *TerminalAction() const { return m_terminalAction; }
    // "Bankovní operace": the bank window, modal; its commands go by the operator's rights.
    void ShowBanks();
    // "Kalendáře" › "Rozpis objednávek": the two questions, then the templates written out for
    // the period's month off the user-interface thread.
    void WriteOutTemplates();
    // "Provoz" › "Hromadné změny objednávek".
    void ShowBulkChanges();
    QAction *BulkChangesAction() const { return m_bulkChangesAction; }
    // "Provoz" › "Jídelníček": the menu of the current week.
    void ShowMenu();
    QAction *MenuAction() const { return m_menuAction; }
    QAction *TemplatesAction() const { return m_templatesAction; }
    // "Kalendáře" › "Provozní kalendář": holidays and closures, changed with right 32.
    void ShowCanteenCalendar();
    QAction *CanteenCalendarAction() const { return m_canteenCalendarAction; }
    void ShowReports();
    void ShowMealCountExport();
    QAction *ReportsAction() const { return m_reportsAction; }
    QAction *BanksAction() const { return m_banksAction; }
    void ShowInvoices();
    QAction *InvoicesAction() const { return m_invoicesAction; }
    // "Nastavení" › "Importy" (right 29): the boarder imports, modal; the window is reused.
    void ShowImports();
    QAction *ImportsAction() const { return m_importsAction; }
    // The window "Importy", made once (at start-up) and shown by the menu.
    void CreateImportWindow();
    // "Platby" › "Srážky": the payroll deductions window, modal; no right needed.
    void ShowDeductions();
    QAction *DeductionsAction() const { return m_deductionsAction; }
    // "Platební deník" (right 1).
    void ShowJournal();
    QAction *JournalAction() const { return m_journalAction; }
    QAction *PasswordAction() const { return m_passwordAction; }
    QAction *SwitchUserAction() const { return m_switchUserAction; }
    QGroupBox *PeriodGroup() const { return m_periodGroup; }

signals:
    void ListLoaded();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildMenus();
    void OnListLoaded(bool ok, const QString &error);
    void UpdateStatusBar();
    void ShowIncrementalSearch(const QString &text);
    void PlaceIncrementalSearch();
    void HideIncrementalSearch();
    void SwitchUser();
    void ChangePassword();
    void ShowRights();
    void ShowCodeLists(int page = 0);
    // The first-run guide shown while the canteen has no boarder, and a step's window.
    void UpdateGuide();
    void OpenSetupStep(TSetupSteps::TStepKind kind, int variant);
    // "Terminál - posílání dat, komunikace": the terminal window with the terminals' clock and
    // where the data are.
    void ShowTerminalWindow();
    TFormTerminal *TerminalWindow();
    TFormNastaveni *SettingsWindow();
    void ShowAbout();
    void ShowSettings();
    void Quit();
    // Feeds a key to the chip reader; true when it belongs to a code being read.
    bool ReaderKey(QObject *watched, QKeyEvent *key);
    // What a completed chip read leads to: the boarder found, or the chip offered.
    void ChipRead();
    // Reads the list again, back on the period shown now.
    void ReloadSameRow();

    TMainVars &m_vars;
    TADOQueryX *m_list = nullptr;
    TBoarderListLoader *m_loader = nullptr;
    TDBGridX *m_grid = nullptr;
    QGroupBox *m_periodGroup = nullptr;
    class TFirstRunGuide *m_guide = nullptr;
    QComboBox *m_month = nullptr;
    QSpinBox *m_year = nullptr;
    QComboBox *m_searchColumn = nullptr;
    QLineEdit *m_searchText = nullptr;
    QLineEdit *m_incremental = nullptr;
    QList<QLabel *> m_panels;
    TStatusBarMirror *m_operationMirror = nullptr;
    QAction *m_quitAction = nullptr;
    QAction *m_codeListsAction = nullptr;
    QAction *m_openBoarderAction = nullptr;
    QAction *m_addBoarderAction = nullptr;
    QAction *m_deleteBoarderAction = nullptr;
    std::unique_ptr<TBoarderRecords> m_boarderRecords;
    TFormUdaje *m_boarderWindow = nullptr;
    QAction *m_paymentAction = nullptr;
    TFormZapisPlatby *m_paymentDialog = nullptr;
    std::unique_ptr<TGenerator> m_generator;
    // What the payment windows take from the program.
    TPaymentContext PaymentContext();
    int m_keepPeriod = -1;
    TKlavCtecka m_reader;
    std::unique_ptr<TCipy> m_cipy;
    TFormCipy *m_chipList = nullptr;
    QAction *m_blockChipAction = nullptr;
    QAction *m_unblockChipAction = nullptr;
    QAction *m_assignChipAction = nullptr;
    QAction *m_takeBackChipAction = nullptr;
    QAction *m_rightsAction = nullptr;
    QAction *m_passwordAction = nullptr;
    QAction *m_switchUserAction = nullptr;
    QAction *m_aboutAction = nullptr;
    QAction *m_settingsAction = nullptr;
    std::unique_ptr<TFormNastaveni> m_settingsWindow;
    QAction *m_terminalAction = nullptr;
    QAction *m_banksAction = nullptr;
    QAction *m_deductionsAction = nullptr;
    QAction *m_templatesAction = nullptr;
    QAction *m_canteenCalendarAction = nullptr;
    QAction *m_bulkChangesAction = nullptr;
    QAction *m_menuAction = nullptr;
    QAction *m_invoicesAction = nullptr;
    QAction *m_importsAction = nullptr;
    class TfImport *m_importWindow = nullptr;
    // Invoices post their payments dated the day the program was started.
    QDate m_started = TCanteenClock::Today();
    QAction *m_journalAction = nullptr;
    QAction *m_reportsAction = nullptr;
    QAction *m_mealCountsAction = nullptr;
    TFormTerminal *m_terminalWindow = nullptr;
    TfPrihlaseni *m_login = nullptr;
    TFormUzivatele *m_rightsDialog = nullptr;
    TFormUzivatel *m_userDialog = nullptr;
    TfOProgramu *m_about = nullptr;
    QString m_sortCaption;
    int m_keepBoarder = -1;
    QString m_keepSort;
    bool m_keepDescending = false;
    bool m_columnsFitted = false;
};

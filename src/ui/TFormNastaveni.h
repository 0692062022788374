#pragma once

#include "import/TListImportResult.h"
#include "import/TNumberedListImport.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QDoubleSpinBox;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
class TFormServisEditor;
class TMainVars;

// "Systémové nastavení programu": the seat's and the shared settings in one window, bound to
// their stores through TNastaveni. Created once and reused; every show refills it from the
// stores, so "Zrušit změny" leaves nothing behind.
class TFormNastaveni : public QDialog
{
    Q_OBJECT

public:
    explicit TFormNastaveni(TMainVars &vars, QWidget *parent = nullptr);
    ~TFormNastaveni() override;

    // Shows the window modally; on OK saves, reloads the program's options and applies them.
    // `chipReader` takes the reader kind (see TSettingsApply). True when saved.
    bool Run(const std::function<void(int)> &chipReader = {});

    void Fill();
    void Save();
    QString InvoicePreview() const;
    QString VarSymbolPreview() const;

    QTabWidget *Pages() const { return m_pages; }
    // The page "Servis", shown only in service mode.
    QWidget *ServicePage() const { return m_servicePage; }
    QDateEdit *ServiceFrom() const { return m_serviceFrom; }
    QDateEdit *ServiceTo() const { return m_serviceTo; }
    // Refreshes the terminal window after "Datavterm" with the new state.
    void SetTerminalRefresh(std::function<void(bool)> refresh)
    {
        m_terminalRefresh = std::move(refresh);
    }

    // The commands, callable from tests as from the buttons.
    void BuildConnectionString();
    void UpgradeStructures();
    void SaveStructures();
    void SplitPrices();
    void RenumberDocuments();
    void DataInTerminal();
    void ImportTvkList();
    void ImportPrintedList();
    void ImportBankData();
    void PrintedListTotals();
    void ImportTarmoList();
    void ImportSemicolonList();

private:
    void BuildProgramPage();
    void BuildGeneratorPage();
    void BuildEnvironmentPage();
    void BuildPrintPage();
    // Where the backups before the service functions go, how many stay, how long logs stay.
    void BuildBackupPage();
    void BuildServicePage();
    void BuildServiceImports();
    void ImportNumberedList(TNumberedListImport::TFormat format);
    // Runs a list import on a worker thread with its progress, logs and shows its summary. A
    // list refused only for rows whose key is missing or shared is written again without them
    // when the operator agrees.
    using TListWrite
        = std::function<TListImportResult(const TListImportResult::TProgress &, bool skipBadKeys)>;
    void RunListImport(const QString &what, const TListWrite &write);
    // Runs `work` on a worker thread with its own connection while the window stays painted.
    void RunLong(const QString &status, const std::function<void()> &work);
    void UpdatePreviews();
    void AskServiceCode();
    void UpdateServiceMode();
    void OpenServisEditor();
    void SaveClicked();
    void TestConnection();
    void FindRouterFolder();
    void CreateShortcut();
    void ShowLastVarSymbol();
    void ShowLastChip();
    void GenerateChips();
    void PrinterSetup();
    bool eventFilter(QObject *watched, QEvent *event) override;

    TMainVars &m_vars;
    QTabWidget *m_pages = nullptr;
    QWidget *m_saveGroup = nullptr;
    QWidget *m_utfPanel = nullptr;
    QPushButton *m_serviceButton = nullptr;
    QWidget *m_servicePage = nullptr;
    QDateEdit *m_serviceFrom = nullptr;
    QDateEdit *m_serviceTo = nullptr;
    QWidget *m_serviceImports = nullptr;
    QGridLayout *m_serviceImportsLayout = nullptr;
    std::function<void(bool)> m_terminalRefresh;
    std::unique_ptr<TFormServisEditor> m_servisEditor;

    QLineEdit *m_connString = nullptr;
    QCheckBox *m_utf = nullptr;
    QSpinBox *m_timeOut = nullptr;
    QSpinBox *m_timeOutData = nullptr;
    QSpinBox *m_lockWait = nullptr;
    QLineEdit *m_grouterPath = nullptr;
    QLineEdit *m_backupFolder = nullptr;
    QSpinBox *m_backupKeep = nullptr;
    QCheckBox *m_backupSkip = nullptr;
    QSpinBox *m_logDays = nullptr;
    QComboBox *m_komunikace = nullptr;
    QComboBox *m_klavCtecka = nullptr;

    QLineEdit *m_fPrefix = nullptr;
    QLineEdit *m_fFill = nullptr;
    QSpinBox *m_fLength = nullptr;
    QLineEdit *m_fSuffix = nullptr;
    QSpinBox *m_fCounter = nullptr;
    QLineEdit *m_fPreview = nullptr;
    QLineEdit *m_vPrefix = nullptr;
    QSpinBox *m_vCounter = nullptr;
    QLineEdit *m_vFill = nullptr;
    QLineEdit *m_vSuffix = nullptr;
    QSpinBox *m_vLength = nullptr;
    QLineEdit *m_vPreview = nullptr;
    QCheckBox *m_useGenerator = nullptr;
    QLineEdit *m_chipPrefix = nullptr;
    QSpinBox *m_chipNumber = nullptr;
    QSpinBox *m_chipCount = nullptr;

    QCheckBox *m_platbaCip = nullptr;
    QCheckBox *m_zadaniPoradCisla = nullptr;
    QCheckBox *m_neblokovatCip = nullptr;
    QComboBox *m_pokladna = nullptr;
    QCheckBox *m_nenabizetZpPl = nullptr;
    QCheckBox *m_bezDotace = nullptr;

    QComboBox *m_printer = nullptr;
    QCheckBox *m_paragonEnabled = nullptr;
    QCheckBox *m_podporaDiak = nullptr;
    QCheckBox *m_centralUcet = nullptr;
    QPlainTextEdit *m_textIO = nullptr;
    QPlainTextEdit *m_uctenka = nullptr;
    QPlainTextEdit *m_doklad = nullptr;
    QTimeEdit *m_deadlineTime = nullptr;
    QSpinBox *m_deadlineDays = nullptr;
    QCheckBox *m_creditPositiveOnly = nullptr;
    QDoubleSpinBox *m_creditTolerated = nullptr;
    QCheckBox *m_weekendService = nullptr;
    QComboBox *m_timeZone = nullptr;

    // The printer index as stored, kept when it is past the list.
    int m_storedPrinter = -1;
    bool m_filling = false;
};

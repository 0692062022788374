#pragma once

#include "TBoarderOptions.h"
#include "TBoarderRecords.h"
#include "TStravnik.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWidget;
class TADOQueryX;
class TRightsManager;
class TFormStravPlatnost;
class TFinancePanel;
class TOrdersPage;
class TfCipyEdit;

// The boarder window. Its page " Údaje strávníka " edits the person and the selected validity
// period in place; they are written only by saving. The page " Objednávky a finance " belongs
// to the orders and payments.
class TFormUdaje : public QDialog
{
    Q_OBJECT

public:
    TFormUdaje(TRightsManager &rights, TBoarderRecords &records, TBoarderOptions options,
               QWidget *parent = nullptr);
    ~TFormUdaje() override;

    // Starts reading the boarder in the background; the page is usable once Loaded() is true
    // (LoadFinished is emitted). ShowModal opens and runs the window.
    void Open(const TStravnik &boarder);
    int ShowModal(const TStravnik &boarder);
    bool Loaded() const { return m_loaded; }
    const TStravnik &Boarder() const { return m_boarder; }
    // True while the person or the period has changes not written.
    bool Modified() const;

    // The commands, callable from tests as from the buttons.
    // Writes the changes after the duplicate symbol check; false when nothing was written.
    bool Save();
    // "Uložit údaje": saves and closes; a refused save keeps the window open with the edits.
    void SaveAndClose();
    // Asks what to do with changes before the page is left; false: stay.
    bool SettleChanges();
    void SelectPeriodRow(int row);
    void NewPeriod();
    void EditPeriod();
    void DeletePeriod();
    // "Úprava čipu": the chip editor for the selected period and its chip.
    void EditChip();
    void GenerateVarSymbol();
    // "Heslo": a new log-in name and password, printed at once or shown once.
    void GenerateWebLogin();
    // "Tisk": the access sheet with a new password (the stored hash cannot be printed).
    void PrintAccessSheet();
    // "Rodičovský účet": "Přidat…" links the account of an address typed (made when there is
    // none), "Odebrat" unlinks the selected one after a question.
    void AddParentAccount();
    void RemoveParentAccount();
    // Re-evaluates the rights of the page.
    void UpdateActions();
    // "Storno", Esc and closing: asks about changes first.
    void reject() override;

    QLineEdit *Field(const QString &column) const;
    QComboBox *Combo(const QString &column) const;
    QCheckBox *FreeAccountBox() const { return m_freeAccount; }
    QTableWidget *PeriodGrid() const { return m_periodGrid; }
    QLineEdit *ChipLine() const { return m_chipLine; }
    QLineEdit *WebPasswordLine() const { return m_webPassword; }
    // The parents' accounts that see the boarder, one address a row.
    QListWidget *ParentList() const { return m_parentList; }
    QPushButton *Button(const QString &caption) const;
    QTabWidget *Pages() const { return m_pages; }
    int SelectedPeriodId() const;
    // The period dialog the period commands open (tests answer it).
    TFormStravPlatnost *PeriodDialog() const { return m_periodDialog; }
    // The chip editor "Úprava čipu" opens (created on first use).
    TfCipyEdit *ChipEditor() const { return m_chipEditor; }
    // The finance panels on the page " Objednávky a finance " (the window takes them over);
    // they are read again for each boarder the window loads.
    void SetFinancePanel(TFinancePanel *panel);
    TFinancePanel *FinancePanel() const { return m_finance; }
    // The order grid of the same page (the window takes it over); it is opened for the boarder
    // when the operator comes to the page.
    void SetOrdersPage(TOrdersPage *page);
    TOrdersPage *OrdersPage() const { return m_orders; }

signals:
    void LoadFinished();
    // Something was written: the main list shows the period again.
    void Saved(int periodId);


private:
    enum class TKind { Text, Integer, Float, Date, Combo, Check };
    struct TBinding
    {
        QWidget *widget;
        bool person;      // the person row, else the period row
        QString column;
        TKind kind;
    };

    void BuildPage(QWidget *page);
    // Takes what was typed and posts a changed person row; false when the post failed.
    bool PostPersonFirst();
    bool CanPrintAccessSheet() const;
    void PrintWebLogin(const TBoarderRecords::TWebLogin &login);
    // A text line takes no more than its column holds by the reference structure.
    QLineEdit *AddLine(class QFormLayout *form, const QString &caption, bool person,
                       const QString &column, TKind kind = TKind::Text);
    QComboBox *AddCombo(class QFormLayout *form, const QString &caption, const QString &column,
                        const QString &statement);
    void ClearOrdersPlaceholder();
    void OpenOrdersIfShown();
    void StartLoad();
    void FinishLoad(TADOQueryX &person, TADOQueryX &periods);
    void ReloadPeriods(int selectId);
    void ShowPerson();
    void ShowPeriod();
    void ShowParents();
    void FillPeriodGrid();
    void UpdateCaption();
    void WriteBack(const TBinding &binding);
    // Writes the typed dates and numbers into their rows; false (with a warning) when one does
    // not read, the field then shows the stored value again.
    bool TakeTypedValues();
    bool PostPeriodChanges();
    // The typed changes of the page settled with the question; false: "Storno", stay.
    bool SettlePage(QWidget *page);
    void PageChanged();
    // Shows the page without settling anything (the window opening).
    void ShowPageQuietly(QWidget *page);
    // The duplicate variable-symbol question before any period edit is written; false: "Ne".
    bool ConfirmVarSymbol();
    // After a refused write: when another seat changed the row, shows it as it stands; false.
    bool ReloadAfterConflict(const TADOQueryX &query);
    void LogPeriod(const QString &text);
    static QString PeriodText(const QDate &from, const QDate &to);
    void CancelChanges();
    TADOQueryX *RowOf(const TBinding &binding) const;

    TRightsManager &m_rights;
    TBoarderRecords &m_records;
    TBoarderOptions m_options;
    TStravnik m_boarder;
    TADOQueryX *m_person = nullptr;
    TADOQueryX *m_periods = nullptr;
    QList<TBinding> m_bindings;
    bool m_loaded = false;
    bool m_showing = false;
    quint64 m_generation = 0;

    QTabWidget *m_pages = nullptr;
    QWidget *m_dataPage = nullptr;
    QTableWidget *m_periodGrid = nullptr;
    QLineEdit *m_chipLine = nullptr;
    QLineEdit *m_webPassword = nullptr;
    QCheckBox *m_freeAccount = nullptr;
    QListWidget *m_parentList = nullptr;
    QPushButton *m_addParent = nullptr;
    QPushButton *m_removeParent = nullptr;
    QPushButton *m_newPeriod = nullptr;
    QPushButton *m_editPeriod = nullptr;
    QPushButton *m_deletePeriod = nullptr;
    QPushButton *m_chipEdit = nullptr;
    QList<QPushButton *> m_buttons;
    TFormStravPlatnost *m_periodDialog = nullptr;
    TfCipyEdit *m_chipEditor = nullptr;
    QWidget *m_ordersPage = nullptr;
    TFinancePanel *m_finance = nullptr;
    TOrdersPage *m_orders = nullptr;
    bool m_ordersOpened = false;
    QWidget *m_shownPage = nullptr; // the page the operator is on
    QWidget *m_lastPage = nullptr;  // the page the window reopens on
    bool m_turningBack = false;
};

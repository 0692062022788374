#pragma once

#include "TBankyContext.h"
#include "TExportPlateb.h"

#include <QDate>
#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TADOQueryX;
class TBankOrders;
class TDBGridX;

// The window "Bankovní operace". Its page "Bankovní výpisy" lists the imported statement items
// in four views, imports a statement file and pairs the items of the selected statement with the
// boarders; both run on a connection of their own while the window keeps painting. The pages
// "Inkaso" and "Úhrada" write the collection and payment-order files the same way, each
// recorded as a bank order batch.
class TfBanky : public QDialog
{
    Q_OBJECT

public:
    enum TView { ViewImported, ViewUnpaired, ViewPaired, ViewAll };

    explicit TfBanky(TBankyContext context, QWidget *parent = nullptr);
    ~TfBanky() override;

    // Opens the first view and shows the window modally.
    void Run();
    // Reads the list of the view again, on the first row.
    void SetView(int view);
    int View() const;
    // The commands, callable from tests as from the buttons. `fileName` empty: the open dialog.
    void OpenStatement(const QString &fileName = {});
    void PairPayments();
    // The report "Bankovní výpis" of the selected statement (view "Importované platby") or of
    // the statements the list shows, in the preview.
    void Print();
    // On the current item: pays it to the boarder (asked for when empty), undoes its pairing,
    // removes its statement.
    void AssignItem(const QString &boarder = {});
    void UnpairItem();
    void RemoveStatement();
    // The bank order files of the pages "Inkaso" and "Úhrada". `fileName` empty: the save
    // dialog asks (collection only; payment orders go to the program folder).
    void MakeCollectionFile();
    void MakeTransferFile();

    // The statement date of the current item; invalid when the list is empty.
    QDate SelectedDate() const { return m_selectedDate; }
    TADOQueryX *List() const { return m_list; }
    TDBGridX *Grid() const { return m_grid; }
    QTabWidget *Pages() const { return m_pages; }
    QPushButton *OpenButton() const { return m_open; }
    QPushButton *PairButton() const { return m_pair; }
    QPushButton *PrintButton() const { return m_print; }
    QPushButton *AssignButton() const { return m_assign; }
    QPushButton *UnpairButton() const { return m_unpair; }
    QPushButton *RemoveButton() const { return m_remove; }
    QComboBox *ViewBox() const { return m_view; }
    QString CountText() const;
    // "Vybrané datum výpisu :" as shown, with the mark of a statement imported unreconciled.
    QString DateText() const;
    QLineEdit *CollectionSymbol() const { return m_collectionSymbol; }
    QDateEdit *CollectionDue() const { return m_collectionDue; }
    QLineEdit *TransferAccount() const { return m_transferAccount; }
    QLineEdit *TransferBankCode() const { return m_transferBankCode; }
    QLineEdit *TransferName() const { return m_transferName; }
    QLineEdit *TransferSymbol() const { return m_transferSymbol; }
    QLineEdit *TransferMessage() const { return m_transferMessage; }
    QDateEdit *TransferDue() const { return m_transferDue; }
    QDateEdit *TransferAsOf() const { return m_transferAsOf; }
    QString StatusText() const;
    bool Busy() const { return m_busy; }

signals:
    // The statement report's preview is about to show (modal).
    void PreviewShown();

private:
    QWidget *CollectionPage();
    QWidget *TransferPage();
    void FillCanteenFields();
    // The lines of the boarders left out for a batch not yet paired, when there are any.
    void ShowPending(const TExportPlateb::TFile &file);
    // Records the file as a batch and writes it; an existing file only after the operator's
    // "Ano". False when nothing was written (refused or failed, the operator told).
    bool WriteBatch(const TBankOrders &orders, int typ, const TExportPlateb::TFile &file,
                    const QDate &due, const QString &target);
    QString ProgramFolder() const;
    void ReadList();
    void FitColumns();
    void CurrentMoved();
    void UpdateActions();
    qint64 CurrentItemId() const;
    void SetBusy(bool busy, const QString &text = {});
    void ShowSeconds(const QString &text, int seconds);

    TBankyContext m_context;
    TADOQueryX *m_list = nullptr;
    TDBGridX *m_grid = nullptr;
    QTabWidget *m_pages = nullptr;
    QComboBox *m_view = nullptr;
    QLabel *m_date = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_open = nullptr;
    QPushButton *m_pair = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_assign = nullptr;
    QPushButton *m_unpair = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_close = nullptr;
    QLineEdit *m_collectionSymbol = nullptr;
    QDateEdit *m_collectionDue = nullptr;
    QPushButton *m_makeCollection = nullptr;
    QLineEdit *m_transferAccount = nullptr;
    QLineEdit *m_transferBankCode = nullptr;
    QLineEdit *m_transferName = nullptr;
    QLineEdit *m_transferSymbol = nullptr;
    QLineEdit *m_transferMessage = nullptr;
    QDateEdit *m_transferDue = nullptr;
    QDateEdit *m_transferAsOf = nullptr;
    QPushButton *m_makeTransfer = nullptr;
    QDate m_selectedDate;
    bool m_busy = false;
};

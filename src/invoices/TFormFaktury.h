#pragma once

#include "TFakturace.h"
#include "TFakturyContext.h"

#include <QDialog>

#include <functional>

class QAction;
class QStandardItemModel;
class QTableView;

// "Faktury": the list of invoices with their state and amounts, and their commands: a new
// invoice, editing, deleting, posting as payments, cancelling, a credit note and the print.
class TFormFaktury : public QDialog
{
    Q_OBJECT

public:
    explicit TFormFaktury(TFakturyContext context, QWidget *parent = nullptr);

    // Loads the list and shows the window modally.
    void Run();
    // Re-reads the list; the invoice `selectId` becomes current, else the last one.
    void Load(int selectId = 0);
    int RowCount() const;
    int CurrentId() const;
    QString CurrentNumber() const;
    QTableView *List() const { return m_list; }
    QAction *Action(const QString &text) const;

    void NewInvoice();
    void EditInvoice();
    void DeleteInvoice();
    void PostInvoice();
    void CancelInvoice();
    void CreditInvoice();
    void PrintInvoice();

    // Opens the invoice dialog for an id (below 1: a new invoice) and gives the saved id, 0
    // when nothing was saved; a test puts its own in.
    std::function<int(int id)> editInvoice;
    // Shows the built print; a test puts its own in.
    std::function<void(const class TBuiltReport &report)> showPrint;

private:
    int Edit(int id);
    void UpdateActions();
    void Report(const TFakturace::TResult &result, const QString &done);
    QDate PostingDate() const;

    TFakturyContext m_context;
    QTableView *m_list = nullptr;
    QStandardItemModel *m_model = nullptr;
    QList<QAction *> m_actions;
};

#pragma once

#include "TPaymentContext.h"
#include "TPlatby.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TADOQueryX;

// The finance panels of the boarder window's page " Objednávky a finance ": the account panel,
// the receivables and the payments list, each filled by its own background loader (TKontoThr,
// TPohledThr, TPlatbyThr) for the boarder and the month of the period date.
class TFinancePanel : public QWidget
{
    Q_OBJECT

public:
    // `hasRight` tells the operator's rights.
    TFinancePanel(TPaymentContext context, std::function<bool(int right)> hasRight,
                  QWidget *parent = nullptr);
    ~TFinancePanel() override;

    void SetBoarder(int boarderId, const QDate &periodDate);
    int BoarderId() const { return m_boarderId; }

    // Starts the three loaders: account, payments, receivables.
    void RefreshFinance();
    void RefreshAccount();
    void RefreshPayments();
    void RefreshReceivables();

    // The commands, callable from tests as from the buttons.
    void EnterPayment();
    void PrintReceipt();
    void PrintDocument();
    // "Zrušení platby": the row the operator chose in the focused payments list, named in the
    // question; the deletion is logged.
    void DeletePayment();
    // 0: the payments of the period, 1: all the boarder's payments.
    void SetPaymentsChoice(int choice);

    const TPlatby &Loaders() const { return m_platby; }
    bool Idle() const;
    QLineEdit *AccountField(int index) const { return m_account[index]; }
    QTableWidget *ReceivablesGrid() const { return m_receivables; }
    QTableWidget *PaymentsGrid() const { return m_payments; }
    QComboBox *PaymentsChoice() const { return m_choice; }
    QPushButton *Button(const QString &caption) const;

signals:
    // A loader has shown what it read.
    void Loaded(int loader);
    // "Zapsat platbu": the operator wants to enter a payment for the boarder.
    void PaymentRequested(int boarderId);

private:
    struct TRequest
    {
        int boarderId;
        QDate first;
        QDate last;
        int choice;
    };
    TRequest Request() const;
    bool SameRequest(const TRequest &a, const TRequest &b) const;
    void StartLoader(TPlatby::TLoader loader);
    void FinishLoader(TPlatby::TLoader loader, const TRequest &request, TADOQueryX &result);
    void ShowAccount(TADOQueryX &result);
    void ShowReceivables(TADOQueryX &result);
    void ShowPayments(TADOQueryX &result);
    void UpdateActions();

    TPaymentContext m_context;
    std::function<bool(int)> m_hasRight;
    TPlatby m_platby;
    int m_boarderId = 0;
    QDate m_periodDate;
    int m_keepPaymentRow = -1;
    // The operator has chosen the current row of the payments list since it was loaded.
    bool m_rowChosen = false;

    QLineEdit *m_account[4] = {};
    QTableWidget *m_receivables = nullptr;
    QTableWidget *m_payments = nullptr;
    QList<qint64> m_paymentIds;
    QComboBox *m_choice = nullptr;
    QList<QPushButton *> m_buttons;
};

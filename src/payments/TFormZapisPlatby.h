#pragma once

#include "TPaymentContext.h"
#include "TZapisPlatby.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

// The payment dialog "Zápis platby": one payment of one boarder per opening. Created once and
// reused; each opening dates the payment today.
class TFormZapisPlatby : public QDialog
{
    Q_OBJECT

public:
    explicit TFormZapisPlatby(TPaymentContext context, QWidget *parent = nullptr);
    ~TFormZapisPlatby() override;

    // Prepares the dialog for the boarder (with the chip deposit kind after a chip operation)
    // and starts reading the balance; false when he has no validity period at all (without one
    // covering today his latest period is taken, and ShowModal says so).
    bool Open(int boarderId, bool afterChip = false);
    // Open, then the modal dialog; Accepted when a payment was written.
    int ShowModal(int boarderId, bool afterChip = false);

    // The commands, callable from tests as from the buttons.
    void SavePayment(bool printReceipt);
    void ChooseKindOfType(int type);

    std::optional<TZapisPlatby::TOutcome> LastOutcome() const { return m_outcome; }
    bool BalanceLoaded() const { return m_balanceLoaded; }
    QLineEdit *BoarderField() const { return m_boarderName; }
    QDateEdit *DateField() const { return m_date; }
    QLineEdit *AmountField() const { return m_amount; }
    QLineEdit *NoteField() const { return m_note; }
    QLineEdit *NumberField() const { return m_number; }
    QLineEdit *BalanceField() const { return m_balance; }
    QComboBox *MethodBox() const { return m_method; }
    QComboBox *KindBox() const { return m_kind; }
    QCheckBox *AutoReceiptBox() const { return m_autoReceipt; }
    QPushButton *SaveButton() const { return m_save; }
    QPushButton *SavePrintButton() const { return m_savePrint; }

signals:
    // The balance of this opening is shown (or "Chyba").
    void BalanceShown();

private:
    void StartBalanceFetch();
    void ShowBalance(std::optional<double> balance);
    void FillLists(int kindId);
    void UpdateActions();

    TPaymentContext m_context;
    TZapisPlatby m_writer;
    std::optional<TZapisPlatby::TBoarder> m_boarder;
    std::optional<TZapisPlatby::TOutcome> m_outcome;
    quint64 m_opening = 0;
    bool m_balanceLoaded = false;

    QLineEdit *m_boarderName = nullptr;
    QDateEdit *m_date = nullptr;
    QLineEdit *m_amount = nullptr;
    QLineEdit *m_note = nullptr;
    QLineEdit *m_number = nullptr;
    QComboBox *m_method = nullptr;
    QComboBox *m_kind = nullptr;
    QLineEdit *m_balance = nullptr;
    QCheckBox *m_autoReceipt = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_savePrint = nullptr;
};

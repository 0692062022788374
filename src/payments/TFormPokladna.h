#pragma once

#include "TPaymentContext.h"
#include "TPokladna.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// "Příjem / odvod z pokladny": the operation, the desk, the date and the amount of one
// cash-desk row, with the cash total and the chosen desk's state.
class TFormPokladna : public QDialog
{
    Q_OBJECT

public:
    TFormPokladna(TPaymentContext context, TPokladna::TOperation operation,
                  QWidget *parent = nullptr);

    // Shows the dialog; the id of the row written, 0 when nothing was.
    qint64 Run();

    QComboBox *OperationField() const { return m_operation; }
    QComboBox *DeskField() const { return m_desk; }
    QDateEdit *DateField() const { return m_date; }
    QLineEdit *AmountField() const { return m_amount; }
    QPushButton *WriteButton() const { return m_write; }
    QLabel *TotalLabel() const { return m_total; }
    QLabel *DeskStateLabel() const { return m_deskState; }

    // "Zapsat": an empty amount or one that is no number keeps the dialog open.
    void Confirm();
    qint64 WrittenId() const { return m_written; }

private:
    void ShowStates();

    TPaymentContext m_context;
    QList<TPokladna::TDesk> m_desks;
    QComboBox *m_operation = nullptr;
    QComboBox *m_desk = nullptr;
    QDateEdit *m_date = nullptr;
    QLineEdit *m_amount = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_deskState = nullptr;
    QPushButton *m_write = nullptr;
    qint64 m_written = 0;
};

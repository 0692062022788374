#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;
class QLineEdit;
class QPushButton;

// The dialog "Přidat uzavření": the first and the last day the canteen is closed and why.
class TfPridatUzavreni : public QDialog
{
    Q_OBJECT

public:
    explicit TfPridatUzavreni(const QDate &day, QWidget *parent = nullptr);

    QDate From() const;
    QDate To() const;
    QString Reason() const;

    QDateEdit *FromEdit() const { return m_from; }
    QDateEdit *ToEdit() const { return m_to; }
    QLineEdit *ReasonEdit() const { return m_reason; }
    QPushButton *SaveButton() const { return m_save; }

private:
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QLineEdit *m_reason = nullptr;
    QPushButton *m_save = nullptr;
};

#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;
class QLineEdit;

// "Nový strávník": surname, first name and the first day of meals of a new boarder.
class TFormInsert : public QDialog
{
    Q_OBJECT

public:
    explicit TFormInsert(QWidget *parent = nullptr);

    // Clears the names, sets the date to today and puts the cursor into the surname.
    void Prepare();
    QString Surname() const;
    QString FirstName() const;
    QDate From() const;

    QLineEdit *SurnameField() const { return m_surname; }
    QLineEdit *FirstNameField() const { return m_firstName; }
    QDateEdit *FromField() const { return m_from; }

private:
    QLineEdit *m_surname = nullptr;
    QLineEdit *m_firstName = nullptr;
    QDateEdit *m_from = nullptr;
};

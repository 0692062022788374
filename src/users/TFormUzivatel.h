#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Uživatel": adds an operator (mode 0), edits his name and password (1) or changes his
// password (2).
class TFormUzivatel : public QDialog
{
    Q_OBJECT

public:
    enum TMode { Add = 0, Edit = 1, Password = 2 };

    explicit TFormUzivatel(QWidget *parent = nullptr);

    // Fills the dialog for the operator and mode; ShowModal afterwards.
    void Open(int id, int mode);
    // Validates and saves; true when saved (the dialog then closes).
    bool Confirm();

    QLineEdit *NameField() const { return m_name; }
    QLineEdit *PasswordField() const { return m_password; }
    QLineEdit *RepeatField() const { return m_repeat; }
    QPushButton *ConfirmButton() const { return m_confirm; }

private:
    bool Acceptable();

    int m_id = 0;
    int m_mode = Add;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_repeat = nullptr;
    QPushButton *m_confirm = nullptr;
};

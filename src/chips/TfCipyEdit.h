#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// The chip editor "Editace čipu" of a validity period's chip: the code in its three notations
// (each follows the one the operator edits), the ordinal number, the state. Without a chip it
// creates a new one for the period.
class TfCipyEdit : public QDialog
{
    Q_OBJECT

public:
    explicit TfCipyEdit(QWidget *parent = nullptr);
    ~TfCipyEdit() override;

    // Shows the chip (0: empty fields for a new chip of the period); false when the chip does
    // not exist. ShowModal also runs the window, for an operator with the right to assign
    // chips; Accepted when the chip was saved.
    bool Open(int periodId, int chipId);
    int ShowModal(int periodId, int chipId);

    // "Uložit": true when the chip was written (the window then closes). An empty code, or a
    // notation that is not its length and digits, is refused with a message.
    bool Save();
    // What is wrong with the three notations, empty when the code can be saved.
    QString NotationProblem() const;
    // The chip's id after saving (a new chip's own).
    int ChipId() const { return m_chipId; }

    QLineEdit *DuhaField() const { return m_duha; }
    QLineEdit *AlcorField() const { return m_alcor; }
    QLineEdit *DecimalField() const { return m_decimal; }
    QLineEdit *NumberField() const { return m_number; }
    QCheckBox *AllowChangesBox() const { return m_allow; }
    QComboBox *StateBox() const { return m_state; }
    QPushButton *SaveButton() const { return m_save; }

private:
    void AlcorEdited(const QString &text);
    void DuhaEdited(const QString &text);
    void DecimalEdited(const QString &text);
    void AllowChanges(bool on);

    int m_periodId = 0;
    int m_chipId = 0;
    QLineEdit *m_duha = nullptr;
    QLineEdit *m_alcor = nullptr;
    QLineEdit *m_decimal = nullptr;
    QLineEdit *m_number = nullptr;
    QCheckBox *m_allow = nullptr;
    QComboBox *m_state = nullptr;
    QPushButton *m_save = nullptr;
};

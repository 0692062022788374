#pragma once

#include <QDate>
#include <QDialog>

#include <optional>

class QDateEdit;
class QPushButton;

// "Tisk odvodu z pokladny": the period of a hand-over document, by default from the first day
// of the hand-over's month to its date.
class TFormTiskOdvodu : public QDialog
{
    Q_OBJECT

public:
    explicit TFormTiskOdvodu(const QDate &handOver, QWidget *parent = nullptr);

    // The period chosen, none after "Storno".
    std::optional<std::pair<QDate, QDate>> Run();

    QDateEdit *FromField() const { return m_from; }
    QDateEdit *ToField() const { return m_to; }
    QPushButton *PrintButton() const { return m_print; }

    // "Tisknout": a period whose start lies after its end stays in the dialog.
    void Confirm();

private:
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QPushButton *m_print = nullptr;
};

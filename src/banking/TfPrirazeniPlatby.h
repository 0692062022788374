#pragma once

#include "TBoarderLookup.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

// "Přiřadit strávníkovi": the operator looks a boarder up by number, name, symbol or account
// and chooses whom a statement item pays. The search starts from the item's own symbol.
class TfPrirazeniPlatby : public QDialog
{
    Q_OBJECT

public:
    // `item`: the item as the operator should recognise it ("2.3.2026, 50,00 Kč, …").
    TfPrirazeniPlatby(const QString &item, const QString &firstSearch, QWidget *parent = nullptr);

    // The boarder of the chosen row; 0 when none is chosen.
    qint64 ChosenBoarder() const;
    // Runs the search now (the dialog waits a moment after each keystroke).
    void Search();
    QLineEdit *SearchField() const { return m_search; }
    QTableWidget *Matches() const { return m_matches; }
    QPushButton *AssignButton() const { return m_assign; }

private:
    QLineEdit *m_search;
    QTableWidget *m_matches;
    QLabel *m_found;
    QPushButton *m_assign;
    QTimer *m_delay;
};

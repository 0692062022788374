#pragma once

#include <QDate>
#include <QDialog>

#include <functional>

class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TFiltraceSestavy;
class TGlobalStatus;

// The window "Hromadné změny objednávek": on the page "Změna výdejny" the orders of the filter
// move from one serving point to another, on "Zrušení" they are deleted or cancelled fixed, or
// printed as the overview of what "Provést" would change. The work runs on a connection of its
// own while the window keeps painting.
class TfZmenaVydejny : public QDialog
{
    Q_OBJECT

public:
    struct TContext
    {
        QString mainSetFile; // empty: the seat's
        TGlobalStatus *status = nullptr;
        std::function<bool(int right)> hasRight;
        // The terminals: whether they hold the orders, the weeks they hold (false: not known),
        // the changed boarders written to them, a line into the program's log. Empty: no
        // terminals.
        std::function<bool()> dataInTerminal;
        std::function<bool(QDate &week1, QDate &week2)> heldWeeks;
        std::function<void(const QList<int> &boarders)> writeBoarders;
        std::function<void(const QString &line)> log;
    };

    explicit TfZmenaVydejny(TContext context, QWidget *parent = nullptr);

    // Fills the lists afresh and shows the window modally.
    void Run();
    void LoadLists();
    void Execute();
    void PrintOverview();

    QTabWidget *Pages() const { return m_pages; }
    QListWidget *FromPoints() const { return m_fromPoints; }
    QListWidget *ToPoints() const { return m_toPoints; }
    QRadioButton *DeleteChoice() const { return m_delete; }
    QRadioButton *FixedChoice() const { return m_fixed; }
    QRadioButton *UndispensedChoice() const { return m_undispensed; }
    QRadioButton *AllChoice() const { return m_all; }
    TFiltraceSestavy *Filter() const { return m_filter; }
    QPushButton *ExecuteButton() const { return m_execute; }

private:
    void UpdateTerminals(const QDate &from, const QDate &to, const QList<int> &boarders);
    int SelectedPoint(const QListWidget *list) const;
    bool HasRight(int right) const { return m_context.hasRight && m_context.hasRight(right); }

    TContext m_context;
    QTabWidget *m_pages = nullptr;
    QListWidget *m_fromPoints = nullptr;
    QListWidget *m_toPoints = nullptr;
    QRadioButton *m_delete = nullptr;
    QRadioButton *m_fixed = nullptr;
    QRadioButton *m_undispensed = nullptr;
    QRadioButton *m_all = nullptr;
    TFiltraceSestavy *m_filter = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_execute = nullptr;
    QPushButton *m_close = nullptr;
};

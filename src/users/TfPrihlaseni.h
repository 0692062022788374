#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class TRightsManager;

// "Přihlášení": the operator picks his name and gives his password.
class TfPrihlaseni : public QDialog
{
    Q_OBJECT

public:
    explicit TfPrihlaseni(TRightsManager &rights, QWidget *parent = nullptr);

    // Reads the operators, shows the window modally and closes the list; LoggedIn() tells the
    // outcome. When the program was asked to end before, the window closes at once.
    void Run();
    bool LoggedIn() const { return m_loggedIn; }
    // Service buttons are usable only in service mode.
    void SetServiceButtonsEnabled(bool enabled);

    // The commands, callable from tests as from the buttons.
    void LoadOperators();
    bool SelectOperator(const QString &name);
    void LogIn();
    QListWidget *OperatorList() const { return m_list; }

signals:
    // The logged-in operator's name, for the main window's status bar.
    void LoggedInAs(const QString &name);
    void AboutRequested();

private:
    TRightsManager &m_rights;
    QListWidget *m_list = nullptr;
    QList<QPushButton *> m_serviceButtons;
    bool m_loggedIn = false;
};

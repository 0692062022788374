#pragma once

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class TGlobalStatus;
class TNastaveniX;

// "Připojení": the operator picks, creates, edits or deletes a data source, lists and creates
// databases and chooses the text encoding; the result is the connection string to use.
class TfConnect : public QDialog
{
    Q_OBJECT

public:
    explicit TfConnect(TGlobalStatus *status = nullptr, QWidget *parent = nullptr);
    ~TfConnect() override;

    // Shows the window for the given connection string; returns the connection string to use.
    QString Run(const QString &connectionString);
    QString Result() const { return m_result; }
    // Set when "Ukončit" was chosen: the caller ends the program.
    bool QuitRequested() const { return m_quit; }

    // The commands, callable from tests as from the buttons.
    void New();
    void DeleteSelected();
    bool Save();
    bool Test();
    void Use();
    void CreateDatabase();
    void SaveDefinitions();
    void Quit();
    void SelectDataSource(const QString &name);
    // Fills the lists from the machine's data sources and drivers, selecting `selected`.
    void ReloadLists(const QString &selected);
    void FillDatabases();

    QComboBox *DataSourceList() const { return m_sources; }
    QComboBox *DatabaseList() const { return m_database; }
    QComboBox *ServerField() const { return m_server; }
    QComboBox *PortField() const { return m_port; }
    QComboBox *DriverList() const { return m_driver; }
    QComboBox *UserField() const { return m_user; }
    QLineEdit *PasswordField() const { return m_password; }
    QCheckBox *UtfCheckBox() const { return m_utf; }

protected:
    void done(int result) override;
    void showEvent(QShowEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void LoadSettings(const QString &name);
    QString SelectedName() const;
    QString SelectedConnectionString() const;

    TGlobalStatus *m_status = nullptr;
    std::unique_ptr<TNastaveniX> m_options;
    QComboBox *m_sources = nullptr;
    QComboBox *m_server = nullptr;
    QComboBox *m_port = nullptr;
    QComboBox *m_driver = nullptr;
    QComboBox *m_database = nullptr;
    QComboBox *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_utf = nullptr;
    QPushButton *m_saveToMainSet = nullptr;
    QListWidget *m_tables = nullptr;
    QString m_result;
    bool m_quit = false;
    bool m_loading = false;
};

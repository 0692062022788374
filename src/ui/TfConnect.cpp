/*
 * Runs a modal dialog where the operator picks, creates, edits, deletes and tests named data
 * sources, and then returns a connection string. Run fills the lists through ReloadLists, presets
 * m_result and calls exec. Use stores m_result after a successful test. Entry 0 of the source list
 * is always the new-connection item, and SelectedName treats it as no selection. The override of
 * done keeps the window open until the selected source connects or the operator confirms, unless
 * Quit set m_quit. The window options are tied to the UTF checkbox; they are loaded on each show
 * and saved by Save.
 */
#include "TfConnect.h"

#include "app/OptionComponents.h"
#include "base/SeatFiles.h"
#include "app/TConnectionSetup.h"
#include "base/TDialogs.h"
#include "base/TProgram.h"
#include "data/TDbConnection.h"
#include "data/TFormat.h"
#include "data/TNastaveniX.h"
#include "data/TSQLFuncions.h"
#include "schema/TStrukturaDB.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The text of entry 0 of the source list; choosing that entry starts New.
const QString kNewConnection = u"Nové připojení"_s;

// A combo box whose list is filled just before it drops down.
class TDropDownCombo : public QComboBox
{
public:
    // This callback runs on every drop-down, just before the list opens.
    std::function<void()> beforePopup;
    using QComboBox::QComboBox;
    void showPopup() override
    {
        if (beforePopup)
            beforePopup();
        // An empty list is never opened, so a fill that finds nothing shows no empty drop-down.
        if (count() > 0)
            QComboBox::showPopup();
    }
};

} // namespace

TfConnect::TfConnect(TGlobalStatus *status, QWidget *parent)
    : QDialog(parent)
    , m_status(status)
    , m_options(std::make_unique<TNastaveniX>())
{
    setWindowTitle(u"Připojení"_s);

    auto *sourceBox = new QGroupBox(u" Datový zdroj "_s, this);
    auto *sourceGrid = new QGridLayout(sourceBox);
    m_sources = new QComboBox(sourceBox);
    auto *deleteButton = new QPushButton(u"D"_s, sourceBox);
    deleteButton->setFixedWidth(28);
    m_server = new QComboBox(sourceBox);
    m_server->setEditable(true);
    m_server->addItem(QHostInfo::localHostName());
    m_port = new QComboBox(sourceBox);
    m_port->setEditable(true);
    m_port->addItems({u"3306"_s, u"3307"_s, u"3308"_s, u"3309"_s, u"3310"_s});
    m_driver = new QComboBox(sourceBox);
    sourceGrid->addWidget(new QLabel(u"Název zdroje :"_s, sourceBox), 0, 0);
    sourceGrid->addWidget(m_sources, 0, 1);
    sourceGrid->addWidget(deleteButton, 0, 2);
    sourceGrid->addWidget(new QLabel(u"Server :"_s, sourceBox), 1, 0);
    sourceGrid->addWidget(m_server, 1, 1, 1, 2);
    sourceGrid->addWidget(new QLabel(u"Port :"_s, sourceBox), 2, 0);
    sourceGrid->addWidget(m_port, 2, 1, 1, 2);
    sourceGrid->addWidget(new QLabel(u"Ovladač :"_s, sourceBox), 3, 0);
    sourceGrid->addWidget(m_driver, 3, 1, 1, 2);

    auto *databaseBox = new QGroupBox(u" Databáze "_s, this);
    auto *databaseGrid = new QGridLayout(databaseBox);
    auto *databases = new TDropDownCombo(databaseBox);
    databases->setEditable(true);
    // Database names are fetched again from the selected data source each time this list opens.
    databases->beforePopup = [this] { FillDatabases(); };
    m_database = databases;
    m_user = new QComboBox(databaseBox);
    m_user->setEditable(true);
    m_user->addItem(u"root"_s);
    m_password = new QLineEdit(databaseBox);
    m_password->setEchoMode(QLineEdit::Password);
    auto *createButton = new QPushButton(u"Vytvořit"_s, databaseBox);
    m_utf = new QCheckBox(u"Kódování UTF"_s, databaseBox);
    m_utf->setChecked(true);
    databaseGrid->addWidget(new QLabel(u"Databáze :"_s, databaseBox), 0, 0);
    databaseGrid->addWidget(m_database, 0, 1);
    databaseGrid->addWidget(createButton, 0, 2);
    databaseGrid->addWidget(new QLabel(u"Uživatel :"_s, databaseBox), 1, 0);
    databaseGrid->addWidget(m_user, 1, 1, 1, 2);
    databaseGrid->addWidget(new QLabel(u"Heslo :"_s, databaseBox), 2, 0);
    databaseGrid->addWidget(m_password, 2, 1, 1, 2);
    databaseGrid->addWidget(m_utf, 3, 1, 1, 2);

    auto *functionBox = new QGroupBox(u" Funkce "_s, this);
    auto *functionLayout = new QVBoxLayout(functionBox);
    auto *buttons = new QHBoxLayout;
    auto *useButton = new QPushButton(u"Použít"_s, functionBox);
    auto *saveButton = new QPushButton(u"Uložit"_s, functionBox);
    auto *testButton = new QPushButton(u"Test"_s, functionBox);
    auto *closeButton = new QPushButton(u"Zavřít"_s, functionBox);
    m_saveToMainSet = new QPushButton(u"Uložit do MS"_s, functionBox);
    auto *quitButton = new QPushButton(u"Ukončit"_s, functionBox);
    for (QPushButton *b : {useButton, saveButton, testButton, closeButton, m_saveToMainSet, quitButton})
        buttons->addWidget(b);
    m_tables = new QListWidget(functionBox);
    functionLayout->addLayout(buttons);
    functionLayout->addWidget(m_tables);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(sourceBox);
    layout->addWidget(databaseBox);
    layout->addWidget(functionBox);

    // The options declared here are read in showEvent and written in Save.
    DeclareConnectionWindowOptions(*m_options, m_utf);

    connect(m_sources, &QComboBox::activated, this, [this](int index) {
        // Activations are ignored while ReloadLists is rebuilding the list.
        if (m_loading)
            return;
        if (index == 0)
            New();
        else
            LoadSettings(m_sources->itemText(index));
    });
    connect(deleteButton, &QPushButton::clicked, this, &TfConnect::DeleteSelected);
    connect(createButton, &QPushButton::clicked, this, &TfConnect::CreateDatabase);
    connect(useButton, &QPushButton::clicked, this, &TfConnect::Use);
    connect(saveButton, &QPushButton::clicked, this, &TfConnect::Save);
    connect(testButton, &QPushButton::clicked, this, &TfConnect::Test);
    // Close goes through accept and so through the overridden done, which tests the connection
    // first.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_saveToMainSet, &QPushButton::clicked, this, &TfConnect::SaveDefinitions);
    connect(quitButton, &QPushButton::clicked, this, &TfConnect::Quit);
}

TfConnect::~TfConnect() = default;

QString TfConnect::SelectedName() const
{
    // Index 0 (new connection) and -1 (nothing chosen) both give an empty name, so Save skips the
    // data source and the connection string is built from an empty name.
    return m_sources->currentIndex() > 0 ? m_sources->currentText() : QString();
}

QString TfConnect::SelectedConnectionString() const
{
    return TConnectionSetup::ConnectionStringOf(SelectedName());
}

void TfConnect::ReloadLists(const QString &selected)
{
    // The flag covers the clear and refill, so the activated handler does nothing meanwhile.
    m_loading = true;
    m_sources->clear();
    m_sources->addItem(kNewConnection);
    m_sources->addItems(TConnectionSetup::DataSourceNames());
    m_driver->clear();
    m_driver->addItems(TConnectionSetup::DriverNames());
    // An empty or unknown name gives -1, leaving nothing selected; only an index above 0 loads
    // stored settings.
    const int index = selected.isEmpty() ? -1 : m_sources->findText(selected);
    m_sources->setCurrentIndex(index);
    m_loading = false;
    if (index > 0)
        LoadSettings(selected);
}

void TfConnect::LoadSettings(const QString &name)
{
    const TDataSourceSettings settings = TConnectionSetup::Settings(name);
    m_server->setCurrentText(settings.server);
    m_user->setCurrentText(settings.user);
    m_password->setText(settings.password);
    m_database->setCurrentText(settings.database);
    m_port->setCurrentText(settings.port);
    // A stored driver missing from the driver list gives -1, leaving the driver box blank.
    m_driver->setCurrentIndex(m_driver->findText(settings.driver));
}

void TfConnect::SelectDataSource(const QString &name)
{
    const int index = m_sources->findText(name);
    m_sources->setCurrentIndex(index);
    // Unlike ReloadLists, choosing entry 0 here asks for a new name at once.
    if (index == 0)
        New();
    else if (index > 0)
        LoadSettings(name);
}

QString TfConnect::Run(const QString &connectionString)
{
    m_quit = false;
    const QString name = TConnectionSetup::DataSourceOf(connectionString);
    ReloadLists(name);
    // Closing without Use returns this preset, built from the source that matched the given
    // connection string, or from an empty name.
    m_result = TConnectionSetup::ConnectionStringOf(SelectedName());
    exec();
    return m_result;
}

void TfConnect::showEvent(QShowEvent *event)
{
    // The options are reread on every show, so the window reflects the stored values each time it
    // opens.
    m_options->LoadConf();
    m_options->SetVCL();
    const bool service = TProgram::ServiceMode();
    // The table list and the MainSet button appear only in service mode.
    m_saveToMainSet->setVisible(service);
    m_tables->setVisible(service);
    m_tables->clear();
    // Opened from the settings window, the program's connection is closed while this runs.
    const TDbConnection *program = TDbConnection::Program();
    if (service && program && program->IsOpen()) {
        TSQLFuncions functions;
        // The program's open connection lists the tables as one comma-joined text, which is split
        // back into items.
        const QString tables = functions.ColumnCommaText(u"SHOW TABLES"_s);
        if (!tables.isEmpty())
            m_tables->addItems(tables.split(u','));
    }
    QDialog::showEvent(event);
}

void TfConnect::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click on the dialog's free area also starts a new data source.
    QDialog::mouseDoubleClickEvent(event);
    New();
}

void TfConnect::New()
{
    QString name;
    if (!InputBox(u"Nové připojení"_s, u"Zadejte název připojení :"_s, QChar(), name)) {
        // On cancel the list reloads with the current name. After a double click the selection
        // stays; after choosing entry 0 the name is already empty, so nothing is left selected.
        ReloadLists(SelectedName());
        return;
    }
    name = name.trimmed();
    // A name of only spaces counts as none.
    if (name.isEmpty()) {
        ReloadLists(QString());
        return;
    }
    if (!TConnectionSetup::AddDataSource(name)) {
        ShowError(u"Připojení nelze vytvořit ..."_s);
        ReloadLists(QString());
        return;
    }
    // Reloading with the new name shows it in the list and selects it.
    ReloadLists(name);
}

void TfConnect::DeleteSelected()
{
    const QString name = SelectedName();
    if (name.isEmpty())
        return;
    // The default answer is No, so Enter does not delete.
    if (!AskQuestion(FormatText(u"Opravdu smazat připojení \"%0:s\"?"_s, {name}),
                     TDefaultAnswer::No))
        return;
    if (!TConnectionSetup::RemoveDataSource(name))
        ShowError(u"Připojení nelze smazat ..."_s);
    // Whether or not the removal succeeded, the list is rebuilt with nothing selected.
    ReloadLists(QString());
}

bool TfConnect::Save()
{
    const QString name = SelectedName();
    // With no data source selected only the options are saved, and the result is true.
    bool ok = true;
    if (!name.isEmpty()) {
        TDataSourceSettings settings;
        settings.server = m_server->currentText();
        settings.port = m_port->currentText();
        settings.user = m_user->currentText();
        settings.password = m_password->text();
        settings.database = m_database->currentText();
        settings.driver = m_driver->currentText();
        ok = TConnectionSetup::ConfigureDataSource(name, settings);
        if (ok)
            LoadSettings(name);
        else
            ShowError(u"Připojení nelze modifikovat"_s);
    }
    m_options->GetVCL();
    m_options->SaveConf();
    return ok;
}

bool TfConnect::Test()
{
    // Saving first means the test uses the stored settings of the selected source.
    Save();
    if (!TConnectionSetup::TestConnectionString(SelectedConnectionString(), m_status))
        return false;
    ShowInfo(u"Připojení bylo úspěšné"_s);
    return true;
}

void TfConnect::Use()
{
    Save();
    // On a failed test the window stays open and m_result keeps its old value.
    if (!TConnectionSetup::TestConnectionString(SelectedConnectionString(), m_status))
        return;
    m_result = SelectedConnectionString();
    // Calling the base done skips the override, so the connection is not tested a second time.
    QDialog::done(QDialog::Accepted);
}

void TfConnect::CreateDatabase()
{
    TDataSourceSettings settings;
    settings.server = m_server->currentText();
    settings.port = m_port->currentText();
    settings.user = m_user->currentText();
    settings.password = m_password->text();
    settings.driver = m_driver->currentText();
    // Only the database name is trimmed; the other fields are passed as typed.
    TConnectionSetup::CreateDatabase(settings, m_database->currentText().trimmed());
}

void TfConnect::FillDatabases()
{
    QStringList databases;
    // The typed text is kept across the clear and refill.
    const QString current = m_database->currentText();
    m_database->clear();
    // Without a selected source the list stays empty, and TDropDownCombo then opens no drop-down.
    if (!SelectedName().isEmpty() && TConnectionSetup::ListDatabases(SelectedName(), databases))
        m_database->addItems(databases);
    m_database->setCurrentText(current);
}

void TfConnect::SaveDefinitions()
{
    if (!ConfirmYesNo(u"Uložit struktury ?"_s, TDefaultAnswer::No))
        return;
    QListWidgetItem *chosen = m_tables->currentItem();
    TStrukturaDB structure(MainSetFileName());
    // Passes the chosen table's name, or an empty name when no table is selected.
    structure.SnapshotDefinitions(chosen ? chosen->text() : QString());
}

void TfConnect::Quit()
{
    // m_quit lets done close the window without the connection test.
    m_quit = true;
    TProgram::SetQuitRequested(true);
    QDialog::done(QDialog::Rejected);
}

void TfConnect::done(int result)
{
    // After Quit the window closes at once with the given result.
    if (m_quit) {
        QDialog::done(result);
        return;
    }
    // The window closes when the selected data source connects, or when the operator insists.
    if (!TConnectionSetup::TestConnectionString(SelectedConnectionString(), m_status)
        && !WarnYesNo(u"Připojení nelze navázat. Skutečně pokračovat."_s, TDefaultAnswer::No))
        return;
    // Reached when the source connects or the operator chose to continue anyway.
    QDialog::done(result);
}

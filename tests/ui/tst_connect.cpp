/*
 * Tests the ODBC data-source handling behind the connection window: reading the source name out of
 * connection strings, opening and switching a TADOConnectionX, error boxes answered by
 * TDialogScript, creating a database, and the commands of TfConnect. initTestCase copies the ini
 * file named by ODBCINI into a temporary folder and points ODBCINI at the copy. Every source added
 * or removed later therefore changes only the copy. m_dsn holds the test server's source, which
 * the later tests connect through.
 */
#include "app/TADOConnectionX.h"
#include "app/TConnectionSetup.h"
#include "ui/TfConnect.h"
#include "base/TProgram.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "platform/OdbcInstaller.h"

#include "FittingTexts.h"
#include "TDialogScript.h"
#include "TTestDatabase.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The connection window and its data sources, on a copy of the test server's odbc.ini so that
// data sources can be added and removed freely.
class TstConnect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.Open(), qPrintable(m_db.ErrorText()));
        const QString original = qEnvironmentVariable("ODBCINI");
        // The environment must already name the server's ini before the run; without it there is
        // nothing to copy.
        QVERIFY2(!original.isEmpty(), "ODBCINI names the test server's data source");
        m_ini = m_dir.filePath(u"odbc.ini"_s);
        QVERIFY(QFile::copy(original, m_ini));
        // ODBCINI is repointed only after the copy succeeds, so the original file is read once and
        // never written.
        qputenv("ODBCINI", QFile::encodeName(m_ini));
        OdbcInstaller::SetScope(OdbcInstaller::TScope::UserOnly);
        // The program folder goes to the same temporary folder as the ini copy.
        TProgram::SetFolder(m_dir.path());
        m_dsn = TTestDatabase::DataSourceFromEnvironment();
    }

    void connectionStrings_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<QString>("dataSource");
        // A string built by ConnectionStringOf must read back as the same source name.
        QTest::newRow("built") << TConnectionSetup::ConnectionStringOf(u"velimo"_s) << u"velimo"_s;
        // Only the Data Source value is taken; the value ends at the next ';'.
        QTest::newRow("more after it") << u"Data Source=abc;User ID=x"_s << u"abc"_s;
        // A string without a Data Source key gives an empty name.
        QTest::newRow("none") << u"Provider=MSDASQL.1"_s << QString();
    }

    void connectionStrings()
    {
        QFETCH(QString, connectionString);
        QFETCH(QString, dataSource);
        QCOMPARE(TConnectionSetup::DataSourceOf(connectionString), dataSource);
    }

    void ownConnectionByDataSource()
    {
        TADOConnectionX connection;
        connection.SetDataSource(m_dsn);
        // SetDataSource builds the connection string as "Data Source=" followed by the name.
        QCOMPARE(connection.ConnectionString(), u"Data Source="_s + m_dsn);
        QVERIFY2(connection.Open(), qPrintable(connection.LastError()));
        // A new data source closes it.
        connection.SetDataSource(u"neni_zdroj"_s);
        // Setting a new source closes the open connection. "neni_zdroj" names no source, so Open
        // then fails and leaves an error text.
        QVERIFY(!connection.IsOpen());
        QVERIFY(!connection.Open());
        QVERIFY(!connection.LastError().isEmpty());
    }

    void testReportsFailureInABox()
    {
        // A working source returns true without a box. A failing one shows an error box, which the
        // script expects before the call because the box appears inside it.
        QVERIFY(TConnectionSetup::TestConnectionString(TConnectionSetup::ConnectionStringOf(m_dsn)));
        TDialogScript script;
        script.Expect(u"CHYBA"_s, u"Ok"_s);
        QVERIFY(!TConnectionSetup::TestConnectionString(TConnectionSetup::ConnectionStringOf(u"neni_zdroj"_s)));
        QVERIFY(script.Done());
    }

    void emptyPortReadsAs3306()
    {
        // The source is written without a Port key and removed afterwards, so the ini copy is left
        // as it was.
        QVERIFY(OdbcInstaller::WriteDataSource(u"bezportu"_s, u"MariaDB Unicode"_s, {{u"Server"_s, u"x"_s}}));
        // A missing port reads as 3306, the usual MariaDB port.
        QCOMPARE(TConnectionSetup::Settings(u"bezportu"_s).port, u"3306"_s);
        QVERIFY(TConnectionSetup::RemoveDataSource(u"bezportu"_s));
    }

    void createDatabaseLeavesNoTemporarySource()
    {
        TDataSourceSettings settings = TConnectionSetup::Settings(m_dsn);
        // The suffix keeps the new database apart from the test's own.
        const QString name = m_db.DatabaseName() + u"_novy"_s;
        QVERIFY(TConnectionSetup::CreateDatabase(settings, name));
        // CreateDatabase works through a temporary data source, which must be gone after success
        // as well as after failure.
        QVERIFY(!OdbcInstaller::DataSources().contains(u"_TorvikCreate"_s));
        QStringList databases;
        QVERIFY(TConnectionSetup::ListDatabases(m_dsn, databases));
        QVERIFY(databases.contains(name));
        // A second create fails on the server; the temporary source goes all the same.
        TDialogScript script;
        script.Expect(u"exists"_s, u"Ok"_s);
        QVERIFY(!TConnectionSetup::CreateDatabase(settings, name));
        QVERIFY(!OdbcInstaller::DataSources().contains(u"_TorvikCreate"_s));
        QVERIFY(script.Done());
        TDbConnection admin;
        QVERIFY(admin.Open(m_dsn));
        TDbConnection::SetProgram(&admin);
        // The drop runs through an admin connection set as the program connection only for this
        // one statement. Backticks quote the name for MariaDB.
        QVERIFY(ExecSQL(u"DROP DATABASE `"_s + name + u'`') >= 0);
        TDbConnection::SetProgram(nullptr);
    }

    void windowCommands()
    {
        TfConnect window;
        window.show();
        TDialogScript script;
        // A string without a data source: nothing selected.
        window.ReloadLists(TConnectionSetup::DataSourceOf(u"Provider=MSDASQL.1"_s));
        QCOMPARE(window.DataSourceList()->currentIndex(), -1);
        // "Nové" from the first entry of the list.
        script.ExpectInput(u"Zadejte název připojení :"_s, u"pokladna2"_s);
        // Choosing the first entry asks for a name, creates that source and selects it; the "new"
        // entry stays at index 0.
        window.SelectDataSource(u"Nové připojení"_s);
        QCOMPARE(window.DataSourceList()->currentText(), u"pokladna2"_s);
        QVERIFY(OdbcInstaller::DataSources().contains(u"pokladna2"_s));
        QCOMPARE(window.DataSourceList()->itemText(0), u"Nové připojení"_s);

        // Pointing it at the test server and testing it.
        const TDataSourceSettings server = TConnectionSetup::Settings(m_dsn);
        // The fields are copied from m_dsn's settings, so the new source reaches the same server
        // and database.
        window.ServerField()->setCurrentText(server.server);
        window.PortField()->setCurrentText(server.port);
        window.UserField()->setCurrentText(server.user);
        window.PasswordField()->setText(server.password);
        window.DatabaseList()->setCurrentText(m_db.DatabaseName());
        script.Expect(u"Připojení bylo úspěšné"_s, u"Ok"_s);
        // A successful test shows the confirmation box and stores the fields in the source, as the
        // database check below shows.
        QVERIFY(window.Test());
        // The short wait lets the window paint before it is grabbed and its texts are measured.
        QTest::qWait(20);
        QVERIFY(window.grab().save(QCoreApplication::applicationDirPath() + u"/tst_connect.png"_s));
        QVERIFY2(ClippedTexts(&window).isEmpty(), qPrintable(ClippedTexts(&window).join(u"; "_s)));
        QVERIFY2(MisspelledTexts(&window).isEmpty(),
                 qPrintable(MisspelledTexts(&window).join(u"; "_s)));
        QCOMPARE(TConnectionSetup::Settings(u"pokladna2"_s).database, m_db.DatabaseName());
        QVERIFY(script.Done());

        // A data source that does not connect: "Ne" keeps the window open.
        window.PasswordField()->setText(u"spatne"_s);
        // Save stores the wrong password, so the close below runs into a failed connection.
        QVERIFY(window.Save());
        // Closing runs a connection test: first the error box, then a question whether to go on,
        // where "Ne" keeps the window open.
        script.Expect(u"CHYBA"_s, u"Ok"_s).Expect(u"Připojení nelze navázat"_s, u"Ne"_s);
        window.reject();
        QVERIFY(window.isVisible());
        QVERIFY(script.Done());
        // Going past a failed connection is a risky question: Enter answers "Ne".
        QCOMPARE(script.LastRequest().defaultButton, 1);

        // "D" removes it.
        script.Expect(u"Opravdu smazat připojení \"pokladna2\"?"_s, u"Ano"_s);
        // The deletion asks first; after "Ano" the source is gone and nothing is selected.
        window.DeleteSelected();
        QVERIFY(!OdbcInstaller::DataSources().contains(u"pokladna2"_s));
        QCOMPARE(window.DataSourceList()->currentIndex(), -1);
        QVERIFY(script.Done());
        // Quit sets both the window's quit flag and the program-wide one. The program flag is
        // reset so that it does not carry into later tests.
        window.Quit();
        QVERIFY(window.QuitRequested());
        QVERIFY(TProgram::QuitRequested());
        TProgram::SetQuitRequested(false);
        QVERIFY(!window.isVisible());
    }

private:
    TTestDatabase m_db{u"connect"_s};
    // The folder holds the ini copy and the program folder, and it is deleted together with the
    // test object.
    QTemporaryDir m_dir;
    QString m_ini;
    QString m_dsn;
};

// Widgets are shown, so a full application is needed.
QTEST_MAIN(TstConnect)
#include "tst_connect.moc"

#include "TTestDatabase.h"
#include "WhenReady.h"
#include "base/RegistryStore.h"
#include "base/TProgram.h"
#include "invoices/TFormFaktury.h"
#include "platform/OdbcInstaller.h"
#include "ui/TStartup.h"
#include "ui/TfMainOld.h"
#include "users/TfPrihlaseni.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// "Fakturace" in the menu "Platby" of the started program opens the invoice list modally.
class TstMainFaktury : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.Open(), qPrintable(m_db.ErrorText()));
        const QString original = qEnvironmentVariable("ODBCINI");
        QVERIFY(QFile::copy(original, m_odbc.filePath(u"odbc.ini"_s)));
        qputenv("ODBCINI", QFile::encodeName(m_odbc.filePath(u"odbc.ini"_s)));
        OdbcInstaller::SetScope(OdbcInstaller::TScope::UserOnly);
        const QString server = TTestDatabase::DataSourceFromEnvironment();
        QVERIFY(OdbcInstaller::WriteDataSource(
            u"velimo_faktury"_s, u"MariaDB Unicode"_s,
            {{u"Server"_s, OdbcInstaller::Setting(server, u"SERVER"_s)},
             {u"Port"_s, OdbcInstaller::Setting(server, u"PORT"_s)},
             {u"User"_s, OdbcInstaller::Setting(server, u"UID"_s)},
             {u"Password"_s, OdbcInstaller::Setting(server, u"PWD"_s)},
             {u"Database"_s, m_db.DatabaseName()}}));
        RegistryStore::SetFolder(m_registry.path());
        TProgram::SetFolder(m_folder.path());
        QFile ini(m_folder.filePath(u"Set.ini"_s));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Con]\r\nConnString=Provider=MSDASQL.1;Persist Security Info=False;"
                  "Data Source=velimo_faktury\r\n");
    }

    void cleanupTestCase()
    {
        TProgram::SetFolder({});
        TProgram::SetStarted(false);
    }

    void menuOpensTheWindow()
    {
        TStartup startup({u"Obrisk"_s, u"noup"_s, u"norep"_s});
        WhenReady(
            this,
            [&startup] { return startup.LoginWindow() && startup.LoginWindow()->isVisible(); },
            [&startup] {
                startup.LoginWindow()->SelectOperator(u"Správce"_s);
                startup.LoginWindow()->LogIn();
            });
        QVERIFY(startup.Run());
        TfMainOld *main = startup.MainWindow();
        QMenu *payments = nullptr;
        for (QAction *action : main->menuBar()->actions()) {
            if (action->text() == u"Platby"_s)
                payments = action->menu();
        }
        QVERIFY(payments);
        QVERIFY(payments->actions().contains(main->InvoicesAction()));
        QCOMPARE(main->InvoicesAction()->text(), u"Fakturace"_s);
        main->UpdateActions();
        QVERIFY(main->InvoicesAction()->isEnabled());

        QString caption;
        bool modal = false;
        WhenReady(
            this,
            [] {
                return qobject_cast<TFormFaktury *>(QApplication::activeModalWidget()) != nullptr;
            },
            [&] {
                auto *window = qobject_cast<TFormFaktury *>(QApplication::activeModalWidget());
                caption = window->windowTitle();
                modal = window->isModal();
                window->reject();
            });
        main->InvoicesAction()->trigger();
        QCOMPARE(caption, u"Faktury"_s);
        QVERIFY(modal);
    }

private:
    TTestDatabase m_db{u"mainfaktury"_s};
    QTemporaryDir m_odbc;
    QTemporaryDir m_registry;
    QTemporaryDir m_folder;
};

QTEST_MAIN(TstMainFaktury)
#include "tst_mainfaktury.moc"

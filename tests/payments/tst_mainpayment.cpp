/*
 * Starts the whole program against a test database reached through an ODBC data source written
 * into a private copy of the ODBC ini file, logs in through the login window and exercises the
 * main window's payment and journal actions. Modal windows run their own event loops, so each
 * interaction is scheduled first with WhenReady, which polls until the window is ready, and only
 * then is the action triggered; the trigger returns after the window closes, and the checks read
 * what was written.
 */
#include "base/RegistryStore.h"
#include "base/TProgram.h"
#include "boarders/TFormUdaje.h"
#include "data/SqlRoutines.h"
#include "data/TSQLFuncions.h"
#include "payments/TFinancePanel.h"
#include "payments/TFormPlatebniDenik.h"
#include "payments/TFormZapisPlatby.h"
#include "platform/OdbcInstaller.h"
#include "ui/TStartup.h"
#include "ui/TfMainOld.h"
#include "users/TfPrihlaseni.h"

#include "TDialogScript.h"
#include "TTestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Acts once when the condition holds, polling while a modal window runs its own loop.
void WhenReady(QObject *context, std::function<bool()> ready, std::function<void()> act)
{
    // Parented to context, so the timer is deleted with it even if the condition never holds.
    auto *timer = new QTimer(context);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, context, [timer, ready, act] {
        if (!ready())
            return;
        // Stopped and queued for deletion before act runs, so a modal loop opened inside act
        // cannot fire the timer again.
        timer->stop();
        timer->deleteLater();
        act();
    });
    timer->start();
}

} // namespace

// "Zapsat platbu" of the main window in the started program: offered only with boarders in the
// list, it opens the payment dialog for the selected one; the boarder window carries the finance
// panels.
class TstMainPayment : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.Open(), qPrintable(m_db.ErrorText()));
        // The file named by ODBCINI is copied into a temporary folder and the variable pointed at
        // the copy, so the data source written below goes only into the copy.
        const QString original = qEnvironmentVariable("ODBCINI");
        QVERIFY(QFile::copy(original, m_odbc.filePath(u"odbc.ini"_s)));
        qputenv("ODBCINI", QFile::encodeName(m_odbc.filePath(u"odbc.ini"_s)));
        OdbcInstaller::SetScope(OdbcInstaller::TScope::UserOnly);
        const QString server = TTestDatabase::DataSourceFromEnvironment();
        // Server, port, user and password come from the environment's connection settings, the
        // database name from the test database.
        QVERIFY(OdbcInstaller::WriteDataSource(
            u"velimo_pay"_s, u"MariaDB Unicode"_s,
            {{u"Server"_s, OdbcInstaller::Setting(server, u"SERVER"_s)},
             {u"Port"_s, OdbcInstaller::Setting(server, u"PORT"_s)},
             {u"User"_s, OdbcInstaller::Setting(server, u"UID"_s)},
             {u"Password"_s, OdbcInstaller::Setting(server, u"PWD"_s)},
             {u"Database"_s, m_db.DatabaseName()}}));
        // Registry and program folders point into temporary directories, so settings the program
        // writes stay there.
        RegistryStore::SetFolder(m_registry.path());
        TProgram::SetFolder(m_folder.path());
        QFile ini(m_folder.filePath(u"Set.ini"_s));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Set.ini names the data source written above, which is how the started program reaches
        // the test database.
        ini.write("[Con]\r\nConnString=Provider=MSDASQL.1;Persist Security Info=False;Data Source=velimo_pay\r\n");
    }

    void cleanupTestCase()
    {
        TProgram::SetFolder({});
        TProgram::SetStarted(false);
    }

    void paymentFromTheMainWindow()
    {
        TStartup startup({u"Obrisk"_s, u"noup"_s, u"norep"_s});
        // Scheduled before Run, because the login window runs its own loop while Run is in
        // progress.
        WhenReady(this, [&startup] { return startup.LoginWindow() && startup.LoginWindow()->isVisible(); },
                  [&startup] {
                      startup.LoginWindow()->SelectOperator(u"Správce"_s);
                      startup.LoginWindow()->LogIn();
                  });
        QVERIFY(startup.Run());
        TfMainOld *main = startup.MainWindow();
        // The spy exists before LoadList, so the signal cannot be missed.
        QSignalSpy loaded(main, &TfMainOld::ListLoaded);
        main->LoadList();
        QVERIFY(loaded.wait(5000));
        // Actions are updated after each load so their enabled state reflects the list.
        main->UpdateActions();
        QVERIFY(!main->PaymentAction()->isEnabled()); // nobody in the list
        QCOMPARE(main->PaymentAction()->shortcut(), QKeySequence(Qt::Key_F5));

        // One boarder with an open period, and the kinds and methods replaced by a single kind and
        // a cash method whose counter stands at 5, so the document number is predictable.
        QVERIFY(ExecMulti(QStringList{
            u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno) VALUES (3, 'Adámek', 'Jan')"_s,
            u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd) VALUES (3, '2020-01-01')"_s,
            u"DELETE FROM tdruhplatby"_s, u"DELETE FROM tzpusobplatby"_s,
            u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp, DruhPlatbyKonto) VALUES (1, 'Stravné', 1, 1)"_s,
            u"INSERT INTO tzpusobplatby (ZpusobPlatby_Id, ZpusobPlatbyTxt, ZpusobPlabtyHotovost, NextNum, Format) "
            "VALUES (1, 'Hotovost', 1, 5, 'P%Nm1')"_s}) >= 0);
        main->LoadList();
        QVERIFY(loaded.wait(5000));
        main->UpdateActions();
        QVERIFY(main->PaymentAction()->isEnabled());

        // Fills and saves the dialog once it is shown and its balance loaded; the trigger below
        // blocks while the dialog is open.
        WhenReady(this, [main] { return main->PaymentDialog()->isVisible() && main->PaymentDialog()->BalanceLoaded(); },
                  [main] {
                      TFormZapisPlatby *dialog = main->PaymentDialog();
                      dialog->AmountField()->setText(u"50"_s);
                      dialog->MethodBox()->setCurrentIndex(0);
                      dialog->SaveButton()->click();
                  });
        main->PaymentAction()->trigger();
        QCOMPARE(main->PaymentDialog()->BoarderField()->text(), u"Adámek Jan"_s);
        // Boarder 3, amount 50, number P5 from counter 5, and balance before the payment 0, since
        // this boarder had no debt.
        QCOMPARE(TSQLFuncions().FirstText(u"SELECT CONCAT_WS('|', Stravnik_Id, Castka, CisloDokladu, StavKonta) FROM tplatby"_s),
                 u"3|50|P5|0"_s);

        // "Platby" › "Platební deník" (F11) lists the payment just written.
        main->UpdateActions();
        QCOMPARE(main->JournalAction()->shortcut(), QKeySequence(Qt::Key_F11));
        QVERIFY(main->JournalAction()->isEnabled());
        int journalRows = -1;
        // The journal loads in the background, so the act waits until loading ended and a row
        // exists, records the count and rejects the window so the trigger returns.
        WhenReady(this,
                  [] {
                      auto *journal = qobject_cast<TFormPlatebniDenik *>(QApplication::activeModalWidget());
                      return journal && !journal->Loading() && journal->RowCount() > 0;
                  },
                  [&journalRows] {
                      auto *journal = qobject_cast<TFormPlatebniDenik *>(QApplication::activeModalWidget());
                      journalRows = journal->RowCount();
                      journal->reject();
                  });
        main->JournalAction()->trigger();
        // Exactly one row: the payment saved above.
        QCOMPARE(journalRows, 1);

        // The boarder window's page carries the finance panels.
        QVERIFY(main->BoarderWindow()->FinancePanel() != nullptr);
        // The finance panel must offer a button with this text.
        QVERIFY(main->BoarderWindow()->FinancePanel()->Button(u"Zapsat platbu"_s) != nullptr);
    }

private:
    TTestDatabase m_db{u"mainpayment"_s};
    // Holds the ODBC ini copy that ODBCINI points to.
    QTemporaryDir m_odbc;
    QTemporaryDir m_registry;
    QTemporaryDir m_folder;
};

QTEST_MAIN(TstMainPayment)
#include "tst_mainpayment.moc"

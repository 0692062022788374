/*
 * Runs the whole start-up through TStartup against a test database reached through an ODBC data
 * source. The source is written into a private copy of odbc.ini. init gives each test a fresh
 * program folder with a Set.ini that names the data source, and cleanup resets the global program
 * state. Run blocks in modal windows, so each test registers its answers before calling it:
 * message boxes through TDialogScript, and log-in, connection and dialog windows through WhenReady
 * timers. Covered are connection failures, damaged files, the updater lock, rights, boarder
 * commands, list reloading and search, and the service editor.
 */
#include "FittingTexts.h"
#include "base/TDataFile.h"
#include "base/TProgram.h"
#include "ui/TfConnect.h"
#include "controls/TDBGridX.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TLogger.h"
#include "data/TSQLFuncions.h"
#include "platform/OdbcInstaller.h"
#include "base/RegistryStore.h"
#include "ui/TFormServisEditor.h"
#include "ui/TStartup.h"
#include "boarders/TFormUdaje.h"
#include "boarders/TFormInsert.h"
#include "ui/TfMainOld.h"
#include "users/TfPrihlaseni.h"

#include "TDialogScript.h"
#include "TUpdateTrust.h"
#include "TTestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QDateEdit>
#include <QDir>
#include <QTableWidget>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Acts once when the condition holds, polling while a modal window runs its own loop.
void WhenReady(QObject *context, std::function<bool()> ready, std::function<void()> act)
{
    // Parented to the context, so the timer is deleted with it if the condition never holds.
    auto *timer = new QTimer(context);
    timer->setInterval(20);
    // ready and act are copied into the lambda, so they outlive this call; with context as
    // receiver the slot stops when the context is destroyed.
    QObject::connect(timer, &QTimer::timeout, context, [timer, ready, act] {
        if (!ready())
            return;
        // The timer stops before act runs, so a modal loop that act starts cannot fire it a second
        // time.
        timer->stop();
        timer->deleteLater();
        act();
    });
    timer->start();
}

} // namespace

// The whole start-up on a test database: connection check, structure, log-in, main window.
class TstStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.Open(), qPrintable(m_db.ErrorText()));
        // A data source of the test's own that names the test database.
        const QString original = qEnvironmentVariable("ODBCINI");
        // The current ODBCINI file is copied and ODBCINI is pointed at the copy, so the data
        // source written below changes only the copy; the copy fails if ODBCINI names no file.
        QVERIFY(QFile::copy(original, m_odbc.filePath(u"odbc.ini"_s)));
        qputenv("ODBCINI", QFile::encodeName(m_odbc.filePath(u"odbc.ini"_s)));
        OdbcInstaller::SetScope(OdbcInstaller::TScope::UserOnly);
        // The server, port, user and password are taken from the environment's connection
        // settings, and only the database is this test's own.
        const QString server = TTestDatabase::DataSourceFromEnvironment();
        QVERIFY(OdbcInstaller::WriteDataSource(
            u"velimo_start"_s, u"MariaDB Unicode"_s,
            {{u"Server"_s, OdbcInstaller::Setting(server, u"SERVER"_s)},
             {u"Port"_s, OdbcInstaller::Setting(server, u"PORT"_s)},
             {u"User"_s, OdbcInstaller::Setting(server, u"UID"_s)},
             {u"Password"_s, OdbcInstaller::Setting(server, u"PWD"_s)},
             {u"Database"_s, m_db.DatabaseName()}}));
        RegistryStore::SetFolder(m_registry.path());
    }

    void init()
    {
        // A fresh folder per test, so MainSet.dat, LocalSet.dat and the log start absent; the
        // previous folder is deleted when it is replaced.
        m_folder = std::make_unique<QTemporaryDir>();
        TProgram::SetFolder(m_folder->path());
        // Flags that an earlier test may have set are cleared.
        TProgram::SetServiceMode(false);
        TProgram::SetQuitRequested(false);
        WriteConnection(u"velimo_start"_s);
    }

    void cleanup()
    {
        TProgram::SetFolder({});
        TProgram::SetStarted(false);
    }

    void workingConnectionReachesTheMainWindow()
    {
        TStartup startup({u"Obrisk"_s, u"noup"_s, u"norep"_s, u"cpt"_s, u"Test"_s});
        // The log-in answer is registered before Run, which does not return until the start-up
        // steps are done.
        LogInAs(startup, u"Správce"_s);
        QVERIFY(startup.Run());
        QVERIFY(TProgram::Started());
        // The first start writes MainSet.dat into the empty program folder.
        QVERIFY(QFile::exists(m_folder->filePath(u"MainSet.dat"_s)));
        QVERIFY(startup.WindowTitle().endsWith(u")Test"_s));
        // The title stays the main window's own: as Qt's display name it would be added to
        // every dialog's title bar and push the dialog's own title out of it.
        QVERIFY2(!QGuiApplication::applicationDisplayName().contains(u"Velimo"_s),
                 qPrintable(QGuiApplication::applicationDisplayName()));
        QVERIFY(startup.MainWindow()->isVisible());
        QVERIFY(!startup.ConnectWindow()->isVisible());
        // The first start wrote the encoding entry and created the tables.
        TDataFile localSet(m_folder->filePath(u"LocalSet.dat"_s));
        QVERIFY(localSet.ReadBool(u"Options"_s, u"KodovaniTextu"_s, false));
        TSQLFuncions f;
        QCOMPARE(f.FieldInteger(u"SELECT COUNT(*) AS n FROM users"_s, u"n"_s), 1);
        QVERIFY(startup.MainWindow()->RightsAction()->isVisible());
        QCOMPARE(startup.MainWindow()->StatusPanelText(TfMainOld::OperatorPanel), u"Správce"_s);
    }

    void failingConnectionOffersTheConnectionWindow()
    {
        // A data source name missing from odbc.ini, so the connection check fails.
        WriteConnection(u"neni_zdroj"_s);
        TDialogScript script;
        script.Expect(u"CHYBA"_s, u"Ok"_s);
        TStartup startup({u"Obrisk"_s, u"noup"_s, u"norep"_s});
        // Quitting the connection window instead of using it ends the start-up without a main
        // window.
        WhenReady(this, [&] { return startup.ConnectWindow() && startup.ConnectWindow()->isVisible(); },
                  [&] { startup.ConnectWindow()->Quit(); });
        QVERIFY(!startup.Run());
        QVERIFY(!TProgram::Started());
        // The main window may never have been created.
        QVERIFY(!startup.MainWindow() || !startup.MainWindow()->isVisible());
        QVERIFY(script.Done());
    }

    void switchCShowsTheConnectionWindowEvenWhenTheStringWorks()
    {
        // The extra "C" argument opens the connection window even though velimo_start connects.
        TStartup startup({u"Obrisk"_s, u"noup"_s, u"norep"_s, u"C"_s});
        bool shown = false;
        WhenReady(this, [&] { return startup.ConnectWindow() && startup.ConnectWindow()->isVisible(); },
                  [&] {
                      shown = true;
                      // Use() accepts the connection as it stands, so the start-up goes on to the
                      // log-in.
                      startup.ConnectWindow()->Use();
                  });
        LogInAs(startup, u"Správce"_s);
        QVERIFY(startup.Run());
        QVERIFY(shown);
    }

    // A cut MainSet.dat ends the start-up with a message and a log line, before the database.
    void damagedMainSetEndsWithAMessage()
    {
        QFile shipped(u":/MainSet.dat"_s);
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        // The first 1000 bytes of the shipped file, written as the program folder's MainSet.dat.
        const QByteArray cut = shipped.readAll().left(1000);
        QFile mainSet(m_folder->filePath(u"MainSet.dat"_s));
        QVERIFY(mainSet.open(QIODevice::WriteOnly));
        QCOMPARE(mainSet.write(cut), cut.size());
        mainSet.close();
        // The end of the last entry that the cut file still holds; the log line must name this
        // byte offset.
        const qint64 whole = TDataFile(mainSet.fileName(), TDataFile::TAccess::ReadOnly).Entries().constLast().End();

        TDialogScript script;
        script.Expect(u"MainSet.dat je poškozený"_s, u"Ok"_s);
        TStartup startup({u"Obrisk"_s, u"noup"_s, u"norep"_s});
        QVERIFY(!startup.Run());
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QVERIFY(!TProgram::Started());
        // The log file is named after today's date.
        QFile log(m_folder->filePath(u"Log/"_s + TLogger::ProgramFileName(QDate::currentDate())));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("od bajtu " + QByteArray::number(whole)));
    }

    // While the updater holds its lock the program does not start; the outcome it leaves is
    // logged, a failure shown once.
    void updaterLockAndOutcome()
    {
        QTemporaryDir program;
        {
            // The lock is held only inside this block and is released when neuvo goes out of
            // scope.
            TUpdaterLock neuvo(program.filePath(u".neuvo.lock"_s));
            QVERIFY(neuvo.TryLock());
            TDialogScript script;
            script.Expect(u"Probíhá instalace aktualizace, spusťte program za chvíli."_s, u"Ok"_s);
            TStartup startup({u"Obrisk"_s, u"noup"_s, u"norep"_s});
            // The lock and the result file are looked for in this program folder, separate from
            // TProgram's folder.
            startup.SetProgramFolder(program.path());
            QVERIFY(!startup.Run());
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QFile result(program.filePath(u"Neuvo.result"_s));
        QVERIFY(result.open(QIODevice::WriteOnly));
        // The message shown below is this line without its leading timestamp.
        result.write("2026-12-13 10:00:00 Položka „x“ nesouhlasí s manifestem.\n");
        result.close();
        // Two runs: the first shows the failure and removes the file, so the second shows nothing.
        for (int run = 0; run < 2; ++run) {
            TDialogScript script;
            if (run == 0)
                script.Expect(u"Aktualizace se nezdařila: Položka „x“ nesouhlasí s manifestem."_s, u"Ok"_s);
            TStartup startup({u"Obrisk"_s, u"noup"_s, u"norep"_s});
            startup.SetProgramFolder(program.path());
            LogInAs(startup, u"Správce"_s);
            QVERIFY(startup.Run());
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
            QVERIFY(!result.exists());
            // Reset so that the next run starts as a fresh program.
            TProgram::SetStarted(false);
        }
        QFile log(m_folder->filePath(u"Log/"_s + TLogger::ProgramFileName(QDate::currentDate())));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("manifestem"));
    }

    // The update step runs between the structure and the default rows: an empty archive store
    // no longer makes the start publish the running program (that needs the publishing key), so
    // nobody is asked anything and nothing is stored.
    void updateStepPublishesNothing()
    {
        QTemporaryDir program;
        TDialogScript script;
        // "nonet" replaces "noup", so the update step runs.
        TStartup startup({u"Obrisk"_s, u"nonet"_s, u"norep"_s});
        startup.SetProgramFolder(program.path());
        LogInAs(startup, u"Správce"_s);
        QVERIFY(startup.Run());
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // Nothing was stored in newver.
        QCOMPARE(TSQLFuncions().FirstText(u"SELECT COUNT(*) FROM newver"_s), u"0"_s);
    }

    // A seat file whose end is damaged is repaired on the first write: a copy kept, a log line.
    void damagedLocalSetIsKeptAndCut()
    {
        QFile localSet(m_folder->filePath(u"LocalSet.dat"_s));
        QVERIFY(localSet.open(QIODevice::WriteOnly));
        // 30 bytes that are not a valid data file.
        localSet.write(QByteArray(30, 'x'));
        localSet.close();
        TStartup startup({u"Obrisk"_s, u"noup"_s, u"norep"_s});
        LogInAs(startup, u"Správce"_s);
        QVERIFY(startup.Run());
        // Exactly one copy of the damaged file is kept beside it.
        const QStringList copies = QDir(m_folder->path()).entryList({u"LocalSet.dat.damaged-*"_s});
        QCOMPARE(copies.size(), 1);
        // After the cut, the encoding entry was written and reads back.
        QVERIFY(TDataFile(localSet.fileName()).ReadBool(u"Options"_s, u"KodovaniTextu"_s, false));
        QFile log(m_folder->filePath(u"Log/"_s + TLogger::ProgramFileName(QDate::currentDate())));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The log line names the kept copy.
        QVERIFY(log.readAll().contains(copies.first().toLatin1()));
    }

    void failedLogInEndsTheProgram()
    {
        TStartup startup({u"Obrisk"_s, u"noup"_s, u"norep"_s});
        WhenReady(this, [&] { return startup.LoginWindow() && startup.LoginWindow()->isVisible(); },
                  [&] { startup.LoginWindow()->reject(); });
        QVERIFY(!startup.Run());
        QVERIFY(!TProgram::Started());
        QVERIFY(!startup.MainWindow()->isVisible());
    }

    void endRequestedBeforeTheLoopClosesTheLogInAtOnce()
    {
        TStartup startup({u"Obrisk"_s, u"noup"_s, u"norep"_s});
        // The request comes while the steps run (as an update about to be installed does).
        WhenReady(this, [&] { return startup.MainWindow() != nullptr; },
                  [] { TProgram::SetQuitRequested(true); });
        QVERIFY(!startup.Run());
        QVERIFY(!startup.MainWindow()->isVisible());
        // The log-in window closed without anyone logging in.
        QVERIFY(!startup.LoginWindow()->LoggedIn());
    }

    void rightsGateTheCommands()
    {
        {
            TStartup first({u"Obrisk"_s, u"noup"_s, u"norep"_s});
            LogInAs(first, u"Správce"_s);
            QVERIFY(first.Run());
            // A second operator with an empty password and a rights string of 45 '0' characters;
            // exactly one row is inserted.
            QVERIFY(ExecSQL(u"INSERT INTO users (jmeno, heslo, stravne) VALUES (\"Omezený\", \"\", \""_s
                            + QString(45, u'0') + u"\")"_s) == 1);
        }
        TStartup startup({u"Obrisk"_s, u"noup"_s, u"norep"_s});
        LogInAs(startup, u"Omezený"_s);
        QVERIFY(startup.Run());
        TfMainOld *main = startup.MainWindow();
        QVERIFY(!main->RightsAction()->isVisible());
        QVERIFY(!main->PasswordAction()->isVisible());
        QVERIFY(main->SwitchUserAction()->isVisible());
        // The period group is disabled for this operator, so NextMonth leaves the month as it was.
        QVERIFY(!main->PeriodGroup()->isEnabled());
        const int month = main->Month();
        main->NextMonth();
        QCOMPARE(main->Month(), month);
    }

    void boarderCommandsOfTheMainWindow()
    {
        TStartup startup({u"Obrisk"_s, u"noup"_s, u"norep"_s});
        LogInAs(startup, u"Správce"_s);
        QVERIFY(startup.Run());
        // With no boarders the list loads empty.
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM tstravnici"_s, u"DELETE FROM tstravnicistat"_s}) >= 0);
        TfMainOld *main = startup.MainWindow();
        QSignalSpy loaded(main, &TfMainOld::ListLoaded);
        main->LoadList();
        QVERIFY(loaded.wait(5000));
        TDialogScript script;
        // An empty list: nothing to open.
        script.Expect(u"Nenalezen žádný záznam"_s, u"Ok"_s);
        main->OpenBoarder();
        QVERIFY(script.Done());

        // Insert: the new boarder's window opens on his one open period.
        bool windowOpened = false;
        // Both callbacks are registered before the Insert key, which runs the insert dialog and
        // then the boarder window as nested modal loops.
        WhenReady(main, [] { return qobject_cast<TFormInsert *>(QApplication::activeModalWidget()); }, [] {
            auto *dialog = qobject_cast<TFormInsert *>(QApplication::activeModalWidget());
            dialog->SurnameField()->setText(u"Nováková"_s);
            dialog->FirstNameField()->setText(u"Jana"_s);
            dialog->FromField()->setDate(QDate(2026, 12, 1));
            dialog->accept();
        });
        // Once the new boarder's window has loaded, its surname field and single period row are
        // checked, and it is closed.
        WhenReady(main, [main] { return main->BoarderWindow()->isVisible() && main->BoarderWindow()->Loaded(); },
                  [main, &windowOpened] {
                      windowOpened = main->BoarderWindow()->Field(u"StravnikPrijmeni"_s)->text() == u"Nováková"_s
                          && main->BoarderWindow()->PeriodGrid()->rowCount() == 1;
                      main->BoarderWindow()->reject();
                  });
        QTest::keyClick(main->Grid(), Qt::Key_Insert);
        QVERIFY(windowOpened);
        // One period from 2026-12-01 with no end: MAX(PlatnostDo) is NULL.
        QCOMPARE(TSQLFuncions().FirstText(u"SELECT CONCAT(COUNT(*), '|', MIN(PlatnostOd), '|', IFNULL(MAX(PlatnostDo), 'NULL')) FROM tstravnici"_s),
                 u"1|2026-12-01|NULL"_s);
        // December 2026 is the month in which the new period is open.
        main->SetPeriod(12, 2026);
        main->LoadList();
        QVERIFY(loaded.wait(5000));
        QCOMPARE(main->List()->AsString(u"StravnikPrijmeni"_s), u"Nováková"_s);

        // Deleting with history: only while the list has the focus.
        main->Grid()->setFocus();
        main->activateWindow();
        // The delete command acts only while the grid has the focus, so the test waits up to 2 s
        // for it.
        QVERIFY(QTest::qWaitFor([main] { return main->Grid()->hasFocus(); }, 2000));
        script.Expect(u"Odstranit strávníka Nováková"_s, u"Ano"_s)
            .Expect(u"Strávník odstraněn."_s, u"Ok"_s);
        main->DeleteBoarder();
        QVERIFY(script.Done());
        QCOMPARE(TSQLFuncions().FirstText(u"SELECT COUNT(*) FROM tstravnicistat"_s), u"0"_s);
    }

    void listReloadKeepsTheSelectedBoarder()
    {
        TStartup startup({u"Obrisk"_s, u"noup"_s, u"norep"_s});
        LogInAs(startup, u"Správce"_s);
        QVERIFY(startup.Run());
        // Four boarders with ids 1, 2, 3 and 12.
        QVERIFY(ExecMulti(QStringList{
            u"DELETE FROM tstravnici"_s, u"DELETE FROM tstravnicistat"_s,
            u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno) VALUES "
            "(1, \"Černý\", \"Petr\"), (2, \"Bártová\", \"Eva\"), (3, \"Adámek\", \"Jan\"), (12, \"Bílek\", \"Ota\")"_s,
            u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd) VALUES (1, '2020-01-01'), (2, '2020-01-01'), "
            "(3, '2020-01-01'), (12, '2020-01-01')"_s}) >= 0);
        TfMainOld *main = startup.MainWindow();
        QSignalSpy loaded(main, &TfMainOld::ListLoaded);
        main->LoadList();
        QVERIFY(loaded.wait(5000));
        QCOMPARE(main->List()->RecordCount(), 4);
        QCOMPARE(main->StatusPanelText(TfMainOld::CountPanel), u"4"_s);
        // Nothing was selected before: the first row by surname.
        QCOMPARE(main->List()->AsString(u"StravnikPrijmeni"_s), u"Adámek"_s);
        main->resize(1024, 700);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QVERIFY(main->grab().save(QCoreApplication::applicationDirPath() + u"/mainwindow.png"_s));
        // No visible text may be clipped or misspelled in the main window.
        QVERIFY2(ClippedTexts(main).isEmpty(), qPrintable(ClippedTexts(main).join(u"; "_s)));
        QVERIFY2(MisspelledTexts(main).isEmpty(), qPrintable(MisspelledTexts(main).join(u"; "_s)));
        QVERIFY(main->List()->Locate(u"Stravnik_Id"_s, 12));

        // Narrowed by surname prefix: the selected boarder stays selected.
        main->SetSearch(0, u"B"_s);
        main->LoadList();
        QVERIFY(loaded.wait(5000));
        QCOMPARE(main->List()->ColumnValues(u"StravnikPrijmeni"_s), (QStringList{u"Bártová"_s, u"Bílek"_s}));
        QVERIFY(main->List()->Locate(u"Stravnik_Id"_s, 12));
        // A second condition, in column 8, leaves two rows with boarder 12 still current.
        main->SetSearch(8, u"1"_s);
        main->LoadList();
        QVERIFY(loaded.wait(5000));
        QCOMPARE(main->List()->AsInteger(u"Stravnik_Id"_s), 12);
        QCOMPARE(main->List()->RecordCount(), 2);

        // Quick requests collapse into one load.
        loaded.clear();
        main->SetSearch(0, QString());
        main->LoadList();
        main->LoadList();
        main->LoadList();
        QVERIFY(loaded.wait(5000));
        // The extra 300 ms give any second load time to arrive before the count is taken.
        QTest::qWait(300);
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(main->List()->RecordCount(), 4);

        // The incremental search finds by prefix in the selected column.
        QVERIFY(main->IncrementalSearch(u"Če"_s));
        QCOMPARE(main->List()->AsString(u"StravnikPrijmeni"_s), u"Černý"_s);
        QVERIFY(!main->IncrementalSearch(u"Xy"_s));

        // Typed into the grid: the field appears with the found value, Esc hides it.
        main->List()->First();
        main->Grid()->setFocus();
        QTest::keyClick(main->Grid(), Qt::Key_B);
        QVERIFY(main->SearchField()->isVisible());
        QCOMPARE(main->List()->AsString(u"StravnikPrijmeni"_s), u"Bártová"_s);
        QCOMPARE(main->SearchField()->text(), u"Bártová"_s);
        QCOMPARE(main->SearchField()->selectedText(), u"ártová"_s);
        // The event carries the text "í", so the typed prefix becomes "Bí" and Bílek is found.
        QKeyEvent iacute(QEvent::KeyPress, Qt::Key_Iacute, Qt::NoModifier, u"í"_s);
        QApplication::sendEvent(main->SearchField(), &iacute);
        QCOMPARE(main->List()->AsString(u"StravnikPrijmeni"_s), u"Bílek"_s);
        // The field moved with the selection to the row found.
        QCOMPARE(main->SearchField()->geometry().top(),
                 main->Grid()->visualRect(main->Grid()->currentIndex()).top());
        // Esc hides the field and keeps the row it found.
        QTest::keyClick(main->SearchField(), Qt::Key_Escape);
        QVERIFY(!main->SearchField()->isVisible());
        QCOMPARE(main->List()->AsString(u"StravnikPrijmeni"_s), u"Bílek"_s);

        // Esc in the grid asks whether to end; "Ne" keeps the window.
        TDialogScript script;
        script.Expect(u"Skutečně ukončit program Velimo - modul stravné ?"_s, u"Ne"_s);
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        QTest::keyClick(main->Grid(), Qt::Key_Escape);
        QVERIFY(script.Done());
        // Escape and then Enter must not end the program: Enter answers "Ne".
        QCOMPARE(script.LastRequest().defaultButton, 1);
        QVERIFY(main->isVisible());
    }

    // After "serwin" in service mode and the right code the service editor shows beside the
    // main window; a wrong code shows none.
    void serviceEditorAfterTheCode_data()
    {
        QTest::addColumn<bool>("right");
        QTest::newRow("right code") << true;
        QTest::newRow("wrong code") << false;
    }

    void serviceEditorAfterTheCode()
    {
        QFETCH(bool, right);
        {
            // A first start builds the tables, so the service start asks nothing about them.
            TStartup first({u"Obrisk"_s, u"noup"_s, u"norep"_s});
            LogInAs(first, u"Správce"_s);
            QVERIFY(first.Run());
        }
        TStartup startup({u"Obrisk"_s, u"noup"_s, u"norep"_s, u"debug"_s, u"serwin"_s});
        TDialogScript script;
        // The right code is derived from the current time; "0000x" is rejected.
        script.ExpectInput(u"Servisní postupy v editoru budou zaznamenány !!!"_s,
                           right ? TStartup::ServiceCode(QDateTime::currentDateTime())
                                 : u"0000x"_s);
        if (!right)
            script.Expect(u"Zadané vstupní heslo je neplatné."_s, u"Ok"_s);
        LogInAs(startup, u"Správce"_s);
        QVERIFY(startup.Run());
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // An editor exists only after the right code.
        QCOMPARE(startup.ServisEditor() != nullptr, right);
        if (right) {
            QVERIFY(QTest::qWaitForWindowExposed(startup.ServisEditor()));
            // The editor is not modal, so it stays open beside the main window.
            QVERIFY(!startup.ServisEditor()->isModal());
            QVERIFY(startup.ServisEditor()->grab().save(QCoreApplication::applicationDirPath()
                                                         + u"/servis_serwin.png"_s));
            QVERIFY2(ClippedTexts(startup.ServisEditor()).isEmpty(), qPrintable(ClippedTexts(startup.ServisEditor()).join(u"; "_s)));
            QVERIFY2(MisspelledTexts(startup.ServisEditor()).isEmpty(),
                     qPrintable(MisspelledTexts(startup.ServisEditor()).join(u"; "_s)));
        }
    }

private:
    void WriteConnection(const QString &dataSource)
    {
        QFile ini(m_folder->filePath(u"Set.ini"_s));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // A [Con] section with CRLF line ends whose connection string names the data source; the
        // name is converted to Latin-1.
        ini.write("[Con]\r\nConnString=Provider=MSDASQL.1;Persist Security Info=False;Data Source="
                  + dataSource.toLatin1() + "\r\n");
    }

    void LogInAs(TStartup &startup, const QString &name)
    {
        // startup is captured by reference, so it must outlive Run; name is copied because the
        // callback runs after LogInAs has returned.
        WhenReady(this, [&startup] { return startup.LoginWindow() && startup.LoginWindow()->isVisible(); },
                  [&startup, name] {
                      startup.LoginWindow()->SelectOperator(name);
                      startup.LoginWindow()->LogIn();
                  });
    }

    TTestDatabase m_db{u"startup"_s};
    QTemporaryDir m_odbc;
    QTemporaryDir m_registry;
    // A pointer so that init can replace the folder for each test.
    std::unique_ptr<QTemporaryDir> m_folder;
};

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"

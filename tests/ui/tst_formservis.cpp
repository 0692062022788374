/*
 * Tests the service editor window against a database shared with the test's own connection. The
 * editor's statements run on its worker and stay uncommitted until "Potvrdit změny" or "Vrátit
 * změny". OtherSeat reads through the test's separate connection, so it sees only committed rows.
 * init resets tobjednavky to four orders before each test: three for boarder 1 and one for boarder
 * 2. Run clicks a button and waits for the editor's Answered signal, which marks the worker's
 * reply.
 */
#include "FittingTexts.h"
#include "TDialogScript.h"
#include "TProgramDatabase.h"
#include "app/TMainVars.h"
#include "schema/TDatabaseBackup.h"
#include "app/TServisWorker.h"
#include "base/RegistryStore.h"
#include "base/TProgram.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "ui/TFormServisEditor.h"
#include "ui/TFormServisEditorModel.h"
#include "ui/TWidgetDialogPresenter.h"
#include "base/TDialogs.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// The service editor window on the real server: its statements wait for confirmation, run off
// the user-interface thread and can be ended; the inspector lists the program's queries.
class TstFormServis : public QObject
{
    Q_OBJECT

private:
    // Runs a statement on the test's own connection and returns the first column of the first row
    // as an int, or -1 when the statement fails or returns no row.
    int OtherSeat(const QString &sql)
    {
        QSqlQuery query(m_db.Connection());
        if (!query.exec(sql) || !query.next())
            return -1;
        return query.value(0).toInt();
    }

    // The first push button of the editor whose caption matches exactly, or nullptr.
    QPushButton *Button(const QString &text)
    {
        for (QPushButton *b : m_editor->findChildren<QPushButton *>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }

    // Presses the button with the dialogs answered and waits for the worker's answer.
    bool Run(const QString &button, TDialogScript &script)
    {
        // The spy is made before the click, so an answer sent while the click is still being
        // handled is caught too. The isEmpty check covers that case, and otherwise the wait allows
        // up to 20 s.
        QSignalSpy answered(m_editor.get(), &TFormServisEditor::Answered);
        Button(button)->click();
        const bool ok = !answered.isEmpty() || answered.wait(20000);
        // Both conditions must hold: the worker answered, and every scripted dialog was met.
        return ok && script.Done();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        RegistryStore::SetFolder(m_registry.path());
        TProgram::SetFolder(m_folder.path());
        QVERIFY(QFile::copy(m_db.MainSetFile(), m_folder.filePath(u"MainSet.dat"_s)));
        m_vars = std::make_unique<TMainVars>();
        m_vars->AttachConnection(TDbConnection::Program());
        // Sets the user before the editor is built.
        m_vars->Rights.SetUser(1, u"Správce"_s);
        m_editor = std::make_unique<TFormServisEditor>(*m_vars);
        QSignalSpy opened(m_editor.get(), &TFormServisEditor::Answered);
        m_editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
        // Waits until the editor's worker exists and is idle; statements sent before that would
        // have no ready worker.
        QTRY_VERIFY(m_editor->Worker() && !m_editor->Worker()->Busy());
    }

    void cleanupTestCase()
    {
        // The editor holds a reference to *m_vars, so it goes first.
        m_editor.reset();
        m_vars.reset();
        TProgram::SetFolder({});
        TDbConnection::SetProgram(nullptr);
    }

    void init()
    {
        // Runs before every test, so each test starts from the same four orders, with quantities
        // that sum to 4.
        QSqlQuery query(m_db.Connection());
        QVERIFY(query.exec(u"DELETE FROM tobjednavky"_s));
        QVERIFY(query.exec(u"INSERT INTO tobjednavky (Objednavka_Id, Stravnik_Id, Chod_Id, Datum, Kusu) "
                           "VALUES (1, 1, 1, '2026-03-02', 1), (2, 1, 1, '2026-03-03', 1), "
                           "(3, 1, 1, '2026-03-04', 1), (4, 2, 1, '2026-03-02', 1)"_s));
    }

    void screenshots()
    {
        QTabWidget *pages = m_editor->Pages();
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            QTest::qWait(20);
            // Saves servis_0.png onwards beside the test executable, one per page.
            QVERIFY(m_editor->grab().save(QCoreApplication::applicationDirPath()
                                          + u"/servis_%1.png"_s.arg(i)));
            QVERIFY2(ClippedTexts(m_editor.get()).isEmpty(), qPrintable(ClippedTexts(m_editor.get()).join(u"; "_s)));
            QVERIFY2(MisspelledTexts(m_editor.get()).isEmpty(),
                     qPrintable(MisspelledTexts(m_editor.get()).join(u"; "_s)));
        }
        pages->setCurrentIndex(0);
        // The editor must fit a 1024 × 768 screen; on failure the message gives the actual minimum
        // size.
        QVERIFY2(m_editor->minimumSizeHint().width() <= 1024
                     && m_editor->minimumSizeHint().height() <= 768,
                 qPrintable(u"%1 x %2"_s.arg(m_editor->minimumSizeHint().width())
                                .arg(m_editor->minimumSizeHint().height())));
    }

    // The editor stays on top; its question is its own dialog, kept on top with it and in
    // front, so the operator's keys go to the question and not to the hidden editor.
    void questionInFrontOfEditor()
    {
        // A real widget presenter is installed so that an actual QMessageBox appears instead of a
        // scripted answer. It is removed again after the click.
        TWidgetDialogPresenter presenter;
        SetDialogPresenter(&presenter);
        m_editor->Editor()->setPlainText(u"UPDATE tobjednavky SET Kusu = 5 WHERE Stravnik_Id = 1"_s);
        m_editor->activateWindow();
        QWidget *parent = nullptr;
        bool onTop = false;
        bool inFront = false;
        // A zero-delay timer fires inside the message box's own event loop, once the click below
        // has opened it.
        QTimer::singleShot(0, m_editor.get(), [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            parent = box->parentWidget();
            onTop = box->windowFlags() & Qt::WindowStaysOnTopHint;
            // The 50 ms wait lets window activation settle before the active window is checked.
            QTest::qWait(50);
            inFront = QApplication::activeWindow() == box || QApplication::activeWindow() == nullptr;
            // Answering "Ne" leaves the statement unrun, which the check for an idle worker below
            // confirms.
            for (QAbstractButton *button : box->buttons())
                if (button->text() == u"Ne"_s)
                    button->click();
        });
        Button(u"Provést (F6)"_s)->click();
        SetDialogPresenter(nullptr);
        QCOMPARE(parent, m_editor.get());
        QVERIFY(onTop);
        QVERIFY(inFront);
        QVERIFY(!m_editor->Worker()->Busy());
    }

    void emptyEditorAsksNothing()
    {
        // With no text, neither a question nor a run happens: the empty script is done and the
        // worker idle.
        m_editor->Editor()->clear();
        TDialogScript script;
        Button(u"Zobrazit (F5)"_s)->click();
        QVERIFY(script.Done());
        QVERIFY(!m_editor->Worker()->Busy());
    }

    void updateWaitsForConfirmation()
    {
        // Changes boarder 1's three orders.
        m_editor->Editor()->setPlainText(u"UPDATE tobjednavky SET Kusu = 5 WHERE Stravnik_Id = 1"_s);
        TDialogScript script;
        script.Expect(u"Skutečně provést příkaz ?"_s, u"Ano"_s);
        QVERIFY2(Run(u"Provést (F6)"_s, script), qPrintable(script.Failures().join(u'\n')));
        // A changing statement is a risky question: Enter answers "Ne".
        QCOMPARE(script.LastRequest().defaultButton, 1);
        QCOMPARE(m_editor->ResultText(), u"Změněno řádků : 3"_s);
        QCOMPARE(m_editor->PendingText(), u"Neuložené změny, změněno řádků : 3"_s);
        // Still 4 from the test's connection: the change is not committed yet. After "Potvrdit
        // změny" the sum is 3 × 5 + 1 = 16.
        QCOMPARE(OtherSeat(u"SELECT SUM(Kusu) FROM tobjednavky"_s), 4);
        TDialogScript none;
        QVERIFY(Run(u"Potvrdit změny"_s, none));
        QCOMPARE(OtherSeat(u"SELECT SUM(Kusu) FROM tobjednavky"_s), 16);

        m_editor->Editor()->setPlainText(u"DELETE FROM tobjednavky"_s);
        TDialogScript again;
        again.Expect(u"Skutečně provést příkaz ?"_s, u"Ano"_s);
        QVERIFY(Run(u"Provést (F6)"_s, again));
        // Rolling back the uncommitted DELETE leaves all 4 rows.
        QVERIFY(Run(u"Vrátit změny"_s, none));
        QCOMPARE(OtherSeat(u"SELECT COUNT(*) FROM tobjednavky"_s), 4);
        QVERIFY(m_editor->PendingText().isEmpty());
    }

    void showThenDeleteEachRow()
    {
        // Reading asks nothing, whichever button runs it.
        m_editor->Editor()->setPlainText(u"SELECT Objednavka_Id, Kusu FROM tobjednavky WHERE Stravnik_Id = 1"_s);
        TDialogScript script;
        QVERIFY2(Run(u"Provést (F6)"_s, script), qPrintable(script.Failures().join(u'\n')));
        QVERIFY(m_editor->PendingText().isEmpty());
        QVERIFY(Run(u"Zobrazit (F5)"_s, script));
        QCOMPARE(m_editor->ResultText(), u"Nalezeno řádků : 3"_s);
        QCOMPARE(m_editor->Result()->rowCount(), 3);
        TDialogScript each;
        each.Expect(u"Opravdu spustit úpravy ?"_s, u"Ano"_s);
        each.Expect(u"Úpravy dokončeny..."_s, u"Ok"_s);
        // "Spustit" works row by row through the 3 rows shown. After the commit, only boarder 2's
        // order is left.
        QVERIFY2(Run(u"Spustit"_s, each), qPrintable(each.Failures().join(u'\n')));
        TDialogScript none;
        QVERIFY(Run(u"Potvrdit změny"_s, none));
        QCOMPARE(OtherSeat(u"SELECT COUNT(*) FROM tobjednavky"_s), 1);
    }

    // A long statement leaves the window alive; "Přerušit" ends it.
    void longStatementAndCancel()
    {
        m_editor->Editor()->setPlainText(u"SELECT SLEEP(30)"_s);
        // The timer counts ticks only while the event loop runs. Ten ticks at 50 ms, about half a
        // second, show the window kept working during the sleep.
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        timer.start(50);
        QSignalSpy answered(m_editor.get(), &TFormServisEditor::Answered);
        TDialogScript script;
        // The ended statement is a failure of its run, and is said so.
        script.Expect(u"SELECT SLEEP(30)"_s, u"Ok"_s);
        QElapsedTimer clock;
        clock.start();
        Button(u"Zobrazit (F5)"_s)->click();
        QTRY_VERIFY(ticks >= 10);
        QVERIFY(Button(u"Přerušit"_s)->isEnabled());
        Button(u"Přerušit"_s)->click();
        QVERIFY(!answered.isEmpty() || answered.wait(20000));
        // The answer came well before the 30 s of the sleep, so the statement was really ended.
        QVERIFY(clock.elapsed() < 20000);
        QVERIFY(script.Done());
    }

    void closingWithPendingChangesAsks()
    {
        m_editor->Editor()->setPlainText(u"DELETE FROM tobjednavky"_s);
        TDialogScript script;
        script.Expect(u"Skutečně provést příkaz ?"_s, u"Ano"_s);
        QVERIFY(Run(u"Provést (F6)"_s, script));
        {
            TDialogScript stay;
            // "Storno" keeps the window open with the changes still pending.
            stay.Expect(u"Potvrdit provedené změny ?"_s, u"Storno"_s);
            m_editor->close();
            QVERIFY2(stay.Done(), qPrintable(stay.Failures().join(u'\n')));
            QVERIFY(m_editor->isVisible());
        }
        TDialogScript no;
        // "Ne" rolls the DELETE back and lets the window close. The count is 4 again.
        no.Expect(u"Potvrdit provedené změny ?"_s, u"Ne"_s);
        QSignalSpy answered(m_editor.get(), &TFormServisEditor::Answered);
        m_editor->close();
        QVERIFY(!answered.isEmpty() || answered.wait(20000));
        QVERIFY(no.Done());
        QTRY_VERIFY(!m_editor->isVisible());
        QCOMPARE(OtherSeat(u"SELECT COUNT(*) FROM tobjednavky"_s), 4);
        // Shown again, because later tests use the open editor.
        m_editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    }

    void inspectorListsAClosedQuery()
    {
        // A query named qZkouska, made as a child of the editor, is listed as soon as the list is
        // refreshed, even while closed.
        auto *query = new TADOQueryX(m_editor.get(), u"qZkouska"_s);
        m_editor->RefreshQueries();
        auto *list = m_editor->findChild<QListWidget *>();
        QVERIFY(list);
        QVERIFY(!list->findItems(u"qZkouska  "_s, Qt::MatchExactly).isEmpty());
        QVERIFY(query->OpenText(u"SELECT 1 UNION SELECT 2"_s));
        m_editor->RefreshQueries();
        // Once open with two rows, its entry starts with "qZkouska  2 - ".
        QVERIFY(!list->findItems(u"qZkouska  2 - "_s, Qt::MatchStartsWith).isEmpty());
        delete query;
    }

    // A repair lists its rows first and writes only after the question.
    void repairsFromTheWindow()
    {
        QSqlQuery query(m_db.Connection());
        QVERIFY(query.exec(u"DELETE FROM tstravnicistat"_s));
        // Only "Řeháček" has diacritics, so exactly one login name needs fixing.
        QVERIFY(query.exec(u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikLoginName) VALUES "
                           "(1, 'Řeháček'), (2, 'novak')"_s));
        {
            TDialogScript no;
            // The rows are listed first; answering "Ne" writes nothing.
            no.Expect(u"strávník 1: Řeháček -> Rehacek"_s, u"Ne"_s);
            Button(u"Přihlašovací jména bez diakritiky"_s)->click();
            QVERIFY2(no.Done(), qPrintable(no.Failures().join(u'\n')));
            QCOMPARE(OtherSeat(u"SELECT COUNT(*) FROM tstravnicistat WHERE StravnikLoginName = 'Rehacek'"_s), 0);
        }
        TDialogScript yes;
        yes.Expect(u"Opravit (1) ?"_s, u"Ano"_s);
        yes.Expect(u"Hotovo, opraveno : 1"_s, u"Ok"_s);
        Button(u"Přihlašovací jména bez diakritiky"_s)->click();
        QVERIFY2(yes.Done(), qPrintable(yes.Failures().join(u'\n')));
        QCOMPARE(OtherSeat(u"SELECT COUNT(*) FROM tstravnicistat WHERE StravnikLoginName = 'Rehacek'"_s), 1);

        TDialogScript badDate;
        badDate.Expect(u"Odstranit duplicity ?"_s, u"Ano"_s);
        // "31.2.2026" is neither in the asked form nor a real date, so the operator is told to
        // give a valid date.
        badDate.ExpectInput(u"Datum ve tvaru rrrr-mm-dd :"_s, u"31.2.2026"_s);
        badDate.Expect(u"Zadejte platné datum"_s, u"Ok"_s);
        Button(u"Duplicita strav v importu"_s)->click();
        QVERIFY2(badDate.Done(), qPrintable(badDate.Failures().join(u'\n')));
    }

    // The page's dates, the period writing-out with its question, the day list and the
    // templates' serving points.
    void specials()
    {
        // Setting the start to 2 March moves the end to 9 March, 7 days later.
        m_editor->SpecialFrom()->setDate(QDate(2026, 3, 2));
        QCOMPARE(m_editor->SpecialTo()->date(), QDate(2026, 3, 9));
        QSqlQuery query(m_db.Connection());
        QVERIFY(query.exec(u"DELETE FROM tsabl"_s));
        // Boarder 11 has default serving point 3 and boarder 12 has none; both get template rows
        // with other points below.
        QVERIFY(query.exec(u"INSERT INTO tstravnicistat (Stravnik_Id, defaultVydejna) VALUES "
                           "(11, 3), (12, NULL)"_s));
        QVERIFY(query.exec(u"INSERT INTO tsabl (Stravnik_Id, CisloDne, Chod_Id, Vydejna_Id, Kusu) "
                           "VALUES (11, 1, 1, 1, 1), (12, 1, 1, 2, 1), (1, 1, 1, 1, 1)"_s));
        {
            TDialogScript no;
            no.Expect(u"Opravdu smazat objednávky od 2.3.2026 do 9.3.2026 a rozepsat je ze "
                      "šablon ?"_s,
                      u"Ne"_s);
            Button(u"Rozpis období od–do"_s)->click();
            QVERIFY2(no.Done(), qPrintable(no.Failures().join(u'\n')));
            // Answering "Ne" deletes nothing: all 4 orders are still there.
            QCOMPARE(OtherSeat(u"SELECT COUNT(*) FROM tobjednavky"_s), 4);
        }
        TDialogScript yes;
        yes.Expect(u"Opravdu smazat objednávky"_s, u"Ano"_s);
        yes.Expect(u"Hotovo, smazáno : 3"_s, u"Ok"_s);
        Button(u"Rozpis období od–do"_s)->click();
        QVERIFY2(yes.Done(), qPrintable(yes.Failures().join(u'\n')));
        // Boarder 1 has week cells: his orders of the range were written anew from them.
        QCOMPARE(OtherSeat(u"SELECT COUNT(*) FROM tobjednavky WHERE Stravnik_Id = 2"_s), 1);
        QCOMPARE(OtherSeat(u"SELECT COUNT(*) FROM tobdobi WHERE DatumOd = '2026-03-02'"_s), 1);

        TDialogScript days;
        // 2 to 9 March inclusive is 8 days, and that gives 8 day rows with CisloDne 0.
        days.Expect(u"Hotovo, dnů : 8"_s, u"Ok"_s);
        Button(u"Rozpis týdenních šablon od–do"_s)->click();
        QVERIFY2(days.Done(), qPrintable(days.Failures().join(u'\n')));
        QCOMPARE(OtherSeat(u"SELECT COUNT(*) FROM tsabl WHERE CisloDne = 0"_s), 8);

        TDialogScript points;
        points.Expect(u"Hotovo"_s, u"Ok"_s);
        Button(u"Aktualizace šablon – výdejna podle výchozí výdejny strávníka"_s)->click();
        QVERIFY2(points.Done(), qPrintable(points.Failures().join(u'\n')));
        // Boarder 11's template row takes its default serving point 3 in place of 1.
        QCOMPARE(OtherSeat(u"SELECT Vydejna_Id FROM tsabl WHERE Stravnik_Id = 11"_s), 3);
        // Without a default serving point the cell keeps its own.
        QCOMPARE(OtherSeat(u"SELECT Vydejna_Id FROM tsabl WHERE Stravnik_Id = 12"_s), 2);
    }

    // Last: it empties the program's tables.
    void emptyAllTables()
    {
        {
            TDialogScript no;
            no.Expect(u"Skutečně vyprázdnit tabulky programu ?"_s, u"Ne"_s);
            Button(u"Vyprázdnit tabulky"_s)->click();
            QVERIFY2(no.Done(), qPrintable(no.Failures().join(u'\n')));
            QVERIFY(OtherSeat(u"SELECT COUNT(*) FROM tobjednavky"_s) > 0);
        }
        // The order count just before emptying, to compare with the backup's header.
        const int orders = OtherSeat(u"SELECT COUNT(*) FROM tobjednavky"_s);
        TDialogScript yes;
        yes.Expect(u"Skutečně vyprázdnit tabulky programu ?"_s, u"Ano"_s);
        Button(u"Vyprázdnit tabulky"_s)->click();
        QVERIFY2(yes.Done(), qPrintable(yes.Failures().join(u'\n')));
        QCOMPARE(OtherSeat(u"SELECT COUNT(*) FROM tobjednavky"_s), 0);
        QCOMPARE(OtherSeat(u"SELECT COUNT(*) FROM tsabl"_s), 0);
        // The seat's backup taken first still holds them.
        const QStringList backups
            = TDatabaseBackup::Backups(TDatabaseBackup::DefaultFolder(), m_db.DatabaseName());
        // The backup taken before emptying must exist, and its header must hold the order count
        // from before.
        QVERIFY(!backups.isEmpty());
        QCOMPARE(TDatabaseBackup::Check(backups.last()).header.rows.value(u"tobjednavky"_s), orders);
    }

private:
    TProgramDatabase m_db{u"formservis"_s};
    QTemporaryDir m_registry;
    QTemporaryDir m_folder;
    std::unique_ptr<TMainVars> m_vars;
    std::unique_ptr<TFormServisEditor> m_editor;
};

// Creates the QApplication the widgets need and runs the private slots in declaration order, which
// puts emptyAllTables last.
QTEST_MAIN(TstFormServis)
#include "tst_formservis.moc"

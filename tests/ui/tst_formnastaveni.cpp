/*
 * Tests the system settings window against a throwaway database, with the registry and the program
 * folder pointed at temporary folders. initTestCase builds one TMainVars and one form, and every
 * test reuses them. Controls are found by their exact Czech label or caption, so renaming a label
 * breaks the lookups. TDialogScript lists the message boxes a step must raise and the answers to
 * give them, and WhenReady runs a step once a condition holds. Tests that switch service mode on
 * call Fill, and at their end switch it off and call Fill again, so the next test starts from the
 * ordinary pages.
 */
#include "FittingTexts.h"
#include "TDialogScript.h"
#include "TProgramDatabase.h"
#include "TestPaths.h"
#include "WhenReady.h"
#include "app/TMainVars.h"
#include "app/TSettingsApply.h"
#include "base/RegistryStore.h"
#include "base/SetIni.h"
#include "base/TProgram.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "ui/TFormNastaveni.h"
#include "ui/TStartup.h"
#include "ui/TfConnect.h"
#include "data/TSQLFuncions.h"
#include "orders/TCanteenCalendar.h"
#include "orders/TOrderDeadline.h"
#include "schema/TDatabaseBackup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

// The system settings window over the real stores: what it shows comes from them, OK writes
// every value back and reloads the program's options, "Zrušit změny" writes nothing.
class TstFormNastaveni : public QObject
{
    Q_OBJECT

private:
    // Finds the nth label whose text equals `label` exactly. Among the controls of type T under
    // that label's parent, it keeps those on the label's row and right of it, and returns the
    // leftmost of them. Returns nullptr when there is no such label or no such control, and the
    // callers use the result without a check.
    template<typename T>
    T *Labelled(const QString &label, int nth = 0)
    {
        // The control beside a label, found through the label's buddy-free layout order.
        const QList<QLabel *> labels = m_form->findChildren<QLabel *>();
        // Counts the matching labels met so far, in findChildren order. With nth = 1 the second
        // "Předpona :" is used, the variable symbol one; with nth = 2 the third, the chip series
        // one.
        int seen = 0;
        for (QLabel *l : labels) {
            if (l->text() != label)
                continue;
            // The post-increment moves the count past every matching label, so a label that is not
            // the wanted one still takes up its index.
            if (seen++ != nth)
                continue;
            // Only this label's own parent is searched for the control; the same text under
            // another parent counts as another label.
            QWidget *parent = l->parentWidget();
            const QList<T *> controls = parent->findChildren<T *>();
            for (T *c : controls) {
                // A band of 8 pixels each way decides what counts as the same row: for a label
                // whose top is at 100, controls with a top from 92 to 108 qualify.
                if (c->geometry().top() >= l->geometry().top() - 8
                    && c->geometry().top() <= l->geometry().top() + 8
                    && c->geometry().left() > l->geometry().left()) {
                    // The first hit only starts the search; the inner loop swaps in any qualifying
                    // control further left, so the nearest control right of the label wins even
                    // when findChildren lists a farther one first.
                    T *best = c;
                    for (T *other : controls) {
                        if (other->geometry().top() >= l->geometry().top() - 8
                            && other->geometry().top() <= l->geometry().top() + 8
                            && other->geometry().left() > l->geometry().left()
                            && other->geometry().left() < best->geometry().left())
                            best = other;
                    }
                    return best;
                }
            }
        }
        // Reached when no label with that text is at position nth, or when its row has no control
        // of type T to the right.
        return nullptr;
    }

    // The first push button whose caption matches exactly, in findChildren order, or nullptr.
    QPushButton *Button(const QString &text)
    {
        for (QPushButton *b : m_form->findChildren<QPushButton *>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }

    // The first check box whose text matches exactly, or nullptr.
    QCheckBox *Box(const QString &text)
    {
        for (QCheckBox *b : m_form->findChildren<QCheckBox *>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }

    // Runs the window, lets `act` work on it once shown; true when it saved.
    bool RunWith(const std::function<void()> &act)
    {
        // The watch is set up before Run because Run returns only when the window has finished.
        // Each caller's act ends with a click on the save or cancel button, so the window does
        // close.
        WhenReady(this, [this] { return m_form->isVisible(); }, act);
        return m_form->Run();
    }

    // Every page, laid out as the operator sees it.
    void ShowAllPages()
    {
        // Geometry and the tab bar's width are valid only once the window is exposed, and both the
        // size checks and Labelled's row matching read them.
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }

private slots:
    // The order matters: the database comes first, then the registry and program folder are
    // redirected, so that TMainVars and the form read and write only the temporary stores.
    void initTestCase()
    {
        // On failure the message is the database's own error text.
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        RegistryStore::SetFolder(m_registry.path());
        TProgram::SetFolder(m_folder.path());
        // QFile::copy does not overwrite an existing file, so this copy relies on the program
        // folder being new and empty.
        QVERIFY(QFile::copy(m_db.MainSetFile(), m_folder.filePath(u"MainSet.dat"_s)));
        m_vars = std::make_unique<TMainVars>();
        m_vars->ProgramFolder = m_folder.path() + u'/';
        m_vars->AttachConnection(TDbConnection::Program());
        // This is the connection string the form's connection field starts with.
        // emptyConnectionStringTakesTheLiveOne later looks for "velimo_test" in the field.
        WriteSetIniString(u"Con"_s, u"ConnString"_s,
                          u"Provider=MSDASQL.1;Persist Security Info=False;Data Source=velimo_test"_s);
        // The form holds a reference to *m_vars, so m_vars must outlive it.
        m_form = std::make_unique<TFormNastaveni>(*m_vars);
        // Fill copies the stored values into the controls. Tests call it again whenever they need
        // the stored state back.
        m_form->Fill();
    }

    void cleanupTestCase()
    {
        // The form is destroyed before the variables it refers to.
        m_form.reset();
        m_vars.reset();
        // Puts the program-wide settings back to their defaults.
        TProgram::SetServiceMode(false);
        TProgram::SetFolder({});
        TDbConnection::SetProgram(nullptr);
    }

    void clientAreaAndScreenshots()
    {
        // The page "Servis" shows in service mode only.
        TProgram::SetServiceMode(true);
        m_form->Fill();
        ShowAllPages();
        // Six pages, the Servis page among them.
        QCOMPARE(m_form->Pages()->count(), 6);
        QVERIFY(m_form->Pages()->isTabVisible(m_form->Pages()->indexOf(m_form->ServicePage())));
        QTabWidget *pages = m_form->Pages();
        // Every tab in sight, none behind scroll arrows, within a 1024 × 768 screen.
        QVERIFY(m_form->width() >= 402 && m_form->width() <= 1024 && m_form->height() <= 768);
        // The tab bar's scroll arrows are QToolButton children. A visible arrow would mean some
        // tabs are hidden behind it.
        for (const QToolButton *arrow : pages->tabBar()->findChildren<QToolButton *>())
            QVERIFY(!arrow->isVisible());
        QVERIFY(pages->tabBar()->sizeHint().width() <= pages->tabBar()->width());
        // The match is case-sensitive and needs whole words. "Ok" therefore passes, and "No"
        // inside "Nová" does not match because no word boundary follows the "No".
        const QRegularExpression english(
            u"\\b(OK|Cancel|Apply|Close|Yes|No|Save|Help|Reset)\\b"_s);
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            // The 20 ms wait lets the newly selected page paint before it is grabbed.
            QTest::qWait(20);
            // Saves nastaveni_0.png to nastaveni_5.png beside the test executable, one per page.
            QVERIFY(m_form->grab().save(QCoreApplication::applicationDirPath()
                                        + u"/nastaveni_%1.png"_s.arg(i)));
            // When the check fails, the message lists the texts found, joined by "; ".
            QVERIFY2(ClippedTexts(m_form.get()).isEmpty(), qPrintable(ClippedTexts(m_form.get()).join(u"; "_s)));
            QVERIFY2(MisspelledTexts(m_form.get()).isEmpty(),
                     qPrintable(MisspelledTexts(m_form.get()).join(u"; "_s)));
        }
        // Covers every button kind, check boxes and tool buttons included, on every page.
        for (QAbstractButton *b : m_form->findChildren<QAbstractButton *>())
            QVERIFY2(!english.match(b->text()).hasMatch(), qPrintable(b->text()));
        m_form->hide();
        // Service mode goes off and Fill runs again, so the tests that follow see the Servis tab
        // hidden.
        TProgram::SetServiceMode(false);
        m_form->Fill();
        QVERIFY(!m_form->Pages()->isTabVisible(m_form->Pages()->indexOf(m_form->ServicePage())));
    }

    // Each row sets the five invoice number controls and gives the preview they must produce.
    void previews_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("counter");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("preview");
        QTest::newRow("the usual") << u"F"_s << 7 << u"0"_s << 5 << u"/24"_s << u"F00007/24"_s;
        // An empty fill character pads with '0', the same as the first row.
        QTest::newRow("empty fill as zero") << u"F"_s << 7 << u""_s << 5 << u"/24"_s << u"F00007/24"_s;
        // The counter 42 is padded with 'x' up to 4 characters, which gives "xx42".
        QTest::newRow("own fill") << u""_s << 42 << u"x"_s << 4 << u""_s << u"xx42"_s;
        // The counter is never cut down to the length: 123456 with length 3 stays whole, which
        // gives "A123456".
        QTest::newRow("counter longer than the length") << u"A"_s << 123456 << u"0"_s << 3 << u""_s
                                                         << u"A123456"_s;
    }

    void previews()
    {
        QFETCH(QString, prefix);
        QFETCH(int, counter);
        QFETCH(QString, fill);
        QFETCH(int, length);
        QFETCH(QString, suffix);
        QFETCH(QString, preview);
        // Fill resets the controls to the stored values first, so the edits from one row cannot
        // carry into the next.
        m_form->Fill();
        Labelled<QLineEdit>(u"Předpona :"_s)->setText(prefix);
        Labelled<QSpinBox>(u"Počítadlo :"_s)->setValue(counter);
        Labelled<QLineEdit>(u"Znak :"_s)->setText(fill);
        Labelled<QSpinBox>(u"Délka :"_s)->setValue(length);
        Labelled<QLineEdit>(u"Přípona :"_s)->setText(suffix);
        // The preview follows the controls as they are, without anything being saved.
        QCOMPARE(m_form->InvoicePreview(), preview);
    }

    void cancelStoresNothing()
    {
        // Read from the store, not from the controls, so the later comparison really checks what
        // was written.
        const TSystemSettings before = m_vars->Settings.ReadSystemSettings();
        const bool saved = RunWith([this] {
            // Stored value + 1 guarantees a change, whatever the store held.
            Labelled<QSpinBox>(u"Příkazy (s) :"_s)->setValue(before_timeOut() + 1);
            // Flips the stored state, so the box differs whichever way it started.
            Box(u"Bez dotací"_s)->setChecked(!Box(u"Bez dotací"_s)->isChecked());
            Labelled<QLineEdit>(u"Přípona :"_s)->setText(u"/99"_s);
            // No message box is scripted: leaving without changes must not ask anything.
            Button(u"Zrušit změny"_s)->click();
        });
        QVERIFY(!saved);
        const TSystemSettings after = m_vars->Settings.ReadSystemSettings();
        // All three changed values must read back unchanged.
        QCOMPARE(after.timeOut, before.timeOut);
        QCOMPARE(after.bezDotace, before.bezDotace);
        QCOMPARE(after.faktura.suffix, before.faktura.suffix);
        // The next show has the stored values again.
        m_form->Fill();
        QCOMPARE(Labelled<QSpinBox>(u"Příkazy (s) :"_s)->value(), before.timeOut);
    }

    void okStoresEveryValue()
    {
        // The save must ask this one question, and it is answered "Ano". script.Done below
        // confirms the question was really asked.
        TDialogScript script;
        script.Expect(u"Opravdu uložit všechny změny ?"_s, u"Ano"_s);
        const bool saved = RunWith([this] {
            Labelled<QSpinBox>(u"Příkazy (s) :"_s)->setValue(42);
            Labelled<QSpinBox>(u"Data (s) :"_s)->setValue(420);
            Labelled<QLineEdit>(u"Cesta k programu GRouter :"_s)->setText(m_folder.path());
            Labelled<QComboBox>(u"Typ komunikace :"_s)->setCurrentIndex(1);
            Labelled<QComboBox>(u"Typ klávesnicové čtečky :"_s)->setCurrentIndex(1);
            Labelled<QLineEdit>(u"Předpona :"_s)->setText(u"F"_s);
            Labelled<QLineEdit>(u"Přípona :"_s)->setText(u"/24"_s);
            Labelled<QSpinBox>(u"Počítadlo :"_s)->setValue(7);
            Labelled<QSpinBox>(u"Délka :"_s)->setValue(5);
            // The second "Předpona :" on the form is the variable symbol series, read back as
            // varSymbol below.
            Labelled<QLineEdit>(u"Předpona :"_s, 1)->setText(u"26"_s);
            Labelled<QSpinBox>(u"Počítadlo :"_s, 1)->setValue(15);
            Labelled<QSpinBox>(u"Délka :"_s, 1)->setValue(6);
            Box(u"Použít generátor"_s)->setChecked(true);
            Box(u"Bez dotací"_s)->setChecked(true);
            Box(u"Nenabízet způsob platby"_s)->setChecked(true);
            Box(u"Neblokovat čip při odebrání"_s)->setChecked(true);
            Box(u"Platba za čip automaticky"_s)->setChecked(true);
            Box(u"Podpora diakritiky"_s)->setChecked(true);
            // The second plain text edit in findChildren order is the receipt text, read back as
            // uctenkaText.
            m_form->findChildren<QPlainTextEdit *>().at(1)->setPlainText(u"Děkujeme za nákup"_s);
            // The form's only time edit is the web order deadline, read back through
            // TOrderDeadline with the 2 days set below.
            m_form->findChild<QTimeEdit *>()->setTime(QTime(9, 30));
            Labelled<QSpinBox>(u"Dní před jídlem :"_s)->setValue(2);
            Box(u"Výdej o sobotách a nedělích"_s)->setChecked(true);
            Labelled<QLineEdit>(u"Složka záloh :"_s)->setText(m_folder.filePath(u"zalohy"_s));
            Labelled<QSpinBox>(u"Ponechat záloh :"_s)->setValue(12);
            Box(u"Nezálohovat před hromadnými změnami"_s)->setChecked(true);
            Labelled<QSpinBox>(u"Mazat protokoly po dnech :"_s)->setValue(365);
            Button(u"Uložit nastavení"_s)->click();
        });
        QVERIFY(saved);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        const TSystemSettings s = m_vars->Settings.ReadSystemSettings();
        QCOMPARE(s.timeOut, 42);
        QCOMPARE(s.timeOutData, 420);
        QCOMPARE(s.komunikace, 1);
        QCOMPARE(s.klavCtecka, 1);
        // Number() builds the invoice number from prefix "F", counter 7 padded to length 5 and
        // suffix "/24", which gives "F00007/24", the same as the first preview row.
        QCOMPARE(s.faktura.Number(), u"F00007/24"_s);
        QCOMPARE(s.varSymbol.prefix, u"26"_s);
        QCOMPARE(s.varSymbol.counter, 15);
        QCOMPARE(s.varSymbol.length, 6);
        QVERIFY(s.pouzitGenVS && s.bezDotace && s.nenabizetZpPl && s.neblokovatCip);
        QVERIFY(s.openPlatbaCip && s.paragonPodporaDiak);
        QCOMPARE(s.uctenkaText, u"Děkujeme za nákup"_s);
        QVERIFY(s.grouterPath.startsWith(m_folder.path()));
        // What the backups before the service functions and the log rotation read.
        const TDatabaseBackup::TSettings backup = TDatabaseBackup::SeatSettings();
        QCOMPARE(backup.folder, m_folder.filePath(u"zalohy"_s));
        QCOMPARE(backup.keep, 12);
        // skip is true because "Nezálohovat před hromadnými změnami" was checked.
        QVERIFY(backup.skip);
        // The log rotation reads its kept days from what the form saved, here 365.
        QCOMPARE(TLogger::KeptDays(), 365);
        // The web's deadline is the shared setting the web server reads.
        QCOMPARE(TOrderDeadline::Read(), (TOrderDeadline{QTime(9, 30), 2}));
        // So is the weekend service, which the calendar of every seat follows.
        QVERIFY(TCanteenCalendar::ReadWeekendService());
        // The program's options were read again: a later SaveConf keeps the new values.
        QCOMPARE(m_vars->Nastaveni.AsInteger(u"Komunikace"_s), 1);
        QCOMPARE(m_vars->Nastaveni.AsBoolean(u"BezDotace"_s), true);
        QCOMPARE(m_vars->Nastaveni.AsInteger(u"KlavCtecka"_s), 1);
        // Had the options not been read again, this save would write the old communication type
        // back, and the next line would fail.
        m_vars->Nastaveni.SaveConf();
        QCOMPARE(m_vars->Settings.ReadSystemSettings().komunikace, 1);
    }

    void emptyConnectionStringTakesTheLiveOne()
    {
        TDialogScript script;
        script.Expect(u"Opravdu uložit všechny změny ?"_s, u"Ano"_s);
        // After the confirmation, an empty connection field brings up the
        // TSettingsApply::NoConnectionString message, answered "Ok".
        script.Expect(TSettingsApply::NoConnectionString, u"Ok"_s);
        const bool saved = RunWith([this] {
            Labelled<QLineEdit>(u"Připojovací řetězec :"_s)->clear();
            Button(u"Uložit nastavení"_s)->click();
        });
        QVERIFY(saved);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // The field is filled with the live connection's string, not left empty.
        QVERIFY2(Labelled<QLineEdit>(u"Připojovací řetězec :"_s)->text().contains(u"Data Source=velimo_test"_s),
                 qPrintable(Labelled<QLineEdit>(u"Připojovací řetězec :"_s)->text()));
        // Saving with an empty string does not drop the open connection.
        QVERIFY(TDbConnection::Program()->IsOpen());
        // The next show has the live string too.
        m_form->Fill();
        QVERIFY(Labelled<QLineEdit>(u"Připojovací řetězec :"_s)->text().contains(u"velimo_test"_s));
    }

    void lastVarSymbolComparesNumbers()
    {
        // '999' sorts above '1000' as text and 'ABC' is not a number. The expected "1000" shows
        // the largest value is found as a number. A negative ExecMulti result fails the test.
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM tstravnici"_s,
                                      u"INSERT INTO tstravnici (Stravnik_Id, StravnikVarSymbol) VALUES "
                                      "(1, '999'), (2, '1000'), (3, '0998'), (4, 'ABC')"_s})
                >= 0);
        TDialogScript script;
        script.Expect(u"Poslední variabilní symbol : 1000"_s, u"Ok"_s);
        // No save is involved: the button only reports the highest variable symbol in a message
        // box.
        Button(u"Poslední"_s)->click();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
    }

    void chipSeriesFromTheWindow()
    {
        // tcipy is emptied so that the last card is the one generated here.
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM tcipy"_s}) >= 0);
        // The third "Předpona :" belongs to the chip series.
        Labelled<QLineEdit>(u"Předpona :"_s, 2)->setText(u"AB"_s);
        Labelled<QSpinBox>(u"Číslo :"_s)->setValue(12);
        Labelled<QSpinBox>(u"Počet :"_s)->setValue(1);
        TDialogScript script;
        script.Expect(u"Řada karet byla vytvořena."_s, u"Ok"_s);
        // The prefix "AB" with the number 12 padded to 8 characters gives "AB000012".
        script.Expect(u"Poslední číslo karty : AB000012-0012"_s, u"Ok"_s);
        Button(u"Vygenerovat"_s)->click();
        Button(u"Poslední karta"_s)->click();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));

        // "ABCDEFG" is 7 characters and "12" adds 2, which makes 9, over the limit of 8, so
        // generation is refused.
        Labelled<QLineEdit>(u"Předpona :"_s, 2)->setText(u"ABCDEFG"_s);
        Labelled<QSpinBox>(u"Číslo :"_s)->setValue(12);
        TDialogScript refused;
        refused.Expect(u"Předpona s číslem je delší než 8 znaků."_s, u"Ok"_s);
        Button(u"Vygenerovat"_s)->click();
        QVERIFY2(refused.Done(), qPrintable(refused.Failures().join(u'\n')));
    }

    void serviceCode()
    {
        // Starts with service mode off, whatever earlier tests left.
        TProgram::SetServiceMode(false);
        // Both widgets are found by object name. The double click on the group and the click on
        // the panel are how the operator reaches the code prompt.
        auto *group = m_form->findChild<QGroupBox *>(u"saveGroup"_s);
        auto *panel = m_form->findChild<QWidget *>(u"utfPanel"_s);
        QVERIFY(group && panel);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        {
            TDialogScript script;
            // A code the check rejects leaves service mode off.
            script.ExpectInput(u"Kód"_s, u"12345"_s);
            QTest::mouseDClick(group, Qt::LeftButton, {}, QPoint(5, 5));
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
            QVERIFY(!TProgram::ServiceMode());
        }
        {
            TDialogScript script;
            // The expected code is worked out from the current time at the moment the prompt is
            // answered.
            script.ExpectInput(u"Kód"_s, TStartup::ServiceCode(QDateTime::currentDateTime()));
            QTest::mouseDClick(group, Qt::LeftButton, {}, QPoint(5, 5));
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
            QVERIFY(TProgram::ServiceMode());
            // Switching service mode on creates a Debug folder in the program folder.
            QVERIFY(QDir(m_vars->ProgramFolder).exists(u"Debug"_s));
        }
        // The panel around the check box: on switches it off, off asks for the code.
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(!TProgram::ServiceMode());
        {
            TDialogScript script;
            // Cancelling the prompt (no answer) leaves service mode off.
            script.ExpectInput(u"Kód"_s, std::nullopt);
            QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(2, 2));
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
            QVERIFY(!TProgram::ServiceMode());
        }
        // Hidden again so that later tests start with a hidden window.
        m_form->hide();
    }

    // A cancelled connection window leaves the program connected to the database it had.
    void buildConnectionStringCancelled()
    {
        const QString before = Labelled<QLineEdit>(u"Připojovací řetězec :"_s)->text();
        // The condition holds only once the connection window is the active modal widget; closing
        // it then counts as a cancel.
        WhenReady(this, [] { return qobject_cast<TfConnect *>(QApplication::activeModalWidget()); },
                  [] { QApplication::activeModalWidget()->close(); });
        Button(u"Sestavit řetězec"_s)->click();
        QVERIFY(TDbConnection::Program()->IsOpen());
        // A statement that changes nothing proves the connection still runs statements; a negative
        // result would mean it failed.
        QCOMPARE(ExecSQL(u"UPDATE tnastaveni SET NaslCislo = NaslCislo"_s) >= 0, true);
        QVERIFY(!Labelled<QLineEdit>(u"Připojovací řetězec :"_s)->text().isEmpty());
        // Restores the field, so later saves use the string the test case started with.
        Labelled<QLineEdit>(u"Připojovací řetězec :"_s)->setText(before);
    }

    // The service page's commands: each asks first and works off the window's thread.
    void servicePage()
    {
        // The service page's buttons exist only in service mode, and Fill applies the mode.
        TProgram::SetServiceMode(true);
        m_form->Fill();
        // The service range is 1 to 31 March 2026. The confirmations below show it as "1.3.2026 -
        // 31.3.2026".
        m_form->ServiceFrom()->setDate(QDate(2026, 3, 1));
        m_form->ServiceTo()->setDate(QDate(2026, 3, 31));
        // Two lunches a day with one subsidised: the split gives 1 + 1.
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM tobjednavky"_s, u"DELETE FROM tplatby"_s,
                    u"INSERT INTO tchody (Chod_Id, ChodTxt, PoradiChodu, TypChodu) VALUES "
                    "(1, 'Oběd', 1, 1) ON DUPLICATE KEY UPDATE ChodTxt = 'Oběd'"_s,
                    u"REPLACE INTO tkategorie (Kategorie_Id, KategorieTxt, PocetDot) VALUES "
                    "(1, 'Zaměstnanci', 1)"_s,
                    u"DELETE FROM tcenik"_s,
                    u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, DotChod, "
                    "PocetKusuDo, Cena1VcetneDPH, Cena2VcetneDPH) VALUES (1, 1, '2026-01-01', 1, "
                    "1, 30, 60)"_s,
                    u"DELETE FROM tstravnici"_s,
                    u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, Kategorie_Id) VALUES "
                    "(1, '2026-01-01', 1)"_s,
                    u"INSERT INTO tobjednavky (Stravnik_Id, Chod_Id, Datum, Kusu, KusuC1, KusuC2) "
                    "VALUES (1, 1, '2026-03-02', 2, 0, 0)"_s,
                    u"REPLACE INTO tzpusobplatby (ZpusobPlatby_Id, ZpusobPlatbyTxt, NextNum, "
                    "Format) VALUES (9, 'Převodem', 7, 'P%Nm1')"_s,
                    u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, ZpusobPlatby_Id, Castka, "
                    "CisloDokladu) VALUES (1, '2026-03-05', 9, 100, 'x')"_s})
                >= 0);
        {
            TDialogScript script;
            script.Expect(u"Rozpis : 1.3.2026 - 31.3.2026"_s, u"Ano"_s);
            script.Expect(u"Ok"_s, u"Ok"_s);
            Button(u"Rozpis"_s)->click();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
            // The order of 2 lunches on 2 March, with 1 subsidised piece per category, is split
            // into one piece per price, which gives "1+1".
            QCOMPARE(TSQLFuncions().FirstText(u"SELECT CONCAT(KusuC1, '+', KusuC2) FROM tobjednavky"_s),
                     u"1+1"_s);
        }
        {
            TDialogScript script;
            script.Expect(u"Číslovat od data : 1.3.2026"_s, u"Ano"_s);
            script.Expect(u"Ok"_s, u"Ok"_s);
            // The payment of 5 March, first numbered 'x', is renumbered from payment method 9,
            // whose NextNum is 7, and comes out as "P7".
            Button(u"Rozpis čísel dokladů v platbách"_s)->click();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
            QCOMPARE(TSQLFuncions().FirstText(u"SELECT CisloDokladu FROM tplatby"_s), u"P7"_s);
        }
        {
            // Without a router there is no terminal state to set.
            TDialogScript script;
            // The first question is answered "Term", which leads to the terminal data step.
            script.Expect(u"Data ..."_s, u"Term"_s);
            script.Expect(u"Stav dat terminálů nelze nastavit"_s, u"Ok"_s);
            Button(u"Datavterm"_s)->click();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        {
            // Without its backup the upgrade does not start, and does not say it finished.
            QVERIFY(ExecSQL(u"ALTER TABLE tnastaveni DROP COLUMN WebUzaverka"_s) >= 0);
            // Backups are not skipped, so the upgrade must take one first.
            QVERIFY(WriteSetIniInteger(u"Zalohy"_s, u"Vynechat"_s, 0));
            // A plain file named "soubor" makes "soubor/zalohy" unusable as a folder, so creating
            // the backup fails.
            QFile blocker(m_folder.filePath(u"soubor"_s));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.close();
            QVERIFY(WriteSetIniString(u"Zalohy"_s, u"Slozka"_s, blocker.fileName() + u"/zalohy"_s));
            TDialogScript script;
            script.Expect(u"Opravdu spustit aktualizaci struktur ?"_s, u"Ano"_s);
            script.Expect(u"Zálohu databáze před krokem „aktualizace struktury databáze“ nelze "
                          "vytvořit"_s,
                          u"Ok"_s);
            Button(u"Aktualizovat struktury"_s)->click();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
            // The upgrade did not run: the dropped column is still missing.
            QCOMPARE(TSQLFuncions().FirstText(
                         u"SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                         "DATABASE() AND TABLE_NAME = 'tnastaveni' AND COLUMN_NAME = 'WebUzaverka'"_s),
                     u"0"_s);
        }
        {
            // With it, the upgrade brings back the column the database lost.
            QVERIFY(WriteSetIniString(u"Zalohy"_s, u"Slozka"_s, m_folder.filePath(u"zalohy"_s)));
            const TDatabaseBackup::TSettings backup = TDatabaseBackup::SeatSettings();
            // The backups are counted before the upgrade, so that exactly one new backup can be
            // shown afterwards.
            const qsizetype before = TDatabaseBackup::Backups(backup.folder, m_db.DatabaseName()).size();
            TDialogScript script;
            script.Expect(u"Opravdu spustit aktualizaci struktur ?"_s, u"Ano"_s);
            script.Expect(u"Aktualizace dokončena..."_s, u"Ok"_s);
            Button(u"Aktualizovat struktury"_s)->click();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
            QCOMPARE(TSQLFuncions().FirstText(
                         u"SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                         "DATABASE() AND TABLE_NAME = 'tnastaveni' AND COLUMN_NAME = 'WebUzaverka'"_s),
                     u"1"_s);
            QCOMPARE(TDatabaseBackup::Backups(backup.folder, m_db.DatabaseName()).size(), before + 1);
        }
        {
            TDialogScript script;
            // This writes only to the MainSet.dat copied into the temporary program folder.
            script.Expect(u"Uložit struktury do MainSet.dat ? NENÁVRATNÁ OPERACE."_s, u"Ano"_s);
            script.Expect(u"Uloženo."_s, u"Ok"_s);
            Button(u"Uložení struktur"_s)->click();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        // Leaves service mode and refills the window for the tests that follow.
        TProgram::SetServiceMode(false);
        m_form->Fill();
    }

    // The page's list imports: the printed list's totals, then the list itself written whole,
    // and a Tarmo list with a bad line writing nothing.
    void serviceImports()
    {
        // The import buttons are on the service page, which needs service mode.
        TProgram::SetServiceMode(true);
        m_form->Fill();
        // The list's opening payments take the first cash method and meal kind.
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM tstravnici"_s, u"DELETE FROM tstravnicistat"_s,
                                      u"DELETE FROM tplatby"_s,
                                      u"INSERT IGNORE INTO tzpusobplatby (ZpusobPlatby_Id, "
                                      "ZpusobPlatbyTxt, ZpusobPlabtyHotovost) VALUES (91, "
                                      "'Hotově', 1)"_s,
                                      u"INSERT IGNORE INTO tdruhplatby (DruhPlatby_Id, "
                                      "DruhPlatbyTxt, DruhPlatbyTyp) VALUES (91, 'Stravné', 1)"_s})
                >= 0);
        // The fixture list is read from the test fixtures folder.
        const QString list = TestPath(FIXTURES) + u"import/seznam_cp852.txt"_s;
        {
            TDialogScript script;
            // The file dialog tied to "Button13" is answered with the fixture path. The totals
            // message must then match "200,00 8 3" exactly.
            script.ExpectFile(u"Button13"_s, list);
            script.Expect(u"200,00 8 3"_s, u"Ok"_s);
            Button(u"Button13"_s)->click();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        {
            TDialogScript script;
            script.ExpectFile(u"f1"_s, list);
            script.Expect(u"Ok."_s, u"Ok"_s);
            Button(u"f1"_s)->click();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
            // The list import writes its 3 boarders.
            QCOMPARE(TSQLFuncions().FirstText(u"SELECT COUNT(*) FROM tstravnicistat"_s), u"3"_s);
        }
        {
            QTemporaryDir dir;
            QFile tarmo(dir.filePath(u"tarmo.txt"_s));
            QVERIFY(tarmo.open(QIODevice::WriteOnly));
            // The second line has an empty surname, so the import stops at "Řádek 2" and writes
            // nothing. The count stays 3.
            tarmo.write("Dvořák\tPetr\t1001\n\tBez jména\t1002\n");
            tarmo.close();
            TDialogScript script;
            script.ExpectFile(u"TARMO"_s, tarmo.fileName());
            script.Expect(u"Řádek 2"_s, u"Ok"_s);
            Button(u"f1 TARMO"_s)->click();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
            QCOMPARE(TSQLFuncions().FirstText(u"SELECT COUNT(*) FROM tstravnicistat"_s), u"3"_s);
        }
        {
            // A number two lines share: the rows are named and, agreed, left out.
            QTemporaryDir dir;
            QFile tarmo(dir.filePath(u"tarmo.txt"_s));
            QVERIFY(tarmo.open(QIODevice::WriteOnly));
            tarmo.write("Černý\tAdam\t3001\nBílá\tEva\t3002\nBílý\tOto\t3002\n");
            tarmo.close();
            TDialogScript script;
            script.ExpectFile(u"TARMO"_s, tarmo.fileName());
            script.Expect(u"Řádek 3: Bílý Oto – osobní číslo 3002 je v souboru vícekrát (řádky 2, 3)."_s,
                          u"Ano"_s);
            // Both lines carrying 3002 are left out, so among the names starting with B or Č only
            // "Černý" is written.
            script.Expect(u"Vynecháno: 2"_s, u"Ok"_s);
            Button(u"f1 TARMO"_s)->click();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
            QCOMPARE(TSQLFuncions().FirstText(u"SELECT GROUP_CONCAT(StravnikPrijmeni ORDER BY "
                                              "Stravnik_Id) FROM tstravnicistat WHERE "
                                              "StravnikPrijmeni LIKE 'B%' OR StravnikPrijmeni "
                                              "LIKE 'Č%'"_s),
                     u"Černý"_s);
        }
        // Leaves service mode and refills the window.
        TProgram::SetServiceMode(false);
        m_form->Fill();
    }

private:
    // Reads the store on each call; it does not use a cached value.
    int before_timeOut() const { return m_vars->Settings.ReadSystemSettings().timeOut; }

    // The database, named after this test case, that OpenWithTables fills in initTestCase.
    TProgramDatabase m_db{u"formnastaveni"_s};
    // The temporary folders are deleted together with the test object.
    QTemporaryDir m_registry;
    QTemporaryDir m_folder;
    std::unique_ptr<TMainVars> m_vars;
    // Declared after m_vars, so by default it is also destroyed before the variables it refers to.
    std::unique_ptr<TFormNastaveni> m_form;
};

// Creates the QApplication that the widgets need and runs every private slot in declaration order.
QTEST_MAIN(TstFormNastaveni)
#include "tst_formnastaveni.moc"

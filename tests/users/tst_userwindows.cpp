/*
 * Drives the log-in window, the operator dialog and the rights dialog against a users table that
 * the test creates. Before each test, init restores the same three operators: one with no password
 * and rights "101", one with a password and 45 ones, and one with NULL password and NULL rights.
 * TDialogScript queues the expected message boxes and their answers in order, and Done() checks
 * that every queued box was shown.
 */
#include "FittingTexts.h"
#include "base/TProgram.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "users/TFormUzivatel.h"
#include "users/TFormUzivatele.h"
#include "users/TRightsManager.h"
#include "users/TfPrihlaseni.h"

#include "TDialogScript.h"
#include "TTestDatabase.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

// Log-in, the operator dialog and the rights dialog against a users table of the test's own.
class TstUserWindows : public QObject
{
    Q_OBJECT

private slots:
    // SetStarted(true) is undone in cleanupTestCase, which also clears the program connection.
    void initTestCase()
    {
        QVERIFY2(m_db.OpenAsProgram(), qPrintable(m_db.ErrorText()));
        QCOMPARE(ExecSQL(u"CREATE TABLE users (id int auto_increment primary key, jmeno varchar(30), "
                         "heslo varchar(30), stravne varchar(100))"_s), 0);
        TProgram::SetStarted(true);
    }

    void cleanupTestCase()
    {
        TProgram::SetStarted(false);
        TDbConnection::SetProgram(nullptr);
    }

    void init()
    {
        // init runs before every test function and every data row, so each starts from the same
        // three rows. ExecSQL's result is compared with the number of rows affected.
        QVERIFY(ExecSQL(u"DELETE FROM users"_s) >= 0);
        QVERIFY(ExecSQL(u"INSERT INTO users (id, jmeno, heslo, stravne) VALUES "
                        "(1, \"Bez hesla\", \"\", \"101\"), (2, \"Vedoucí\", \"Tajné1\", \""_s
                        + QString(45, u'1') + u"\"), (3, \"Nikdo\", NULL, NULL)"_s) == 3);
    }

    void logIn()
    {
        TRightsManager rights;
        // The window fills the manager it is given, so rights reflects whoever logged in last.
        TfPrihlaseni window(rights);
        window.LoadOperators();
        QCOMPARE(window.OperatorList()->count(), 3);
        TDialogScript script;

        // No password: no prompt.
        QVERIFY(window.SelectOperator(u"Bez hesla"_s));
        window.LogIn();
        QVERIFY(window.LoggedIn());
        QCOMPARE(rights.UserId(), quint16(1));
        // "101" grants code 3 (third character) but not code 2.
        QVERIFY(rights.HasRight(3));
        QVERIFY(!rights.HasRight(2));

        // Wrong password: a warning, no log-in; the previous operator stays.
        QVERIFY(window.SelectOperator(u"Vedoucí"_s));
        // The password comparison is case-sensitive: "tajné1" against the stored "Tajné1" is
        // refused.
        script.ExpectInput(u"Zadejte vaše uživatelské heslo :"_s, u"tajné1"_s).Expect(u"Nesprávné heslo !"_s, u"Ok"_s);
        window.LogIn();
        QVERIFY(!window.LoggedIn());
        QCOMPARE(rights.UserId(), quint16(1));
        // Cancelled: nothing shown.
        script.ExpectInput(u"Zadejte vaše uživatelské heslo :"_s, std::nullopt);
        window.LogIn();
        QVERIFY(!window.LoggedIn());
        script.ExpectInput(u"Zadejte vaše uživatelské heslo :"_s, u"Tajné1"_s);
        window.LogIn();
        QVERIFY(window.LoggedIn());
        QCOMPARE(rights.UserName(), u"Vedoucí"_s);
        QVERIFY(rights.HasRight(45));

        // NULL rights: none at all.
        QVERIFY(window.SelectOperator(u"Nikdo"_s));
        // No prompt is queued here, so a NULL password must log in without asking. NULL rights
        // then grant nothing.
        window.LogIn();
        QVERIFY(window.LoggedIn());
        for (int code = 1; code <= 45; ++code)
            QVERIFY(!rights.HasRight(code));
        QVERIFY(script.Done());
    }

    void operatorDialog_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QString>("shownPassword");
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QStringList>("dialogs");  // message, answer, message, answer ...
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("check");       // a statement giving the stored result
        QTest::addColumn<QString>("stored");

        // Shared by both edit rows, which differ only in the answer "Ne" or "Ano".
        const QString emptyPassword = u"Heslo uživatele je prázdné. Skutečně uložit ?"_s;
        QTest::newRow("add, passwords differ")
            << int(TFormUzivatel::Add) << 0 << QString() << QString() << u"Nesouhlas"_s << u"a"_s
            << u"b"_s << QStringList{u"Heslo není správně zadáno !"_s, u"Ok"_s} << false
            << u"SELECT COUNT(*) FROM users WHERE jmeno = 'Nesouhlas'"_s << u"0"_s;
        // The name's quote and backslash must be stored unchanged; the check statement escapes
        // them for SQL. Saving with no rights stores 45 zeros.
        QTest::newRow("add with quotes and a backslash, no rights")
            << int(TFormUzivatel::Add) << 0 << QString() << QString() << u"O\"Brien \\ nový"_s
            << u"a"_s << u"a"_s << QStringList() << true
            << u"SELECT CONCAT(heslo, '|', stravne) FROM users WHERE jmeno = \"O\\\"Brien \\\\ nový\""_s
            << u"a|"_s + QString(45, u'0');
        QTest::newRow("edit to an empty password, refused")
            << int(TFormUzivatel::Edit) << 2 << u"Vedoucí"_s << u"Tajné1"_s << u"Vedoucí"_s
            << QString() << QString() << QStringList{emptyPassword, u"Ne"_s} << false
            << u"SELECT heslo FROM users WHERE id = 2"_s << u"Tajné1"_s;
        QTest::newRow("edit to an empty password, confirmed")
            << int(TFormUzivatel::Edit) << 2 << u"Vedoucí"_s << u"Tajné1"_s << u"Vedoucí"_s
            << QString() << QString() << QStringList{emptyPassword, u"Ano"_s} << true
            << u"SELECT heslo FROM users WHERE id = 2"_s << QString();
        // Password mode disables the name field and leaves the password field empty, even though
        // operator 1's stored password is empty too.
        QTest::newRow("own password: name locked, old password not shown")
            << int(TFormUzivatel::Password) << 1 << u"Bez hesla"_s << QString() << QString()
            << u"nové"_s << u"nové"_s << QStringList() << true
            << u"SELECT heslo FROM users WHERE id = 1"_s << u"nové"_s;
    }

    void operatorDialog()
    {
        QFETCH(int, mode);
        QFETCH(int, id);
        QFETCH(QString, shownName);
        QFETCH(QString, shownPassword);
        QFETCH(QString, typedName);
        QFETCH(QString, password);
        QFETCH(QString, repeat);
        QFETCH(QStringList, dialogs);
        QFETCH(bool, saved);
        QFETCH(QString, check);
        QFETCH(QString, stored);

        TFormUzivatel dialog;
        TDialogScript script;
        dialog.Open(id, mode);
        // Indexed by mode, so Add, Edit and Password are expected as values 0, 1 and 2.
        static const QString commands[] = {u"Přidat"_s, u"Uložit"_s, u"Změnit"_s};
        QCOMPARE(dialog.ConfirmButton()->text(), commands[mode]);
        QCOMPARE(dialog.NameField()->text(), shownName);
        QCOMPARE(dialog.PasswordField()->text(), shownPassword);
        QCOMPARE(dialog.NameField()->isEnabled(), mode != TFormUzivatel::Password);
        if (dialog.NameField()->isEnabled())
            dialog.NameField()->setText(typedName);
        dialog.PasswordField()->setText(password);
        dialog.RepeatField()->setText(repeat);
        // Entries are read in message/answer pairs; a trailing unpaired entry is ignored.
        for (qsizetype i = 0; i + 1 < dialogs.size(); i += 2)
            script.Expect(dialogs.at(i), dialogs.at(i + 1));
        QCOMPARE(dialog.Confirm(), saved);
        QVERIFY(script.Done());
        // The check statement runs whether or not the dialog saved, so refused rows prove that
        // nothing was written.
        QCOMPARE(TSQLFuncions().FirstText(check), stored);
    }

    void rightsDialog()
    {
        TFormUzivatele dialog;
        dialog.ReadOperators();
        TDialogScript script;
        // Ordered by name: Bez hesla, Nikdo, Vedoucí.
        QCOMPARE(dialog.ShownOperator(), 1);
        // "101" grants codes 1 and 3, both in the catalogue, so two rights are assigned.
        QCOMPARE(dialog.AssignedList()->count(), 2);
        QVERIFY(dialog.DeleteButton()->isEnabled());

        // Moving without a change asks nothing.
        dialog.SelectRow(2);
        QCOMPARE(dialog.ShownOperator(), 2);
        // All 42 catalogue rights are granted, so none is left available.
        QCOMPARE(dialog.AssignedList()->count(), 42);
        QCOMPARE(dialog.AvailableList()->count(), 0);
        // Saving the all-rights text unchanged writes 42 ones and three zeros.
        QVERIFY(dialog.SaveRights());
        TSQLFuncions f;
        // Codes 43 to 45 have no catalogue entry and are written as zeros.
        QCOMPARE(f.FirstText(u"SELECT stravne FROM users WHERE id = 2"_s), QString(42, u'1') + u"000"_s);

        // A change, then a move: the question, "Ano" saves.
        dialog.ToggleRight(u"Platby - Mazání"_s);
        QCOMPARE(dialog.AvailableList()->count(), 1);
        script.Expect(u"Práva byla změněna. Uložit ?"_s, u"Ano"_s);
        dialog.SelectRow(0);
        // The third character became '0', so "Platby - Mazání" carries code 3.
        QCOMPARE(f.FirstText(u"SELECT stravne FROM users WHERE id = 2"_s), u"110"_s + QString(39, u'1') + u"000"_s);

        // A change and closing: "Storno" keeps the dialog open, "Ne" discards.
        dialog.show();
        // Operator 1 is shown after the move to row 0, so this changes operator 1's rights.
        dialog.AssignAll();
        script.Expect(u"Práva byla změněna. Uložit ?"_s, u"Storno"_s);
        dialog.reject();
        QVERIFY(dialog.isVisible());
        script.Expect(u"Práva byla změněna. Uložit ?"_s, u"Ne"_s);
        dialog.reject();
        QVERIFY(!dialog.isVisible());
        // "Ne" discarded the change, so operator 1 still has "101".
        QCOMPARE(f.FirstText(u"SELECT stravne FROM users WHERE id = 1"_s), u"101"_s);

        // Deleting the shown operator.
        dialog.ReadOperators(3);
        script.Expect(u"Skutečně odstranit uživatele : \"Nikdo\" ?"_s, u"Ano"_s);
        dialog.DeleteOperator();
        // Only "Nikdo" was removed, leaving two operators.
        QCOMPARE(f.FieldInteger(u"SELECT COUNT(*) AS n FROM users"_s, u"n"_s), 2);
        QVERIFY(script.Done());
    }

    // Esc and "Zavřít" close the window; the lists show every right's whole text.
    void rightsDialogClosesAndShowsWholeTexts()
    {
        TFormUzivatele dialog;
        dialog.ReadOperators();
        dialog.resize(900, 600);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // An item passes if its rectangle or its text's width fits the viewport.
        for (QListWidget *list : {dialog.AssignedList(), dialog.AvailableList()})
            for (int i = 0; i < list->count(); ++i)
                QVERIFY2(list->visualItemRect(list->item(i)).width() <= list->viewport()->width()
                             || list->fontMetrics().horizontalAdvance(list->item(i)->text())
                                    <= list->viewport()->width(),
                         qPrintable(list->item(i)->text()));
        // Saves a picture of the dialog next to the test executable.
        QVERIFY(dialog.grab().save(QCoreApplication::applicationDirPath() + u"/formuzivatele.png"_s));
        QVERIFY2(ClippedTexts(&dialog).isEmpty(), qPrintable(ClippedTexts(&dialog).join(u"; "_s)));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        dialog.show();
        QPushButton *close = nullptr;
        // Finds the close button by its caption; if several match, the last one is used.
        for (QPushButton *button : dialog.findChildren<QPushButton *>())
            if (button->text() == u"Zavřít"_s)
                close = button;
        QVERIFY(close);
        close->click();
        QVERIFY(!dialog.isVisible());
    }

private:
    TTestDatabase m_db{u"userwindows"_s};
};

// QTEST_MAIN rather than the GUI-less form, because the tests create and show widgets.
QTEST_MAIN(TstUserWindows)
#include "tst_userwindows.moc"

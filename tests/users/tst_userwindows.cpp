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
        QVERIFY(ExecSQL(u"DELETE FROM users"_s) >= 0);
        QVERIFY(ExecSQL(u"INSERT INTO users (id, jmeno, heslo, stravne) VALUES "
                        "(1, \"Bez hesla\", \"\", \"101\"), (2, \"Vedoucí\", \"Tajné1\", \""_s
                        + QString(45, u'1') + u"\"), (3, \"Nikdo\", NULL, NULL)"_s) == 3);
    }

    void logIn()
    {
        TRightsManager rights;
        TfPrihlaseni window(rights);
        window.LoadOperators();
        QCOMPARE(window.OperatorList()->count(), 3);
        TDialogScript script;

        // No password: no prompt.
        QVERIFY(window.SelectOperator(u"Bez hesla"_s));
        window.LogIn();
        QVERIFY(window.LoggedIn());
        QCOMPARE(rights.UserId(), quint16(1));
        QVERIFY(rights.HasRight(3));
        QVERIFY(!rights.HasRight(2));

        // Wrong password: a warning, no log-in; the previous operator stays.
        QVERIFY(window.SelectOperator(u"Vedoucí"_s));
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
        window.LogIn();
        QVERIFY(window.LoggedIn());
        for (int code = 1; code <= 45; ++code)
            QVERIFY(!rights.HasRight(code));
        QVERIFY(script.Done());
    }

    void operatorDialog()
    {
        TFormUzivatel dialog;
        TDialogScript script;
        dialog.Open(0, TFormUzivatel::Add);
        QCOMPARE(dialog.ConfirmButton()->text(), u"Přidat"_s);
        dialog.NameField()->setText(u"O\"Brien \\ nový"_s);
        dialog.PasswordField()->setText(u"a"_s);
        dialog.RepeatField()->setText(u"b"_s);
        script.Expect(u"Heslo není správně zadáno !"_s, u"Ok"_s);
        QVERIFY(!dialog.Confirm());
        dialog.RepeatField()->setText(u"a"_s);
        QVERIFY(dialog.Confirm());
        TSQLFuncions f;
        QCOMPARE(f.FirstText(u"SELECT CONCAT(heslo, '|', stravne) FROM users WHERE jmeno = \"O\\\"Brien \\\\ nový\""_s),
                 u"a|"_s + QString(45, u'0'));

        dialog.Open(2, TFormUzivatel::Edit);
        QCOMPARE(dialog.NameField()->text(), u"Vedoucí"_s);
        QCOMPARE(dialog.PasswordField()->text(), u"Tajné1"_s);
        dialog.PasswordField()->clear();
        dialog.RepeatField()->clear();
        script.Expect(u"Heslo uživatele je prázdné. Skutečně uložit ?"_s, u"Ne"_s);
        QVERIFY(!dialog.Confirm());
        script.Expect(u"Heslo uživatele je prázdné. Skutečně uložit ?"_s, u"Ano"_s);
        QVERIFY(dialog.Confirm());
        QCOMPARE(f.FirstText(u"SELECT heslo FROM users WHERE id = 2"_s), QString());

        dialog.Open(1, TFormUzivatel::Password);
        QVERIFY(!dialog.NameField()->isEnabled());
        QCOMPARE(dialog.PasswordField()->text(), QString());
        QCOMPARE(dialog.ConfirmButton()->text(), u"Změnit"_s);
        dialog.PasswordField()->setText(u"nové"_s);
        dialog.RepeatField()->setText(u"nové"_s);
        QVERIFY(dialog.Confirm());
        QCOMPARE(f.FirstText(u"SELECT heslo FROM users WHERE id = 1"_s), u"nové"_s);
        QVERIFY(script.Done());
    }

    void rightsDialog()
    {
        TFormUzivatele dialog;
        dialog.ReadOperators();
        TDialogScript script;
        // Ordered by name: Bez hesla, Nikdo, Vedoucí.
        QCOMPARE(dialog.ShownOperator(), 1);
        QCOMPARE(dialog.AssignedList()->count(), 2);
        QVERIFY(dialog.DeleteButton()->isEnabled());

        // Moving without a change asks nothing.
        dialog.SelectRow(2);
        QCOMPARE(dialog.ShownOperator(), 2);
        QCOMPARE(dialog.AssignedList()->count(), 42);
        QCOMPARE(dialog.AvailableList()->count(), 0);
        // Saving the all-rights text unchanged writes 42 ones and three zeros.
        QVERIFY(dialog.SaveRights());
        TSQLFuncions f;
        QCOMPARE(f.FirstText(u"SELECT stravne FROM users WHERE id = 2"_s), QString(42, u'1') + u"000"_s);

        // A change, then a move: the question, "Ano" saves.
        dialog.ToggleRight(u"Platby - Mazání"_s);
        QCOMPARE(dialog.AvailableList()->count(), 1);
        script.Expect(u"Práva byla změněna. Uložit ?"_s, u"Ano"_s);
        dialog.SelectRow(0);
        QCOMPARE(f.FirstText(u"SELECT stravne FROM users WHERE id = 2"_s), u"110"_s + QString(39, u'1') + u"000"_s);

        // A change and closing: "Storno" keeps the dialog open, "Ne" discards.
        dialog.show();
        dialog.AssignAll();
        script.Expect(u"Práva byla změněna. Uložit ?"_s, u"Storno"_s);
        dialog.reject();
        QVERIFY(dialog.isVisible());
        script.Expect(u"Práva byla změněna. Uložit ?"_s, u"Ne"_s);
        dialog.reject();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(f.FirstText(u"SELECT stravne FROM users WHERE id = 1"_s), u"101"_s);

        // Deleting the shown operator.
        dialog.ReadOperators(3);
        script.Expect(u"Skutečně odstranit uživatele : \"Nikdo\" ?"_s, u"Ano"_s);
        dialog.DeleteOperator();
        QCOMPARE(f.FieldInteger(u"SELECT COUNT(*) AS n FROM users"_s, u"n"_s), 2);
        QVERIFY(script.Done());
    }

private:
    TTestDatabase m_db{u"userwindows"_s};
};

QTEST_MAIN(TstUserWindows)
#include "tst_userwindows.moc"

/*
 * Checks the dialog routines in TDialogs against a TDialogScript, which lists the prompts a test
 * expects together with the answers to give. Each test then compares the request that the script
 * last received (caption, kind, buttons) with the return value and with what the hook recorded.
 * init installs a program-wide hook that records the message, the modal result and the chosen
 * button's caption; cleanup removes it. Every test ends by checking script.Done().
 */
#include "base/TDialogs.h"

#include "TDialogScript.h"

#include <QTest>

using namespace Qt::StringLiterals;

// What the program-wide hook saw.
struct HookRecord
{
    QString message;
    // Stays -1 until a dialog reports through the hook; init resets it before each test.
    int result = -1;
    QString caption;
};

class TstDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_hook = {};
        // The lambda captures this, which is why cleanup clears the hook before the test object
        // can go away.
        SetDialogHook([this](const QString &message, int result, const QString &caption) {
            m_hook = {message, result, caption};
        });
    }

    void cleanup() { SetDialogHook({}); }

    void questionAnsweredNo()
    {
        TDialogScript script;
        script.Expect(u"Smazat platbu?"_s, u"Ne"_s);
        QVERIFY(!AskQuestion(u"Smazat platbu?"_s));
        QCOMPARE(script.LastRequest().caption, u"Otázka"_s);
        QCOMPARE(script.LastRequest().kind, TMsgDlgType::Confirmation);
        QCOMPARE(script.LastRequest().buttonCaptions, QStringList({u"Ano"_s, u"Ne"_s}));
        // The hook receives the caption of the button that was pressed, not the dialog's caption.
        QCOMPARE(m_hook.caption, u"Ne"_s);
        QCOMPARE(ModalResultName(m_hook.result), u"mrNo"_s);
        QVERIFY(script.Done());
    }

    // routine selects a call in the switch of the test below. Kind and result are stored as int so
    // that the columns compare as plain numbers.
    void routinesUseTheirKindAndCaption_data()
    {
        QTest::addColumn<int>("routine");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("result");
        QTest::newRow("information") << 0 << u"Informace"_s << int(TMsgDlgType::Information) << u"Ok"_s << int(mrOk);
        QTest::newRow("warning") << 1 << u"Varování"_s << int(TMsgDlgType::Warning) << u"Ok"_s << int(mrOk);
        QTest::newRow("error") << 2 << u"CHYBA"_s << int(TMsgDlgType::Error) << u"Ok"_s << int(mrOk);
        QTest::newRow("yes/no confirmation") << 3 << u"Potvrzení"_s << int(TMsgDlgType::Confirmation) << u"Ano"_s << int(mrYes);
        QTest::newRow("yes/no warning") << 4 << u"Varování"_s << int(TMsgDlgType::Warning) << u"Ano"_s << int(mrYes);
        QTest::newRow("warning question") << 5 << u"Otázka"_s << int(TMsgDlgType::Warning) << u"Ne"_s << int(mrNo);
        QTest::newRow("error question") << 6 << u"Otázka"_s << int(TMsgDlgType::Error) << u"Ano"_s << int(mrYes);
    }

    void routinesUseTheirKindAndCaption()
    {
        QFETCH(int, routine);
        QFETCH(QString, caption);
        QFETCH(int, kind);
        QFETCH(QString, answer);
        QFETCH(int, result);
        TDialogScript script;
        // The script is given only part of the message, which is enough for it to match.
        script.Expect(u"zpráva"_s, answer);
        const QString message = u"Testovací zpráva"_s;
        bool yes = false;
        switch (routine) {
        case 0: ShowInfo(message); break;
        case 1: ShowWarning(message); break;
        case 2: ShowError(message); break;
        case 3: yes = ConfirmYesNo(message); break;
        case 4: yes = WarnYesNo(message); break;
        case 5: yes = AskWarningQuestion(message); break;
        case 6: yes = AskErrorQuestion(message); break;
        }
        QCOMPARE(script.LastRequest().caption, caption);
        QCOMPARE(int(script.LastRequest().kind), kind);
        QCOMPARE(m_hook.message, message);
        QCOMPARE(m_hook.result, result);
        QCOMPARE(m_hook.caption, answer);
        // Routines that return bool give true only for mrYes. The ones that return nothing leave
        // yes false, which matches their mrOk result.
        QCOMPARE(yes, result == mrYes);
        QVERIFY(script.Done());
    }

    void showDialogTakesCallerCaptionsAndCheckBox()
    {
        TDialogScript script;
        // The third argument scripts the check box as ticked, and "Zahodit" is the caller's
        // caption for the No button.
        script.Expect(u"Uložit změny"_s, u"Zahodit"_s, true);
        const TDialogAnswer answer = ShowDialog(
            u"Uložit změny?"_s, TMsgDlgType::Warning,
            {TMsgDlgBtn::Yes, TMsgDlgBtn::No, TMsgDlgBtn::Cancel}, u"Příště neptat"_s, true,
            u"Vlastní"_s, {u"Uložit"_s, u"Zahodit"_s});
        QCOMPARE(answer.result, int(mrNo));
        QVERIFY(answer.checked);
        QCOMPARE(script.LastRequest().caption, u"Vlastní"_s);
        // The third button had no caption of its own.
        QCOMPARE(script.LastRequest().buttonCaptions.at(2), u"Zrušit"_s);
        QVERIFY(script.LastRequest().showCheckBox);
        QVERIFY(script.Done());
    }

    void inputBoxReturnsEditedTextOrCancel()
    {
        TDialogScript script;
        // std::nullopt scripts a cancel. The second InputBox returns false and leaves text as the
        // first call set it.
        script.ExpectInput(u"Zadejte heslo"_s, u"tajne"_s).ExpectInput(u"Zadejte heslo"_s, std::nullopt);
        QString text = u"staré"_s;
        QVERIFY(InputBox(u"Heslo"_s, u"Zadejte heslo"_s, u'*', text));
        QCOMPARE(text, u"tajne"_s);
        QCOMPARE(m_hook.result, int(mrOk));
        QVERIFY(!InputBox(u"Heslo"_s, u"Zadejte heslo"_s, u'*', text));
        QCOMPARE(text, u"tajne"_s);
        QCOMPARE(m_hook.result, int(mrCancel));
        QVERIFY(script.Done());
    }

    void choosersGoThroughTheScript()
    {
        TDialogScript script;
        script.ExpectFolder(u"Vyberte složku"_s, u"/tmp/vypisy"_s)
            .ExpectFile(u"Otevřít výpis"_s, u"/tmp/vypis.gpc"_s)
            .ExpectFile(u"Uložit příkaz"_s, QString());
        QCOMPARE(BrowseFolder(), u"/tmp/vypisy"_s);
        QCOMPARE(ChooseOpenFile(u"Otevřít výpis"_s, u"/tmp"_s, u"Výpisy (*.gpc)"_s), u"/tmp/vypis.gpc"_s);
        // An empty scripted file name acts as a cancelled chooser, which the hook reports as
        // mrCancel.
        QCOMPARE(ChooseSaveFile(u"Uložit příkaz"_s, u"/tmp"_s, u"prikaz.kpc"_s, {}), QString());
        QCOMPARE(m_hook.result, int(mrCancel));
        QVERIFY(script.Done());
    }

    // Names exist only for the values 0 through 10; 11 and -1 give an empty string.
    void resultNames_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("name");
        QTest::newRow("none") << 0 << u"mrNone"_s;
        QTest::newRow("yes") << 6 << u"mrYes"_s;
        QTest::newRow("yes to all") << 10 << u"mrYesToAll"_s;
        QTest::newRow("out of range") << 11 << QString();
        QTest::newRow("negative") << -1 << QString();
    }

    void resultNames()
    {
        QFETCH(int, result);
        QFETCH(QString, name);
        QCOMPARE(ModalResultName(result), name);
    }

private:
    HookRecord m_hook;
};

QTEST_MAIN(TstDialogs)
#include "tst_dialogs.moc"

#include "FittingTexts.h"
#include "base/TDialogs.h"
#include "ui/TWidgetDialogPresenter.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// The program's questions as the operator answers them with the keyboard: Enter gives the
// question's default answer, Escape never says yes.
class TstWidgetDialogs : public QObject
{
    Q_OBJECT

private:
    // Presses the key in the next message box and returns what the routine answered.
    template<typename Ask>
    auto Answer(Qt::Key key, Ask ask)
    {
        QTimer::singleShot(0, this, [key] {
            QWidget *box = QApplication::activeModalWidget();
            if (qobject_cast<QMessageBox *>(box))
                QTest::keyClick(box, key);
        });
        return ask();
    }

private slots:
    void initTestCase() { SetDialogPresenter(&m_presenter); }
    void cleanupTestCase() { SetDialogPresenter(nullptr); }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("risky");
        QTest::addColumn<bool>("yes");
        QTest::newRow("Enter, plain question") << int(Qt::Key_Return) << false << true;
        QTest::newRow("Enter, risky question") << int(Qt::Key_Return) << true << false;
        QTest::newRow("Escape, plain question") << int(Qt::Key_Escape) << false << false;
        QTest::newRow("Escape, risky question") << int(Qt::Key_Escape) << true << false;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(bool, risky);
        QFETCH(bool, yes);
        const TDefaultAnswer enter = risky ? TDefaultAnswer::No : TDefaultAnswer::Yes;
        QCOMPARE(Answer(Qt::Key(key), [&] { return AskQuestion(u"Smazat záznam ?"_s, enter); }),
                 yes);
        QCOMPARE(Answer(Qt::Key(key), [&] { return WarnYesNo(u"Smazat záznam ?"_s, enter); }), yes);
    }

    // With "Ne" absent, Escape is "Storno": the changes stay, neither dropped nor written.
    void escapeKeepsChanges()
    {
        QCOMPARE(Answer(Qt::Key_Escape, [] { return AskAboutChanges(u"Uložit změny ?"_s); }),
                 TChangesChoice::Stay);
    }

    // The password box of the log-in: its prompt and field whole, what is typed hidden.
    void passwordBox()
    {
        QStringList clipped;
        QTimer::singleShot(0, this, [&clipped] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box)
                return;
            auto *edit = box->findChild<QLineEdit *>();
            QTest::keyClicks(edit, u"tajne"_s);
            QTest::qWait(20);
            box->grab().save(QCoreApplication::applicationDirPath()
                             + u"/tst_widgetdialogs_heslo.png"_s);
            clipped = ClippedTexts(box);
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QString typed;
        QVERIFY(InputBox(u"Heslo..."_s, u"Zadejte vaše uživatelské heslo :"_s, u'*', typed));
        QCOMPARE(typed, u"tajne"_s);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u"; "_s)));
    }

private:
    TWidgetDialogPresenter m_presenter;
};

QTEST_MAIN(TstWidgetDialogs)
#include "tst_widgetdialogs.moc"

#include "base/TDialogs.h"
#include "ui/QtTranslations.h"
#include "ui/TWidgetDialogPresenter.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// The program's windows speak Czech whatever the environment's language (run with LANG=C and
// with LANG=en_US.UTF-8): Qt's file dialog and a month picker included.
class TstCzechQt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qInfo("LANG=%s", qgetenv("LANG").constData());
        InstallCzechQt();
    }

    void fileDialog()
    {
        TWidgetDialogPresenter presenter;
        SetDialogPresenter(&presenter);
        QStringList buttons;
        QStringList labels;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            for (QPushButton *button : dialog->findChildren<QDialogButtonBox *>().value(0)
                                           ->findChildren<QPushButton *>())
                buttons << button->text().remove(u'&');
            for (QLabel *label : dialog->findChildren<QLabel *>())
                if (!label->text().isEmpty())
                    labels << label->text().remove(u'&');
            dialog->grab().save(QCoreApplication::applicationDirPath() + u"/tst_czechqt_file.png"_s);
            dialog->reject();
        });
        ChooseOpenFile(u"Otevřít výpis"_s, QDir::tempPath(), u"Všechny soubory (*)"_s);
        SetDialogPresenter(nullptr);
        buttons.sort();
        QCOMPARE(buttons, (QStringList{u"Otevřít"_s, u"Zrušit"_s}));
        QVERIFY2(labels.contains(u"Název souboru:"_s), qPrintable(labels.join(u" | "_s)));
        for (const QString &english : {u"Look in:"_s, u"File name:"_s, u"Files of type:"_s,
                                       u"Folder"_s})
            QVERIFY2(!labels.contains(english), qPrintable(labels.join(u" | "_s)));
    }

    void monthPicker()
    {
        QDateEdit edit(QDate(2026, 1, 15));
        edit.setCalendarPopup(true);
        QCOMPARE(edit.calendarWidget()->locale().standaloneMonthName(1), u"leden"_s);
        QCOMPARE(QLocale().toString(1234.5, 'f', 2), u"1234,50"_s);
        QCOMPARE(QLocale().dayName(1), u"pondělí"_s);
    }
};

QTEST_MAIN(TstCzechQt)
#include "tst_czechqt.moc"

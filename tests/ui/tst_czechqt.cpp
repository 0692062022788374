/*
 * Checks that after InstallCzechQt, Qt's own texts come out in Czech: the file dialog's buttons,
 * labels, column headers, file type, size and date, and the locale's month names, day names and
 * number format. The file dialog is opened through ChooseOpenFile with a TWidgetDialogPresenter
 * set. A zero-delay timer reads and closes the dialog once its modal loop runs.
 */
#include "base/TDialogs.h"
#include "ui/QtTranslations.h"
#include "ui/TWidgetDialogPresenter.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeView>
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
        // The environment language is logged so the output shows which setting the checks passed
        // under.
        qInfo("LANG=%s", qgetenv("LANG").constData());
        // This runs once before every test, so each widget built afterwards sees the Czech
        // translations and locale.
        InstallCzechQt();
    }

    void fileDialog()
    {
        QTemporaryDir folder;
        // One subfolder and one 5-byte file give the two rows checked below.
        QVERIFY(QDir(folder.path()).mkdir(u"vypisy"_s));
        QFile file(folder.filePath(u"vypis.gpc"_s));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("07400") == 5);
        file.close();
        TWidgetDialogPresenter presenter;
        // The presenter is set only for this call and cleared right after it.
        SetDialogPresenter(&presenter);
        QStringList buttons;
        QStringList labels;
        QStringList headers;
        QHash<QString, QStringList> rows;
        bool loaded = false;
        // The timer fires inside the modal loop that ChooseOpenFile enters. If the active modal
        // widget is not a QFileDialog, nothing is collected and the comparisons below fail.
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
            // The list in detail, as the operator switches to it; the folder is read behind.
            dialog->setViewMode(QFileDialog::Detail);
            auto *view = dialog->findChild<QTreeView *>(u"treeView"_s);
            QAbstractItemModel *model = view->model();
            // The model fills the folder in the background, so this waits up to 5 s for both
            // entries before reading rows.
            loaded = QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) >= 2; }, 5000);
            for (int c = 0; c < model->columnCount(view->rootIndex()); ++c)
                headers << model->headerData(c, Qt::Horizontal).toString();
            for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
                QStringList row;
                for (int c = 0; c < model->columnCount(view->rootIndex()); ++c)
                    row << model->index(r, c, view->rootIndex()).data().toString();
                // Rows are keyed by their first column, the entry name.
                rows.insert(row.value(0), row);
            }
            dialog->grab().save(QCoreApplication::applicationDirPath() + u"/tst_czechqt_file.png"_s);
            // Rejecting ends the modal loop, so ChooseOpenFile returns to the checks below.
            dialog->reject();
        });
        ChooseOpenFile(u"Otevřít výpis"_s, folder.path(), u"Všechny soubory (*)"_s);
        SetDialogPresenter(nullptr);
        // Sorting makes the comparison independent of the button box's order.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{u"Otevřít"_s, u"Zrušit"_s}));
        QVERIFY2(labels.contains(u"Název souboru:"_s), qPrintable(labels.join(u" | "_s)));
        for (const QString &english : {u"Look in:"_s, u"File name:"_s, u"Files of type:"_s,
                                       u"Folder"_s})
            QVERIFY2(!labels.contains(english), qPrintable(labels.join(u" | "_s)));
        // Qt's model says "Folder", "5 bytes" and "14 Dec 2026" whatever its translations.
        QVERIFY(loaded);
        QCOMPARE(headers, (QStringList{u"Název"_s, u"Velikost"_s, u"Typ"_s, u"Datum změny"_s}));
        // This matches the Czech day.month.year form with a time, e.g. "14.12.2026 9:05".
        const QRegularExpression czechDate(u"^\\d{1,2}\\.\\d{1,2}\\.\\d{4} \\d{1,2}:\\d{2}$"_s);
        const QStringList folderRow = rows.value(u"vypisy"_s);
        QCOMPARE(folderRow.value(2), u"Složka"_s);
        QVERIFY2(czechDate.match(folderRow.value(3)).hasMatch(),
                 qPrintable(folderRow.join(u" | "_s)));
        const QStringList fileRow = rows.value(u"vypis.gpc"_s);
        // The five bytes written above show as "5 B".
        QCOMPARE(fileRow.value(1), u"5 B"_s);
        QVERIFY2(czechDate.match(fileRow.value(3)).hasMatch(), qPrintable(fileRow.join(u" | "_s)));
    }

    void monthPicker()
    {
        QDateEdit edit(QDate(2026, 1, 15));
        edit.setCalendarPopup(true);
        // The popup's calendar takes the application locale, so January's standalone name is
        // "leden".
        QCOMPARE(edit.calendarWidget()->locale().standaloneMonthName(1), u"leden"_s);
        // The Czech locale uses a decimal comma and, for this value, no group separator.
        QCOMPARE(QLocale().toString(1234.5, 'f', 2), u"1234,50"_s);
        // Day 1 is Monday.
        QCOMPARE(QLocale().dayName(1), u"pondělí"_s);
    }
};

QTEST_MAIN(TstCzechQt)
#include "tst_czechqt.moc"

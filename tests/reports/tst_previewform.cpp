#include "TDialogScript.h"
#include "reports/PrintOrPreview.h"
#include "reports/TPreviewForm.h"
#include "reports/TReportEngine.h"
#include "reports/forms/TqrPrehledObj.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

TReportTexts Texts()
{
    TReportTexts texts;
    texts.dateFrom = u"1.3.2024"_s;
    texts.dateTo = u"31.3.2024"_s;
    texts.printed = QDateTime(QDate(2024, 4, 2), QTime(10, 15, 30));
    return texts;
}

// Three pages of orders.
TBuiltReport Report()
{
    TReportDataSet set{{u"Datum"_s, u"stravjm"_s, u"chodtxt"_s, u"kusu"_s}, {}};
    for (int i = 0; i < 200; ++i)
        set.rows << QVector<QVariant>{QDate(2024, 3, 1 + i % 31), u"Řezníček Čeněk %1"_s.arg(i),
                                      u"Oběd"_s, 1 + i % 3};
    return TReportEngine::Build(TqrPrehledObj(), {{u"PrehlObj"_s, set}}, Texts());
}

} // namespace

class TstPreviewForm : public QObject
{
    Q_OBJECT

private slots:
    void keysZoomAndPanels()
    {
        TPreviewForm form(Report(), Texts());
        form.resize(1024, 768);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), u"Přehled objednávek"_s);
        const int pages = int(form.Report().pages.size());
        QCOMPARE(pages, 3);
        QCOMPARE(form.PanelTexts(),
                 (QStringList{u"Počet stran :"_s, u"1 / 3"_s, u"Zobrazení :"_s, u"100 %"_s,
                              u"Vytváření náhledu :"_s, u"100%"_s}));
        const QString shot = QDir::currentPath() + u"/preview.png"_s;
        QVERIFY(form.grab().save(shot));

        QTest::keyClick(&form, Qt::Key_PageDown);
        QCOMPARE(form.PageIndex(), 1);
        QCOMPARE(form.PanelTexts().at(1), u"2 / 3"_s);
        QTest::keyClick(&form, Qt::Key_End);
        QCOMPARE(form.PageIndex(), 2);
        QTest::keyClick(&form, Qt::Key_PageDown);
        QCOMPARE(form.PageIndex(), 2);
        QTest::keyClick(&form, Qt::Key_PageUp);
        QCOMPARE(form.PageIndex(), 1);
        QTest::keyClick(&form, Qt::Key_Home);
        QCOMPARE(form.PageIndex(), 0);
        QTest::keyClick(&form, Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(form.PanelTexts().at(3), u"120 %"_s);
        for (int i = 0; i < 30; ++i)
            QTest::keyClick(&form, Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(form.Zoom(), 400);
        for (int i = 0; i < 30; ++i)
            QTest::keyClick(&form, Qt::Key_Minus, Qt::KeypadModifier);
        QCOMPARE(form.Zoom(), 20);
        form.SetZoom(100);

        // The wheel scrolls by 50 pixels a step.
        QScrollBar *bar = form.PageView()->verticalScrollBar();
        QVERIFY(bar->maximum() > 200);
        bar->setValue(0);
        QWheelEvent wheel(QPointF(100, 100), QPointF(100, 100), {}, QPoint(0, -240), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(form.PageView()->viewport(), &wheel);
        QCOMPARE(bar->value(), 100);
        // Dragging with the left button moves the page with the mouse.
        QWidget *sheet = form.PageView()->widget();
        QTest::mousePress(sheet, Qt::LeftButton, {}, QPoint(300, 400));
        QMouseEvent move(QEvent::MouseMove, QPointF(300, 340), sheet->mapToGlobal(QPointF(300, 340)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(sheet, &move);
        QTest::mouseRelease(sheet, Qt::LeftButton, {}, QPoint(300, 340));
        QCOMPARE(bar->value(), 160);

        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }

    void saveAndOpenGiveTheSameModel()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"sestava"_s);
        TPreviewForm form(Report(), Texts());
        const QString before = form.Report().ModelText();
        {
            TDialogScript script;
            script.ExpectFile(u"Uložit"_s, file);
            form.Action(u"Uložit"_s)->trigger();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QVERIFY(QFile::exists(file + u".qrp"_s));

        TPreviewForm other(TBuiltReport{}, TReportTexts{});
        {
            TDialogScript script;
            script.ExpectFile(u"Otevřít"_s, file + u".qrp"_s);
            other.Action(u"Otevřít"_s)->trigger();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QCOMPARE(other.Report().ModelText(), before);
        QCOMPARE(other.windowTitle(), u"Přehled objednávek"_s);
        QCOMPARE(other.PageIndex(), 0);

        // An opened report exports like a fresh one.
        {
            TDialogScript script;
            script.ExpectFile(u"Uložit jako PDF"_s, dir.filePath(u"znovu.pdf"_s));
            other.Action(u"Uložit jako PDF"_s)->trigger();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QFile pdf(dir.filePath(u"znovu.pdf"_s));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(4) == "%PDF");
    }

    void linesWithoutAPrinterOpenThePreview()
    {
        // No printer at that index: the receipt's lines open in the program's one preview.
        QString title;
        QString model;
        QTimer::singleShot(0, [&] {
            auto *preview = qobject_cast<TPreviewForm *>(QApplication::activeModalWidget());
            if (!preview)
                return;
            title = preview->windowTitle();
            model = preview->Report().ModelText();
            preview->reject();
        });
        QVERIFY(!PrintOrPreviewLines(u"Účtenka"_s, {u"Oběd 1 ks"_s, u"Celkem 35,00 Kč"_s}, 9999));
        QCOMPARE(title, u"Účtenka"_s);
        QVERIFY2(model.contains(u"|Oběd 1 ks|"_s) && model.contains(u"|Celkem 35,00 Kč|"_s),
                 qPrintable(model));
    }

    void foreignFileIsRefused()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"cizi.qrp"_s);
        QFile foreign(file);
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write("QRPD this is another program's report");
        foreign.close();
        TPreviewForm form(Report(), Texts());
        const QString before = form.Report().ModelText();
        TDialogScript script;
        script.ExpectFile(u"Otevřít"_s, file);
        script.Expect(u"Soubor %1 není uložená sestava tohoto programu."_s.arg(file), u"Ok"_s);
        form.Action(u"Otevřít"_s)->trigger();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(form.Report().ModelText(), before);
    }
};

QTEST_MAIN(TstPreviewForm)
#include "tst_previewform.moc"

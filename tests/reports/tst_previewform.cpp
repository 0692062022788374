/*
 * Drives TPreviewForm, the report preview window, with keys, wheel and mouse events, and also
 * through its actions and its page and search fields. The tests check the page index, the zoom and
 * the status panel texts. Report builds a three-page orders overview from 200 generated rows with
 * TReportEngine. Texts supplies the period and print time that both the report and the form are
 * given. InkHeight measures text on the grabbed sheet, so scaling can be checked in pixels.
 * Saving, opening and PDF export go through TDialogScript, which answers the file choosers and
 * message boxes.
 */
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
#include <QLineEdit>
#include <QSpinBox>
#include <QWheelEvent>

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
    // The 200 rows spread over days 1 to 31 of March, with piece counts cycling 1, 2, 3. For
    // example, row 45 falls on 15 March with 1 + 45 % 3 = 1 piece. Each name carries its row
    // number, so a search can pick out single rows.
    for (int i = 0; i < 200; ++i)
        set.rows << QVector<QVariant>{QDate(2024, 3, 1 + i % 31), u"Řezníček Čeněk %1"_s.arg(i),
                                      u"Oběd"_s, 1 + i % 3};
    // The tests rely on these rows filling exactly three pages.
    return TReportEngine::Build(TqrPrehledObj(), {{u"PrehlObj"_s, set}}, Texts());
}

// The height in pixels of the ink within the page's rectangle (tenths of a millimetre) on the
// preview's sheet at its zoom.
int InkHeight(TPreviewForm &form, const QRect &area)
{
    const QImage sheet = form.PageView()->widget()->grab().toImage();
    // Converts tenths of a millimetre to sheet pixels, since there are 254 tenths to the inch. At
    // 100 % and 96 dpi, the unit is about 0.378, so a band 60 tenths high spans 22 pixels.
    const double unit = form.Zoom() / 100.0 * form.PageView()->widget()->logicalDpiX() / 254.0;
    const QRect pixels(int(area.x() * unit), int(area.y() * unit), int(area.width() * unit),
                       int(area.height() * unit));
    int top = -1;
    int bottom = -1;
    // Rows are scanned top to bottom, and each row stops at its first dark pixel. The first and
    // last rows with ink bound the height, so blank gaps inside letters still count toward it.
    for (int y = pixels.top(); y <= pixels.bottom() && y < sheet.height(); ++y)
        for (int x = pixels.left(); x <= pixels.right() && x < sheet.width(); ++x)
            if (qGray(sheet.pixel(x, y)) < 128) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
    // An area with no dark pixel gives 0.
    return top < 0 ? 0 : bottom - top + 1;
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
        // The panels pair labels with values: the page count, the zoom and the preview-building
        // progress.
        QCOMPARE(form.PanelTexts(),
                 (QStringList{u"Počet stran :"_s, u"1 / 3"_s, u"Zobrazení :"_s, u"100 %"_s,
                              u"Vytváření náhledu :"_s, u"100%"_s}));
        const QString shot = QDir::currentPath() + u"/preview.png"_s;
        QVERIFY(form.grab().save(shot));

        // PageDown moves one page. End jumps to the last page, and PageDown there stays put at
        // index 2.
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
        // Keypad plus goes one zoom step up, here from 100 to 125.
        QTest::keyClick(&form, Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(form.PanelTexts().at(3), u"125 %"_s);
        // Thirty presses are more than enough to reach the upper bound of 400, and thirty minus
        // presses reach the lower bound of 20.
        for (int i = 0; i < 30; ++i)
            QTest::keyClick(&form, Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(form.Zoom(), 400);
        for (int i = 0; i < 30; ++i)
            QTest::keyClick(&form, Qt::Key_Minus, Qt::KeypadModifier);
        QCOMPARE(form.Zoom(), 20);
        form.SetZoom(100);

        // The wheel scrolls by 50 pixels a step.
        QScrollBar *bar = form.PageView()->verticalScrollBar();
        // The page must be taller than the view by more than the 160 pixels scrolled below.
        QVERIFY(bar->maximum() > 200);
        bar->setValue(0);
        // An angle delta of -240 is two notches of 120 downward. At 50 pixels a notch, the bar
        // moves from 0 to 100.
        QWheelEvent wheel(QPointF(100, 100), QPointF(100, 100), {}, QPoint(0, -240), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(form.PageView()->viewport(), &wheel);
        QCOMPARE(bar->value(), 100);
        // Dragging with the left button moves the page with the mouse.
        QWidget *sheet = form.PageView()->widget();
        QTest::mousePress(sheet, Qt::LeftButton, {}, QPoint(300, 400));
        // The move carries the left button among the held buttons and NoButton as its cause, as a
        // real drag does. Pressing at y 400 and moving to 340 pulls the page 60 pixels up, so the
        // bar goes from 100 to 160.
        QMouseEvent move(QEvent::MouseMove, QPointF(300, 340), sheet->mapToGlobal(QPointF(300, 340)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(sheet, &move);
        QTest::mouseRelease(sheet, Qt::LeftButton, {}, QPoint(300, 340));
        QCOMPARE(bar->value(), 160);

        // Escape closes the dialog as rejected.
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }

    // The texts grow with the zoom as the page does: the title's ink at 50 and 200 % is half
    // and twice its height at 100 %.
    void zoomScalesTheText_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::newRow("50 %") << 50;
        QTest::newRow("200 %") << 200;
    }
    void zoomScalesTheText()
    {
        QFETCH(int, zoom);
        TPreviewForm form(Report(), Texts());
        form.resize(1024, 768);
        // The title's line, left of the period.
        const QRect title(100, 100, 1400, 60);
        form.SetZoom(100);
        const int atHundred = InkHeight(form, title);
        // At least 8 pixels of ink at 100 %, so the comparison below is made on real text and not
        // on noise.
        QVERIFY2(atHundred >= 8, qPrintable(QString::number(atHundred)));
        form.SetZoom(zoom);
        const int zoomed = InkHeight(form, title);
        const double expected = atHundred * zoom / 100.0;
        // The tolerance is 15 % of the expected height or 2 pixels, whichever is larger. With 20
        // pixels at 100 %, the expected height at 50 % is 10, so 8 to 12 pass.
        QVERIFY2(std::abs(zoomed - expected) <= std::max(2.0, expected * 0.15),
                 qPrintable(u"%1 px at %2 %, %3 at 100 %"_s.arg(zoomed).arg(zoom).arg(atHundred)));
    }

    // A report across opens in its whole width: the period at its right edge is in sight.
    void landscapeOpensInItsWidth()
    {
        TReportDefinition across = TqrPrehledObj();
        across.landscape = true;
        TPreviewForm form(TReportEngine::Build(across, {}, Texts()), Texts());
        form.resize(1024, 768);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The form picked a zoom under 100 % so that the wide page fits the view.
        QVERIFY(form.Zoom() < 100);
        QVERIFY(form.PageView()->widget()->width() <= form.PageView()->viewport()->width());
        QVERIFY(form.grab().save(QDir::currentPath() + u"/preview_landscape.png"_s));
    }

    // The steps pass the sizes a reader asks for; a size between them (fit to the width) goes
    // to the next step in the direction asked.
    void zoomSteps_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("to");
        // These rows show steps at 20, 50, 75, 100, 125, 150, 200 and 400. A value of 137 is not a
        // step, so it goes to 150 upward and to 125 downward.
        QTest::newRow("up from the page's own") << 100 << 1 << 125;
        QTest::newRow("up to twice") << 150 << 1 << 200;
        QTest::newRow("down to half") << 75 << -1 << 50;
        QTest::newRow("down from the page's own") << 100 << -2 << 50;
        QTest::newRow("between the steps, up") << 137 << 1 << 150;
        QTest::newRow("between the steps, down") << 137 << -1 << 125;
        QTest::newRow("at the top") << 400 << 1 << 400;
        QTest::newRow("at the bottom") << 20 << -1 << 20;
    }
    void zoomSteps()
    {
        QFETCH(int, from);
        QFETCH(int, steps);
        QFETCH(int, to);
        QCOMPARE(TPreviewForm::NextZoom(from, steps), to);
    }

    void zoomPageFieldAndSearch()
    {
        TPreviewForm form(Report(), Texts());
        form.resize(1024, 768);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Action(u"Přizpůsobit šířce"_s)->trigger();
        // The fit-to-width action sets exactly the width zoom the page view computes.
        QCOMPARE(form.Zoom(), form.PageView()->PageWidthZoom());
        form.Action(u"Celá stránka"_s)->trigger();
        const int whole = form.Zoom();
        // Fitting the whole page needs a smaller zoom than fitting the width, and the sheet then
        // fits the view's height.
        QVERIFY(whole < form.PageView()->PageWidthZoom());
        QVERIFY(form.PageView()->widget()->height() <= form.PageView()->viewport()->height());
        // Ctrl with the wheel zooms; the wheel alone scrolls.
        QWheelEvent up(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, 120), Qt::NoButton,
                       Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(form.PageView()->viewport(), &up);
        QCOMPARE(form.Zoom(), TPreviewForm::NextZoom(whole, 1));
        QVERIFY(form.Zoom() > whole);
        QTest::keyClick(&form, Qt::Key_Minus, Qt::ControlModifier);
        // The whole-page zoom can lie between steps, so one step up and one step down need not
        // bring it back. The expected value is therefore derived through NextZoom and not compared
        // with whole.
        QCOMPARE(form.Zoom(), TPreviewForm::NextZoom(TPreviewForm::NextZoom(whole, 1), -1));
        QVERIFY(form.Zoom() < TPreviewForm::NextZoom(whole, 1));

        // The page field counts from 1, while PageIndex counts from 0.
        form.PageField()->setValue(3);
        QCOMPARE(form.PageIndex(), 2);
        form.ShowPage(0);
        QCOMPARE(form.PageField()->value(), 1);

        QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(form.SearchField()->hasFocus());
        // The lower-case text finds "Řezníček Čeněk 150", so the search ignores case.
        form.SearchField()->setText(u"čeněk 150"_s);
        QTest::keyClick(form.SearchField(), Qt::Key_Return);
        const int found = form.PageIndex();
        // Row 150 of 200 lies past the first page.
        QVERIFY(found > 0);
        bool onPage = false;
        for (const TPageItem &item : form.Report().pages.at(found).items)
            onPage = onPage || item.text == u"Řezníček Čeněk 150"_s;
        QVERIFY(onPage);
        form.SetZoom(100);
        QVERIFY(form.grab().save(QDir::currentPath() + u"/preview_search.png"_s));
        // "Čeněk 19" is in 11 names: next goes forward through them and round to the first.
        form.SearchField()->setText(u"Čeněk 19"_s);
        QVERIFY(form.FindText());
        const int first = form.PageIndex();
        for (int i = 0; i < 10; ++i)
            QVERIFY(form.FindText());
        // Several matches can share a page, so the index only has to not go back.
        QVERIFY(form.PageIndex() >= first);
        QVERIFY(form.FindText()); // wraps round to the first
        QCOMPARE(form.PageIndex(), first);
        QVERIFY(form.FindText(false));
        form.SearchField()->setText(u"Nikdo"_s);
        // A text found nowhere makes FindText return false.
        QVERIFY(!form.FindText());
    }

    void saveAndOpenGiveTheSameModel()
    {
        QTemporaryDir dir;
        // Given without an extension; the save adds ".qrp", as the check below shows.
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

        // An empty form, so everything compared afterwards comes from the opened file.
        TPreviewForm other(TBuiltReport{}, TReportTexts{});
        {
            TDialogScript script;
            script.ExpectFile(u"Otevřít"_s, file + u".qrp"_s);
            other.Action(u"Otevřít"_s)->trigger();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        // The opened file restores the same model, the report's title, and the first page.
        QCOMPARE(other.Report().ModelText(), before);
        QCOMPARE(other.windowTitle(), u"Přehled objednávek"_s);
        QCOMPARE(other.PageIndex(), 0);

        // An opened report exports like a fresh one, written on a worker: meanwhile the window
        // turns its events, takes no input and says what it does.
        {
            TDialogScript script;
            script.ExpectFile(u"Uložit jako PDF"_s, dir.filePath(u"znovu.pdf"_s));
            QStringList panelsWhileWriting;
            bool disabledWhileWriting = false;
            // Fires while the PDF is written on the worker and the window's event loop keeps
            // turning.
            QTimer::singleShot(0, &other, [&] {
                panelsWhileWriting = other.PanelTexts();
                disabledWhileWriting = !other.isEnabled();
            });
            other.Action(u"Uložit jako PDF"_s)->trigger();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
            // The chooser offers the report's name, not an empty field.
            QCOMPARE(script.LastFileRequest().fileName, u"Přehled objednávek.pdf"_s);
            QVERIFY(disabledWhileWriting);
            // During writing, the fifth panel's label switches to saving. Afterwards it shows the
            // preview-building label and progress again.
            QCOMPARE(panelsWhileWriting.value(4), u"Ukládání :"_s);
            QVERIFY(other.isEnabled());
            QCOMPARE(other.PanelTexts().mid(4), (QStringList{u"Vytváření náhledu :"_s, u"100%"_s}));
        }
        QFile pdf(dir.filePath(u"znovu.pdf"_s));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // The written file begins with the PDF signature.
        QVERIFY(pdf.read(4) == "%PDF");
    }

    void linesWithoutAPrinterOpenThePreview()
    {
        // No printer at that index: the receipt's lines open in the program's one preview.
        QString title;
        QString model;
        // No receiver is given, so the timer fires on the next turn of an event loop, which is the
        // modal preview's own. Rejecting the preview lets PrintOrPreviewLines return.
        QTimer::singleShot(0, [&] {
            auto *preview = qobject_cast<TPreviewForm *>(QApplication::activeModalWidget());
            // Without a modal preview the title stays empty, and the comparison below fails.
            if (!preview)
                return;
            title = preview->windowTitle();
            model = preview->Report().ModelText();
            preview->reject();
        });
        // Index 9999 names no printer, so nothing is printed and the call returns false after
        // showing the preview.
        QVERIFY(!PrintOrPreviewLines(u"Účtenka"_s, {u"Oběd 1 ks"_s, u"Celkem 35,00 Kč"_s}, 9999));
        QCOMPARE(title, u"Účtenka"_s);
        // The model text holds each line between bars.
        QVERIFY2(model.contains(u"|Oběd 1 ks|"_s) && model.contains(u"|Celkem 35,00 Kč|"_s),
                 qPrintable(model));
    }

    void foreignFileIsRefused()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"cizi.qrp"_s);
        QFile foreign(file);
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        // The content starts like a saved report but is not one this program wrote.
        foreign.write("QRPD this is another program's report");
        foreign.close();
        TPreviewForm form(Report(), Texts());
        const QString before = form.Report().ModelText();
        TDialogScript script;
        script.ExpectFile(u"Otevřít"_s, file);
        script.Expect(u"Soubor %1 není uložená sestava tohoto programu."_s.arg(file), u"Ok"_s);
        form.Action(u"Otevřít"_s)->trigger();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // The refused file leaves the form's report unchanged.
        QCOMPARE(form.Report().ModelText(), before);
    }
};

QTEST_MAIN(TstPreviewForm)
#include "tst_previewform.moc"

/*
 * Exercises TStringGridX both through its look queries and on screen. FillOrderGrid builds a small
 * order grid with rules, titles and cells that most tests share. Each test then either asks the
 * grid what it would paint (PaintColor, CellLook, CellProps) or shows it, grabs a picture and
 * reads pixels back at cell rectangles worked out from the headers and the viewport. Background
 * samples are taken near a cell's top-left corner so centred text does not disturb them, and text
 * placement is measured from the bounding box of dark pixels. Tests that type or move the pointer
 * need the grid shown and exposed first, which Show waits for.
 */
#include "controls/GridColors.h"
#include "controls/TStringGridModel.h"
#include "controls/TStringGridX.h"

#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// The string grid on screen: the rules' looks as painted, the selection colours, where the text
// goes, typing into cells and a picture of the order grid.
class TstStringGridX : public QObject
{
    Q_OBJECT

    // A boarder's month as the order grid shows it: days down, courses across.
    static void FillOrderGrid(TStringGridX &grid)
    {
        // Four columns and six rows with one fixed of each leave three course columns and five day
        // rows, which matches the days and cells lists below.
        grid.SetColCount(4);
        grid.SetRowCount(6);
        grid.SetFixedCols(1);
        grid.SetFixedRows(1);
        // In each rule the fourth field b makes the text bold, and the last two letters set
        // horizontal and vertical placement. The tests below expect 12 in bold on aqua, 0 and x in
        // plain text on white, and * in bold on red.
        grid.SetGridRules({u"%N,clAqua,clBlack,b,c,c"_s, u"%S,clWhite,clBlack,,c,c"_s,
                           u"0,clWhite,clBlack,,c,c"_s, u"*,clRed,clBlack,b,c,c"_s});
        // orderGridShowsTheRuleLooks expects fixed cells painted as (255, 242, 85) from this
        // colour text.
        grid.SetFixedColor(*ColorFromText(u"$55F2FF"_s));
        grid.SetDefaultRowHeight(14);
        grid.SetGridCWidths({40, 25, 25, 25});
        // There is one title per column, and the empty one sits over the fixed day column.
        grid.SetTitles({QString(), u"Ob"_s, u"Ve"_s, u"Sv"_s});
        const QStringList days{u"1. po"_s, u"2. út"_s, u"3. st"_s, u"4. čt"_s, u"5. pá"_s};
        const QList<QStringList> cells{{u"12"_s, u"0"_s, u"*"_s},
                                       {u"x"_s, u"1"_s, u"0"_s},
                                       {u"0"_s, u"0"_s, u"2"_s},
                                       {u"*"_s, u"0"_s, u"0"_s},
                                       {u"1"_s, u"1"_s, u"0"_s}};
        // Column 0 holds the day label and columns 1 to 3 the course values, each shifted down one
        // row past the fixed title row.
        for (int r = 0; r < days.size(); ++r) {
            grid.SetCells(0, r + 1, days.at(r));
            for (int c = 0; c < 3; ++c)
                grid.SetCells(c + 1, r + 1, cells.at(r).at(c));
        }
        // This puts the current cell on the last course of the last day, which
        // orderGridShowsTheRuleLooks expects in selection navy.
        grid.SetCurrentCell(3, 5);
    }

    // The cell's rectangle in the grid's own coordinates, fixed cells included.
    static QRect CellRect(TStringGridX &grid, int col, int row)
    {
        // The headers are separate widgets, so a fixed cell's rectangle comes from a header
        // section in that header's viewport and is then shifted into grid coordinates.
        QHeaderView *top = grid.horizontalHeader();
        QHeaderView *left = grid.verticalHeader();
        // The corner cell spans the vertical header's width and the horizontal header's height.
        if (col < grid.FixedCols() && row < grid.FixedRows())
            return QRect(0, 0, left->width(), top->height());
        if (row < grid.FixedRows()) {
            // Header sections count from zero after the fixed columns. For example, column 1 with
            // one fixed column is section 0.
            const int logical = col - grid.FixedCols();
            const QRect r(top->sectionViewportPosition(logical), 0, top->sectionSize(logical),
                          top->height());
            return r.translated(top->viewport()->mapTo(&grid, QPoint(0, 0)));
        }
        if (col < grid.FixedCols()) {
            const int logical = row - grid.FixedRows();
            const QRect r(0, left->sectionViewportPosition(logical), left->width(),
                          left->sectionSize(logical));
            return r.translated(left->viewport()->mapTo(&grid, QPoint(0, 0)));
        }
        // Non-fixed cells go through the model's IndexOf and the view's visualRect, which gives
        // viewport coordinates.
        const QRect r = grid.visualRect(grid.Model()->IndexOf(col, row));
        return r.translated(grid.viewport()->mapTo(&grid, QPoint(0, 0)));
    }

    // The colour at the cell's top left, where centred text never reaches.
    static QColor Background(TStringGridX &grid, const QImage &image, int col, int row)
    {
        return image.pixelColor(CellRect(grid, col, row).topLeft() + QPoint(1, 1));
    }

    static void Show(TStringGridX &grid, const QSize &size)
    {
        // Resizing before showing fixes the size the pictures are taken at. Waiting for exposure
        // lets grab paint the real layout and lets key and mouse events reach the widget. A failed
        // QVERIFY here returns only from this helper, and the calling test carries on.
        grid.resize(size);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
    }

private slots:
    // The selected cell keeps its text readable: the black digits of the order grid turn light
    // on the navy of the selection.
    void selectedCellIsReadable()
    {
        TStringGridX grid;
        FillOrderGrid(grid);
        grid.SetCurrentCell(1, 1);
        Show(grid, QSize(200, 160));
        const QImage image = grid.grab().toImage();
        // Navy (0, 0, 128) is the colour the grid paints on its current cell.
        QCOMPARE(Background(grid, image, 1, 1), QColor(0, 0, 128));
        const QRect cell = CellRect(grid, 1, 1);
        // This counts pixels with lightness above 160. Black text on navy would leave none, so
        // more than three shows the digits were drawn light.
        int light = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                light += image.pixelColor(x, y).lightness() > 160 ? 1 : 0;
        QVERIFY2(light > 3, "no light text on the selected cell");
        // The grab is saved next to the test executable for a look by eye, and the save itself
        // must succeed.
        QVERIFY(grid.grab().save(QCoreApplication::applicationDirPath()
                                 + u"/stringgrid-selected.png"_s));
    }

    void readableTextColor_data()
    {
        QTest::addColumn<QColor>("wanted");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("painted");
        // In each row a dark colour on a dark background must flip to white, white on the light
        // header yellow must flip to black, and colours that are already readable must be kept.
        QTest::newRow("black on navy turns white")
            << QColor(Qt::black) << QColor(0, 0, 128) << QColor(Qt::white);
        QTest::newRow("black on aqua stays") << QColor(Qt::black) << QColor(0, 255, 255)
                                             << QColor(Qt::black);
        QTest::newRow("black on red stays") << QColor(Qt::black) << QColor(255, 0, 0)
                                            << QColor(Qt::black);
        QTest::newRow("white on yellow turns black")
            << QColor(Qt::white) << QColor(255, 242, 85) << QColor(Qt::black);
        QTest::newRow("red on white stays") << QColor(Qt::red) << QColor(Qt::white)
                                            << QColor(Qt::red);
    }

    void readableTextColor()
    {
        QFETCH(QColor, wanted);
        QFETCH(QColor, background);
        QFETCH(QColor, painted);
        QCOMPARE(ReadableTextColor(wanted, background), painted);
    }

    void orderGridShowsTheRuleLooks_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("bold");
        const QColor aqua(0, 255, 255);
        const QColor white(255, 255, 255);
        const QColor red(255, 0, 0);
        const QColor header(255, 242, 85);
        // These rows name cells of FillOrderGrid. The first four show each rule's background and
        // weight, and row 0 and column 0 are fixed cells in the header colour.
        QTest::newRow("12 bold on aqua") << 1 << 1 << aqua << true;
        QTest::newRow("0 plain on white") << 2 << 1 << white << false;
        QTest::newRow("* bold on red") << 3 << 1 << red << true;
        QTest::newRow("x plain on white") << 1 << 2 << white << false;
        // (3, 5) holds 0, so its font stays plain while the selection replaces the rule's white
        // background with navy.
        QTest::newRow("selected cell") << 3 << 5 << QColor(0, 0, 128) << false;
        QTest::newRow("course title") << 2 << 0 << header << false;
        QTest::newRow("day") << 0 << 3 << header << false;
        QTest::newRow("corner") << 0 << 0 << header << false;
    }

    void orderGridShowsTheRuleLooks()
    {
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(QColor, color);
        QFETCH(bool, bold);
        TStringGridX grid;
        FillOrderGrid(grid);
        Show(grid, QSize(200, 160));
        const QImage image = grid.grab().toImage();
        QCOMPARE(Background(grid, image, col, row), color);
        // Weight and alignment are read from CellLook rather than from pixels. Every rule in
        // FillOrderGrid ends in c,c, and each cell here, fixed ones included, is expected centred.
        QCOMPARE(grid.CellLook(col, row).Font.FontStyle.testFlag(TFontStyle::Bold), bold);
        QCOMPARE(grid.CellLook(col, row).Alignment, TCellAlignment::Center);
    }

    void selectionColoursItsRowAndColumn()
    {
        TStringGridX grid;
        for (int r = 1; r < 5; ++r) {
            for (int c = 1; c < 5; ++c)
                grid.SetCells(c, r, u"x"_s);
        }
        const QColor lime(0, 255, 0);
        const QColor fixed(240, 240, 240);
        // With stColor, the current cell's row and column are painted lime. With stInvColor on the
        // titles, the fixed cells in that row and column are inverted: the fixed grey (240, 240,
        // 240) becomes 255 − 240 = 15 per channel.
        grid.SetSelColRows({TSelType::stColor, lime, 0});
        grid.SetSelTitles({TSelType::stInvColor, Qt::black, 0});
        grid.SetSelColor(QColor(128, 0, 0));
        grid.SetCurrentCell(2, 2);
        // The current cell takes SelColor. (3, 2) shares its row and (2, 4) its column, so both
        // take lime, while (3, 3) shares neither and keeps the white default.
        QCOMPARE(grid.PaintColor(2, 2), QColor(128, 0, 0));
        QCOMPARE(grid.PaintColor(3, 2), lime);
        QCOMPARE(grid.PaintColor(2, 4), lime);
        QCOMPARE(grid.PaintColor(3, 3), QColor(Qt::white));
        QCOMPARE(grid.PaintColor(2, 0), QColor(15, 15, 15));
        QCOMPARE(grid.PaintColor(0, 2), QColor(15, 15, 15));
        // (0, 3) is a row header outside the current row, so it keeps the fixed grey.
        QCOMPARE(grid.PaintColor(0, 3), fixed);

        // The pixel checks repeat PaintColor's answers on screen.
        Show(grid, QSize(360, 160));
        QImage image = grid.grab().toImage();
        QCOMPARE(Background(grid, image, 3, 2), lime);
        QCOMPARE(Background(grid, image, 2, 0), QColor(15, 15, 15));
        // Selecting another cell repaints the whole grid.
        grid.SetCurrentCell(3, 3);
        image = grid.grab().toImage();
        // After the move to (3, 3), (3, 2) stays lime because column 3 is now the current column,
        // while title (2, 0) drops back to grey.
        QCOMPARE(Background(grid, image, 2, 2), QColor(Qt::white));
        QCOMPARE(Background(grid, image, 3, 2), lime);
        QCOMPARE(Background(grid, image, 2, 0), fixed);
    }

    void textPlacement_data()
    {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<Qt::Alignment>("expected");
        // The letters fill the rule's last two fields. Empty fields give left placement
        // horizontally and centred placement vertically.
        QTest::newRow("left, centre") << u",,"_s << (Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("centre, centre") << u"c,c"_s << (Qt::AlignHCenter | Qt::AlignVCenter);
        QTest::newRow("right, top") << u"r,t"_s << (Qt::AlignRight | Qt::AlignTop);
        QTest::newRow("centre, bottom") << u"c,b"_s << (Qt::AlignHCenter | Qt::AlignBottom);
    }

    void textPlacement()
    {
        QFETCH(QString, letters);
        QFETCH(Qt::Alignment, expected);
        TStringGridX grid;
        grid.SetGridRules({u"%*,clWhite,clBlack,,"_s + letters});
        // Cells of 120 by 44 leave the short text clearly apart from the cell's centre when it is
        // aligned to a side.
        grid.SetDefaultColWidth(120);
        grid.SetDefaultRowHeight(44);
        grid.SetCells(1, 1, u"WW"_s);
        // Moving the current cell off (1, 1) keeps the navy selection and its light text out of
        // the measured cell.
        grid.SetCurrentCell(2, 2);
        Show(grid, QSize(400, 200));
        const QImage image = grid.grab().toImage();
        const QRect cell = CellRect(grid, 1, 1);
        // Dark pixels (lightness under 128) are joined into one bounding box. Uniting a null QRect
        // with a pixel gives that pixel, so the box grows from the first hit.
        QRect ink;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                if (image.pixelColor(x, y).lightness() < 128)
                    ink |= QRect(x, y, 1, 1);
            }
        }
        // An invalid box means no text was painted at all.
        QVERIFY(ink.isValid());
        const int toLeft = ink.left() - cell.left();
        const int toRight = cell.right() - ink.right();
        const int toTop = ink.top() - cell.top();
        const int toBottom = cell.bottom() - ink.bottom();
        // Near-side margins must be within 5 px horizontally and 8 px vertically, and centred text
        // must have margins balanced within 3 and 6 px.
        if (expected & Qt::AlignLeft)
            QVERIFY2(toLeft <= 5, qPrintable(QString::number(toLeft)));
        if (expected & Qt::AlignRight)
            QVERIFY2(toRight <= 5, qPrintable(QString::number(toRight)));
        if (expected & Qt::AlignHCenter)
            QVERIFY2(qAbs(toLeft - toRight) <= 3, qPrintable(u"%1 %2"_s.arg(toLeft).arg(toRight)));
        if (expected & Qt::AlignTop)
            QVERIFY2(toTop <= 8, qPrintable(QString::number(toTop)));
        if (expected & Qt::AlignBottom)
            QVERIFY2(toBottom <= 8, qPrintable(QString::number(toBottom)));
        if (expected & Qt::AlignVCenter)
            QVERIFY2(qAbs(toTop - toBottom) <= 6, qPrintable(u"%1 %2"_s.arg(toTop).arg(toBottom)));
    }

    void typingRecordsTheCell()
    {
        TStringGridX grid;
        FillOrderGrid(grid);
        // Editing must be on for a key to open an editor. ArrowKeysLeaveEditor makes Right close
        // the editor, as checked below.
        grid.SetEditing(true);
        grid.SetArrowKeysLeaveEditor(true);
        Show(grid, QSize(200, 160));
        QSignalSpy edited(&grid, &TStringGridX::CellEdited);
        grid.SetCurrentCell(1, 2);
        // A digit typed on the current cell opens a QLineEdit child that starts with that digit.
        QTest::keyClick(&grid, Qt::Key_7);
        auto *editor = grid.findChild<QLineEdit *>();
        QVERIFY(editor);
        QCOMPARE(editor->text(), u"7"_s);
        // Right ends the editor and steps on instead of moving the caret.
        QTest::keyClick(editor, Qt::Key_Right);
        // Leaving with Right stores 7 in (1, 2) and moves to column 2 on the same row. It also
        // emits CellEdited once, with column, row and text.
        QCOMPARE(grid.Cells(1, 2), u"7"_s);
        QCOMPARE(grid.Col(), 2);
        QCOMPARE(grid.Row(), 2);
        QCOMPARE(edited.size(), 1);
        QCOMPARE(edited.at(0), (QVariantList{1, 2, u"7"_s}));
        // The 7 now takes the aqua look that the 12 has, so a cell's look follows its new text.
        QCOMPARE(grid.CellLook(1, 2).Color, QColor(0, 255, 255));

        // The closed editor goes at the next turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Only after deferred deletion is the old editor gone, so the next findChild cannot return
        // it.
        QVERIFY(!grid.findChild<QLineEdit *>());
        QTest::keyClick(&grid, '*');
        editor = grid.findChild<QLineEdit *>();
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        // Enter commits at the next turn of the event loop.
        QTRY_COMPARE(grid.Cells(2, 2), u"*"_s);
        QCOMPARE(grid.Col(), 2);
        // The * typed into (2, 2) now shows in the red rule colour.
        QCOMPARE(grid.CellLook(2, 2).Color, QColor(255, 0, 0));

        // With editing off, a key changes nothing and emits no further CellEdited, so the count
        // stays at two.
        grid.SetEditing(false);
        QTest::keyClick(&grid, Qt::Key_5);
        QCOMPARE(grid.Cells(2, 2), u"*"_s);
        QCOMPARE(edited.size(), 2);
    }

    void resizingKeepsCells()
    {
        TStringGridX grid;
        grid.SetColCount(1);
        grid.SetRowCount(1);
        // A 1 by 1 grid has no room for a fixed column, so FixedCols reads 0.
        QCOMPARE(grid.FixedCols(), 0);
        // New cells are expected later in (255, 251, 240) from this colour.
        grid.SetColor(*ColorFromText(u"clCream"_s));
        // Five titles are set while one column exists, and the fifth shows once the grid has five
        // columns.
        grid.SetTitles({u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s});
        grid.SetColCount(3);
        grid.SetRowCount(3);
        // The fixed row and column come back once the grid is big enough for them.
        QCOMPARE(grid.FixedCols(), 1);
        QCOMPARE(grid.FixedRows(), 1);
        // CellProps is read, changed and written back whole, so the cell's Text, InterInt1 and
        // Color all carry across the next resize.
        TCellProps props = grid.CellProps(1, 1);
        props.Text = u"5"_s;
        props.InterInt1 = 9;
        props.Color = Qt::green;
        grid.SetCellProps(1, 1, props);
        grid.SetColCount(5);
        QCOMPARE(grid.Cells(1, 1), u"5"_s);
        QCOMPARE(grid.CellProps(1, 1).InterInt1, 9);
        QCOMPARE(grid.CellProps(1, 1).Color, QColor(Qt::green));
        // Column 4 is new after growing to five columns and takes the grid colour set earlier.
        QCOMPARE(grid.CellProps(4, 1).Color, QColor(255, 251, 240));
        QCOMPARE(grid.Cells(4, 0), u"E"_s);
        // The model counts only the four non-fixed columns, so title E for grid column 4 is model
        // header section 3.
        QCOMPARE(grid.Model()->columnCount(), 4);
        QCOMPARE(grid.Model()->headerData(3, Qt::Horizontal).toString(), u"E"_s);
    }

    void pointerSelectsWithoutAClick()
    {
        // The import preview's shape: a heading row and no fixed column.
        TStringGridX grid;
        // With no fixed column the vertical header is hidden, while the default fixed row stays.
        grid.SetFixedCols(0);
        grid.SetMouseMoveSelect(true);
        Show(grid, QSize(360, 160));
        QCOMPARE(grid.FixedRows(), 1);
        QVERIFY(grid.verticalHeader()->isHidden());
        // A move with no button pressed selects the cell under the pointer, and QTRY_COMPARE waits
        // for that.
        QTest::mouseMove(grid.viewport(), grid.visualRect(grid.Model()->IndexOf(2, 3)).center());
        QTRY_COMPARE(grid.Col(), 2);
        QCOMPARE(grid.Row(), 3);
        // Once this is off, moving over (1, 1) and waiting 20 ms leaves the current column at 2.
        grid.SetMouseMoveSelect(false);
        QTest::mouseMove(grid.viewport(), grid.visualRect(grid.Model()->IndexOf(1, 1)).center());
        QTest::qWait(20);
        QCOMPARE(grid.Col(), 2);
    }

    void savesAPictureOfTheOrderGrid()
    {
        TStringGridX grid;
        FillOrderGrid(grid);
        // The picture shows the current row and column marked with stTranspColor in navy.
        grid.SetSelColRows({TSelType::stTranspColor, QColor(0, 0, 128), 80});
        Show(grid, QSize(140, 120));
        // The picture is saved in the working directory and its path is logged. Reading it back
        // checks that it has the grid's full size.
        const QString path = QDir::current().absoluteFilePath(u"stringgridx.png"_s);
        QVERIFY(grid.grab().save(path));
        qInfo("Order grid picture: %s", qPrintable(path));
        QCOMPARE(QImage(path).size(), grid.size());
    }
};

// QTEST_MAIN creates a full QApplication, which the widget tests need.
QTEST_MAIN(TstStringGridX)
#include "tst_stringgridx.moc"

/*
 * Checks DecideCellLook, which picks a data-grid cell's background, text colour and boldness from
 * five place flags and a set of grid colours. Each row of look_data fixes the flags, two colour
 * switches and the expected look, and look builds the colours with Colors and compares all three
 * outputs. A current cell while a search is typed beats every other flag, a flag keeps its colour
 * on an odd row, and the current row's colour is used instead of the alternate one.
 */
#include "controls/TDBGridCellLook.h"

#include <QTest>

// The colour of a data-grid cell from where it stands, without a window.
class TstGridCellLook : public QObject
{
    Q_OBJECT

private:
    // Every colour here differs from the others, so each expected result points to the one slot it
    // came from; only the two switches change between rows.
    static TDBGridColors Colors(bool colorSelected, bool colorRow)
    {
        return {Qt::white, Qt::darkGray, Qt::blue, Qt::white, Qt::green, Qt::cyan,
                QColor(0x20, 0x40, 0x80), Qt::lightGray, QColor(0xEE, 0xEE, 0xEE), colorSelected,
                colorRow};
    }

private slots:
    void look_data()
    {
        QTest::addColumn<bool>("currentCell");
        QTest::addColumn<bool>("currentRow");
        QTest::addColumn<bool>("flagged");
        QTest::addColumn<bool>("finding");
        QTest::addColumn<bool>("oddRow");
        QTest::addColumn<bool>("colorSelected");
        QTest::addColumn<bool>("colorRow");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<bool>("bold");

        const QColor white(Qt::white);
        const QColor grey(Qt::darkGray);
        const QColor alternate(0xEE, 0xEE, 0xEE);
        // current cell, current row, flagged, finding, odd row, selection colour, row colour
        QTest::newRow("plain cell") << false << false << false << false << false << true << true
                                    << white << grey << false;
        QTest::newRow("second row: alternate colour")
            << false << false << false << false << true << true << true << alternate << grey << false;
        QTest::newRow("flagged second row keeps the flag colour")
            << false << false << true << false << true << true << true << QColor(Qt::green) << grey
            << false;
        // The row colour wins over the alternate colour that an odd row would otherwise get.
        QTest::newRow("rest of the current row, row colour on")
            << false << true << false << false << true << false << true << QColor(Qt::lightGray)
            << grey << false;
        // With the row colour off, the rest of the current row on an even row falls back to the
        // plain white background.
        QTest::newRow("rest of the current row, row colour off")
            << false << true << false << false << false << false << false << white << grey << false;
        QTest::newRow("current cell while typing a search beats all")
            << true << true << true << true << true << true << true << QColor(Qt::cyan)
            << QColor(Qt::black) << false;
        // Black on yellow appears nowhere in Colors, so DecideCellLook sets this look itself for
        // the current cell of a flagged row.
        QTest::newRow("current cell of a flagged row")
            << true << true << true << false << false << true << true << QColor(Qt::black)
            << QColor(Qt::yellow) << false;
        // The text is the selection colour inverted channel by channel: 0xFF-0x20=0xDF,
        // 0xFF-0x40=0xBF, 0xFF-0x80=0x7F.
        QTest::newRow("current cell, selection colour: inverted and bold")
            << true << true << false << false << true << true << false << QColor(0x20, 0x40, 0x80)
            << QColor(0xDF, 0xBF, 0x7F) << true;
        // With the selection colour off, the current cell takes the blue background and white text
        // straight from the colour set instead of an inverted colour.
        QTest::newRow("current cell, palette highlight")
            << true << true << false << false << false << false << true << QColor(Qt::blue) << white
            << false;
    }

    void look()
    {
        QFETCH(bool, currentCell);
        QFETCH(bool, currentRow);
        QFETCH(bool, flagged);
        QFETCH(bool, finding);
        QFETCH(bool, oddRow);
        QFETCH(bool, colorSelected);
        QFETCH(bool, colorRow);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        QFETCH(bool, bold);
        const TCellLook look = DecideCellLook({currentCell, currentRow, flagged, finding, oddRow},
                                              Colors(colorSelected, colorRow));
        QCOMPARE(look.background, background);
        QCOMPARE(look.text, text);
        QCOMPARE(look.bold, bold);
    }
};

// Runs under a core application with no GUI, so no window system is needed.
QTEST_GUILESS_MAIN(TstGridCellLook)
#include "tst_gridcelllook.moc"

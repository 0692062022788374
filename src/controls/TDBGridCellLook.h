#pragma once

#include <QColor>

// How a cell of the data grid is painted, decided from where it stands and the grid's colours,
// without a widget.
struct TCellLook
{
    QColor background;
    QColor text;
    bool bold = false;
    bool checkBox = false;
    bool checked = false;
};

struct TDBGridCellPlace
{
    bool currentCell = false;  // the cell with the focus
    bool currentRow = false;   // a cell of the current record
    bool flagged = false;      // the row's colour field is true
    bool finding = false;      // find-as-you-type text is being typed
    bool oddRow = false;       // every second row, for alternate colouring
};

struct TDBGridColors
{
    QColor base;             // the grid's background
    QColor text;             // the palette's text
    QColor highlight;        // the palette's selection
    QColor highlightedText;
    QColor flaggedRow;       // RowColorBoolField rows
    QColor find;             // ColorFind
    QColor selected;         // ColorSel, with xdmoColorSel
    QColor row;              // ColorRow, with xdmoColorRow
    QColor alternate;        // the background of every second row; invalid: none
    bool colorSelected = false;
    bool colorRow = false;
};

// The current cell shows the find colour while typing, yellow on black on a flagged row, the
// selection colour (inverted text, bold) or the palette's highlight; the rest of the current row
// takes the row colour; flagged rows their own background.
TCellLook DecideCellLook(const TDBGridCellPlace &place, const TDBGridColors &colors);

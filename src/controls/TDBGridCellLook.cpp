/*
 * Decides a data grid cell's background, text colour and boldness from its place, with no widget
 * involved; the check box members stay false here and are set by the grid.
 */
#include "TDBGridCellLook.h"

#include "base/ColorRoutines.h"

TCellLook DecideCellLook(const TDBGridCellPlace &place, const TDBGridColors &colors)
{
    TCellLook look;
    // A flagged row's colour beats the alternate colour, which applies only when it is valid.
    look.background = place.flagged                              ? colors.flaggedRow
                      : place.oddRow && colors.alternate.isValid() ? colors.alternate
                                                                   : colors.base;
    look.text = colors.text;
    if (place.currentCell) {
        if (place.finding) {
            look.background = colors.find;
            look.text = Qt::black;
        } else if (place.flagged) {
            look.background = Qt::black;
            look.text = Qt::yellow;
        } else if (colors.colorSelected) {
            look.background = colors.selected;
            look.text = InvertColor(colors.selected);
            look.bold = true;
        } else {
            look.background = colors.highlight;
            look.text = colors.highlightedText;
        }
    } else if (place.currentRow && colors.colorRow) {
        look.background = colors.row;
    }
    return look;
}

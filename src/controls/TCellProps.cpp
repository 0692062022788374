/*
 * Chooses how a cell in the selected cell's row or column is coloured: kept, replaced, inverted or
 * blended with the option's colour, with some kinds treating cells still in the grid's colour
 * apart from those with their own.
 */
#include "TCellProps.h"

#include "base/ColorRoutines.h"

QColor SelectionColor(const TSelOpt &option, const QColor &cellColor, const QColor &gridColor)
{
    const bool unchanged = cellColor.rgb() == gridColor.rgb();
    switch (option.SelType) {
    case TSelType::stNone:
        return cellColor;
    case TSelType::stColor:
        return option.Color;
    case TSelType::stColorNoChange:
        return unchanged ? option.Color : cellColor;
    case TSelType::stInvColor:
        return InvertColor(cellColor);
    case TSelType::stInvOnChange:
        return unchanged ? option.Color : InvertColor(cellColor);
    case TSelType::stTranspColor: {
        // Truncated per component; all terms are non-negative, so integer division truncates.
        const int t = qBound(0, option.Transparency, 100);
        // Example: Transparency 25, cell red 200, option red 0 gives (200·25 + 0·75)/100 = 50.
        auto mix = [t](int cell, int own) { return (cell * t + own * (100 - t)) / 100; };
        return QColor(mix(cellColor.red(), option.Color.red()),
                      mix(cellColor.green(), option.Color.green()),
                      mix(cellColor.blue(), option.Color.blue()));
    }
    }
    return cellColor;
}

#pragma once

#include <QColor>
#include <QFlags>
#include <QString>

// What the string grid keeps for each of its cells, and the selection options that colour the
// selected cell's row and column.

enum class TCellAlignment { Left, Right, Center };
enum class TCellLayout { Top, Center, Bottom };

enum class TFontStyle { Bold = 0x1, Italic = 0x2, Underline = 0x4, StrikeOut = 0x8 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

struct TCellFont
{
    TFontStyles FontStyle;
    QColor FontColor = Qt::black;
};

struct TCellProps
{
    TCellAlignment Alignment = TCellAlignment::Center;
    QColor Color = Qt::white;
    TCellFont Font;
    TCellLayout Layout = TCellLayout::Center;
    QString Text;
    QString Hint; // shown when the pointer rests on the cell
    quint8 InterValue1 = 0;
    quint8 InterValue2 = 0;
    quint8 InterValue3 = 0;
    int InterInt1 = 0;
};

enum class TSelType { stNone, stColor, stColorNoChange, stInvColor, stInvOnChange, stTranspColor };

struct TSelOpt
{
    TSelType SelType = TSelType::stNone;
    QColor Color = QColor(0, 0, 128);
    int Transparency = 0; // percent of the cell's own colour kept by stTranspColor
};

// The colour a cell in the selected cell's row or column is painted with, from its own colour
// and the colour of the grid (or of the fixed cells, for those).
QColor SelectionColor(const TSelOpt &option, const QColor &cellColor, const QColor &gridColor);

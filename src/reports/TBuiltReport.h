#pragma once

#include <QDate>
#include <QString>
#include <QVector>

// A report laid out once: the pages as positioned items in tenths of a millimetre, which every
// output paints alike, and the printed bands as typed rows for the spreadsheet and the export.

// Shrunk and ShrunkBold: the smallest size a text too wide for its cell is printed at.
enum class TFontRole { Normal, Bold, Header, Small, Title, Shrunk, ShrunkBold };

struct TPageItem
{
    // QrCode: `text` drawn as a QR code in the square of the item's width.
    enum Kind { Text, Line, Frame, QrCode };
    Kind kind = Text;
    int x = 0;
    int y = 0;
    int w = 0; // a text's clip width; a line's extent
    int h = 0;
    TFontRole role = TFontRole::Normal;
    // Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter.
    int align = 0;
    QString text;
    // A text that may run past its width. The engine lays out none; kept so that saved reports
    // of earlier versions still read.
    bool clip = true;
};

struct TReportPage
{
    QVector<TPageItem> items;
};

struct TSheetCell
{
    enum Type { Empty, Text, Number, Date };
    Type type = Empty;
    QString text;
    qint64 units = 0; // a number in units of its decimals
    int decimals = 0;
    QString numberFormat; // the spreadsheet's format code
    QDate date;

    double Value() const;
};

struct TSheetRow
{
    // A part starts with its Heading row. Note: the text printed under a detail row.
    enum Kind { Heading, Group, Detail, Total, Note };
    Kind kind = Detail;
    QVector<TSheetCell> cells;
    // A group's header and footer: its depth (0 the outermost); -1 for every other row, a
    // part's own totals included.
    int level = -1;
};

struct TBuiltReport
{
    // A4 upright.
    static constexpr int PageWidth = 2100;
    static constexpr int PageHeight = 2970;

    QString title;
    // The name a saved copy is offered under, without its suffix; empty: the title's.
    QString fileName;
    bool landscape = false;
    QVector<TReportPage> pages;
    // The width of each sheet column in millimetres, and the sheet's rows.
    QVector<double> sheetWidths;
    QVector<TSheetRow> sheetRows;

    // One line per item ("text x y w h role align |text|"), pages headed "page N": what the
    // pages hold, as text to compare.
    QString ModelText() const;
    // The name offered for a saved copy with the suffix (".pdf"): the file name or the title,
    // without the characters a file name cannot hold.
    QString SuggestedFileName(const QString &suffix) const;
    // The sheet's size as laid out, in tenths of a millimetre.
    int Width() const { return landscape ? PageHeight : PageWidth; }
    int Height() const { return landscape ? PageWidth : PageHeight; }
};

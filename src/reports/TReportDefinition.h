#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// A printed report described as plain data: the page frame, and the parts that each print one
// data set with its column headings, groups, detail rows and totals. The engine lays it out;
// nothing here paints.

enum class TColumnType { Text, Whole, Decimal, Date };
enum class TColumnAlign { Left, Right, Center };
enum class TTotalKind { None, Sum, Count };

struct TReportColumn
{
    QString heading;
    // A heading over this column and the next `spanCount` - 1 (two heading rows: their own
    // headings stand under it).
    QString spanHeading;
    int spanCount = 1;
    QString field;
    TColumnType type = TColumnType::Text;
    // "0", "0.00", "0.0000", "0.00 Kč", "0 %", "(0)", "d.M.yyyy"; "#,##0.00": thousands set
    // apart; empty: the type's plain form.
    QString format;
    TColumnAlign align = TColumnAlign::Left;
    double widthMm = 20;
    // Which line of a row of several lines the column stands on.
    int line = 0;
    // Printed (and added to the totals) only on the first row of a run of rows with the same
    // value of this field.
    QString repeatKey;
    TTotalKind total = TTotalKind::None;
};

struct TReportGroup
{
    QStringList keyFields;
    // Only the first characters of the key count (0: all of it).
    int keyChars = 0;
    // The header line prints the key fields' texts joined by `headerSeparator`.
    QString headerSeparator = QStringLiteral(" ");
    // The footer prints this label with the group's totals; empty: no footer.
    QString footerLabel;
    bool newPage = false;
};

// Positioned items: a form-like part (a receipt, a document) prints, for each row of its data
// set, one band with labels, fields, lines and frames at fixed places instead of columns.
struct TReportItem
{
    // QrCode: the field's text (or the label's) as a QR code filling the square of (w, w).
    enum Kind { Label, Field, Line, Frame, QrCode };
    Kind kind = Label;
    // Millimetres from the band's top left. A line runs from (x, y) by (w, h); a text's height
    // of 0 is its font's line.
    double xMm = 0;
    double yMm = 0;
    double wMm = 40;
    double hMm = 0;
    QString text; // a label's text
    QString field; // a field's field of the data set
    TColumnType type = TColumnType::Text;
    QString format; // as a column's
    TColumnAlign align = TColumnAlign::Left;
    bool bold = false;
};

struct TReportPart
{
    QString dataSet;
    QString title;
    QVector<TReportColumn> columns;
    QVector<TReportGroup> groups;
    // A field holding a text of one or more lines printed under each row.
    QString memoField;
    // A frame line above a row that starts a run of its columns' repeat key.
    bool lineAboveRun = false;
    // The label of the totals after the part; empty: no totals line.
    QString summaryLabel;
    bool newPage = false;
    // A form-like part: these items instead of the columns, one band of `bandHeightMm` per row
    // of the data set (no data set named: the band once).
    QVector<TReportItem> items;
    double bandHeightMm = 0;
};

enum class THeaderKind { Standard, Own };
enum class TFooterKind { Standard, None };

struct TReportDefinition
{
    // The name the command tool knows the report by.
    QString name;
    QString title;
    // The name a saved copy is offered under, without its suffix ("Faktura_2026-001"); empty:
    // the title's.
    QString fileName;
    int pageColumns = 1;
    THeaderKind header = THeaderKind::Standard;
    bool showPeriod = true;
    bool showAddress = true;
    bool showFilter = true;
    TFooterKind footer = TFooterKind::Standard;
    // A4 across: for a form whose columns do not fit the portrait width even at the floor size.
    bool landscape = false;
    QVector<TReportPart> parts;
};

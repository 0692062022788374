/*
 * Lays a TReportDefinition out over named data sets, producing pages of positioned items and,
 * alongside them, a list of rows for a spreadsheet export. TReportEngine::Build lowercases the
 * data sets' names and hands them to TLayout, which is used once: Build makes the page header,
 * reserves the footer, opens the first page, lays each part and only then adds the footers,
 * because they print the page count. A part with items prints one positioned band per row; a part
 * with columns first sizes its columns, then places its title, headings, group headers, detail
 * rows and totals. Everything is placed through PlaceBand and PlaceLine, which move a cursor (m_y,
 * m_column) down one or two page columns. NewPage and NextColumn repeat the current part's
 * headings and its open groups' headers while m_part is set.
 */
#include "reports/TReportEngine.h"

#include "reports/TReportFonts.h"
#include "reports/TReportNumber.h"

#include <QDate>
#include <QTime>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A band is a list of lines printed together where they fit; each line's items stand at y 0 of
// the line and are moved to the line's place when it is printed.
struct TBandLine
{
    // How far the cursor moves down when the line is placed; items may reach below it.
    int height = 0;
    QVector<TPageItem> items;
};
using TBand = QVector<TBandLine>;

// A column's place in tenths of a millimetre, as the band items are.
struct TPlacedColumn
{
    int x = 0; // within the page column
    int w = 0;
};

// Holds the whole state of one build; its references must outlive it, which TReportEngine::Build
// ensures by building within one call.
class TLayout
{
public:
    // Line heights are cached once per role. Two page columns split the width left after the gap:
    // a content width of 1900 with a gap of 100 gives columns of 900.
    TLayout(const TReportDefinition &definition, const QHash<QString, TReportDataSet> &dataSets,
            const TReportTexts &texts, const std::function<void(int)> &progress)
        : m_def(definition), m_dataSets(dataSets), m_texts(texts), m_progress(progress)
    {
        // One height for each role, indexed by the role's numeric value, so the array's size must
        // cover every TFontRole.
        for (int r = 0; r < int(m_lineHeights.size()); ++r)
            m_lineHeights[r] = TReportFonts::LineHeight(TFontRole(r));
        m_report.landscape = definition.landscape;
        // Must follow the landscape setting, since the report's width depends on it.
        m_contentWidth = m_report.Width() - 2 * TReportEngine::Margin;
        m_columns = std::clamp(definition.pageColumns, 1, 2);
        m_columnWidth = m_columns == 1 ? m_contentWidth
                                       : (m_contentWidth - TReportEngine::ColumnGap) / 2;
    }

    TBuiltReport Build();

private:
    int LineHeight(TFontRole role) const { return m_lineHeights[int(role)]; }
    void MakeHeader();
    void MakeFooter();
    void NewPage();
    void NextColumn();
    // The height left in the current column above the footer's area.
    int Remaining() const { return m_bodyBottom - m_y; }
    void PlaceLine(const TBandLine &line);
    void PlaceBand(const TBand &band, int keepWithNext = 0);
    TBand HeadingsBand() const;
    void PlaceHeadings();
    void PlaceContinuedGroups();
    void LayPart(const TReportPart &part, int &rowsDone, int rowsTotal);

    QVector<TPlacedColumn> PlaceColumns(const TReportPart &part,
                                        const QVector<double> &needed) const;
    QVector<double> NeededWidths(const TReportPart &part, const TReportDataSet &data,
                                 const QVector<int> &fieldIndex,
                                 const QVector<TReportNumberFormat> &formats) const;
    TBandLine TextLine(TFontRole role, const QString &text, int x, int w) const;
    // The items of one cell, fitted to it (see FitText), and the height they take.
    QVector<TPageItem> Cell(const TReportColumn &column, const TPlacedColumn &place,
                            const QString &text, TFontRole role, int maxLines = 1) const;
    void AddCell(TBandLine &line, const TReportColumn &column, const TPlacedColumn &place,
                 const QString &text, TFontRole role, int maxLines = 1) const;
    void FitLooseTexts();
    TSheetCell SheetNumber(qint64 units, const TReportColumn &column) const;
    TBand TotalsBand(const QString &label, const TReportPart &part,
                     const QVector<qint64> &totals, TSheetRow &sheet) const;

    const TReportDefinition &m_def;
    const QHash<QString, TReportDataSet> &m_dataSets;
    const TReportTexts &m_texts;
    const std::function<void(int)> &m_progress;
    // Indexed by TFontRole's numeric value; filled in the constructor.
    std::array<int, 7> m_lineHeights{};

    TBuiltReport m_report;
    // Already in page coordinates; each new page starts with a copy of them.
    QVector<TPageItem> m_headerItems;
    int m_headerHeight = 0;
    int m_footerHeight = 0;
    int m_bodyTop = 0;
    int m_bodyBottom = 0;
    // Replaced in the constructor by the width of the chosen orientation.
    int m_contentWidth = TReportEngine::ContentWidth;
    int m_columns = 1;
    int m_columnWidth = 0;
    // The page column the cursor is in: 0, or 1 when the page has two.
    int m_column = 0;
    int m_y = 0;
    // True until a line is placed in the current column; a band that does not fit is placed in an
    // empty column anyway rather than moved again.
    bool m_columnEmpty = true;
    // Set while a part's columns are being laid, so that a break repeats its headings; null for
    // form-like parts and between parts.
    const TReportPart *m_part = nullptr;
    // The current part's column places, computed before m_part is set, as HeadingsBand reads both.
    QVector<TPlacedColumn> m_places;
    // The headers of the groups open at this point of the part, outermost first: a page or
    // column that starts inside them repeats them.
    QStringList m_openGroups;
};

// Maps the report's alignment to a Qt flag; the fallback covers values outside the enumeration.
int AlignOf(TColumnAlign align)
{
    switch (align) {
    case TColumnAlign::Left: return Qt::AlignLeft;
    case TColumnAlign::Right: return Qt::AlignRight;
    case TColumnAlign::Center: return Qt::AlignHCenter;
    }
    return Qt::AlignLeft;
}

// The number of decimals a column's format falls back to when it does not set them itself.
int DefaultDecimals(TColumnType type)
{
    return type == TColumnType::Decimal ? 2 : 0;
}

// Builds the spreadsheet's format code: grouped with two decimals and the suffix " Kč" gives
// #,##0.00" Kč"; the prefix "(" with the suffix ")" gives (0). No other prefix reaches the code.
QString NumberFormatCode(const TReportNumberFormat &format)
{
    QString code = format.grouped ? u"#,##0"_s : u"0"_s;
    if (format.decimals > 0)
        code += u'.' + QString(format.decimals, u'0');
    QString suffix = format.suffix;
    if (format.prefix == u"("_s && suffix == u")"_s)
        return u"("_s + code + u")"_s;
    if (!suffix.isEmpty())
        code += u"\""_s + suffix + u"\""_s;
    return code;
}

QString DateFormat(const TReportColumn &column)
{
    return column.format.isEmpty() ? u"d.M.yyyy"_s : column.format;
}

// Form-like parts: one band of positioned items for a row of the data set.
TBand ItemsBand(const TReportPart &part, const TReportDataSet &data, int row)
{
    // Millimetres to whole tenths: 12.34 mm becomes 123.
    auto tenths = [](double mm) { return int(std::lround(mm * 10)); };
    TBandLine line;
    // The band starts at its given height and grows below if an item reaches lower.
    line.height = tenths(part.bandHeightMm);
    for (const TReportItem &source : part.items) {
        TPageItem item;
        item.x = tenths(source.xMm);
        item.y = tenths(source.yMm);
        item.w = tenths(source.wMm);
        item.h = tenths(source.hMm);
        switch (source.kind) {
        case TReportItem::Line: item.kind = TPageItem::Line; break;
        case TReportItem::Frame: item.kind = TPageItem::Frame; break;
        case TReportItem::QrCode:
            item.kind = TPageItem::QrCode;
            // A QR code is square: its height is its width.
            item.h = item.w;
            item.text = source.field.isEmpty()
                            ? source.text
                            : data.Value(row, data.FieldIndex(source.field)).toString();
            break;
        case TReportItem::Label:
        case TReportItem::Field: {
            item.role = source.bold ? TFontRole::Bold : TFontRole::Normal;
            // A text's height of 0 becomes its font's line.
            if (item.h == 0)
                item.h = TReportFonts::LineHeight(item.role);
            item.align = AlignOf(source.align);
            if (source.kind == TReportItem::Label) {
                item.text = source.text;
                break;
            }
            // An unknown field gives index -1 and so a null value, which prints as an empty text.
            const QVariant value = data.Value(row, data.FieldIndex(source.field));
            if (source.type == TColumnType::Date) {
                const QDate date = value.toDate();
                item.text = date.isValid() ? date.toString(source.format.isEmpty()
                                                               ? u"d.M.yyyy"_s
                                                               : source.format)
                                           : QString();
            } else if (source.type == TColumnType::Text) {
                // A time value prints with its seconds; anything else as its plain text.
                item.text = value.typeId() == QMetaType::QTime
                                ? value.toTime().toString(u"HH:mm:ss"_s)
                                : value.toString();
            } else {
                const TReportNumberFormat format
                    = TReportNumberFormat::Parse(source.format, DefaultDecimals(source.type));
                bool ok = false;
                const qint64 units = TReportNumber::ToUnits(value, format.decimals, &ok);
                // A value that cannot be read as a number prints as nothing.
                item.text = ok ? TReportNumber::Text(units, format) : QString();
            }
            break;
        }
        }
        // Negative heights do not lift the band's bottom: a line at y 50 with h -20 counts to 50.
        line.height = std::max(line.height, item.y + std::max(item.h, 0));
        line.items << item;
    }
    // A single line, so PlaceBand keeps the whole form band together in one column.
    return {line};
}

} // namespace

// Breaks each paragraph of the text greedily into lines no wider than the width; a word ends after
// its blank or comma and keeps it, and a word wider than the width is cut where it must be.
QStringList TReportEngine::WrapText(TFontRole role, const QString &text, double width)
{
    const QFontMetricsF metrics = TReportFonts::Metrics(role);
    QStringList lines;
    for (const QString &paragraph : text.split(u'\n')) {
        QString line;
        qsizetype i = 0;
        while (i < paragraph.size()) {
            // The next word, with the blank or comma that ends it.
            qsizetype end = i;
            while (end < paragraph.size() && paragraph.at(end) != u' ' && paragraph.at(end) != u',')
                ++end;
            // The ending blank or comma stays with the word, so "a,b" can break after the comma.
            if (end < paragraph.size())
                ++end;
            const QString word = paragraph.mid(i, end - i);
            i = end;
            if (metrics.horizontalAdvance(line + word) <= width) {
                line += word;
                continue;
            }
            // The word did not fit: the line so far is closed, with its trailing blank trimmed.
            if (!line.isEmpty()) {
                lines << line.trimmed();
                line.clear();
            }
            QString rest = word;
            // Cuts off the longest head that fits, at least one character; a single character
            // still too wide is left as it is.
            while (metrics.horizontalAdvance(rest) > width && rest.size() > 1) {
                qsizetype n = rest.size() - 1;
                while (n > 1 && metrics.horizontalAdvance(rest.left(n)) > width)
                    --n;
                lines << rest.left(n);
                rest = rest.mid(n);
            }
            // The last piece of the word starts the next line.
            line = rest;
        }
        // Every paragraph ends with its last line, so an empty paragraph gives an empty line and
        // blank lines of the text survive.
        lines << line.trimmed();
    }
    return lines;
}

// The smallest size a text of the role may shrink to: plain roles shrink to Shrunk, bold ones to
// ShrunkBold, the header and title roles to Header.
TFontRole TReportEngine::FloorRole(TFontRole role)
{
    switch (role) {
    case TFontRole::Normal:
    case TFontRole::Small:
    case TFontRole::Shrunk: return TFontRole::Shrunk;
    case TFontRole::Bold:
    case TFontRole::ShrunkBold: return TFontRole::ShrunkBold;
    case TFontRole::Header:
    case TFontRole::Title: return TFontRole::Header;
    }
    return TFontRole::Shrunk;
}

namespace {

// The text broken at blanks into at most `maxLines` lines that each fit; empty when it takes
// more lines or a single word is wider than the width.
QStringList WrapWhole(TFontRole role, const QString &text, double width, int maxLines)
{
    // With a single line allowed, wrapping is never tried and the caller goes on to shrink.
    if (maxLines < 2)
        return {};
    const QFontMetricsF metrics = TReportFonts::Metrics(role);
    // A word too wide on its own rules wrapping out, so words are not cut here as WrapText would
    // cut them.
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts))
        if (metrics.horizontalAdvance(word) > width)
            return {};
    const QStringList lines = TReportEngine::WrapText(role, text, width);
    return lines.size() <= maxLines ? lines : QStringList();
}

// Drops characters from the end until the rest with an ellipsis fits; if none fits, only the
// ellipsis is left.
QString Elided(TFontRole role, const QString &text, double width)
{
    const QFontMetricsF metrics = TReportFonts::Metrics(role);
    const QString ellipsis = u"…"_s;
    qsizetype n = text.size();
    while (n > 0 && metrics.horizontalAdvance(text.left(n).trimmed() + ellipsis) > width)
        --n;
    return text.left(n).trimmed() + ellipsis;
}

} // namespace

// Tries, in order: the text whole at its role; wrapped at its role; whole at the floor role;
// wrapped at the floor role; cut at the floor role. A bold heading of three words with two lines
// allowed therefore wraps before it shrinks.
TReportEngine::TFitted TReportEngine::FitText(TFontRole role, const QString &text, double width,
                                              int maxLines)
{
    if (TReportFonts::TextWidth(role, text) <= width)
        return {role, {text}};
    QStringList lines = WrapWhole(role, text, width, maxLines);
    if (!lines.isEmpty())
        return {role, lines};
    const TFontRole floor = FloorRole(role);
    if (TReportFonts::TextWidth(floor, text) <= width)
        return {floor, {text}};
    lines = WrapWhole(floor, text, width, maxLines);
    if (!lines.isEmpty())
        return {floor, lines};
    return {floor, {Elided(floor, text, width)}};
}

// The footer's height is known before the body is laid, so that the body stops above it; its items
// are added only when every page exists.
TBuiltReport TLayout::Build()
{
    m_report.title = m_def.title;
    m_report.fileName = m_def.fileName;
    MakeHeader();
    // One normal line and 30 more for the rule and its gap.
    m_footerHeight = m_def.footer == TFooterKind::Standard ? LineHeight(TFontRole::Normal) + 30 : 0;
    m_bodyTop = TReportEngine::Margin + m_headerHeight;
    m_bodyBottom = m_report.Height() - TReportEngine::Margin - m_footerHeight;
    int rowsTotal = 0;
    // Counts rows for the progress figure; the names are looked up lowercased, as Build stores
    // them.
    for (const TReportPart &part : m_def.parts)
        rowsTotal += int(m_dataSets.value(part.dataSet.toLower()).rows.size());
    int rowsDone = 0;
    // The first page opens with m_part null, so no headings are placed yet.
    NewPage();
    for (const TReportPart &part : m_def.parts)
        LayPart(part, rowsDone, rowsTotal);
    MakeFooter();
    FitLooseTexts();
    // The row progress stops at 99; 100 comes only here, when the report is complete.
    if (m_progress)
        m_progress(100);
    return std::move(m_report);
}

// Builds the page header once in page coordinates: the title at the left, the period at the right,
// then the address and the filter side by side, a rule, and the body's top below it.
void TLayout::MakeHeader()
{
    const int W = m_contentWidth;
    const int left = TReportEngine::Margin;
    const int top = TReportEngine::Margin;
    auto text = [&](int x, int y, int w, TFontRole role, int align, const QString &value,
                    int h = 0) {
        TPageItem item;
        item.x = left + x;
        item.y = top + y;
        item.w = w;
        item.h = h > 0 ? h : LineHeight(role);
        item.role = role;
        item.align = align;
        item.text = value;
        m_headerItems << item;
    };
    const bool standard = m_def.header == THeaderKind::Standard;
    // The period block is 450 wide: a label 120 wide and a date right-aligned in the last 330.
    const int periodWidth = 450;
    text(0, 0, W - periodWidth, TFontRole::Title, Qt::AlignLeft, m_def.title);
    int y = LineHeight(TFontRole::Title);
    // An own header always shows the period; the standard one only when it is asked for.
    if (!standard || m_def.showPeriod) {
        const int h = LineHeight(TFontRole::Header);
        text(W - periodWidth, 0, 120, TFontRole::Normal, Qt::AlignLeft, u"Od :"_s, h);
        text(W - 330, 0, 330, TFontRole::Header, Qt::AlignRight, m_texts.dateFrom);
        text(W - periodWidth, h, 120, TFontRole::Normal, Qt::AlignLeft, u"Do :"_s, h);
        text(W - 330, h, 330, TFontRole::Header, Qt::AlignRight, m_texts.dateTo);
        // The period takes two header lines, which may be taller than the title.
        y = std::max(y, 2 * h);
    }
    y += 20;
    int bottom = y;
    const int lh = LineHeight(TFontRole::Normal);
    // The address and the filter stretch with their texts, side by side.
    if (standard && m_def.showAddress) {
        const QStringList lines = m_texts.address.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i)
            text(0, y + int(i) * lh, 800, TFontRole::Normal, Qt::AlignLeft, lines.at(i));
        bottom = std::max(bottom, y + int(lines.size()) * lh);
    }
    if (standard && m_def.showFilter && !m_texts.FilterText().isEmpty()) {
        // The filter moves to x 850 when the address takes the left side, and wraps within what is
        // left.
        const int x = m_def.showAddress ? 850 : 0;
        const QStringList lines =
            TReportEngine::WrapText(TFontRole::Normal, m_texts.FilterText(), W - x);
        for (qsizetype i = 0; i < lines.size(); ++i)
            text(x, y + int(i) * lh, W - x, TFontRole::Normal, Qt::AlignLeft, lines.at(i));
        bottom = std::max(bottom, y + int(lines.size()) * lh);
    }
    bottom += 10;
    TPageItem rule;
    rule.kind = TPageItem::Line;
    rule.x = left;
    rule.y = top + bottom;
    rule.w = W;
    m_headerItems << rule;
    // 30 below the rule separates it from the body, whose top is the margin plus this height.
    m_headerHeight = bottom + 30;
}

// Adds the footer to every page after the whole body is laid, since each page shows its number out
// of the total.
void TLayout::MakeFooter()
{
    if (m_def.footer == TFooterKind::None)
        return;
    const int W = m_contentWidth;
    const int left = TReportEngine::Margin;
    // 20 below the top of the footer's area, with the rule 10 above the texts.
    const int y = m_report.Height() - TReportEngine::Margin - m_footerHeight + 20;
    const int count = int(m_report.pages.size());
    const QString printed = u"Vytištěno : "_s + m_texts.printed.toString(u"d.M.yyyy H:mm:ss"_s);
    for (int p = 0; p < count; ++p) {
        QVector<TPageItem> &items = m_report.pages[p].items;
        TPageItem rule;
        rule.kind = TPageItem::Line;
        rule.x = left;
        rule.y = y - 10;
        rule.w = W;
        items << rule;
        // The same item is reused for the three texts, so the version, which switches it to the
        // small role, must come last.
        TPageItem item;
        item.y = y;
        item.h = LineHeight(TFontRole::Normal);
        item.x = left;
        item.w = 600;
        item.align = Qt::AlignLeft;
        item.text = printed;
        items << item;
        item.x = left + W - 400;
        item.w = 400;
        item.align = Qt::AlignRight;
        item.text = u"Strana %1 z %2"_s.arg(p + 1).arg(count);
        items << item;
        item.x = left + 600;
        // The version stands centred between the 600 of the print time and the 400 of the page
        // number.
        item.w = W - 1000;
        item.align = Qt::AlignHCenter;
        item.role = TFontRole::Small;
        item.h = LineHeight(TFontRole::Small);
        item.text = m_texts.version;
        items << item;
    }
}

// Starts the page with the header's items and, inside a part with columns, its headings and the
// headers of the groups still open.
void TLayout::NewPage()
{
    m_report.pages.append(TReportPage{m_headerItems});
    m_column = 0;
    m_y = m_bodyTop;
    m_columnEmpty = true;
    if (m_part) {
        PlaceHeadings();
        PlaceContinuedGroups();
    }
}

// Moves to the second page column when the page has two and the cursor is in the first; otherwise
// to a new page.
void TLayout::NextColumn()
{
    if (m_column + 1 < m_columns) {
        ++m_column;
        m_y = m_bodyTop;
        m_columnEmpty = true;
        if (m_part) {
            PlaceHeadings();
            PlaceContinuedGroups();
        }
    } else {
        NewPage();
    }
}

void TLayout::PlaceLine(const TBandLine &line)
{
    // The column's offset: with the margin, column 1 of width 870 with a gap of 60 starts 930
    // further right.
    const int dx = TReportEngine::Margin + m_column * (m_columnWidth + TReportEngine::ColumnGap);
    QVector<TPageItem> &items = m_report.pages.last().items;
    for (TPageItem item : line.items) {
        item.x += dx;
        item.y += m_y;
        items << item;
    }
    m_y += line.height;
    m_columnEmpty = false;
}

// keepWithNext counts what must follow the band in the fit test without placing it.
void TLayout::PlaceBand(const TBand &band, int keepWithNext)
{
    int height = keepWithNext;
    for (const TBandLine &line : band)
        height += line.height;
    const int columnHeight = m_bodyBottom - m_bodyTop;
    // A band that fits a whole column but not the rest of this one moves on; one taller than a
    // column starts here and is split.
    if (height > Remaining() && !m_columnEmpty && height <= columnHeight)
        NextColumn();
    // A band taller than a whole column goes line by line; a line that does not fit starts the
    // next column, and a column always takes at least one line, so the pages always end.
    for (const TBandLine &line : band) {
        if (line.height > Remaining() && !m_columnEmpty)
            NextColumn();
        PlaceLine(line);
    }
}

// The width each column would need for all its texts (heading, details, totals) on one line at
// its own size, padding included.
QVector<double> TLayout::NeededWidths(const TReportPart &part, const TReportDataSet &data,
                                      const QVector<int> &fieldIndex,
                                      const QVector<TReportNumberFormat> &formats) const
{
    const QFontMetricsF normal = TReportFonts::Metrics(TFontRole::Normal);
    const QFontMetricsF bold = TReportFonts::Metrics(TFontRole::Bold);
    QVector<double> needed;
    for (qsizetype c = 0; c < part.columns.size(); ++c) {
        const TReportColumn &column = part.columns.at(c);
        // A heading is measured on one line, though HeadingsBand may wrap it into two.
        double width = bold.horizontalAdvance(column.heading);
        // The totals are measured by the sum of the amounts' sizes: no group's total is wider.
        qint64 magnitude = 0;
        bool negative = false;
        for (int row = 0; row < data.rows.size(); ++row) {
            const QVariant value = data.Value(row, fieldIndex.at(c));
            QString text;
            switch (column.type) {
            case TColumnType::Text: text = value.toString(); break;
            case TColumnType::Date: {
                const QDate date = value.toDate();
                if (date.isValid())
                    text = date.toString(DateFormat(column));
                break;
            }
            case TColumnType::Whole:
            case TColumnType::Decimal: {
                bool ok = false;
                const qint64 units = TReportNumber::ToUnits(value, formats.at(c).decimals, &ok);
                if (ok) {
                    text = TReportNumber::Text(units, formats.at(c));
                    magnitude += std::abs(units);
                    negative = negative || units < 0;
                }
                break;
            }
            }
            width = std::max(width, normal.horizontalAdvance(text));
        }
        if (column.total == TTotalKind::Sum)
            width = std::max(width, bold.horizontalAdvance(TReportNumber::Text(
                                        negative ? -magnitude : magnitude, formats.at(c))));
        else if (column.total == TTotalKind::Count)
            width = std::max(width, bold.horizontalAdvance(QString::number(data.rows.size())));
        needed << width + 2 * TReportEngine::CellPadding;
    }
    return needed;
}

// Each column as wide as the form has it; where a line of columns leaves width over at its
// right, the columns too narrow for their texts share it, the smallest shortfalls first so that
// as many as possible print whole.
QVector<TPlacedColumn> TLayout::PlaceColumns(const TReportPart &part,
                                             const QVector<double> &needed) const
{
    QVector<TPlacedColumn> places;
    QHash<int, int> lineWidth;
    for (const TReportColumn &column : part.columns) {
        TPlacedColumn place;
        // Millimetres to tenths, as every layout width is.
        place.w = int(std::lround(column.widthMm * 10));
        // Columns on the same line of a row share that line's width, so each line is fitted
        // separately.
        lineWidth[column.line] += place.w;
        places << place;
    }
    for (auto it = lineWidth.cbegin(); it != lineWidth.cend(); ++it) {
        // Negative when the form's columns overflow; then no column grows.
        int spare = m_columnWidth - it.value();
        QVector<std::pair<int, qsizetype>> shortfalls;
        for (qsizetype c = 0; c < part.columns.size(); ++c) {
            const int shortfall = int(std::ceil(needed.value(c))) - places.at(c).w;
            if (part.columns.at(c).line == it.key() && shortfall > 0)
                shortfalls.append({shortfall, c});
        }
        std::sort(shortfalls.begin(), shortfalls.end());
        // Each column gets at most its shortfall and at most an even share of what is left: a
        // spare of 100 with shortfalls of 10, 50 and 80 gives 10, 45 and 45.
        for (qsizetype i = 0; i < shortfalls.size() && spare > 0; ++i) {
            const qsizetype left = shortfalls.size() - i;
            const int share = std::min(shortfalls.at(i).first, int(spare / left));
            places[shortfalls.at(i).second].w += share;
            spare -= share;
        }
    }
    QHash<int, int> lineX;
    // Columns of one line follow each other from x 0 in the order of the part.
    for (qsizetype c = 0; c < part.columns.size(); ++c) {
        const int line = part.columns.at(c).line;
        places[c].x = lineX.value(line, 0);
        lineX[line] = places.at(c).x + places.at(c).w;
    }
    return places;
}

// One text as a line of its own, in a plain left-aligned text column at x with width w.
TBandLine TLayout::TextLine(TFontRole role, const QString &text, int x, int w) const
{
    TBandLine line;
    line.height = LineHeight(role);
    TReportColumn plain;
    AddCell(line, plain, {x, w}, text, role);
    return line;
}

QVector<TPageItem> TLayout::Cell(const TReportColumn &column, const TPlacedColumn &place,
                                 const QString &text, TFontRole role, int maxLines) const
{
    // The text's room is the column less its padding on both sides.
    const int width = place.w - 2 * TReportEngine::CellPadding;
    const bool number = column.type == TColumnType::Whole || column.type == TColumnType::Decimal;
    // A number is never broken over lines.
    const TReportEngine::TFitted fitted =
        TReportEngine::FitText(role, text, width, number ? 1 : maxLines);
    QVector<TPageItem> items;
    const int lh = LineHeight(fitted.role);
    for (qsizetype i = 0; i < fitted.lines.size(); ++i) {
        TPageItem item;
        item.x = place.x + TReportEngine::CellPadding;
        item.w = width;
        item.y = int(i) * lh;
        // One line stands as high as the line it is printed in, so a shrunk text keeps its
        // neighbours' middle.
        item.h = fitted.lines.size() == 1 ? std::max(lh, LineHeight(role)) : lh;
        item.role = fitted.role;
        item.align = AlignOf(column.align);
        item.text = fitted.lines.at(i);
        items << item;
    }
    return items;
}

void TLayout::AddCell(TBandLine &line, const TReportColumn &column, const TPlacedColumn &place,
                      const QString &text, TFontRole role, int maxLines) const
{
    // The line grows to its tallest cell: a heading wrapped into two lines makes its line twice as
    // tall.
    for (const TPageItem &item : Cell(column, place, text, role, maxLines)) {
        line.height = std::max(line.height, item.y + item.h);
        line.items << item;
    }
}

// The page header's and footer's texts and those of form-like parts stand at fixed places:
// they shrink or are cut visibly, never run past their width.
void TLayout::FitLooseTexts()
{
    // Runs over every page item after the footers are added; texts that already fit and items with
    // no width are left as they are.
    for (TReportPage &page : m_report.pages) {
        for (TPageItem &item : page.items) {
            if (item.kind != TPageItem::Text || item.w <= 0
                || TReportFonts::TextWidth(item.role, item.text) <= item.w)
                continue;
            const TReportEngine::TFitted fitted = TReportEngine::FitText(item.role, item.text, item.w);
            item.role = fitted.role;
            // Only the first line is kept, as these items stand at fixed heights.
            item.text = fitted.lines.first();
        }
    }
}

// A number for the spreadsheet, carrying its units with the decimals and code of the column's
// format.
TSheetCell TLayout::SheetNumber(qint64 units, const TReportColumn &column) const
{
    const TReportNumberFormat format =
        TReportNumberFormat::Parse(column.format, DefaultDecimals(column.type));
    TSheetCell cell;
    cell.type = TSheetCell::Number;
    cell.units = units;
    cell.decimals = format.decimals;
    cell.numberFormat = NumberFormatCode(format);
    return cell;
}

void TLayout::PlaceHeadings()
{
    // Placed line by line without a fit test, since they open a column.
    for (const TBandLine &line : HeadingsBand())
        PlaceLine(line);
}

void TLayout::PlaceContinuedGroups()
{
    // Each open group's header is repeated, outermost first, marked as a continuation.
    for (const QString &header : m_openGroups)
        PlaceLine(TextLine(TFontRole::Bold, header + u" (pokračování)"_s, 0, m_columnWidth));
}

// The column headings of m_part: a line of span headings if any column has one, a line for each
// line of the row holding a heading, and a rule under them; nothing at all when no column has any
// heading.
TBand TLayout::HeadingsBand() const
{
    const TReportPart &part = *m_part;
    bool anyHeading = false;
    bool anySpan = false;
    int lines = 0;
    for (const TReportColumn &column : part.columns) {
        anyHeading = anyHeading || !column.heading.isEmpty();
        anySpan = anySpan || !column.spanHeading.isEmpty();
        lines = std::max(lines, column.line + 1);
    }
    if (!anyHeading && !anySpan)
        return {};
    TBand band;
    const int lh = LineHeight(TFontRole::Bold);
    if (anySpan) {
        TBandLine spanLine;
        spanLine.height = lh;
        for (qsizetype i = 0; i < part.columns.size(); ++i) {
            const TReportColumn &column = part.columns.at(i);
            if (column.spanHeading.isEmpty())
                continue;
            int width = 0;
            // The span covers spanCount columns from this one, cut at the part's last column.
            for (qsizetype j = i; j < std::min<qsizetype>(part.columns.size(), i + column.spanCount);
                 ++j)
                width += m_places.at(j).w;
            TPlacedColumn place{m_places.at(i).x, width};
            TReportColumn centred = column;
            centred.align = TColumnAlign::Center;
            centred.type = TColumnType::Text;
            AddCell(spanLine, centred, place, column.spanHeading, TFontRole::Bold);
        }
        band << spanLine;
    }
    for (int l = 0; l < lines; ++l) {
        TBandLine line;
        line.height = lh;
        for (qsizetype i = 0; i < part.columns.size(); ++i) {
            const TReportColumn &column = part.columns.at(i);
            if (column.line != l || column.heading.isEmpty())
                continue;
            TReportColumn heading = column;
            heading.type = TColumnType::Text;
            // A heading may wrap into two lines.
            AddCell(line, heading, m_places.at(i), column.heading, TFontRole::Bold, 2);
        }
        if (!line.items.isEmpty())
            band << line;
    }
    TPageItem rule;
    rule.kind = TPageItem::Line;
    rule.w = m_columnWidth;
    rule.y = 5;
    TBandLine ruleLine;
    ruleLine.height = 15;
    ruleLine.items << rule;
    band << ruleLine;
    return band;
}

// A totals band: a thin line with a rule, then one bold line per line of the row holding the
// totals of the columns that have one, and the label in the left half of the first totals line;
// sheet gets the same totals as a spreadsheet row.
TBand TLayout::TotalsBand(const QString &label, const TReportPart &part,
                          const QVector<qint64> &totals, TSheetRow &sheet) const
{
    int lines = 1;
    for (const TReportColumn &column : part.columns)
        lines = std::max(lines, column.line + 1);
    TBand band(lines + 1);
    TPageItem rule;
    rule.kind = TPageItem::Line;
    rule.w = m_columnWidth;
    band[0].height = 10;
    band[0].items << rule;
    for (int l = 1; l <= lines; ++l)
        band[l].height = LineHeight(TFontRole::Bold);
    sheet.kind = TSheetRow::Total;
    // At least one cell, so that a part without columns still has a cell for the label.
    sheet.cells.resize(std::max<qsizetype>(1, part.columns.size()));
    for (qsizetype i = 0; i < part.columns.size(); ++i) {
        const TReportColumn &column = part.columns.at(i);
        if (column.total == TTotalKind::None)
            continue;
        TReportColumn shown = column;
        if (column.total == TTotalKind::Count) {
            // A count prints as a whole number whatever the column's own format.
            shown.type = TColumnType::Whole;
            shown.format = u"0"_s;
        }
        const TReportNumberFormat format =
            TReportNumberFormat::Parse(shown.format, DefaultDecimals(shown.type));
        AddCell(band[column.line + 1], shown, m_places.at(i),
                TReportNumber::Text(totals.at(i), format), TFontRole::Bold);
        sheet.cells[i] = SheetNumber(totals.at(i), shown);
    }
    if (!label.isEmpty()) {
        TReportColumn labelColumn;
        const QVector<TPageItem> labelItems =
            Cell(labelColumn, {0, m_columnWidth / 2}, label, TFontRole::Bold);
        for (const TPageItem &item : labelItems)
            band[1].height = std::max(band[1].height, item.y + item.h);
        // The label's items go first and may raise the first totals line's height.
        band[1].items = labelItems + band[1].items;
        // The label fills the spreadsheet's first cell only when the first column has no total of
        // its own.
        if (sheet.cells.at(0).type == TSheetCell::Empty) {
            sheet.cells[0].type = TSheetCell::Text;
            sheet.cells[0].text = label;
        }
    }
    return band;
}

void TLayout::LayPart(const TReportPart &part, int &rowsDone, int rowsTotal)
{
    // A copy of the data set; an unknown name gives an empty one.
    const TReportDataSet data = m_dataSets.value(part.dataSet.toLower());
    // A part on a new page does not leave an empty page when the cursor is already at the top of
    // the first column.
    if (part.newPage && !(m_column == 0 && m_columnEmpty))
        NewPage();
    // Form-like parts repeat no headings on a break; without a data set the band prints once and
    // counts no rows.
    if (!part.items.isEmpty()) {
        m_part = nullptr;
        const int rows = part.dataSet.isEmpty() ? 1 : int(data.rows.size());
        for (int row = 0; row < rows; ++row)
            PlaceBand(ItemsBand(part, data, row));
        rowsDone += part.dataSet.isEmpty() ? 0 : rows;
        return;
    }
    m_part = nullptr;
    QVector<int> fieldIndex;
    QHash<QString, int> keyIndex;
    for (const TReportColumn &column : part.columns) {
        fieldIndex << data.FieldIndex(column.field);
        if (!column.repeatKey.isEmpty())
            keyIndex.insert(column.repeatKey, data.FieldIndex(column.repeatKey));
    }
    QVector<TReportNumberFormat> formats;
    for (const TReportColumn &column : part.columns)
        formats << TReportNumberFormat::Parse(column.format, DefaultDecimals(column.type));
    // The widths are measured over all rows of the data set before anything is placed.
    m_places = PlaceColumns(part, NeededWidths(part, data, fieldIndex, formats));
    // The part's title and headings never stand alone above the footer: they start a new
    // column or page unless the first row fits under them.
    m_part = &part;
    // Room for the title, the headings and one normal line standing for the first row.
    int opening = LineHeight(TFontRole::Normal);
    if (!part.title.isEmpty())
        opening += LineHeight(TFontRole::Bold);
    for (const TBandLine &line : HeadingsBand())
        opening += line.height;
    // Cleared again so that the move below does not repeat this part's headings before its title.
    m_part = nullptr;
    m_openGroups.clear();
    // Moves only when the column already holds something and the opening fits a whole column.
    if (opening > Remaining() && !m_columnEmpty && opening <= m_bodyBottom - m_bodyTop)
        NextColumn();
    if (!part.title.isEmpty())
        PlaceLine(TextLine(TFontRole::Bold, part.title, 0, m_columnWidth));
    m_part = &part;
    PlaceHeadings();

    const qsizetype n = part.columns.size();
    // The first part that has columns sets the spreadsheet's column widths for the whole report.
    if (m_report.sheetWidths.isEmpty())
        for (const TReportColumn &column : part.columns)
            m_report.sheetWidths << column.widthMm;
    TSheetRow headingRow;
    headingRow.kind = TSheetRow::Heading;
    for (const TReportColumn &column : part.columns) {
        TSheetCell cell;
        cell.type = column.heading.isEmpty() ? TSheetCell::Empty : TSheetCell::Text;
        cell.text = column.heading;
        headingRow.cells << cell;
    }
    m_report.sheetRows << headingRow;

    const int memoIndex = part.memoField.isEmpty() ? -1 : data.FieldIndex(part.memoField);

    // Totals are kept in each column's units; each group has its own, set to 0 when it closes.
    QVector<qint64> totals(n, 0);
    QVector<QVector<qint64>> groupTotals(part.groups.size(), QVector<qint64>(n, 0));
    QVector<QString> groupKeys(part.groups.size());
    // The last value of each repeat key, to tell where a run starts.
    QHash<QString, QVariant> previousKeys;
    bool firstRow = true;
    // A group closed with its totals line stands apart from the next group's name.
    bool afterFooter = false;

    // With keyChars 3, the keys "ABC123" and "ABC999" both become "ABC" and fall into one group.
    auto groupKey = [&](const TReportGroup &group, int row) {
        QStringList values;
        for (const QString &field : group.keyFields)
            values << data.Value(row, data.FieldIndex(field)).toString();
        QString key = values.join(group.headerSeparator);
        return group.keyChars > 0 ? key.left(group.keyChars) : key;
    };
    // Closes groups from the innermost out to `from`: each prints its footer if it has a label,
    // resets its totals and leaves the list of open headers.
    auto closeGroups = [&](qsizetype from) {
        for (qsizetype g = part.groups.size() - 1; g >= from; --g) {
            const TReportGroup &group = part.groups.at(g);
            if (!group.footerLabel.isEmpty()) {
                TSheetRow sheet;
                PlaceBand(TotalsBand(group.footerLabel, part, groupTotals.at(g), sheet));
                sheet.level = int(g);
                m_report.sheetRows << sheet;
                afterFooter = true;
            }
            groupTotals[g].fill(0);
            m_openGroups = m_openGroups.mid(0, g);
        }
    };

    for (int row = 0; row < data.rows.size(); ++row) {
        // Groups: the first whose key changes closes itself and those inside it.
        qsizetype changed = part.groups.size();
        for (qsizetype g = 0; g < part.groups.size(); ++g) {
            if (firstRow || groupKey(part.groups.at(g), row) != groupKeys.at(g)) {
                changed = g;
                break;
            }
        }
        // A change of an outer group closes the groups inside it as well, even where their keys
        // stay the same.
        if (!firstRow && changed < part.groups.size())
            closeGroups(changed);

        // Which repeat keys start a run on this row.
        QSet<QString> runStarts;
        for (auto it = keyIndex.cbegin(); it != keyIndex.cend(); ++it) {
            const QVariant value = data.Value(row, it.value());
            // On the first row every repeat key starts a run; afterwards only a key whose value
            // differs from the previous row's.
            if (firstRow || previousKeys.value(it.key()) != value)
                runStarts.insert(it.key());
            previousKeys.insert(it.key(), value);
        }

        // The detail band, built before the group header so that the header keeps with it.
        TBand band;
        TSheetRow sheet;
        sheet.kind = TSheetRow::Detail;
        sheet.cells.resize(n);
        int lines = 1;
        for (const TReportColumn &column : part.columns)
            lines = std::max(lines, column.line + 1);
        band.resize(lines);
        for (TBandLine &line : band)
            line.height = LineHeight(TFontRole::Normal);
        // The rule sits at the top of the row's first line and adds no height.
        if (part.lineAboveRun && !runStarts.isEmpty()) {
            TPageItem rule;
            rule.kind = TPageItem::Line;
            rule.w = m_columnWidth;
            band.first().items << rule;
        }
        for (qsizetype c = 0; c < n; ++c) {
            const TReportColumn &column = part.columns.at(c);
            // A repeat-keyed column outside a run's first row prints nothing and adds nothing to
            // the totals.
            if (!column.repeatKey.isEmpty() && !runStarts.contains(column.repeatKey))
                continue;
            const QVariant value = data.Value(row, fieldIndex.at(c));
            QString text;
            TSheetCell &cell = sheet.cells[c];
            switch (column.type) {
            case TColumnType::Text:
                text = value.toString();
                // A null text leaves the spreadsheet cell empty.
                if (!value.isNull()) {
                    cell.type = TSheetCell::Text;
                    cell.text = text;
                }
                break;
            case TColumnType::Date: {
                const QDate date = value.toDate();
                if (date.isValid()) {
                    text = date.toString(DateFormat(column));
                    cell.type = TSheetCell::Date;
                    cell.date = date;
                }
                break;
            }
            case TColumnType::Whole:
            case TColumnType::Decimal: {
                bool ok = false;
                const qint64 units = TReportNumber::ToUnits(value, formats.at(c).decimals, &ok);
                if (ok) {
                    text = TReportNumber::Text(units, formats.at(c));
                    cell = SheetNumber(units, column);
                }
                if (column.total == TTotalKind::Sum) {
                    totals[c] += units;
                    for (QVector<qint64> &group : groupTotals)
                        group[c] += units;
                }
                break;
            }
            }
            // A count adds one for each row on which the column is printed, even when its value is
            // empty.
            if (column.total == TTotalKind::Count) {
                totals[c] += 1;
                for (QVector<qint64> &group : groupTotals)
                    group[c] += 1;
            }
            // Detail texts may wrap into two lines; an empty text places no item.
            if (!text.isEmpty())
                AddCell(band[column.line], column, m_places.at(c), text, TFontRole::Normal, 2);
        }
        QString memo;
        if (memoIndex >= 0)
            memo = data.Value(row, memoIndex).toString();
        // The memo is wrapped to the column less a 100 indent and the padding TextLine adds, one
        // band line per wrapped line.
        if (!memo.isEmpty()) {
            const int indent = 100;
            for (const QString &text :
                 TReportEngine::WrapText(TFontRole::Normal, memo,
                                         m_columnWidth - indent - 2 * TReportEngine::CellPadding))
                band << TextLine(TFontRole::Normal, text, indent, m_columnWidth - indent);
        }

        // Headers print for the group that changed and for every group inside it.
        for (qsizetype g = changed; g < part.groups.size(); ++g) {
            const TReportGroup &group = part.groups.at(g);
            groupKeys[g] = groupKey(group, row);
            // A break before this header continues only the groups around it.
            m_openGroups = m_openGroups.mid(0, g);
            if (group.newPage && !(m_column == 0 && m_columnEmpty))
                NewPage();
            const TBandLine header = TextLine(TFontRole::Bold, groupKeys.at(g), 0, m_columnWidth);
            // After a group footer, half a line of space comes before the next header, but only if
            // the header and the first row's first line still fit with it.
            if (afterFooter && !m_columnEmpty) {
                const int gap = LineHeight(TFontRole::Normal) / 2;
                if (gap + header.height + band.first().height <= Remaining())
                    m_y += gap;
            }
            afterFooter = false;
            // A group header never stands alone at the foot of a column: it keeps with the
            // first line of its first row.
            PlaceBand({header}, band.first().height);
            // Added only after the header is placed, so a break taken for the header itself does
            // not repeat it as a continuation.
            m_openGroups << groupKeys.at(g);
            TSheetRow groupRow;
            groupRow.kind = TSheetRow::Group;
            groupRow.level = int(g);
            groupRow.cells.resize(std::max<qsizetype>(1, n));
            groupRow.cells[0].type = TSheetCell::Text;
            groupRow.cells[0].text = groupKeys.at(g);
            m_report.sheetRows << groupRow;
        }
        // The row follows its group headers on the page and in the spreadsheet alike.
        PlaceBand(band);
        m_report.sheetRows << sheet;
        if (!memo.isEmpty()) {
            TSheetRow memoRow;
            memoRow.kind = TSheetRow::Note;
            memoRow.cells.resize(std::max<qsizetype>(1, n));
            memoRow.cells[0].type = TSheetCell::Text;
            memoRow.cells[0].text = memo;
            m_report.sheetRows << memoRow;
        }
        firstRow = false;
        ++rowsDone;
        // Every 256 rows; rowsDone * 99 is computed in 64 bits so large reports do not overflow.
        if (m_progress && rowsTotal > 0 && rowsDone % 256 == 0)
            m_progress(int(qint64(rowsDone) * 99 / rowsTotal));
    }
    // An empty part has no open groups and prints no group footers.
    if (!firstRow)
        closeGroups(0);
    // The part's totals print even for an empty data set, as zeros.
    if (!part.summaryLabel.isEmpty()) {
        TSheetRow sheet;
        PlaceBand(TotalsBand(part.summaryLabel, part, totals, sheet));
        m_report.sheetRows << sheet;
    }
    // Reset so that breaks in later parts do not repeat this part's headings or groups.
    m_part = nullptr;
    m_openGroups.clear();
}

// Data sets are looked up by lowercased name, so names differing only in case fall into one entry.
TBuiltReport TReportEngine::Build(const TReportDefinition &definition,
                                  const QHash<QString, TReportDataSet> &dataSets,
                                  const TReportTexts &texts,
                                  const std::function<void(int)> &progress)
{
    QHash<QString, TReportDataSet> byName;
    for (auto it = dataSets.cbegin(); it != dataSets.cend(); ++it)
        byName.insert(it.key().toLower(), it.value());
    return TLayout(definition, byName, texts, progress).Build();
}

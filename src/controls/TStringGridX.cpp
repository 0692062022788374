/*
 * A string grid built on QTableView. The model holds every cell, the two TStringGridHeader views
 * show the fixed row and column, and the corner button is painted as cell (0, 0), so every cell is
 * drawn by PaintCell. PaintCell gets the cell's look from CellLook, which writes the rules' result
 * into the stored cell, and PaintColor then adds the selection colours. Widths and heights live in
 * per-column and per-row lists that ResizeLists fits after each model reset and ApplySizes pushes
 * to the header sections. Setters that change the look call Changed, which repaints only while
 * m_autoInvalidate is set.
 */
#include "TStringGridX.h"

#include "GridColors.h"

#include "TStringGridDelegate.h"
#include "TStringGridHeader.h"
#include "TStringGridModel.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The lines between fixed cells; the items' lines are the view's own.
const QColor kFixedLineColor(160, 160, 160);

} // namespace

TStringGridX::TStringGridX(QWidget *parent)
    : QTableView(parent)
    , m_model(new TStringGridModel(this))
{
    // The model is sized before the views are attached. The model's reset signals are not yet
    // connected, so the constructor's last three steps do that work by hand.
    m_model->SetSize(5, 5);
    m_model->SetFixed(1, 1);
    m_top = new TStringGridHeader(Qt::Horizontal, this);
    m_left = new TStringGridHeader(Qt::Vertical, this);
    setHorizontalHeader(m_top);
    setVerticalHeader(m_left);
    setModel(m_model);
    setItemDelegate(new TStringGridDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing stays off until SetEditing turns it on.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The corner is the fixed cell (0, 0); it is painted like the other fixed cells.
    m_corner = findChild<QAbstractButton *>();
    if (m_corner)
        m_corner->installEventFilter(this);

    // Every help line is a comment, so a new grid has zero rules but keeps the help as its Lines.
    m_rules.SetLines(TGridRules::HelpLines());
    // m_napoveda holds the same help lines joined by newlines.
    m_napoveda = TGridRules::HelpLines().join(u'\n');

    QPalette p = palette();
    p.setColor(QPalette::Base, m_color);
    setPalette(p);

    connect(m_model, &TStringGridModel::TextEdited, this, &TStringGridX::CellEdited);
    // A resize resets the model, and with it the view's sections and current index.
    auto kept = std::make_shared<QPoint>(-1, -1);
    auto oldCols = std::make_shared<int>(0);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this, kept, oldCols] {
        *kept = QPoint(Col(), Row());
        *oldCols = int(m_colWidths.size());
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this, kept, oldCols] {
        ResizeLists();
        if (RowCount() > 0) {
            // Titles go only into columns added by this reset. Kept columns keep their row-0 text,
            // and a reset caused by SetFixed adds no column, so it writes no title.
            for (int c = *oldCols; c < qMin(ColCount(), int(m_titles.size())); ++c)
                m_model->SetText(c, 0, m_titles.at(c));
        }
        ApplySizes();
        // The current cell is clamped into the scrolling range. If the current cell was (4, 4) and
        // the grid shrinks to 3 columns, it moves to column 2. A missing current cell, recorded as
        // -1, becomes the first scrolling cell.
        const int col = qBound(FixedCols(), kept->x(), ColCount() - 1);
        const int row = qBound(FixedRows(), kept->y(), RowCount() - 1);
        SetCurrentCell(col, row);
        Invalidate();
    });
    ResizeLists();
    ApplySizes();
    SetCurrentCell(FixedCols(), FixedRows());
}

TStringGridX::~TStringGridX() = default;

int TStringGridX::ColCount() const
{
    return m_model->ColCount();
}

void TStringGridX::SetColCount(int count)
{
    m_model->SetSize(count, RowCount());
}

int TStringGridX::RowCount() const
{
    return m_model->RowCount();
}

void TStringGridX::SetRowCount(int count)
{
    m_model->SetSize(ColCount(), count);
}

int TStringGridX::FixedCols() const
{
    return m_model->FixedCols();
}

void TStringGridX::SetFixedCols(int count)
{
    m_model->SetFixed(count, FixedRows());
}

int TStringGridX::FixedRows() const
{
    return m_model->FixedRows();
}

void TStringGridX::SetFixedRows(int count)
{
    m_model->SetFixed(FixedCols(), count);
}

QString TStringGridX::Cells(int col, int row) const
{
    // m_model points to a non-const model, so an out-of-range read goes through the scratch cell
    // and gives an empty text.
    return m_model->Cell(col, row).Text;
}

void TStringGridX::SetCells(int col, int row, const QString &text)
{
    m_model->SetText(col, row, text);
    Changed();
}

const TCellProps &TStringGridX::CellProps(int col, int row) const
{
    // std::as_const picks the const overload, so out-of-range reads return the shared default cell
    // rather than the scratch cell.
    return std::as_const(*m_model).Cell(col, row);
}

void TStringGridX::SetCellProps(int col, int row, const TCellProps &props)
{
    if (!m_model->Contains(col, row))
        return;
    // The text goes through the model so that the views hear of it.
    TCellProps &cell = m_model->Cell(col, row);
    const QString oldText = cell.Text;
    // All properties are copied but the old text is restored first. That lets SetText see the
    // change and notify the views only when the text differs.
    cell = props;
    cell.Text = oldText;
    m_model->SetText(col, row, props.Text);
    Changed();
}

void TStringGridX::SetDefaultColWidth(int width)
{
    m_defaultColWidth = qMax(0, width);
    // Every width goes back to the default, including those set by SetColWidth or SetGridCWidths.
    m_colWidths.fill(m_defaultColWidth);
    ApplySizes();
}

void TStringGridX::SetDefaultRowHeight(int height)
{
    m_defaultRowHeight = qMax(0, height);
    m_rowHeights.fill(m_defaultRowHeight);
    ApplySizes();
}

int TStringGridX::ColWidth(int col) const
{
    // A column outside the list reads as the default width.
    return m_colWidths.value(col, m_defaultColWidth);
}

void TStringGridX::SetColWidth(int col, int width)
{
    if (col < 0 || col >= m_colWidths.size())
        return;
    m_colWidths[col] = qMax(0, width);
    ApplySizes();
}

int TStringGridX::RowHeight(int row) const
{
    // Automatic height ignores the stored heights and uses the font height plus 3.
    if (m_autoHeight)
        return fontMetrics().height() + 3;
    return m_rowHeights.value(row, m_defaultRowHeight);
}

void TStringGridX::SetRowHeight(int row, int height)
{
    if (row < 0 || row >= m_rowHeights.size())
        return;
    m_rowHeights[row] = qMax(0, height);
    ApplySizes();
}

void TStringGridX::SetGridCWidths(const QList<int> &widths)
{
    m_gridCWidths = widths;
    // The whole list is kept, so columns added later take their widths from it through
    // ResizeLists.
    for (int i = 0; i < qMin(widths.size(), m_colWidths.size()); ++i)
        m_colWidths[i] = qMax(0, widths.at(i));
    ApplySizes();
}

void TStringGridX::SetGridRHeigths(const QList<int> &heights)
{
    m_gridRHeights = heights;
    for (int i = 0; i < qMin(heights.size(), m_rowHeights.size()); ++i)
        m_rowHeights[i] = qMax(0, heights.at(i));
    ApplySizes();
}

void TStringGridX::SetAutoHeight(bool on)
{
    m_autoHeight = on;
    ApplySizes();
}

int TStringGridX::Col() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? m_model->GridCol(current) : -1;
}

int TStringGridX::Row() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? m_model->GridRow(current) : -1;
}

void TStringGridX::SetCurrentCell(int col, int row)
{
    const QModelIndex index = m_model->IndexOf(col, row);
    if (index.isValid())
        setCurrentIndex(index);
}

void TStringGridX::MoveCurrentCell(int cols, int rows)
{
    // Nothing moves while there is no current cell.
    if (Col() < 0)
        return;
    // The target is clamped to the scrolling cells. With one fixed column, stepping left from
    // column 1 stays at column 1.
    SetCurrentCell(qBound(FixedCols(), Col() + cols, ColCount() - 1),
                   qBound(FixedRows(), Row() + rows, RowCount() - 1));
}

void TStringGridX::SetColor(const QColor &color)
{
    m_color = color;
    // Only cells created from now on get this colour, while existing cells keep theirs.
    m_model->SetNewCellColor(color);
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
    Changed();
}

void TStringGridX::SetFixedColor(const QColor &color)
{
    m_fixedColor = color;
    Changed();
}

void TStringGridX::SetFontColor(const QColor &color)
{
    m_fontColor = color;
    Changed();
}

void TStringGridX::SetGridRules(const QStringList &lines)
{
    m_rules.SetLines(lines);
    Changed();
}

void TStringGridX::SetTitles(const QStringList &titles)
{
    m_titles = titles;
    ApplyTitles();
    Changed();
}

void TStringGridX::SetSelColor(const QColor &color)
{
    m_selColor = color;
    Changed();
}

void TStringGridX::SetSelTitles(const TSelOpt &option)
{
    m_selTitles = option;
    Changed();
}

void TStringGridX::SetSelColRows(const TSelOpt &option)
{
    m_selColRows = option;
    Changed();
}

void TStringGridX::SetMouseMoveSelect(bool on)
{
    m_mouseMoveSelect = on;
    // Tracking is set on both the widget and its viewport so mouseMoveEvent receives moves with no
    // button held.
    setMouseTracking(on);
    viewport()->setMouseTracking(on);
}

void TStringGridX::SetBGImage(const QPixmap &image)
{
    m_bgImage = image;
    Changed();
}

bool TStringGridX::Editing() const
{
    return m_model->Editable();
}

void TStringGridX::SetEditing(bool on)
{
    m_model->SetEditable(on);
    // Turning editing on opens the editor on a double click, on the platform edit key or on any
    // typed key.
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
}

const TCellProps &TStringGridX::CellLook(int col, int row)
{
    TCellProps &cell = m_model->Cell(col, row);
    // An out-of-range cell is the reset scratch cell and is returned without applying the rules.
    if (!m_model->Contains(col, row))
        return cell;
    TCellPlace place;
    place.col = col;
    place.row = row;
    place.fixedCol = col < FixedCols();
    place.fixedRow = row < FixedRows();
    // The column title always comes from row 0 and the row title from column 0, whether or not
    // those are fixed.
    place.columnTitle = m_model->Cell(col, 0).Text;
    place.rowTitle = m_model->Cell(0, row).Text;
    m_rules.Apply(place, LookDefaults(), cell);
    return cell;
}

QColor TStringGridX::PaintColor(int col, int row)
{
    const TCellProps &cell = CellLook(col, row);
    const bool fixed = col < FixedCols() || row < FixedRows();
    const int selCol = Col();
    const int selRow = Row();
    // The current cell, which is never a fixed cell, takes the selection colour.
    if (!fixed && col == selCol && row == selRow)
        return m_selColor;
    // Fixed cells keep the fixed colour; the rules give them their text look only.
    const QColor own = fixed ? m_fixedColor : cell.Color;
    // Other cells in the current cell's row or column get a colour from SelectionColor. Fixed
    // cells use the m_selTitles option and scrolling cells use m_selColRows.
    if (selCol >= 0 && (col == selCol || row == selRow))
        return SelectionColor(fixed ? m_selTitles : m_selColRows, own,
                              fixed ? m_fixedColor : m_color);
    return own;
}

void TStringGridX::Invalidate()
{
    viewport()->update();
    m_top->viewport()->update();
    m_left->viewport()->update();
    if (m_corner)
        m_corner->update();
}

void TStringGridX::PaintCell(QPainter *painter, const QRect &rect, int col, int row, bool drawLines)
{
    if (!m_model->Contains(col, row))
        return;
    const QColor background = PaintColor(col, row);
    const TCellProps &cell = m_model->Cell(col, row);
    const bool fixed = col < FixedCols() || row < FixedRows();
    painter->save();
    painter->setClipRect(rect);
    // With a background image, scrolling cells whose colour equals the grid colour (alpha ignored)
    // are not filled, so the image shows through.
    if (m_bgImage.isNull() || fixed || background.rgb() != m_color.rgb())
        painter->fillRect(rect, background);
    // Lines are drawn only when the caller asks, which the headers and the corner do.
    if (drawLines) {
        painter->setPen(kFixedLineColor);
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    if (!cell.Text.isEmpty()) {
        QFont f = font();
        f.setBold(cell.Font.FontStyle.testFlag(TFontStyle::Bold));
        f.setItalic(cell.Font.FontStyle.testFlag(TFontStyle::Italic));
        f.setUnderline(cell.Font.FontStyle.testFlag(TFontStyle::Underline));
        f.setStrikeOut(cell.Font.FontStyle.testFlag(TFontStyle::StrikeOut));
        const QFontMetrics metrics(f);
        const int w = metrics.horizontalAdvance(cell.Text);
        const int h = metrics.height();
        // Left alignment leaves a 2-pixel inset. Centring a 40-pixel text in a 100-pixel cell puts
        // it at left + 30.
        int x = rect.left() + 2;
        if (cell.Alignment == TCellAlignment::Center)
            x = rect.left() + (rect.width() - w) / 2;
        else if (cell.Alignment == TCellAlignment::Right)
            x = rect.left() + rect.width() - w - 2;
        // Text is centred vertically by default. Top and bottom leave a 1-pixel margin.
        int y = rect.top() + (rect.height() - h) / 2;
        if (cell.Layout == TCellLayout::Top)
            y = rect.top() + 1;
        else if (cell.Layout == TCellLayout::Bottom)
            y = rect.top() + rect.height() - h - 1;
        painter->setFont(f);
        // The selected cell's own colour (navy by default) would hide black digits.
        painter->setPen(ReadableTextColor(cell.Font.FontColor, background));
        // drawText takes a baseline point, so the ascent is added to the top of the text box.
        painter->drawText(QPoint(x, y + metrics.ascent()), cell.Text);
    }
    painter->restore();
}

void TStringGridX::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // The selected cell's row and column are painted differently, so everything repaints.
    Invalidate();
    emit CellSelected(Col(), Row());
}

bool TStringGridX::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_corner && event->type() == QEvent::Paint) {
        QPainter painter(m_corner);
        // The corner is painted as cell (0, 0). Returning true stops the button's own painting.
        PaintCell(&painter, m_corner->rect(), 0, 0, true);
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void TStringGridX::mouseMoveEvent(QMouseEvent *event)
{
    // Only moves with no button held change the current cell.
    if (m_mouseMoveSelect && event->buttons() == Qt::NoButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid() && index != currentIndex())
            setCurrentIndex(index);
    }
    QTableView::mouseMoveEvent(event);
}

void TStringGridX::paintEvent(QPaintEvent *event)
{
    if (!m_bgImage.isNull()) {
        // The image is stretched over the viewport before the cells paint over it.
        QPainter painter(viewport());
        painter.drawPixmap(viewport()->rect(), m_bgImage);
    }
    QTableView::paintEvent(event);
}

void TStringGridX::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    // A font change changes the automatic row height.
    if (event->type() == QEvent::FontChange && m_autoHeight)
        ApplySizes();
}

void TStringGridX::Changed()
{
    if (m_autoInvalidate)
        Invalidate();
}

void TStringGridX::ApplySizes()
{
    const int fixedCols = FixedCols();
    const int fixedRows = FixedRows();
    // Section indexes count from the first scrolling column or row.
    for (int c = fixedCols; c < ColCount(); ++c)
        m_top->resizeSection(c - fixedCols, ColWidth(c));
    for (int r = fixedRows; r < RowCount(); ++r)
        m_left->resizeSection(r - fixedRows, RowHeight(r));
    // A header is hidden when no row or column is fixed on its side.
    m_top->setVisible(fixedRows > 0);
    m_left->setVisible(fixedCols > 0);
    updateGeometries();
    Invalidate();
}

void TStringGridX::ApplyTitles()
{
    if (RowCount() == 0)
        return;
    // Titles are written into row 0 from column 0 on, so the first title lands in the corner cell.
    for (int c = 0; c < qMin(ColCount(), int(m_titles.size())); ++c)
        m_model->SetText(c, 0, m_titles.at(c));
}

void TStringGridX::ResizeLists()
{
    const int oldCols = int(m_colWidths.size());
    const int oldRows = int(m_rowHeights.size());
    m_colWidths.resize(ColCount());
    m_rowHeights.resize(RowCount());
    // Only new entries are filled, each from the SetGridCWidths or SetGridRHeigths list at that
    // index, or else the default. Shrinking drops the trailing entries.
    for (int c = oldCols; c < m_colWidths.size(); ++c)
        m_colWidths[c] = m_gridCWidths.value(c, m_defaultColWidth);
    for (int r = oldRows; r < m_rowHeights.size(); ++r)
        m_rowHeights[r] = m_gridRHeights.value(r, m_defaultRowHeight);
}

TGridLookDefaults TStringGridX::LookDefaults() const
{
    // Apply starts every cell from the widget font's style and the grid's colours.
    TGridLookDefaults d;
    const QFont f = font();
    d.style.setFlag(TFontStyle::Bold, f.bold());
    d.style.setFlag(TFontStyle::Italic, f.italic());
    d.style.setFlag(TFontStyle::Underline, f.underline());
    d.style.setFlag(TFontStyle::StrikeOut, f.strikeOut());
    d.fontColor = m_fontColor;
    d.color = m_color;
    return d;
}

#include "moc_TStringGridX.cpp"

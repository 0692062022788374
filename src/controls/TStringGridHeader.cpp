/*
 * Header view standing for the grid's fixed row or fixed column. Its sections cannot be clicked
 * and have fixed sizes, which the grid sets through ApplySizes. Each section is painted by the
 * grid's PaintCell with lines, after mapping the section index back to grid coordinates.
 */
#include "TStringGridHeader.h"

#include "TStringGridX.h"

#include <QPainter>

TStringGridHeader::TStringGridHeader(Qt::Orientation orientation, TStringGridX *grid)
    : QHeaderView(orientation, grid)
    , m_grid(grid)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setMinimumSectionSize(1);
    setSectionResizeMode(QHeaderView::Fixed);
}

QSize TStringGridHeader::sizeHint() const
{
    // The extent across the header is the fixed cell's own size, not the text's.
    if (orientation() == Qt::Horizontal)
        return QSize(length(), m_grid->RowHeight(0));
    return QSize(m_grid->ColWidth(0), length());
}

void TStringGridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const int fixedCols = m_grid->FixedCols();
    const int fixedRows = m_grid->FixedRows();
    // The fixed count is added back to the index. With one fixed column, section 0 of the
    // horizontal header is grid cell (1, 0).
    if (orientation() == Qt::Horizontal)
        m_grid->PaintCell(painter, rect, logicalIndex + fixedCols, 0, true);
    else
        m_grid->PaintCell(painter, rect, 0, logicalIndex + fixedRows, true);
}

#include "moc_TStringGridHeader.cpp"

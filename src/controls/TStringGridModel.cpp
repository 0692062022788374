/*
 * Stores every cell, fixed ones included, in one row-major list and shows only the scrolling part
 * to Qt. Item (r, c) is grid cell (c + fixedCols, r + fixedRows), and the fixed row and column
 * reach the view through headerData. Changes of size or of the fixed counts reset the model. Text
 * changes go through SetText, which signals the item or the matching header section. Edits from
 * the view arrive in setData and are passed on as TextEdited.
 */
#include "TStringGridModel.h"

TStringGridModel::TStringGridModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

void TStringGridModel::SetSize(int cols, int rows)
{
    // Negative sizes clamp to zero.
    cols = qMax(0, cols);
    rows = qMax(0, rows);
    if (cols == m_cols && rows == m_rows)
        return;
    beginResetModel();
    TCellProps fresh;
    fresh.Color = m_newCellColor;
    // A fresh list of default cells is filled, then the overlapping top-left block is copied in.
    // For example, going from 3×2 to 2×3 keeps cells with column and row 0..1, and row 2 is new.
    QList<TCellProps> cells(qsizetype(cols) * rows, fresh);
    for (int r = 0; r < qMin(rows, m_rows); ++r) {
        for (int c = 0; c < qMin(cols, m_cols); ++c)
            cells[qsizetype(r) * cols + c] = m_cells.at(qsizetype(r) * m_cols + c);
    }
    m_cells = std::move(cells);
    m_cols = cols;
    m_rows = rows;
    // Applies the wish held from SetFixed, keeping at least one scrolling column and row. With
    // only one column, no column is fixed.
    m_fixedCols = qMin(m_wantedFixedCols, qMax(0, cols - 1));
    m_fixedRows = qMin(m_wantedFixedRows, qMax(0, rows - 1));
    endResetModel();
}

void TStringGridModel::SetFixed(int cols, int rows)
{
    // One fixed row and one fixed column at most: they are shown as the view's headers. The
    // wish is kept, so fixing before sizing works; a grid keeps at least one scrolling cell.
    m_wantedFixedCols = qBound(0, cols, 1);
    m_wantedFixedRows = qBound(0, rows, 1);
    cols = qMin(m_wantedFixedCols, qMax(0, m_cols - 1));
    rows = qMin(m_wantedFixedRows, qMax(0, m_rows - 1));
    if (cols == m_fixedCols && rows == m_fixedRows)
        return;
    beginResetModel();
    m_fixedCols = cols;
    m_fixedRows = rows;
    endResetModel();
}

bool TStringGridModel::Contains(int col, int row) const
{
    return col >= 0 && row >= 0 && col < m_cols && row < m_rows;
}

TCellProps &TStringGridModel::Cell(int col, int row)
{
    if (!Contains(col, row)) {
        // The scratch cell is reset on every miss, so nothing written on an earlier miss shows up.
        m_scratch = TCellProps();
        return m_scratch;
    }
    return m_cells[qsizetype(row) * m_cols + col];
}

const TCellProps &TStringGridModel::Cell(int col, int row) const
{
    // The const overload hands out one shared default cell for every miss instead of touching the
    // scratch.
    static const TCellProps none;
    return Contains(col, row) ? m_cells.at(qsizetype(row) * m_cols + col) : none;
}

void TStringGridModel::SetText(int col, int row, const QString &text)
{
    // An unchanged text sends no signal.
    if (!Contains(col, row) || Cell(col, row).Text == text)
        return;
    Cell(col, row).Text = text;
    // A fixed-row cell refreshes its horizontal header section. The corner (0, 0) is in neither
    // branch and is repainted by the grid instead.
    if (row < m_fixedRows && col >= m_fixedCols)
        emit headerDataChanged(Qt::Horizontal, col - m_fixedCols, col - m_fixedCols);
    if (col < m_fixedCols && row >= m_fixedRows)
        emit headerDataChanged(Qt::Vertical, row - m_fixedRows, row - m_fixedRows);
    const QModelIndex index = IndexOf(col, row);
    // Fixed cells give an invalid index here, so only scrolling cells emit dataChanged.
    if (index.isValid())
        emit dataChanged(index, index);
}

void TStringGridModel::CellsChanged()
{
    // Each signal is guarded so an empty model emits nothing with invalid ranges.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    if (rowCount() > 0)
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

QModelIndex TStringGridModel::IndexOf(int col, int row) const
{
    // A fixed cell maps to a negative row or column, which index() turns into an invalid index.
    return index(row - m_fixedRows, col - m_fixedCols);
}

int TStringGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows - m_fixedRows;
}

int TStringGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_cols - m_fixedCols;
}

QVariant TStringGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const TCellProps &cell = Cell(GridCol(index), GridRow(index));
    if (role == Qt::ToolTipRole)
        return cell.Hint.isEmpty() ? QVariant() : QVariant(cell.Hint);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return cell.Text;
}

bool TStringGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Edits are refused while the grid is not editable.
    if (!index.isValid() || role != Qt::EditRole || !m_editable)
        return false;
    const int col = GridCol(index);
    const int row = GridRow(index);
    const QString text = value.toString();
    SetText(col, row, text);
    // TextEdited is emitted even when the typed text equals the old one.
    emit TextEdited(col, row, text);
    return true;
}

QVariant TStringGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::ToolTipRole) {
        const QString hint = orientation == Qt::Horizontal
                                 ? (m_fixedRows > 0 ? Cell(section + m_fixedCols, 0).Hint : QString())
                                 : (m_fixedCols > 0 ? Cell(0, section + m_fixedRows).Hint : QString());
        return hint.isEmpty() ? QVariant() : QVariant(hint);
    }
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_fixedRows > 0 ? Cell(section + m_fixedCols, 0).Text : QVariant();
    return m_fixedCols > 0 ? Cell(0, section + m_fixedRows).Text : QVariant();
}

Qt::ItemFlags TStringGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_editable && index.isValid())
        f |= Qt::ItemIsEditable;
    return f;
}

#include "moc_TStringGridModel.cpp"

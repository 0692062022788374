#pragma once

#include "TCellProps.h"

#include <QAbstractTableModel>
#include <QList>

// The cells of a string grid, fixed ones included, addressed as (column, row) like the grid.
// The view shows the non-fixed cells as items and the fixed row and column as its headers.
class TStringGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TStringGridModel(QObject *parent = nullptr);

    int ColCount() const { return m_cols; }
    int RowCount() const { return m_rows; }
    int FixedCols() const { return m_fixedCols; }
    int FixedRows() const { return m_fixedRows; }
    // Cells kept keep their properties; new cells get the defaults with the given colour.
    void SetSize(int cols, int rows);
    void SetFixed(int cols, int rows);
    void SetNewCellColor(const QColor &color) { m_newCellColor = color; }
    void SetEditable(bool editable) { m_editable = editable; }
    bool Editable() const { return m_editable; }

    bool Contains(int col, int row) const;
    // Out of range gives (and writes to) a scratch cell, so a caller's slip cannot crash.
    TCellProps &Cell(int col, int row);
    const TCellProps &Cell(int col, int row) const;
    void SetText(int col, int row, const QString &text);
    // Tells the views that cells changed (their look, or several texts at once).
    void CellsChanged();

    QModelIndex IndexOf(int col, int row) const;
    int GridCol(const QModelIndex &index) const { return index.column() + m_fixedCols; }
    int GridRow(const QModelIndex &index) const { return index.row() + m_fixedRows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // The operator typed a text into a cell.
    void TextEdited(int col, int row, const QString &text);

private:
    int m_cols = 0;
    int m_rows = 0;
    int m_fixedCols = 0;
    int m_fixedRows = 0;
    int m_wantedFixedCols = 0;
    int m_wantedFixedRows = 0;
    QList<TCellProps> m_cells; // row by row
    QColor m_newCellColor = Qt::white;
    TCellProps m_scratch;
    bool m_editable = false;
};

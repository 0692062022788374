#pragma once

#include <QStyledItemDelegate>

class TDBGridX;

// Paints the data grid's cells with the grid's colours: text cut at the cell's edge (the hint
// shows the rest) or, for boolean fields, a check box.
class TDBGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TDBGridDelegate(TDBGridX *grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    TDBGridX *m_grid;
};

#pragma once

#include <QStyledItemDelegate>

class TDBGridX;

// Paints the data grid's cells with the grid's colours: text cut at the cell's edge (the hint
// shows the rest) or, for boolean fields, a check box. A date cell is typed as text in the
// forms people write dates in, never through sections that keep what was there before.
class TDBGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TDBGridDelegate(TDBGridX *grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

private:
    static bool IsDate(const QModelIndex &index);

    TDBGridX *m_grid;
};

#pragma once

#include <QStyledItemDelegate>

class TStringGridX;

// Paints the string grid's cells by the grid's own rules and edits them in a frameless line,
// aligned like the cell.
class TStringGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TStringGridDelegate(TStringGridX *grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    TStringGridX *m_grid;
};

#pragma once

#include <QHeaderView>

class TStringGridX;

// The string grid's fixed row (horizontal) or fixed column (vertical): sized by the grid's row
// height or column width and painted by the grid's rules like any other cell.
class TStringGridHeader : public QHeaderView
{
    Q_OBJECT

public:
    TStringGridHeader(Qt::Orientation orientation, TStringGridX *grid);

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    TStringGridX *m_grid;
};

#include "TDBGridDelegate.h"

#include "TDBGridX.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

TDBGridDelegate::TDBGridDelegate(TDBGridX *grid)
    : QStyledItemDelegate(grid)
    , m_grid(grid)
{}

void TDBGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    const TDBGridX::TCellLook look = m_grid->CellLook(index);
    const QRect rect = option.rect;
    painter->save();
    painter->setClipRect(rect);
    painter->fillRect(rect, look.background);
    QStyle *style = m_grid->style();
    if (look.checkBox) {
        QStyleOptionButton box;
        box.initFrom(m_grid);
        const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &box, m_grid);
        const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &box, m_grid);
        box.rect = QRect(rect.left() + (rect.width() - w) / 2, rect.top() + (rect.height() - h) / 2,
                         w, h);
        box.state = QStyle::State_Enabled | (look.checked ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, m_grid);
    } else {
        QFont font = option.font;
        font.setBold(look.bold);
        const QFontMetrics metrics(font);
        // A text wider than its cell ends in "…" (its whole text is the cell's hint).
        const QString text = metrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                Qt::ElideRight, qMax(0, rect.width() - 4));
        const Qt::Alignment align = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        const int w = metrics.horizontalAdvance(text);
        const int x
            = align.testFlag(Qt::AlignRight) ? rect.left() + rect.width() - w - 2 : rect.left() + 2;
        const int y = rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent();
        painter->setFont(font);
        painter->setPen(look.text);
        painter->drawText(QPoint(x, y), text);
    }
    painter->restore();
}

#include "moc_TDBGridDelegate.cpp"

/*
 * Lets the grid paint the view's items and adjusts the cell editor. Each item index is turned into
 * grid coordinates through the model's GridCol and GridRow. The view installs the delegate as the
 * event filter of each editor it opens, which is where the Left/Right stepping happens.
 */
#include "TStringGridDelegate.h"

#include "TStringGridModel.h"
#include "TStringGridX.h"

#include <QKeyEvent>
#include <QLineEdit>

TStringGridDelegate::TStringGridDelegate(TStringGridX *grid)
    : QStyledItemDelegate(grid)
    , m_grid(grid)
{}

void TStringGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    // Lines are not drawn here because the table view draws its own grid lines between items.
    m_grid->PaintCell(painter, option.rect, m_grid->Model()->GridCol(index),
                      m_grid->Model()->GridRow(index), false);
}

QWidget *TStringGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Only a QLineEdit editor, the usual editor for string data, gets the frameless look and the
    // cell's alignment.
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setFrame(false);
        const TCellProps &cell = m_grid->Model()->Cell(m_grid->Model()->GridCol(index),
                                                       m_grid->Model()->GridRow(index));
        line->setAlignment(cell.Alignment == TCellAlignment::Left    ? Qt::AlignLeft
                           : cell.Alignment == TCellAlignment::Right ? Qt::AlignRight
                                                                     : Qt::AlignHCenter);
    }
    return editor;
}

bool TStringGridDelegate::eventFilter(QObject *object, QEvent *event)
{
    // Order entry moves on sideways while typing: Left and Right end the editor and step to
    // the neighbouring cell instead of moving the caret.
    if (event->type() == QEvent::KeyPress && m_grid->ArrowKeysLeaveEditor()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)
            && key->modifiers() == Qt::NoModifier) {
            const int step = key->key() == Qt::Key_Left ? -1 : 1;
            // The text is committed before the editor closes, otherwise the typed text would be
            // dropped.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            // MoveCurrentCell clamps to the scrolling cells, so at the grid's edge the editor
            // closes and the current cell stays where it was.
            m_grid->MoveCurrentCell(step, 0);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

#include "moc_TStringGridDelegate.cpp"

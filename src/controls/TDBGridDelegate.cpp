/*
 * Draws each data grid cell from the look the grid computes, and turns date columns into plain
 * text editors. paint asks TDBGridX::CellLook for the colours, the boldness, and whether a check
 * box stands in for the text. The editor methods check IsDate and hand every other column to the
 * standard delegate. A typed date is parsed on commit: an empty text clears the value, and
 * unreadable text leaves the cell as it was and shows a warning.
 */
#include "TDBGridDelegate.h"

#include "DateField.h"
#include "TDBGridModel.h"
#include "TDBGridX.h"
#include "base/TDialogs.h"
#include "data/TADOQueryX.h"

#include <QApplication>
#include <QLineEdit>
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
    // Saved and restored so the clip, font and pen set for this cell do not carry into the next
    // one.
    painter->save();
    painter->setClipRect(rect);
    painter->fillRect(rect, look.background);
    QStyle *style = m_grid->style();
    if (look.checkBox) {
        QStyleOptionButton box;
        box.initFrom(m_grid);
        const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &box, m_grid);
        const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &box, m_grid);
        // Centred: in a 100 by 20 cell, a 13 by 13 indicator starts 43 pixels in and 3 pixels
        // down.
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
        // The baseline is placed so the line's full height sits centred in the cell.
        const int y = rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent();
        painter->setFont(font);
        painter->setPen(look.text);
        painter->drawText(QPoint(x, y), text);
    }
    painter->restore();
}

bool TDBGridDelegate::IsDate(const QModelIndex &index)
{
    // Only a column of this grid model, with a query and a mapped field of date type, counts; the
    // record number column has no field and is never a date.
    const auto *model = qobject_cast<const TDBGridModel *>(index.model());
    if (!model || !model->Query())
        return false;
    const int field = model->FieldIndex(index.column());
    return field >= 0 && model->Query()->Field(field).type == QMetaType::QDate;
}

QWidget *TDBGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    if (!IsDate(index))
        return QStyledItemDelegate::createEditor(parent, option, index);
    // A plain line edit rather than a date editor, so the operator types the whole date.
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setPlaceholderText(QStringLiteral("d.m.rrrr"));
    return edit;
}

void TDBGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit || !IsDate(index)) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QDate date = index.data(Qt::EditRole).toDate();
    edit->setText(date.isValid() ? date.toString(QStringLiteral("d.M.yyyy")) : QString());
    // Selected so that the first keystroke replaces the shown date.
    edit->selectAll();
}

void TDBGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                   const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit || !IsDate(index)) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const QString text = edit->text();
    if (text.trimmed().isEmpty()) {
        // An empty text stores a null date, which clears the cell.
        model->setData(index, QVariant(QMetaType(QMetaType::QDate)), Qt::EditRole);
        return;
    }
    const std::optional<QDate> date = ParseTypedDate(text);
    // A text that is no date changes nothing: the cell keeps its date and the operator is told.
    if (!date) {
        ShowWarning(TypedDateRefusal(text));
        return;
    }
    // The same day typed again leaves the model untouched.
    if (*date != index.data(Qt::EditRole).toDate())
        model->setData(index, *date, Qt::EditRole);
}

#include "moc_TDBGridDelegate.cpp"

#include "FittingTexts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

using namespace Qt::StringLiterals;

namespace {

int WidestLine(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(u'\n'))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return widest;
}

QString Plain(QString text)
{
    // A mnemonic's "&" is not drawn; "&&" is one "&".
    text.replace(u"&&"_s, u"\x01"_s).remove(u'&').replace(u'\x01', u'&');
    return text;
}

} // namespace

QStringList ClippedTexts(const QWidget *window)
{
    QStringList clipped;
    const auto note = [&clipped](const QWidget *widget, const QString &text, int needs, int has) {
        clipped << u"%1 „%2“ (potřebuje %3 px, má %4 px)"_s.arg(
            QString::fromLatin1(widget->metaObject()->className()), text)
                       .arg(needs)
                       .arg(has);
    };
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(window) || widget->width() <= 0)
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            const QString text = label->text();
            if (text.isEmpty() || label->wordWrap() || text.endsWith(u'…')
                || label->textFormat() == Qt::RichText
                || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
                continue;
            const int margins = 2 * label->margin() + qMax(0, label->indent())
                                + label->contentsMargins().left() + label->contentsMargins().right()
                                + 2 * label->frameWidth();
            const int needs = WidestLine(label->fontMetrics(), Plain(text));
            const int has = label->width() - margins;
            if (needs > has)
                note(label, text, needs, has);
            continue;
        }
        const auto *button = qobject_cast<const QAbstractButton *>(widget);
        if (!button || button->text().isEmpty() || button->text().endsWith(u'…'))
            continue;
        if (qobject_cast<const QCheckBox *>(button) || qobject_cast<const QRadioButton *>(button)) {
            // Their size hint is exactly indicator, spacing and text.
            if (button->sizeHint().width() > button->width())
                note(button, button->text(), button->sizeHint().width(), button->width());
            continue;
        }
        if (qobject_cast<const QPushButton *>(button)) {
            // The label is drawn in the style's contents rectangle; beyond it the text is cut.
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const int has
                = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            const int needs = WidestLine(button->fontMetrics(), Plain(button->text())) + icon;
            if (needs > has)
                note(button, button->text(), needs, has);
        }
    }
    return clipped;
}

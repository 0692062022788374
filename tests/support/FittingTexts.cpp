/*
 * Checks a window's visible texts in gui tests for two faults: text wider than the room its label
 * or button gives it, and known misspellings. ClippedTexts measures a label's widest plain line
 * against its width less margins, uses the size hint for check and radio boxes, and asks the style
 * for a push button's contents rectangle. KnownMisspellings builds its pattern list once.
 * Misspellings applies that list to one string, and MisspelledTexts applies it to every visible
 * text of a window, including tab texts and model headings. Each function returns report lines,
 * which are empty when nothing is found.
 */
#include "FittingTexts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

using namespace Qt::StringLiterals;

namespace {

// Each line is drawn on its own, so multi-line text is as wide as its widest line: "ab\nabcdef"
// measures "abcdef". Empty text splits into one empty line and gives 0.
int WidestLine(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(u'\n'))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The text is taken by value, so only the copy is edited. Example: "&Uložit && zavřít" becomes
// "Uložit & zavřít".
QString Plain(QString text)
{
    // A mnemonic's "&" is not drawn; "&&" is one "&".
    text.replace(u"&&"_s, u"\x01"_s).remove(u'&').replace(u'\x01', u'&');
    return text;
}

} // namespace

// Only labels and the three button kinds below are measured; other widgets pass. Reports follow
// findChildren order, which includes nested children.
QStringList ClippedTexts(const QWidget *window)
{
    QStringList clipped;
    // Builds one report line from the widget's meta-object class name, the raw text (mnemonics
    // kept) and the two widths.
    const auto note = [&clipped](const QWidget *widget, const QString &text, int needs, int has) {
        clipped << u"%1 „%2“ (potřebuje %3 px, má %4 px)"_s.arg(
            QString::fromLatin1(widget->metaObject()->className()), text)
                       .arg(needs)
                       .arg(has);
    };
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        // isVisibleTo judges visibility relative to the window, so the check works before the
        // window itself is shown; zero-width widgets have no room to compare.
        if (!widget->isVisibleTo(window) || widget->width() <= 0)
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            const QString text = label->text();
            // Word-wrapped labels reflow instead of being cut, rich text is not measured as one
            // plain line, and text ending in "…" is already shortened. AutoText counts as rich
            // whenever Qt::mightBeRichText guesses so.
            if (text.isEmpty() || label->wordWrap() || text.endsWith(u'…')
                || label->textFormat() == Qt::RichText
                || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
                continue;
            // The room the text cannot use: margin on both sides, a non-negative indent, left and
            // right contents margins and the frame on both sides. Example: margin 2, indent -1,
            // contents margins 3 and 3, frame 1 give 4+0+6+2 = 12, so a 100 px label has 88 px.
            const int margins = 2 * label->margin() + qMax(0, label->indent())
                                + label->contentsMargins().left() + label->contentsMargins().right()
                                + 2 * label->frameWidth();
            // Plain drops mnemonic ampersands, which are not drawn and so take no width.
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
        // Other QAbstractButton subclasses fall through unchecked.
        if (qobject_cast<const QPushButton *>(button)) {
            // The label is drawn in the style's contents rectangle; beyond it the text is cut.
            QStyleOptionButton option;
            // initFrom copies the button's state, font metrics and rectangle into the option, and
            // the text is set so the style can lay it out.
            option.initFrom(button);
            option.text = button->text();
            const int has
                = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
            // An icon adds its width plus 4 px. A 16 px icon adds 20.
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            const int needs = WidestLine(button->fontMetrics(), Plain(button->text())) + icon;
            if (needs > has)
                note(button, button->text(), needs, has);
        }
    }
    return clipped;
}

// The list is a function-local static, built on the first call and shared by reference afterwards.
// For the patterns, right holds a short note rather than a replacement text.
const QList<TMisspelling> &KnownMisspellings()
{
    static const QString months = u"(ledna|února|března|dubna|května|června|července|srpna|"
                                  "září|října|listopadu|prosince)"_s;
    static const QList<TMisspelling> list = {
        {QRegularExpression(u"Nasledující"_s), u"Následující"_s},
        {QRegularExpression(u"Uložit objednavky"_s), u"Uložit objednávky"_s},
        {QRegularExpression(u"Objenávky"_s), u"Objednávky"_s},
        {QRegularExpression(u"zaznamemány"_s), u"zaznamenány"_s},
        {QRegularExpression(u"Kopie slouce"_s), u"Kopie sloupce"_s},
        {QRegularExpression(u"\\bts(Comp|Specials|Terminal)\\b"_s), u"české jméno záložky"_s},
        {QRegularExpression(u"Oděratel"_s), u"Odběratel"_s},
        {QRegularExpression(u"Ostranit"_s), u"Odstranit"_s},
        {QRegularExpression(u"Nastavení fimy"_s), u"Nastavení firmy"_s},
        {QRegularExpression(u"Kodování"_s), u"Kódování"_s},
        {QRegularExpression(u"\\b\\d{1,2}\\."_s + months), u"mezera za tečkou dne"_s},
        // "září" is the same in both.
        {QRegularExpression(u"měsíce (leden|únor|březen|duben|květen|červen|červenec|srpen|"
                            "říjen|listopad|prosinec)\\b"_s),
         u"měsíc ve 2. pádě"_s},
    };
    return list;
}

// Only the first match of each pattern is reported, so an error repeated in one text gives one
// line. Lines come in list order.
QStringList Misspellings(const QString &text)
{
    QStringList found;
    for (const TMisspelling &misspelling : KnownMisspellings()) {
        const QRegularExpressionMatch match = misspelling.wrong.match(text);
        if (match.hasMatch())
            found << u"„%1“ (správně „%2“)"_s.arg(match.captured(), misspelling.right);
    }
    return found;
}

QStringList MisspelledTexts(const QWidget *window)
{
    QStringList misspelled;
    const auto check = [&misspelled](const QObject *owner, const QString &text) {
        for (const QString &found : Misspellings(text))
            misspelled << u"%1 „%2“: %3"_s.arg(
                QString::fromLatin1(owner->metaObject()->className()), text, found);
    };
    // The window is not among its own findChildren, so its title is checked here.
    check(window, window->windowTitle());
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(window))
            continue;
        // Because the chain uses else-if, each widget contributes at most one main text.
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            check(label, label->text());
        else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            check(button, button->text());
        else if (const auto *group = qobject_cast<const QGroupBox *>(widget))
            check(group, group->title());
        else if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
            check(edit, edit->text());
        else if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
            check(spin, spin->text());
        // Tabs and item views are tested outside the chain. Every tab index is checked, whether or
        // not that tab is shown.
        if (const auto *tabs = qobject_cast<const QTabWidget *>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                check(tabs, tabs->tabText(i));
        // Only horizontal header texts of the model's top-level columns are checked. A view
        // without a model is skipped.
        if (const auto *view = qobject_cast<const QAbstractItemView *>(widget);
            view && view->model())
            for (int c = 0; c < view->model()->columnCount(); ++c)
                check(view, view->model()->headerData(c, Qt::Horizontal).toString());
    }
    return misspelled;
}

/*
 * Keeps a plain-text edit to one line of at most m_maxLength characters while letting it wrap over
 * two visible lines, sized from the font. setText and paste flatten line breaks, Enter is ignored,
 * and every edit fires textChanged into KeepWithinLength, which trims the excess.
 */
#include "TWrappingLineField.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kShownLines = 2;

QString OneLine(QString text)
{
    // The "\r\n" pair is replaced before the lone characters so a two-character break gives one
    // space: "a\r\nb" becomes "a b", not "a  b".
    text.replace(u"\r\n"_s, u" "_s);
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text;
}

} // namespace

TWrappingLineField::TWrappingLineField(const QString &text, QWidget *parent)
    : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Two lines of text and the frame, whatever the font.
    document()->setDocumentMargin(2);
    const int margins = contentsMargins().top() + contentsMargins().bottom()
                        + 2 * int(document()->documentMargin()) + 2 * frameWidth();
    // Example: a line spacing of 16 with 8 pixels of margins and frame gives a fixed height of 40.
    setFixedHeight(kShownLines * fontMetrics().lineSpacing() + margins);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setText(text);
    // The connection comes after setText, which already trims to the length itself.
    connect(this, &QPlainTextEdit::textChanged, this, &TWrappingLineField::KeepWithinLength);
}

QString TWrappingLineField::text() const
{
    return toPlainText();
}

void TWrappingLineField::setText(const QString &text)
{
    // Truncating here needs no help from KeepWithinLength, and the cursor goes to the start so a
    // long text shows its beginning.
    setPlainText(OneLine(text).left(m_maxLength));
    moveCursor(QTextCursor::Start);
}

void TWrappingLineField::setMaxLength(int length)
{
    m_maxLength = length;
    KeepWithinLength();
}

int TWrappingLineField::ShownLines() const
{
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += block.layout() ? block.layout()->lineCount() : 1;
    return lines;
}

void TWrappingLineField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Ignoring the key lets it propagate to the parent, so Enter still reaches the window's
        // default button.
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TWrappingLineField::insertFromMimeData(const QMimeData *source)
{
    // Data without text is dropped.
    if (source->hasText())
        insertPlainText(OneLine(source->text()));
}

void TWrappingLineField::KeepWithinLength()
{
    const QString all = toPlainText();
    if (all.size() <= m_maxLength)
        return;
    // Blocks textChanged so the setPlainText below doesn't call this method again.
    const QSignalBlocker blocker(this);
    QTextCursor cursor = textCursor();
    // The cursor is clamped to the new end, since a position past m_maxLength would not exist
    // after the cut.
    const int position = std::min(cursor.position(), m_maxLength);
    setPlainText(all.left(m_maxLength));
    cursor = textCursor();
    cursor.setPosition(position);
    setTextCursor(cursor);
}

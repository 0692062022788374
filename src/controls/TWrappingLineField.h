#pragma once

#include <QPlainTextEdit>

// A one-line text field that wraps what it holds over two lines, so a long name (a meal, say)
// shows whole in a narrow column. It takes no line breaks: Enter passes on to the window,
// pasted breaks become spaces, and Tab moves on as in a line edit.
class TWrappingLineField : public QPlainTextEdit
{
public:
    explicit TWrappingLineField(const QString &text = {}, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    void setMaxLength(int length);
    // How many lines the text takes at the field's present width.
    int ShownLines() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void KeepWithinLength();

    int m_maxLength = 32767;
};

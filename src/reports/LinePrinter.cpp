/*
 * Prints plain text lines from top to bottom. Page breaks are decided by the font's line height
 * against the printable height.
 */
#include "LinePrinter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

bool PrintLines(QPrinter &printer, const QStringList &lines, int fontSize)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    if (fontSize > 0) {
        QFont font = painter.font();
        font.setPointSize(fontSize);
        painter.setFont(font);
    }
    const QFontMetrics metrics(painter.font(), &printer);
    const int lineHeight = metrics.height();
    const int pageHeight = printer.pageLayout().paintRectPixels(printer.resolution()).height();
    int y = 0;
    for (const QString &line : lines) {
        // The `y > 0` test keeps a line taller than the page from opening empty pages: that line
        // is printed anyway.
        if (y + lineHeight > pageHeight && y > 0) {
            printer.newPage();
            y = 0;
        }
        painter.drawText(0, y + metrics.ascent(), line);
        y += lineHeight;
    }
    return painter.end();
}

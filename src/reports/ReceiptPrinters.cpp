/*
 * Lists printers in a stable name order so stored indexes stay valid. Prints receipt lines in a
 * fixed-pitch font scaled to the paper, with an optional QR code below them.
 */
#include "reports/ReceiptPrinters.h"

#include "base/TQrCode.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

QList<QPrinterInfo> SortedPrinters()
{
    QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    std::sort(printers.begin(), printers.end(), [](const QPrinterInfo &a, const QPrinterInfo &b) {
        return a.printerName().compare(b.printerName(), Qt::CaseInsensitive) < 0;
    });
    return printers;
}

std::optional<QPrinterInfo> PrinterAt(int index)
{
    const QList<QPrinterInfo> printers = SortedPrinters();
    if (index < 0 || index >= printers.size())
        return std::nullopt;
    return printers.at(index);
}

bool PrintFixedPitchLines(QPrinter &printer, const QStringList &lines, int columns,
                          const QString &qrText)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(10);
    const double width = printer.pageLayout().paintRectPixels(printer.resolution()).width();
    // The font is scaled linearly from its width at 10 points. Example: a printable width of 576
    // pixels and 720 pixels for the columns at 10 points give 8 points. The result is clamped to 6
    // to 12, and it is 10 when the measured width is 0.
    const double at10 = QFontMetricsF(font, &printer).horizontalAdvance(QString(columns, u'M'));
    font.setPointSizeF(std::clamp(at10 > 0 ? 10 * width / at10 : 10.0, 6.0, 12.0));
    painter.setFont(font);
    const QFontMetricsF metrics(font, &printer);
    const double lineHeight = metrics.height();
    const double pageHeight = printer.pageLayout().paintRectPixels(printer.resolution()).height();
    double y = 0;
    for (const QString &line : lines) {
        if (y + lineHeight > pageHeight && y > 0) {
            printer.newPage();
            y = 0;
        }
        painter.drawText(QPointF(0, y + metrics.ascent()), line);
        y += lineHeight;
    }
    // The code goes one line below the text, as a square half the printable width. It moves to a
    // new page when it would pass the page's bottom, unless nothing has been printed on the page
    // yet.
    if (const QImage code = TQrCode::Image(qrText, 1); !qrText.isEmpty() && !code.isNull()) {
        const double side = width / 2;
        if (y + lineHeight + side > pageHeight && y > 0) {
            printer.newPage();
            y = 0;
        }
        // A module a pixel, scaled without smoothing: sharp on any printer.
        painter.drawImage(QRectF(0, y + lineHeight, side, side), code);
    }
    return painter.end();
}

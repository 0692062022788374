#include "reports/TPagePainter.h"

#include "base/TQrCode.h"
#include "reports/TReportFonts.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

using namespace Qt::StringLiterals;

void TPagePainter::PaintPage(QPainter &painter, const TReportPage &page, double unit)
{
    painter.save();
    // One pen width for lines and frames: a fifth of a millimetre.
    QPen pen(Qt::black);
    pen.setWidthF(2 * unit);
    painter.setPen(pen);
    // A font's points count on the device's own resolution; the page's unit may differ from it
    // (the preview's zoom), and the texts grow and shrink with the page.
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 254.0 * unit;
    const double fontScale = unit * 254.0 / dpi;
    for (const TPageItem &item : page.items) {
        const QRectF rect(item.x * unit, item.y * unit, item.w * unit, item.h * unit);
        switch (item.kind) {
        case TPageItem::Line:
            painter.drawLine(QLineF(rect.topLeft(), QPointF(rect.right(), rect.bottom())));
            break;
        case TPageItem::Frame:
            painter.drawRect(rect);
            break;
        case TPageItem::QrCode: {
            // A module a pixel, scaled without smoothing: sharp at any resolution.
            const QImage code = TQrCode::Image(item.text, 1);
            if (!code.isNull()) {
                const double side = qMin(rect.width(), rect.height());
                painter.drawImage(QRectF(rect.topLeft(), QSizeF(side, side)), code);
            }
            break;
        }
        case TPageItem::Text: {
            QFont font = TReportFonts::Font(item.role);
            font.setPointSizeF(font.pointSizeF() * fontScale);
            painter.setFont(font);
            int flags = item.align | Qt::AlignVCenter | Qt::TextSingleLine;
            if (!item.clip)
                flags |= Qt::TextDontClip;
            painter.save();
            if (item.clip)
                painter.setClipRect(rect, Qt::IntersectClip);
            painter.drawText(rect, flags, item.text);
            painter.restore();
            break;
        }
        }
    }
    painter.restore();
}

static bool PaintPages(const TBuiltReport &report, QPainter &painter, QPagedPaintDevice &device,
                       int from, int to, const std::function<void(int)> &progress = {})
{
    const double unit = device.logicalDpiX() / 254.0;
    // The device's origin is the printable area's corner; the model counts from the sheet's.
    const QRectF paper = device.pageLayout().paintRectPixels(device.logicalDpiX());
    for (int p = from; p <= to; ++p) {
        if (p > from && !device.newPage())
            return false;
        painter.save();
        painter.translate(-paper.left(), -paper.top());
        TPagePainter::PaintPage(painter, report.pages.at(p), unit);
        painter.restore();
        if (progress)
            progress(int(qint64(p - from + 1) * 100 / (to - from + 1)));
    }
    return true;
}

QString TPagePainter::WritePdf(const TBuiltReport &report, const QString &fileName,
                               const std::function<void(int)> &progress)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return u"Soubor %1 nelze zapsat: %2"_s.arg(fileName, file.errorString());
    {
        QPdfWriter writer(&file);
        writer.setTitle(report.title);
        writer.setCreator(u"Obrisk"_s);
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                         report.landscape ? QPageLayout::Landscape
                                                          : QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer))
            return u"Soubor %1 nelze zapsat: %2"_s.arg(fileName, u"PDF nelze začít."_s);
        const bool painted =
            report.pages.isEmpty()
            || PaintPages(report, painter, writer, 0, int(report.pages.size()) - 1, progress);
        painter.end();
        if (!painted)
            return u"Soubor %1 nelze zapsat: %2"_s.arg(fileName, u"stránku nelze přidat."_s);
    }
    if (!file.commit())
        return u"Soubor %1 nelze zapsat: %2"_s.arg(fileName, file.errorString());
    return {};
}

bool TPagePainter::Print(const TBuiltReport &report, QPrinter &printer)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(report.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(report.title);
    printer.setFullPage(true);
    int from = 0;
    int to = int(report.pages.size()) - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(0, printer.fromPage() - 1);
        to = std::min(to, printer.toPage() > 0 ? printer.toPage() - 1 : to);
    }
    if (to < from)
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const bool painted = PaintPages(report, painter, printer, from, to);
    painter.end();
    return painted;
}

QImage TPagePainter::PageImage(const TBuiltReport &report, int page, double dotsPerInch)
{
    const double unit = dotsPerInch / 254.0;
    QImage image(QSize(int(report.Width() * unit), int(report.Height() * unit)),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(int(dotsPerInch / 0.0254));
    image.setDotsPerMeterY(int(dotsPerInch / 0.0254));
    image.fill(Qt::white);
    if (page < 0 || page >= report.pages.size())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PaintPage(painter, report.pages.at(page), unit);
    return image;
}

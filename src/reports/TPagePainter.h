#pragma once

#include "reports/TBuiltReport.h"

#include <QImage>
#include <QString>

#include <functional>

class QPainter;
class QPrinter;

// Paints the page model: every output (printer, PDF, preview, image) goes through here, so they
// all show the same pages.
class TPagePainter
{
public:
    // Paints one page with its top left corner at the painter's origin; `unit` is the device's
    // pixels per tenth of a millimetre, and the texts scale with it whatever the device's own
    // resolution (a zoomed preview).
    static void PaintPage(QPainter &painter, const TReportPage &page, double unit);

    // Writes the report as an A4 PDF with its title and the fonts embedded, through a temporary
    // file beside the target that replaces it only when whole. Empty on success, else the
    // operator's message.
    // `progress` hears the percentage of pages written. Any thread.
    static QString WritePdf(const TBuiltReport &report, const QString &fileName,
                            const std::function<void(int)> &progress = {});
    // Prints every page, or the printer's chosen range. False when the printer cannot start.
    static bool Print(const TBuiltReport &report, QPrinter &printer);
    // One page as a white image at the resolution.
    static QImage PageImage(const TBuiltReport &report, int page, double dotsPerInch);
};

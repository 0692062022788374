/*
 * Both outputs encode the text with libqrencode, owning the result through a deleter that frees
 * it, and place its dark modules inside a four-module quiet zone; Svg writes them as a path of
 * rectangles, Image as filled squares of a one-bit image.
 */
#include "TQrCode.h"

#include <qrencode.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kQuietZone = 4;

struct TCodeDeleter
{
    void operator()(QRcode *code) const { QRcode_free(code); }
};
using TCode = std::unique_ptr<QRcode, TCodeDeleter>;

// Level M: a code printed on paper or shown on a scratched phone screen still reads.
TCode Encode(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets the library pick the smallest code that holds the bytes; it returns null when
    // none does, which both callers turn into an empty result.
    return TCode(QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M));
}

bool Dark(const QRcode &code, int x, int y)
{
    // Modules are stored row by row, one byte each, and its lowest bit marks a dark one.
    return (code.data[y * code.width + x] & 1) != 0;
}

} // namespace

QString TQrCode::Svg(const QString &text, int size, const QString &title)
{
    const TCode code = Encode(text);
    if (!code)
        return {};
    // A 21-module code gives a side of 29 modules.
    const int width = code->width + 2 * kQuietZone;
    QString path;
    // Runs of dark modules in a row as one rectangle each keep the page small.
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width;) {
            if (!Dark(*code, x, y)) {
                ++x;
                continue;
            }
            int run = 1;
            while (x + run < code->width && Dark(*code, x + run, y))
                ++run;
            // A run of 5 starting at module 3 of row 0 becomes "M7 4h5v1h-5z", a 5 by 1 rectangle.
            path += u"M%1 %2h%3v1h-%3z"_s.arg(x + kQuietZone).arg(y + kQuietZone).arg(run);
            x += run;
        }
    }
    QString svg = u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
                  "viewBox=\"0 0 %2 %2\" shape-rendering=\"crispEdges\" role=\"img\""_s
                      .arg(size)
                      .arg(width);
    if (!title.isEmpty())
        svg += u" aria-label=\""_s + title.toHtmlEscaped() + u"\"><title>"_s
               + title.toHtmlEscaped() + u"</title>"_s;
    else
        svg += u'>';
    return svg + u"<rect width=\"%1\" height=\"%1\" fill=\"#fff\"/><path d=\""_s.arg(width) + path
           + u"\" fill=\"#000\"/></svg>"_s;
}

QImage TQrCode::Image(const QString &text, int moduleSize)
{
    const TCode code = Encode(text);
    if (!code || moduleSize < 1)
        return {};
    const int width = code->width + 2 * kQuietZone;
    // Index 0 is black and 1 white, and the fill makes the whole image white before the dark
    // squares are set; 29 modules at 4 pixels a module give 116 pixels a side.
    QImage image(width * moduleSize, width * moduleSize, QImage::Format_Mono);
    image.setColor(0, qRgb(0, 0, 0));
    image.setColor(1, qRgb(255, 255, 255));
    image.fill(1);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            if (!Dark(*code, x, y))
                continue;
            for (int dy = 0; dy < moduleSize; ++dy) {
                for (int dx = 0; dx < moduleSize; ++dx)
                    image.setPixel((x + kQuietZone) * moduleSize + dx,
                                   (y + kQuietZone) * moduleSize + dy, 0);
            }
        }
    }
    return image;
}

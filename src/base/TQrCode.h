#pragma once

#include <QImage>
#include <QString>

// A QR code of a text (UTF-8, error correction level M, a quiet zone of four modules): as an SVG
// element for a page, or as a black-and-white image for paper. Empty when the text is too long
// for a code.
class TQrCode
{
public:
    // `size` pixels wide, dark modules as one path; `title` names it for screen readers.
    static QString Svg(const QString &text, int size, const QString &title = {});
    // `moduleSize` pixels a module.
    static QImage Image(const QString &text, int moduleSize = 4);
};

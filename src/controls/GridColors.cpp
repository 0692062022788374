/*
 * Turns the grids' colour settings into QColor and back. A text is first looked up as a colour
 * name without regard to case, else read as "$" hexadecimal or as decimal. The number then goes
 * through ColorFromBgr, which splits the low three bytes into red, green and blue, or, with a high
 * byte of 0xFF, takes the low byte as an index into a fixed table of system colours.
 * ReadableTextColor measures the contrast between a wanted text colour and its background, and
 * falls back to black or white when the contrast is too low.
 */
#include "GridColors.h"

#include <QHash>

#include <iterator>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Names are read without regard to case, as the settings written by hand spell them variously.
const QHash<QString, qint64> &NamedColors()
{
    // Keys are lower case, so the lookup in ColorFromText, which lowers the text, finds any
    // spelling; the values are BGR numbers read through ColorFromBgr like any typed number.
    static const QHash<QString, qint64> names{
        {u"clblack"_s, 0x000000},
        {u"clmaroon"_s, 0x000080},
        {u"clgreen"_s, 0x008000},
        {u"clolive"_s, 0x008080},
        {u"clnavy"_s, 0x800000},
        {u"clpurple"_s, 0x800080},
        {u"clteal"_s, 0x808000},
        {u"clgray"_s, 0x808080},
        {u"clsilver"_s, 0xC0C0C0},
        {u"clred"_s, 0x0000FF},
        {u"cllime"_s, 0x00FF00},
        {u"clyellow"_s, 0x00FFFF},
        {u"clblue"_s, 0xFF0000},
        {u"clfuchsia"_s, 0xFF00FF},
        {u"claqua"_s, 0xFFFF00},
        {u"clltgray"_s, 0xC0C0C0},
        {u"cldkgray"_s, 0x808080},
        {u"clwhite"_s, 0xFFFFFF},
        {u"clmoneygreen"_s, 0xC0DCC0},
        {u"clskyblue"_s, 0xF0CAA6},
        {u"clcream"_s, 0xF0FBFF},
        {u"clmedgray"_s, 0xA4A0A0},
        // System colours: 0xFF000000 with the desktop's colour index.
        {u"clscrollbar"_s, 0xFF000000},
        {u"clbackground"_s, 0xFF000001},
        {u"clactivecaption"_s, 0xFF000002},
        {u"clinactivecaption"_s, 0xFF000003},
        {u"clmenu"_s, 0xFF000004},
        {u"clwindow"_s, 0xFF000005},
        {u"clwindowframe"_s, 0xFF000006},
        {u"clmenutext"_s, 0xFF000007},
        {u"clwindowtext"_s, 0xFF000008},
        {u"clcaptiontext"_s, 0xFF000009},
        {u"clactiveborder"_s, 0xFF00000A},
        {u"clinactiveborder"_s, 0xFF00000B},
        {u"clappworkspace"_s, 0xFF00000C},
        {u"clhighlight"_s, 0xFF00000D},
        {u"clhighlighttext"_s, 0xFF00000E},
        {u"clbtnface"_s, 0xFF00000F},
        {u"clbtnshadow"_s, 0xFF000010},
        {u"clgraytext"_s, 0xFF000011},
        {u"clbtntext"_s, 0xFF000012},
        {u"clinactivecaptiontext"_s, 0xFF000013},
        {u"clbtnhighlight"_s, 0xFF000014},
        {u"cl3ddkshadow"_s, 0xFF000015},
        {u"cl3dlight"_s, 0xFF000016},
        {u"clinfotext"_s, 0xFF000017},
        {u"clinfobk"_s, 0xFF000018},
    };
    return names;
}

// The classic desktop scheme, so that a setting looks the same on every seat whatever theme
// the desktop runs.
QColor SystemColor(int index)
{
    // Indexed by the low byte of a system colour number; the table holds 25 entries, one for each
    // system name in NamedColors.
    static const QRgb colors[] = {
        qRgb(200, 200, 200), qRgb(0, 0, 0),       qRgb(153, 180, 209), qRgb(191, 205, 219),
        qRgb(240, 240, 240), qRgb(255, 255, 255), qRgb(100, 100, 100), qRgb(0, 0, 0),
        qRgb(0, 0, 0),       qRgb(0, 0, 0),       qRgb(180, 180, 180), qRgb(244, 247, 252),
        qRgb(171, 171, 171), qRgb(0, 120, 215),   qRgb(255, 255, 255), qRgb(240, 240, 240),
        qRgb(160, 160, 160), qRgb(109, 109, 109), qRgb(0, 0, 0),       qRgb(0, 0, 0),
        qRgb(255, 255, 255), qRgb(105, 105, 105), qRgb(227, 227, 227), qRgb(0, 0, 0),
        qRgb(255, 255, 225),
    };
    // An index past the table, such as 0xFF0000FF giving 255, paints black rather than reading
    // outside the array.
    if (index < 0 || index >= int(std::size(colors)))
        return QColor(Qt::black);
    return QColor(colors[index]);
}

} // namespace

QColor ColorFromBgr(qint64 value)
{
    // A negative number from a decimal setting becomes its 32-bit pattern here, so -16777201 is
    // 0xFF00000F and reads as system colour 15.
    const quint32 bits = quint32(value);
    if ((bits & 0xFF000000u) == 0xFF000000u)
        return SystemColor(int(bits & 0xFFu));
    // Red sits in the lowest byte: 0x0000FF gives red 255, green 0, blue 0. Any high byte other
    // than 0xFF is ignored.
    return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
}

std::optional<QColor> ColorFromText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Names win over numbers; the text is read as a number only when no name matches.
    const auto named = NamedColors().constFind(t.toLower());
    if (named != NamedColors().constEnd())
        return ColorFromBgr(*named);
    bool ok = false;
    const qint64 value = t.startsWith(u'$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok, 10);
    // The range admits every 32-bit pattern, signed or unsigned; text that does not parse, or
    // falls outside that range, gives no colour.
    if (!ok || value < -0x80000000LL || value > 0xFFFFFFFFLL)
        return std::nullopt;
    return ColorFromBgr(value);
}

qint64 ColorToBgr(const QColor &color)
{
    // The inverse of ColorFromBgr for plain colours: alpha is dropped and the high byte is always
    // 0, so a system colour comes back as its fixed value, never as its index.
    return qint64(color.red()) | qint64(color.green()) << 8 | qint64(color.blue()) << 16;
}

namespace {

// Relative luminance as the accessibility guidelines define it.
double Luminance(const QColor &color)
{
    const auto channel = [](double value) {
        // Linearises a 0..1 channel: small values scale linearly, and the rest follow the 2.4
        // power curve.
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF())
           + 0.0722 * channel(color.blueF());
}

double Contrast(const QColor &a, const QColor &b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The lighter luminance over the darker, each plus 0.05: white on black gives 1.05/0.05 = 21,
    // and two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

QColor ReadableTextColor(const QColor &wanted, const QColor &background)
{
    if (Contrast(wanted, background) >= 3.0)
        return wanted;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // Example: yellow text on white has luminance 0.9278 against 1, a ratio near 1.07, below 3, so
    // black (ratio 21) wins over white (ratio 1); ties also go to black.
    return Contrast(black, background) >= Contrast(white, background) ? black : white;
}

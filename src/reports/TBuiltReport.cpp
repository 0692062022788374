/*
 * Gives a built report its derived views: a sheet cell's numeric value, a file name offered for
 * saving, and a plain-text dump of every page item.
 */
#include "reports/TBuiltReport.h"

#include <cmath>

using namespace Qt::StringLiterals;

double TSheetCell::Value() const
{
    // Example: units 12345 with decimals 2 gives 123.45.
    return double(units) / std::pow(10.0, decimals);
}

static QString RoleName(TFontRole role)
{
    switch (role) {
    case TFontRole::Normal: return u"normal"_s;
    case TFontRole::Bold: return u"bold"_s;
    case TFontRole::Header: return u"header"_s;
    case TFontRole::Small: return u"small"_s;
    case TFontRole::Title: return u"title"_s;
    case TFontRole::Shrunk: return u"shrunk"_s;
    case TFontRole::ShrunkBold: return u"shrunkbold"_s;
    }
    return {};
}

QString TBuiltReport::SuggestedFileName(const QString &suffix) const
{
    // simplified() trims and collapses runs of whitespace. Then each forbidden or control
    // character becomes a dash: "Costs 1/2" with ".pdf" gives "Costs 1-2.pdf".
    QString name = (fileName.isEmpty() ? title : fileName).simplified();
    // What no file system of a seat takes in a name, and the folder separators.
    static const QString forbidden = u"/\\:*?\"<>|"_s;
    for (QChar &c : name)
        if (forbidden.contains(c) || c.unicode() < 32)
            c = u'-';
    // A name that is empty after trimming falls back to a fixed one.
    if (name.isEmpty())
        name = u"Sestava"_s;
    return name + suffix;
}

QString TBuiltReport::ModelText() const
{
    QString out = landscape ? u"landscape\n"_s : QString();
    for (qsizetype p = 0; p < pages.size(); ++p) {
        out += u"page %1\n"_s.arg(p + 1);
        for (const TPageItem &item : pages.at(p).items) {
            // Any kind other than the three named ones prints as qr.
            const QString kind = item.kind == TPageItem::Text    ? u"text"_s
                                 : item.kind == TPageItem::Line  ? u"line"_s
                                 : item.kind == TPageItem::Frame ? u"frame"_s
                                                                 : u"qr"_s;
            out += u"%1 %2 %3 %4 %5"_s.arg(kind).arg(item.x).arg(item.y).arg(item.w).arg(item.h);
            if (item.kind == TPageItem::Text) {
                // Right wins when both the right and centre bits are set; when neither is set, the
                // text is left-aligned.
                const QString align = (item.align & Qt::AlignRight)     ? u"right"_s
                                      : (item.align & Qt::AlignHCenter) ? u"center"_s
                                                                        : u"left"_s;
                QString text = item.text;
                // Newlines are escaped so that each item stays on one line.
                text.replace(u'\n', u"\\n"_s);
                // Example: "text 100 200 500 40 bold right |Total|". The word " overflow" appears
                // only for an unclipped text.
                out += u" %1 %2%3 |%4|"_s.arg(RoleName(item.role), align,
                                              item.clip ? QString() : u" overflow"_s, text);
            }
            if (item.kind == TPageItem::QrCode)
                out += u" |%1|"_s.arg(item.text);
            out += u'\n';
        }
    }
    return out;
}

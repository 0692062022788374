#include "reports/TReportFonts.h"

#include <QFontDatabase>
#include <QImage>
#include <QMutex>

#include <cmath>

using namespace Qt::StringLiterals;

bool TReportFonts::Register()
{
    static QMutex mutex;
    static bool registered = false;
    QMutexLocker lock(&mutex);
    if (registered)
        return true;
    bool ok = true;
    for (const QString &file : {u":/reports/fonts/LiberationSans-Regular.ttf"_s,
                                u":/reports/fonts/LiberationSans-Bold.ttf"_s})
        ok = QFontDatabase::addApplicationFont(file) >= 0 && ok;
    registered = ok;
    return ok;
}

QFont TReportFonts::Font(TFontRole role)
{
    Register();
    QFont font(QString::fromLatin1(Family));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setKerning(false);
    switch (role) {
    case TFontRole::Normal: font.setPointSizeF(8); break;
    case TFontRole::Bold: font.setPointSizeF(8); font.setBold(true); break;
    case TFontRole::Header: font.setPointSizeF(9); font.setBold(true); break;
    case TFontRole::Small: font.setPointSizeF(7); break;
    case TFontRole::Title: font.setPointSizeF(14); font.setBold(true); break;
    case TFontRole::Shrunk: font.setPointSizeF(7); break;
    case TFontRole::ShrunkBold: font.setPointSizeF(7); font.setBold(true); break;
    }
    return font;
}

// A device of 254 dots per inch: one dot is a tenth of a millimetre.
static const QImage &TenthMillimetreDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setDotsPerMeterX(10000);
        image.setDotsPerMeterY(10000);
        return image;
    }();
    return device;
}

QFontMetricsF TReportFonts::Metrics(TFontRole role)
{
    return QFontMetricsF(Font(role), &TenthMillimetreDevice());
}

int TReportFonts::LineHeight(TFontRole role)
{
    return int(std::ceil(Metrics(role).height()));
}

double TReportFonts::TextWidth(TFontRole role, const QString &text)
{
    return Metrics(role).horizontalAdvance(text);
}

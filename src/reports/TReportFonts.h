#pragma once

#include "reports/TBuiltReport.h"

#include <QFont>
#include <QFontMetricsF>

// The report fonts: Liberation Sans regular and bold from the program's resources, so every seat
// measures and prints the same pages whatever fonts it has. The old forms' "MS Sans Serif" 8,
// 9 bold and "Microsoft Sans Serif" 7 map to the roles here.
class TReportFonts
{
public:
    static constexpr const char *Family = "Liberation Sans";

    // Registers the embedded fonts once; false when they cannot be loaded.
    static bool Register();
    static QFont Font(TFontRole role);
    // Unhinted metrics in tenths of a millimetre, the page model's unit.
    static QFontMetricsF Metrics(TFontRole role);
    // Height of one text line of the role, in tenths of a millimetre.
    static int LineHeight(TFontRole role);
    static double TextWidth(TFontRole role, const QString &text);
};

#pragma once

#include "reports/TBuiltReport.h"
#include "reports/TReportDataSet.h"
#include "reports/TReportDefinition.h"
#include "reports/TReportTexts.h"

#include <QHash>

#include <functional>

// Lays a report definition out once over its data sets into pages and sheet rows. Needs Qt Gui
// (text is measured) but no widgets, so it runs on a worker thread and in the command tool.
class TReportEngine
{
public:
    // The page geometry, in tenths of a millimetre.
    static constexpr int Margin = 100;
    // Upright; a landscape report has its page's height across.
    static constexpr int ContentWidth = TBuiltReport::PageWidth - 2 * Margin;
    static constexpr int ColumnGap = 60;
    static constexpr int CellPadding = 8;

    // Data sets are found by the part's name, compared without regard to case; a missing one
    // prints as empty. `progress` hears the percentage of rows laid out.
    static TBuiltReport Build(const TReportDefinition &definition,
                              const QHash<QString, TReportDataSet> &dataSets,
                              const TReportTexts &texts,
                              const std::function<void(int)> &progress = {});

    // A text made to fit its width: on one line at its own size; else, where `maxLines` allows,
    // broken at blanks onto more lines; else at the floor size (7 pt) on one line or more; and
    // only then cut with a closing "…", so that a cut never goes unseen.
    struct TFitted
    {
        TFontRole role = TFontRole::Normal;
        QStringList lines;
    };
    static TFitted FitText(TFontRole role, const QString &text, double width, int maxLines = 1);
    static TFontRole FloorRole(TFontRole role);

    // The text broken into lines no wider than `width` at blanks and after commas; a word wider
    // than the line is cut where it has to be.
    static QStringList WrapText(TFontRole role, const QString &text, double width);
};

#pragma once

#include "reports/TBuiltReport.h"
#include "reports/TReportTexts.h"

#include <QString>

// A prepared report saved by the preview (".qrp"): a versioned header, the page model, the sheet
// rows and the texts, so an opened report prints and exports like a fresh one.
class TReportFile
{
public:
    // Empty on success, else the operator's message. Saving goes through a temporary file beside
    // the target; a file that is not a report of this program changes nothing.
    static QString Save(const QString &fileName, const TBuiltReport &report,
                        const TReportTexts &texts);
    static QString Open(const QString &fileName, TBuiltReport &report, TReportTexts &texts);
};

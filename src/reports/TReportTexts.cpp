#include "reports/TReportTexts.h"

QString TReportTexts::FilterText() const
{
    if (info.isEmpty())
        return filter;
    if (filter.isEmpty())
        return info;
    return filter + QLatin1Char('\n') + info;
}

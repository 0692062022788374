#include "PrintOrPreview.h"

#include "LinePrinter.h"
#include "reports/TPreviewForm.h"
#include "reports/TReportEngine.h"

#include <QPrinter>
#include <QPrinterInfo>

using namespace Qt::StringLiterals;

TReportDefinition LinesReport(const QString &title)
{
    TReportDefinition report;
    report.name = u"radky"_s;
    report.title = title;
    report.showPeriod = false;
    report.showAddress = false;
    report.showFilter = false;
    report.footer = TFooterKind::None;
    TReportPart part;
    part.dataSet = u"radky"_s;
    TReportColumn column;
    column.field = u"text"_s;
    column.widthMm = 190;
    part.columns << column;
    report.parts << part;
    return report;
}

bool PrintOrPreviewLines(const QString &title, const QStringList &lines, int printerIndex,
                         QWidget *parent)
{
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    if (printerIndex >= 0 && printerIndex < printers.size()) {
        QPrinter printer(printers.at(printerIndex));
        printer.setDocName(title);
        return PrintLines(printer, lines);
    }
    // The program's one preview, over the lines as a plain report.
    TReportDataSet set{{u"text"_s}, {}};
    for (const QString &line : lines)
        set.rows << QVector<QVariant>{line};
    TPreviewForm preview(TReportEngine::Build(LinesReport(title), {{u"radky"_s, set}}, {}),
                         TReportTexts{}, parent);
    preview.exec();
    return preview.Printed();
}

/*
 * Builds a one-column report of plain lines, with an optional QR band. It sends lines either
 * straight to a configured printer or, when there is none, to the report preview.
 */
#include "PrintOrPreview.h"

#include "LinePrinter.h"
#include "reports/TPreviewForm.h"
#include "reports/TReportEngine.h"

#include <QPrinter>
#include <QPrinterInfo>

using namespace Qt::StringLiterals;

TReportDefinition LinesReport(const QString &title, const QString &qrText)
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
    // A second part made only of positioned items: the code is a 40 mm square starting 4 mm down,
    // with its caption beside it from 44 mm, in a 46 mm band.
    if (!qrText.isEmpty()) {
        TReportPart code;
        TReportItem item;
        item.kind = TReportItem::QrCode;
        item.yMm = 4;
        item.wMm = 40;
        item.text = qrText;
        TReportItem caption;
        caption.xMm = 44;
        caption.yMm = 20;
        caption.wMm = 140;
        caption.text = u"QR Platba – naskenujte v aplikaci své banky"_s;
        code.items << item << caption;
        code.bandHeightMm = 46;
        report.parts << code;
    }
    return report;
}

bool PrintOrPreviewLines(const QString &title, const QStringList &lines, int printerIndex,
                         QWidget *parent)
{
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    // The index is checked against the list as the system returns it, not in SortedPrinters'
    // order.
    if (printerIndex >= 0 && printerIndex < printers.size()) {
        QPrinter printer(printers.at(printerIndex));
        printer.setDocName(title);
        return PrintLines(printer, lines);
    }
    // The program's one preview, over the lines as a plain report.
    TReportDataSet set{{u"text"_s}, {}};
    for (const QString &line : lines)
        set.rows << QVector<QVariant>{line};
    // The data set is named "radky" with the field "text", matching LinesReport's part and column.
    // No QR code is added here.
    TPreviewForm preview(TReportEngine::Build(LinesReport(title), {{u"radky"_s, set}}, {}),
                         TReportTexts{}, parent);
    preview.exec();
    // True only when the operator printed from the preview.
    return preview.Printed();
}

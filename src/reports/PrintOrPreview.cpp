#include "PrintOrPreview.h"

#include "LinePrinter.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

bool PrintOrPreviewLines(const QString &title, const QStringList &lines, int printerIndex,
                         QWidget *parent)
{
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    if (printerIndex >= 0 && printerIndex < printers.size()) {
        QPrinter printer(printers.at(printerIndex));
        printer.setDocName(title);
        return PrintLines(printer, lines);
    }
    QPrinter printer;
    printer.setDocName(title);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(title);
    bool printed = false;
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter *target) { printed = PrintLines(*target, lines); });
    return preview.exec() == QDialog::Accepted && printed;
}

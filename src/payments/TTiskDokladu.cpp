/*
 * Prints the documents of journal rows. PrintLines sends lines to the receipt printer chosen in
 * the options and falls back to a preview of the same lines. PrintReceipt raises the receipt's
 * print count and reads the receipt. It then prints either printer lines or the PokladniDoklad
 * report, depending on paragonTiskEnabled. PrintTransferDocument asks for a period and builds
 * OdvodZPokladny for a desk row. Once the operator prints it, the desk is marked closed and the
 * money log is written.
 */
#include "TTiskDokladu.h"

#include "base/TCanteenClock.h"
#include "TFormTiskOdvodu.h"
#include "TUctenka.h"
#include "base/TDialogs.h"
#include "data/TADOQueryX.h"
#include "data/TLogger.h"
#include "data/TMoneyLog.h"
#include "TPokladna.h"
#include "reports/PrintOrPreview.h"
#include "reports/ReceiptPrinters.h"
#include "reports/TPreviewForm.h"
#include "reports/TReportBuilder.h"
#include "reports/TReportEngine.h"
#include "reports/forms/OdvodZPokladny.h"
#include "reports/forms/PokladniDoklad.h"

#include <QPrinter>

using namespace Qt::StringLiterals;

TTiskDokladu::TTiskDokladu(TPaymentContext context, QWidget *parent)
    : m_context(std::move(context))
    , m_parent(parent)
{}

// The text is written to the event log first, whether or not printing works. The receipt printer
// is looked up by the paragonTisk index, which is 0 when the hook is unset. Lines are 42
// characters wide. When the printer fails, the operator is warned and a preview is shown instead.
bool TTiskDokladu::PrintLines(const QStringList &lines, const QString &jobTitle,
                              const QString &previewTitle, const QString &qrText)
{
    if (m_context.logger)
        m_context.logger->Log(jobTitle + u" :\r\n"_s + lines.join(u"\r\n"_s));
    if (const auto info = PrinterAt(m_context.Number(m_context.paragonTisk))) {
        QPrinter printer(*info);
        printer.setDocName(jobTitle);
        if (PrintFixedPitchLines(printer, lines, 42, qrText))
            return true;
        ShowWarning(u"Tiskárnu účtenek \"%1\" nelze použít."_s.arg(info->printerName()));
    }
    // An empty preview title falls back to the job title.
    return PreviewLines(previewTitle.isEmpty() ? jobTitle : previewTitle, lines, qrText);
}

// Each line becomes one row of the single-column data set "radky". The result is whether the
// operator printed from the preview.
bool TTiskDokladu::PreviewLines(const QString &title, const QStringList &lines,
                                const QString &qrText)
{
    TReportDataSet set{{u"text"_s}, {}};
    for (const QString &line : lines)
        set.rows << QVector<QVariant>{line};
    TReportTexts texts;
    texts.printed = TCanteenClock::Now();
    TPreviewForm preview(TReportEngine::Build(LinesReport(title, qrText), {{u"radky"_s, set}}, texts),
                         texts, m_parent);
    preview.exec();
    return preview.Printed();
}

bool TTiskDokladu::PrintReceipt(qint64 paymentId)
{
    // The count is raised before the receipt is read. A later failure to read or print therefore
    // leaves it raised.
    if (!TUctenka::RaisePrintCount(paymentId))
        return false;
    TUctenka uctenka(m_context);
    const std::optional<TUctenka::TReceipt> receipt = uctenka.Read(paymentId);
    if (!receipt)
        return false;
    if (m_context.Flag(m_context.paragonTiskEnabled)) {
        const auto lines = uctenka.PrinterLines(*receipt->row);
        // No printer lines means no print and false.
        return lines && PrintLines(*lines);
    }
    TReportTexts texts;
    texts.printed = TCanteenClock::Now();
    TPreviewForm preview(TReportEngine::Build(PokladniDoklad(), receipt->dataSets, texts), texts,
                         m_parent);
    preview.exec();
    return preview.Printed();
}

// The row's date is read again to seed the period dialog. A row that no longer exists is reported
// and nothing is printed.
bool TTiskDokladu::PrintTransferDocument(qint64 rowId)
{
    TADOQueryX row(nullptr, u"Odvod"_s);
    if (!row.OpenFormat(u"SELECT DatumPlatby FROM tplatby WHERE Platba_Id = %0:d"_s, {rowId}))
        return false;
    if (!row.HasRecords()) {
        ShowWarning(FormatText(u"Platba %0:d již neexistuje."_s, {rowId}));
        return false;
    }
    TFormTiskOdvodu period(row.AsDate(u"DatumPlatby"_s), m_parent);
    const auto chosen = period.Run();
    // A cancelled period dialog prints nothing.
    if (!chosen)
        return false;
    const auto [from, to] = *chosen;
    // One flat argument list for Odvod2, in which each caption is followed by the period dates and
    // row id listed for that line.
    const TFmtArgs lines = {u"Počáteční stav :"_s,
                            from,
                            rowId,
                            u"Příjem za odbobí :"_s,
                            from,
                            to,
                            rowId,
                            u"Výdej za období :"_s,
                            from,
                            to,
                            rowId,
                            u"Zůstatek před odvodem :"_s,
                            rowId,
                            u"Odvod z pokladny :"_s,
                            rowId,
                            u"Stav pokladny po odvodu :"_s,
                            rowId};
    TReportTexts texts;
    texts.dateFrom = from.toString(u"d.M.yyyy"_s);
    texts.dateTo = to.toString(u"d.M.yyyy"_s);
    texts.printed = TCanteenClock::Now();
    // The builder takes the settings file, the bezDotace hook and the status display from the
    // context.
    TReportBuilder builder({m_context.mainSetFile, m_context.bezDotace, m_context.status});
    const auto built = builder.Build(
        OdvodZPokladny(), {{u"Odvod1"_s, u"Odvod1"_s, {rowId}}, {u"Odvod2"_s, u"Odvod2"_s, lines}},
        texts);
    // A failed build shows no preview and marks nothing.
    if (!built)
        return false;
    TPreviewForm preview(*built, texts, m_parent);
    preview.exec();
    // A preview closed without printing leaves the desk's day open.
    if (!preview.Printed())
        return false;
    // Handed out: the desk is closed up to its day, so it never says other amounts on reprint.
    if (!TPokladna::MarkHandOverPrinted(rowId))
        return false;
    // The log line uses the same day.month.year texts that the report header shows.
    TMoneyLog::Record(FormatText(u"předávací doklad %0:d vytištěn, období %1:s - %2:s"_s,
                                 {rowId, texts.dateFrom, texts.dateTo}));
    return true;
}

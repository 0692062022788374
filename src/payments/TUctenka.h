#pragma once

#include "TPaymentContext.h"
#include "reports/TReportDataSet.h"

#include <QDate>
#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>

class TADOQueryX;

// The receipt of one payment without a window: its print count, its row, the order schedule,
// the data sets of the report "Pokladní doklad" and the lines of the receipt printer (the
// built-in layout or the operator's template).
class TUctenka
{
public:
    struct TReceipt
    {
        qint64 paymentId = 0;
        // The row of the receipt statement, for the template engine.
        std::shared_ptr<TADOQueryX> row;
        // "Uctenka" (with "Slovy"), "RozpisObjOd" and "RozpisObj".
        QHash<QString, TReportDataSet> dataSets;
    };

    explicit TUctenka(TPaymentContext context);

    // Counts the print before anything is printed, so a failed print still counts. False when
    // the payment no longer exists (another seat deleted it): the operator reads so, and nothing
    // is counted.
    static bool RaisePrintCount(qint64 paymentId);
    // The payment's receipt row, schedule and data sets; none when the payment is gone (said)
    // or a statement failed (the query component said why).
    std::optional<TReceipt> Read(qint64 paymentId) const;

    // The schedule lines of `RozpisObj` rows: per course and month "ZKR - M.YYYY - " and one
    // item per day of the month joined by "|", "0" on the days without an order.
    static QStringList ScheduleLines(const TADOQueryX &rows);
    // The receipt printer's built-in layout.
    static QStringList BuiltInLines(const TADOQueryX &row);
    // The operator's template over the row: the document placeholders, the row's fields, then
    // the macros; values stay literal text. None with the macro's message in `error`.
    std::optional<QStringList> TemplateLines(const QString &templateText, const TADOQueryX &row,
                                             QString *error) const;
    // The lines the receipt printer prints: the template with "CentralUcet", else the built-in
    // layout; without diacritics unless the printer keeps them. None when the template failed
    // (the operator has read why).
    std::optional<QStringList> PrinterLines(const TADOQueryX &row) const;

    // Values put into a template stand in for the macro signs "$", "(", ")" and ";" by private
    // characters while the macros are expanded, and get them back afterwards.
    static QString Protect(const QString &value);
    static QString Restore(const QString &text);

private:
    QString MainSetFile() const;

    TPaymentContext m_context;
};

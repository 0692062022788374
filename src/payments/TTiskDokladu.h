#pragma once

#include "TPaymentContext.h"

#include <QStringList>

class QWidget;

// The one way the cash desk's documents are printed: a payment's receipt (report or receipt
// printer) and a hand-over document, both shown in the report preview unless they go straight
// to the receipt printer.
class TTiskDokladu
{
public:
    TTiskDokladu(TPaymentContext context, QWidget *parent = nullptr);

    // The receipt of the payment; false when nothing was printed.
    bool PrintReceipt(qint64 paymentId);
    // The hand-over document of the row, after its period is chosen.
    bool PrintTransferDocument(qint64 rowId);

    // The receipt printer's lines under the job title: on the printer of the stored index, else
    // (no such printer: never the default printer, which may be an office one) in the preview
    // under `previewTitle` (empty: the job title). The text goes to the program log. `qrText`:
    // a QR code under the lines (the payment code of an access sheet); empty: none.
    bool PrintLines(const QStringList &lines, const QString &jobTitle = QStringLiteral("Doklad"),
                    const QString &previewTitle = {}, const QString &qrText = {});
    // Lines in the report preview, from which the operator prints or saves them.
    bool PreviewLines(const QString &title, const QStringList &lines, const QString &qrText = {});

private:
    TPaymentContext m_context;
    QWidget *m_parent = nullptr;
};

#pragma once

#include "reports/TBuiltReport.h"
#include "reports/TReportDataSet.h"
#include "reports/TReportTexts.h"

#include <QHash>
#include <QString>

#include <optional>

class TGlobalStatus;

// The invoice print without a window: reads the lines stored when the invoice was issued (an
// invoice from before they were stored: brings the split of its period up to date and opens the
// statements over the orders, the category variants for an invoice limited to one, with a note
// saying so), computes the head's texts and lays out the invoice form. The preview, printing and
// `velimo invoice pdf` take the built report.
class TTiskFaktury
{
public:
    struct TContext
    {
        QString mainSetFile;  // empty: the seat's
        QString operatorName; // "Vystavil :" when the issuer names no contact person
        TGlobalStatus *status = nullptr;
    };

    explicit TTiskFaktury(TContext context);

    // None when the invoice is missing or a statement failed; `error` then says why (Czech).
    std::optional<TBuiltReport> Build(int id, const TReportTexts &texts, QString *error = nullptr);
    // The title of the last built invoice ("Faktura - daňový doklad F00017").
    QString Title() const { return m_title; }

    // The computed fields: of the head (addresses, bank, period, category line, total and its
    // words, issued by), the lines' and recapitulation's rate texts and component names.
    static void AddComputedFields(QHash<QString, TReportDataSet> &dataSets,
                                  const QString &operatorName);

private:
    TContext m_context;
    QString m_title;
};

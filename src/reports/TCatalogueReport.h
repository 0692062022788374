#pragma once

#include <QDate>

#include <functional>

#include <QMap>

#include "reports/TBuiltReport.h"
#include "reports/TReportBuilder.h"
#include "reports/TReportCatalogue.h"
#include "reports/TReportDataSet.h"
#include "reports/TReportDefinition.h"
#include "reports/TReportTexts.h"
#include "reports/TarmoAmount.h"

#include <QHash>

#include <optional>

// A report of the catalogue made whole: its form with the settings the dialog or the command
// tool chose, the values the form adds to its data sets, and one build of it on the builder's
// worker with its own connection.
class TCatalogueReport
{
public:
    struct TOptions
    {
        bool calendar = false;      // the closure's order calendar
        bool sumOnNewPage = false;  // buffet orders: "Součet na nové straně"
        TTarmoSettings tarmo;
        // Across or upright as the operator chose; none: as the form has it.
        std::optional<bool> landscape;
        // The days of a range the canteen serves nothing, with why ("Štědrý den", "Sobota"):
        // the menu says "Nevaří se" on them instead of their meals. Empty: no day is marked.
        std::function<QMap<QDate, QString>(const QDate &from, const QDate &to)> closedDays;
    };

    // The form of the entry; an empty definition for the general path.
    static TReportDefinition Definition(const TCatalogueEntry &entry, const TOptions &options);
    // Adds what the form prints beyond its statements' columns: joined keys, day texts, the
    // deduction, the payments' and overview's total lines, the settlement page, the bank
    // statement items' state texts (grouped by state for the pairing).
    static void Prepare(const TCatalogueEntry &entry, QHash<QString, TReportDataSet> &dataSets,
                        const TOptions &options);

    // A bank statement item's state (StavImportu) as the statement prints it: "Spárováno",
    // "Nespárováno", "Nezpracováno"; a state no seat writes as its number.
    static QString ItemStateText(const QVariant &state);
    // The payments' "Příjmy :", "Výdaje :", "Rozdíl :" of the printed amounts.
    static TReportDataSet PaymentSums(const TReportDataSet &payments);
    // The settlement lines of the buffet settlement from its rows.
    static TReportDataSet RastSettlement(const TReportDataSet &rows);

    // Why the entry cannot be built on this database (another program's tables it reads are
    // missing), or empty. Asked before any wait window shows.
    static QString MissingTables(const TCatalogueEntry &entry);

    // Opens every statement of the entry (in catalogue order) on the builder's worker, prepares
    // and lays the report out. None when a statement failed (the query component has said
    // why) or a preparation refused.
    static std::optional<TBuiltReport> Build(TReportBuilder &builder, const QString &mainSetFile,
                                             bool bezDotace, const TCatalogueEntry &entry,
                                             const TReportValues &values, const TOptions &options,
                                             const TReportTexts &texts,
                                             QHash<QString, TReportDataSet> *dataSets = nullptr);

    // The general reports (" Uživatelské ", "Zákaznická - Kelto doklad"): up to five optional
    // statements of section "SQLPrint" under `keyPrefix` 1…5 ("Uzivatelska", "KeltoDoklad"),
    // %0:s the first and %1:s the last day, opened on a worker with its own connection; one
    // plain part per data set headed by its field names, an empty report without statements.
    // None when a statement failed.
    static std::optional<TBuiltReport> BuildGeneral(const QString &mainSetFile,
                                                    const QString &keyPrefix, const QString &title,
                                                    const TReportValues &values,
                                                    const TReportTexts &texts);
    // The key prefix of a general entry's statements.
    static QString GeneralKeyPrefix(const TCatalogueEntry &entry);
};

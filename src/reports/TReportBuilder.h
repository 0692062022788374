#pragma once

#include "data/TFormat.h"
#include "reports/TBuiltReport.h"
#include "reports/TReportDataSet.h"
#include "reports/TReportDefinition.h"
#include "reports/TReportTexts.h"

#include <QHash>
#include <QList>

#include <functional>
#include <optional>

class TGlobalStatus;

// Builds a report from its stored statements: reads and formats each (values escaped, clauses
// as SQL fragments), opens the data sets in one read-only transaction with a consistent snapshot
// and lays the report out on a thread of its own with its own connection, while the caller's window stays painted and the status display says
// "Probíhá příprava sestavy", then "Generování náhledu" with its percentage.
class TReportBuilder
{
public:
    struct TContext
    {
        QString mainSetFile; // the settings file with the statements (empty: the seat's)
        std::function<bool()> bezDotace; // work without subsidies: priced statements "_C1"
        TGlobalStatus *status = nullptr;
    };

    // One data set: the statement of section "SQLPrint" under its key, with its arguments.
    struct TStatement
    {
        QString dataSet;
        QString key;
        TFmtArgs args;
        // Read under key + "_C1" when work without subsidies is on.
        bool priced = false;
    };

    // Runs on the worker after the data sets are open, inside their snapshot, before the layout (the closure's
    // calendar reads its statement here); false stops the build.
    using TPrepare = std::function<bool(QHash<QString, TReportDataSet> &dataSets)>;

    explicit TReportBuilder(TContext context);
    // The data source the statements read from, with its attributes ("node2;DATABASE=x"), on a
    // connection of the builder's worker; empty (the default): the program's connection.
    void ReadFrom(const QString &source) { m_readSource = source; }

    // None when a statement failed: the query component has shown its error text.
    std::optional<TBuiltReport> Build(const TReportDefinition &definition,
                                      const QList<TStatement> &statements,
                                      const TReportTexts &texts, const TPrepare &prepare = {});

    // Opens one statement of section "SQLPrint" into a data set; none on a failure. Any thread.
    std::optional<TReportDataSet> Open(const TStatement &statement) const;
    // The canteen's address for the page header ("GetPrintAddr"): name, street, town and post
    // code on three lines, empty lines when the canteen has no such row.
    static QString PrintAddress();

private:
    TContext m_context;
    QString m_readSource;
};

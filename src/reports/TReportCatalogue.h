#pragma once

#include "data/TFormat.h"
#include "reports/TReportDataSet.h"
#include "reports/TPrintSelection.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

// What a report's statement receives, in the order of its placeholders.
enum class TReportParam {
    From,        // the period's first day, yyyy-mm-dd
    To,          // its last day
    Clause,      // the filter lists' clause with the report's own additions
    Quantity,    // the quantity expression of the name lists
    Expression,  // the contribution expression
    PriceColumns,
    TypeColumns,
    WorkingDays, // a whole number
    Condition    // the chip list's condition
};

struct TCatalogueStatement
{
    QString key;
    QString section = QStringLiteral("SQLPrint");
    QVector<TReportParam> params;
    // Read under key + "_C1" when the seat works without subsidies.
    bool priced = false;
};

// What the dialog adds to a report beyond its statements.
enum TReportSpecific : unsigned {
    NoSpecific = 0,
    BalanceLimitSpecific = 1,    // the closure's limit and its calendar
    TerminalQuestion = 2,        // ask to update from the terminals first
    KvsExport = 4,               // offer the comma-separated export
    WorkingDaysInput = 8,        // ask for the number of working days
    SumOnNewPage = 16,           // "Součet na nové straně"
    CashOnly = 32,               // "Pouze hotovost"
    GeneralPath = 64,            // no form: the general data sets
    NeedsBuffetTables = 128
};

// One report of the print dialog's catalogue.
struct TCatalogueEntry
{
    QString command;     // stable name for the command tool ("uzaverka", "cipy-volne")
    TReportGroupKind group;
    QString choice;      // the item of the group's settings page; empty: the group itself
    QString form;        // the report form's name; empty on the general path
    QString title;
    QVector<TCatalogueStatement> statements;
    QVector<TClauseColumn> clause;
    unsigned specifics = NoSpecific;
    QString quantity;
    QString expression;
    int priceSet = 0;    // 1 or 2: the price columns of "Chody - Cena 1"/"2"
    QString condition;   // the chip list's condition
    bool hasPeriod = true;

    bool Has(TReportSpecific specific) const { return (specifics & specific) != 0; }
    // "Jmenné přehledy › Příspěvek 1".
    QString Path() const;
};

// The values a report's statements are formatted with.
struct TReportValues
{
    QDate from;
    QDate to;
    QString clause;
    int workingDays = 0;
};

// Every report of the print dialog, for the dialog and the command tool alike.
class TReportCatalogue
{
public:
    static const QVector<TCatalogueEntry> &Entries();
    static const TCatalogueEntry *Find(const QString &command);
    // The reports of a group in the order of its settings page.
    static QVector<const TCatalogueEntry *> OfGroup(TReportGroupKind group);

    static QString PriceColumns(int priceSet);
    static QString TypeColumns(int priceSet);

    // The full clause: the filter lists' part, then the closure's limit or the buffet's cash
    // condition where the report has them.
    static QString ReportClause(const TCatalogueEntry &entry, const TPrintSelection &selection,
                                const std::optional<TBalanceLimit> &limit, bool cashOnly);
    // The statement's arguments; texts of SQL go in as fragments, never as values.
    static TFmtArgs Arguments(const TCatalogueEntry &entry, const TCatalogueStatement &statement,
                              const TReportValues &values);
    // Reads the statement from its section of the settings file (under "_C1" when priced and
    // `bezDotace`), formats and opens it on this thread's connection; none on a failure, which
    // the query component has reported.
    static std::optional<TReportDataSet> Open(const QString &mainSetFile,
                                              const TCatalogueEntry &entry,
                                              const TCatalogueStatement &statement,
                                              const TReportValues &values, bool bezDotace);
    // The same with arguments of the caller's own (the closure's calendar).
    static std::optional<TReportDataSet> OpenWith(const QString &mainSetFile,
                                                  const TCatalogueStatement &statement,
                                                  const TFmtArgs &args, bool bezDotace = false);
};

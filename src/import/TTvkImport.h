#pragma once

#include "TDbfTable.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// The one-time migration from the predecessor program, whose data lie in .dbf tables in one
// folder: its boarders with their chips, code-list items, orders and carried balances, its payment
// journal and its chip stock. Each step reads and checks everything first, then writes in one
// transaction on the calling thread's connection (a worker's, when a window runs it), under a
// server lock that keeps a second seat's migration out. The .dbf columns are loaded into
// temporary tables of that connection, which the stored statements "ImportBDE" and
// "ImportBDECipy" read. No dialog: failures and summaries come back as Czech texts.
class TTvkImport
{
public:
    struct TSettings
    {
        QString folder;
        QDate validFrom;   // "Platnost od :"
        QDate importFrom;  // "Import od :", any day of the first month
        QDate importTo;    // "Import do :", any day of the last month
        TDbfTable::TCodePage codePage = TDbfTable::TCodePage::FromHeader;
        int operatorId = 0;
        int deskId = 0;      // the seat's cash desk, for payments made in cash
        bool dryRun = false; // read and check everything, write nothing
        // Rows whose personal number is missing or names two people are left out (listed)
        // instead of refusing the whole import; they are never merged into one boarder.
        bool skipBadKeys = false;
    };

    using TProgress = std::function<void(int done, int total)>;
    using TCancelled = std::function<bool()>;

    struct TResult
    {
        bool done = false;
        bool cancelled = false;
        QString message;        // the failure, or the interruption
        int boarders = 0;
        int orders = 0;
        int chips = 0;
        int chipsUpdated = 0;
        int payments = 0;
        int unknownCourses = 0; // order characters whose course does not exist
        QStringList leftOut;    // what was not written, and why
        QStringList logLines;   // program-log lines, to be written once the work is committed

        // The lines of the closing message: counts, then what was left out.
        QStringList Summary() const;
    };

    // The joined rows as the grid shows them.
    struct TJoined
    {
        QStringList columns;
        QList<QVariantList> rows;
        QString error;
    };

    // `mainSetFile`: the settings file with the stored statements (empty: the seat's MainSet.dat).
    explicit TTvkImport(const QString &mainSetFile = {});

    static QString LockName() { return QStringLiteral("ImportTVK"); }
    void SetLockWait(int seconds) { m_lockWait = seconds; }

    // The months from the first to the last as "mmyy" in double quotes, joined by ",".
    static QString MonthList(const QDate &from, const QDate &to);
    // The chip state of a letter (case ignored); nothing for a letter the table does not know.
    static std::optional<int> ChipState(const QString &letter);
    // The four tables "ReadSOC" needs are all in the folder.
    static bool HasBoarderTables(const QString &folder);

    TJoined ReadJoined(const TSettings &settings) const;
    TResult ImportBoarders(const TSettings &settings, const TProgress &progress = {},
                           const TCancelled &cancelled = {}) const;
    TResult ImportPayments(const TSettings &settings, const TProgress &progress = {},
                           const TCancelled &cancelled = {}) const;
    TResult ImportFreeChips(const TSettings &settings, const TProgress &progress = {},
                            const TCancelled &cancelled = {}) const;
    // Empties the tables the migration fills and writes the two payment items it needs. Cannot
    // be rolled back: stops at the first failing statement, naming its table.
    static TResult Prepare();

private:
    QString Statement(const QString &key) const;
    // One run of each import, in a transaction of its own.
    TResult ImportBoardersOnce(const TSettings &settings, const TProgress &progress,
                               const TCancelled &cancelled) const;
    TResult ImportPaymentsOnce(const TSettings &settings, const TProgress &progress,
                               const TCancelled &cancelled) const;
    TResult ImportFreeChipsOnce(const TSettings &settings, const TProgress &progress,
                                const TCancelled &cancelled) const;

    QString m_mainSetFile;
    int m_lockWait = 30;
};

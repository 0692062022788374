#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class TDbConnection;

// The writing-out of the order templates ("Rozpis objednávek") for a range of days: the
// templates of every validity period in the scope are read once and merged per course in memory;
// one row per period and course goes to the server, which expands it over the range's days and
// inserts the missing orders with one statement and, for "Nové", changes the pieces with one
// more. Days the canteen is closed (TCanteenCalendar) are left out. One transaction and one run
// at a time for the whole canteen (a server lock); the subsidised-price split of the run's
// boarders follows the commit.
class TSablony
{
public:
    enum class TScope { Boarder, Category, List, All };

    struct TRequest
    {
        TScope scope = TScope::All;
        int id = 0;          // the boarder or the category
        QList<int> boarders; // the list's boarders
        bool overwrite = false; // "Nové": existing orders take the template's pieces
        QDate first;
        QDate last;
    };

    struct TResult
    {
        bool ok = false;
        QString message; // why not, in Czech
        int periods = 0;  // validity periods with templates
        int inserted = 0;
        int changed = 0;
        int closedDays = 0; // days of the range left out
        bool splitOk = true;
    };

    static const QString BusyMessage;
    static const QString FailedMessage;

    using TProgress = std::function<void(const QString &text, int percent)>;

    // `mainSetFile`: the settings file with the stored statements (empty: the seat's).
    explicit TSablony(QString mainSetFile, TDbConnection *connection = nullptr);

    void SetProgress(TProgress progress) { m_progress = std::move(progress); }
    // Skips the subsidised-price split after the commit (the caller runs it).
    void SetSplit(bool split) { m_split = split; }

    TResult Run(const TRequest &request);

    // The range's first day of its month and last day of its month for a date of it.
    static QDate MonthFirst(const QDate &day) { return QDate(day.year(), day.month(), 1); }
    static QDate MonthLast(const QDate &day) { return MonthFirst(day).addMonths(1).addDays(-1); }

private:
    bool Write(const TRequest &request, TResult &result);
    void Progress(const QString &text, int percent) const;

    QString m_mainSetFile;
    TDbConnection *m_connection = nullptr;
    TProgress m_progress;
    bool m_split = true;
};

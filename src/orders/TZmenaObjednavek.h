#pragma once

#include <QDate>
#include <QList>
#include <QString>

class TDbConnection;

// The bulk changes of orders ("Hromadné změny objednávek"): moving a range's orders from one
// serving point to another, and cancelling them (deleting, or a fixed cancellation that keeps
// the rows with what was dispensed). The filter's category, group and class are those of the
// boarder's period covering the order's day, its serving points those of the order. Each change
// is one transaction; the subsidised-price split of the range follows the commit.
class TZmenaObjednavek
{
public:
    struct TFilter
    {
        QDate from;
        QDate to;
        QList<int> categories;
        QList<int> groups;
        QList<int> classes;
        QList<int> points;
        bool undispensedOnly = true; // "Nevydané objednávky"

        // "AND " column " IN (" ids ") ", or empty when no id is chosen.
        static QString Condition(const QString &column, const QList<int> &ids);
    };

    struct TResult
    {
        bool ok = false;
        QString message;
        int moved = 0;
        int merged = 0;
        int deleted = 0;
        int changed = 0;
        bool splitOk = true;
        QList<int> boarders; // whose orders changed, for the terminals
    };

    explicit TZmenaObjednavek(QString mainSetFile, TDbConnection *connection = nullptr);

    // Empty when the filter's dates may be used, else why not.
    static QString CheckDates(const TFilter &filter);

    TResult Move(const TFilter &filter, int fromPoint, int toPoint);
    TResult Cancel(const TFilter &filter, bool fixed);
    // One run of the cancellation, in a transaction of its own or inside the caller's (which
    // then also splits the prices after its commit).
    TResult CancelWithin(const TFilter &filter, bool fixed);
    // The subsidised-price split of the filter's range, after a change was committed.
    bool Split(const TFilter &filter);

private:
    // One run of the move, run again whole by the unit of work after a deadlock.
    TResult MoveOnce(const TFilter &filter, int fromPoint, int toPoint);
    // The distinct boarders of a scratch table's orders; false on a failure.
    bool ReadBoarders(const QString &statement, QList<int> &boarders);

    QString m_mainSetFile;
    TDbConnection *m_connection = nullptr;
};

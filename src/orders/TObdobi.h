#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class TCanteenCalendar;
class TDbConnection;

// The period writing-out: the boarders' week cells (tsabl, day numbers 1 to 14) written into
// orders for the days of a range through the stored statements "c_tmp_sabl", "RozpisSablDEL" and
// "RozpisSabl", with the day list rebuilt and the range recorded in tobdobi, all in one
// transaction under the canteen's writing-out lock; the subsidised-price split follows. The days
// the canteen is closed (TCanteenCalendar) are not in the day list and get no orders.
class TObdobi
{
public:
    struct TResult
    {
        bool ok = false;
        QString message;
        int deleted = 0;
        int inserted = 0;
        int closedDays = 0; // days of the range left out
        bool splitOk = true;
    };

    explicit TObdobi(QString mainSetFile, TDbConnection *connection = nullptr);

    // The statements that rebuild the day list: the old list deleted, a row per day from the
    // first to the last (none when the last is before the first), Saturdays and Sundays left out
    // when asked, and the days the calendar has closed.
    static QStringList DayListStatements(const QDate &first, const QDate &last, bool skipWeekends,
                                         const TCanteenCalendar *calendar = nullptr);

    // Skips the subsidised-price split after the commit (the caller runs it).
    void SetSplit(bool split) { m_split = split; }

    TResult WriteOut(bool deleteFirst, const QDate &first, const QDate &last);
    // Only the day list, weekends included, under the same lock and in one transaction; the
    // number of days in `inserted`.
    TResult RebuildDayList(const QDate &first, const QDate &last);

private:
    bool Write(bool deleteFirst, const QDate &first, const QDate &last, TResult &result);

    QString m_mainSetFile;
    TDbConnection *m_connection = nullptr;
    bool m_split = true;
};

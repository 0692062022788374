#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <functional>
#include <optional>

class TOrderEvents;

// The meal exchange ("burza"): after the cancellation deadline a boarder who cannot come offers
// the lunch he ordered, another boarder takes it, eats it and is charged for it, and the first
// one is not. Until it is taken the order stays the offering boarder's, with his charge, and he
// may withdraw it; the offer closes at the end of serving of its serving point that day
// (tvydejny.KonecVydeje, in the canteen's clock). Every step is one transaction on the calling
// thread's connection, run again whole after a deadlock; a refusal comes back as its Czech text.
class TBurza
{
public:
    enum TStav { Nabidnuto = 0, Prevzato = 1, Stazeno = 2 };

    // Serving ends at 14:00 where the serving point sets no time of its own.
    static QTime DefaultServingEnd() { return QTime(14, 0); }

    struct TOffer
    {
        int id = 0;
        qint64 orderId = 0;
        int boarderId = 0;
        QDate day;
        int courseId = 0;
        int servingPoint = 0;
        int pieces = 0;
        int state = Nabidnuto;
        int takerId = 0;
        QDateTime offered;
        QDateTime closed; // taken or withdrawn
        QTime servingEnd = DefaultServingEnd();
        QString giverName;
        QString takerName;
        QString courseName;
        QString pointName;
        // The order is still the offering boarder's and undispensed.
        bool valid = true;

        // Offered, still valid and its serving not over at `now` (the canteen's wall clock).
        bool Open(const QDateTime &now) const
        {
            return state == Nabidnuto && valid && now < QDateTime(day, servingEnd);
        }
    };

    struct TResult
    {
        bool ok = false;
        QString message; // what was done, or why not
        int offerId = 0;
    };

    // `mainSetFile`: the settings file with the stored statements (empty: the seat's
    // MainSet.dat). `who`: the operator recorded on the offer's rows and in the log.
    explicit TBurza(QString mainSetFile = {}, QString who = {});

    // The instant the steps take as now, turned into the canteen's wall clock; the system's
    // clock unless set (tests fix it).
    void SetInstant(std::function<QDateTime()> instant) { m_instant = std::move(instant); }
    // Where the line of each step done goes (the program's event log); nowhere unless set.
    void SetLog(std::function<void(const QString &)> log) { m_log = std::move(log); }
    // Told after a take that both boarders' orders changed (the terminals listen).
    void SetEvents(TOrderEvents *events) { m_events = events; }

    // Offers the boarder's undispensed order of the course on the day (the whole order, every
    // piece of it), once the day can no longer be changed (the ordering deadline of the web,
    // TOrderDeadline, has passed) and its serving has not ended.
    TResult Offer(int boarderId, const QDate &day, int courseId);
    // Withdraws an offer not taken yet.
    TResult Withdraw(int offerId);
    // The boarder takes the offer: he needs a valid period that day, no lunch of his own in the
    // course's slot and enough credit by the web's rule (TCreditRule). Under both boarders'
    // order locks, taken in the order of their numbers, the order moves to him and his serving
    // point, both months are split again, the account notices and the terminals' pending list
    // are given both boarders, all in one transaction. Of two takers at once one wins.
    TResult Take(int offerId, int takerId);

    // The offers of a day, oldest first; none when the read failed.
    std::optional<QList<TOffer>> List(const QDate &day) const;
    // The state's Czech word: "skončila" for an offer whose serving ended untaken, "neplatí"
    // for one whose order was cancelled or dispensed meanwhile.
    static QString StateText(const TOffer &offer, const QDateTime &now);

    // The canteen's wall clock now.
    QDateTime Now() const;
    // The end of serving at the point (DefaultServingEnd() when the point has none).
    static QTime ServingEnd(int servingPoint);

private:
    TResult OfferOnce(int boarderId, const QDate &day, int courseId);
    TResult WithdrawOnce(int offerId);
    TResult TakeOnce(int offerId, int takerId);
    // The offer's row, locked; none when missing or the read failed (`failed` then).
    std::optional<TOffer> LockOffer(int offerId, bool &failed) const;
    void Log(const QString &line) const;

    QString m_mainSetFile;
    QString m_who;
    std::function<QDateTime()> m_instant;
    std::function<void(const QString &)> m_log;
    TOrderEvents *m_events = nullptr;
};

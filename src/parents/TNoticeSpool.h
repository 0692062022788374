#pragma once

#include "data/TFormat.h"

#include <QDate>
#include <QList>
#include <QString>

class TDbConnection;

// The notices to parents, each a row of weboznameni written by the statement batch of the event
// that causes it, inside that event's transaction: a notice is there exactly when its event is,
// and `velimo notify send` delivers it later (TNoticeDelivery). The text is written with the
// event; the canteen's name, the greeting and the unsubscribe link are added when it is sent.
// Payments, low balances and cancelled orders go to the verified addresses that subscribe to
// their kind; a password reset and an address to verify go to the address as it stands.
class TNoticeSpool
{
public:
    enum TKind : int {
        Payment = 1,
        LowBalance = 2,
        Cancelled = 3,
        PasswordReset = 4,
        VerifyAddress = 5,
    };
    // The column of webrodice that subscribes to the kind; empty for kinds always sent.
    static QString SubscriptionColumn(int kind);
    // The kind's name on the unsubscribe page and in `velimo notify list`.
    static QString KindName(int kind);

    // nullptr: the calling thread's connection.
    explicit TNoticeSpool(TDbConnection *connection = nullptr);

    // Payments credited to the boarders (positive amounts, in hellers) on the day.
    struct TPayment
    {
        qint64 boarderId = 0;
        qint64 hellers = 0;
        QDate date;
    };
    bool PaymentsArrived(const QList<TPayment> &payments);
    // The boarders' balances may have moved: each parent's link is told once when the balance
    // falls below his threshold, and armed again once it is back at or above it. The links are
    // locked, so two seats changing one boarder at once tell it once.
    bool BalancesMoved(const QList<qint64> &boarderIds);
    // Orders cancelled because the canteen closes the days.
    struct TCancelled
    {
        qint64 boarderId = 0;
        QDate date;
        QString course;
        int pieces = 0;
    };
    bool OrdersCancelled(const QList<TCancelled> &orders, const QString &reason);
    // A notice to the account's address whatever it subscribes to.
    bool ToAccount(int parentId, TKind kind, const QString &subject, const QString &body);

    QString Error() const { return m_error; }

private:
    // One row for each account that sees the boarder and takes the kind.
    bool ToParentsOf(qint64 boarderId, TKind kind, const QString &subject, const QString &body);
    int Exec(const QString &format, const TFmtArgs &args);
    QString ChildName(qint64 boarderId);

    TDbConnection *m_connection = nullptr;
    QString m_error;
};

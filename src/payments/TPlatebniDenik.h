#pragma once

#include <optional>

#include <QDate>
#include <QString>

// The payment journal without its window: the statement of the rows shown, the default range
// of dates, and the deletion of a row.
class TPlatebniDenik
{
public:
    // Every payment dated from `from` to `to` (invalid: open on that side), in the order of the
    // ids, with the boarder, method, kind and desk names.
    static QString ListStatement(const QDate &from, const QDate &to);
    // The range the journal opens with: from the first day of the previous month, open ahead.
    static QDate DefaultFrom(const QDate &today);
    // Whether a row dated `date` lies in the range.
    static bool InRange(const QDate &date, const QDate &from, const QDate &to);
    // Deletes the payment, for the journal and the boarder's finance panel alike: a cash row
    // under its desk's lock, refused when a printed hand-over covers its day. The outcome tells
    // the window what to say; a refusal carries its text.
    enum class TDeletion { Deleted, Gone, Refused, Failed };
    struct TDeleteResult
    {
        TDeletion outcome = TDeletion::Failed;
        QString refusal;
    };
    // Run again whole when a deadlock with another seat took it.
    static TDeleteResult DeletePayment(qint64 paymentId);
    // Why the payment may not be deleted on its own (it belongs to a document, or a closed
    // day), said before the operator is asked; empty when it may; nothing when it could not be
    // read. The delete itself checks again.
    static std::optional<QString> DeleteRefusal(qint64 paymentId);

private:
    static TDeleteResult DeleteOnce(qint64 paymentId);
};

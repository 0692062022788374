#pragma once

#include "TPaymentContext.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// The cash desks: money received into a desk or handed over out of it, written as payment rows
// without a boarder, the states of the desks, and the amounts the operator types for them.
// Amounts are kept in hellers, so a state never carries a rounding rest.
class TPokladna
{
public:
    enum class TOperation { Prijem, Odvod };

    struct TDesk
    {
        int id = 0;
        QString name;
        qint64 state = 0; // hellers
    };

    // A desk's movements of one day: its state at the start, income, outflow, state at the end.
    struct TDay
    {
        int id = 0;
        QString name;
        qint64 start = 0;
        qint64 income = 0;
        qint64 outflow = 0;
        qint64 end() const { return start + income + outflow; }
    };

    // What "Tisk dokladu" prints for a journal row.
    enum class TDocument { Nothing, Receipt, Transfer };

    explicit TPokladna(TPaymentContext context);

    // "Příjem do pokladny" / "Odvod z pokladny".
    static QString OperationName(TOperation operation);

    // The amount typed in Czech form (decimal comma or point, blanks between digit groups) in
    // hellers, rounded half away from zero from the decimal text itself ("0,005" is 1 heller);
    // nothing when the text is no number.
    static std::optional<qint64> ParseHellers(const QString &text);
    // Received money is positive, money handed over negative, whatever sign was typed.
    static qint64 Signed(TOperation operation, qint64 hellers);
    // Hellers as the statements take them ("-500.00") and as the windows show them ("-500,00").
    static QString SqlAmount(qint64 hellers);
    static QString AmountText(qint64 hellers);
    // A sum read from the database in hellers (a double of pennies adds up with rests).
    static qint64 ToHellers(double amount);

    // The sum of every payment made by a cash method up to the day (invalid: all of them);
    // nothing when the statement failed.
    static std::optional<qint64> CashTotal(const QDate &upTo = {});
    // The desks with their states; rows without a desk count to the desk with the lowest id.
    static std::optional<QList<TDesk>> Desks();
    // Every desk's movements of the day (or only those of `deskId` when above 0).
    static std::optional<QList<TDay>> Day(const QDate &day, int deskId = 0);

    // The desk's state in hellers (desk 0: the desk with the lowest id); nothing when the
    // statement failed.
    static std::optional<qint64> State(int deskId);
    // A hand-over document was printed: the desk is closed up to its date. False when the row
    // could not be marked.
    static bool MarkHandOverPrinted(qint64 rowId);

    // Writes the cash-desk row in a short transaction under the desk's lock: the signed amount,
    // the operation name as the note, the desk, the operator. The new row's id, or 0 when
    // nothing was written (the operator has been told why).
    qint64 Write(TOperation operation, int deskId, const QDate &date, const QString &amountText);

    static TDocument DocumentOf(qint64 boarderId, double amount);

private:
    TPaymentContext m_context;
};

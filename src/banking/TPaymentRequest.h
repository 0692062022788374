#pragma once

#include <QDate>
#include <QString>

#include <optional>

// A request to pay into the canteen's account: its account (as written and as IBAN), the
// boarder's variable symbol, the amount and the text of the "QR Platba" code. The amount asked
// for by default is what is missing to cover the given month's orders (the balance after them
// below zero); a payer may choose another.
class TPaymentRequest
{
public:
    struct TRequest
    {
        QString canteen;   // its name
        QString account;   // "prefix-number/bank"
        QString iban;
        QString boarder;   // first name and surname
        QString varSymbol; // of his latest period
        qint64 hellers = 0;
        QString spayd; // the QR code's text
    };

    // For the boarder and `month`; `hellers` replaces the amount missing when given. `problem`
    // receives why not (no valid account of the canteen, an unknown boarder, a failed
    // statement).
    static std::optional<TRequest> For(int boarderId, const QDate &month,
                                       std::optional<qint64> hellers, QString *problem,
                                       const QString &mainSetFile = {});
    // What the boarder lacks to cover the orders up to the end of `month`, in hellers (0 when the
    // balance after them is not negative); none when the statement failed.
    static std::optional<qint64> Missing(int boarderId, const QDate &month,
                                         const QString &mainSetFile = {});
};

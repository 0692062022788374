#pragma once

#include <QString>

// The Czech "QR Platba" (Short Payment Descriptor, SPAYD 1.0) of a payment to the canteen, the
// text of its QR code (TQrCode draws it). A parent's bank app reads the account, the amount, the
// variable symbol and the message from it, so nothing is typed by hand.
class TPaymentQr
{
public:
    struct TPayment
    {
        QString iban;      // see TCzechAccount::Iban
        qint64 hellers = 0; // 0: the payer fills the amount in
        QString varSymbol; // up to ten digits; others left out
        QString message;   // up to 60 characters
    };

    // "SPD*1.0*ACC:<IBAN>*AM:<amount>*CC:CZK*X-VS:<symbol>*MSG:<text>"; empty without a valid
    // IBAN. The amount has two decimals and a point; the message keeps plain ASCII (letters
    // lose their diacritics), and "*" in it (the field separator) becomes a space.
    static QString Spayd(const TPayment &payment);
};

#pragma once

#include <QImage>
#include <QString>

// The Czech "QR Platba" (Short Payment Descriptor, SPAYD 1.0) of a payment to the canteen, and
// its QR code drawn for a page (SVG) or for paper (an image). A parent's bank app reads the
// account, the amount, the variable symbol and the message from it, so nothing is typed by hand.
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
    // IBAN. The amount has two decimals and a point; "*" in the message (the field separator)
    // becomes a space.
    static QString Spayd(const TPayment &payment);

    // The code of a text as an SVG element of `size` pixels (a quiet zone of four modules
    // included), dark modules as one path; empty when the text is too long for a code.
    static QString Svg(const QString &text, int size, const QString &title = {});
    // The same as a black-and-white image, `moduleSize` pixels a module.
    static QImage Image(const QString &text, int moduleSize = 4);
};

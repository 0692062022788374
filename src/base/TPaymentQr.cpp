/*
 * Spayd builds the text field by field, checking the IBAN first and leaving out the amount, the
 * symbol or the message when it is zero, unreadable or empty.
 */
#include "TPaymentQr.h"

#include "TCzechAccount.h"
#include "base/TextRoutines.h"

using namespace Qt::StringLiterals;

namespace {

// The trimmed text when it is only digits and at most `most` of them; otherwise empty, so "12a" or
// an eleven-digit symbol drops the whole field.
QString Digits(const QString &text, int most)
{
    QString digits;
    for (const QChar c : text.trimmed()) {
        if (c < u'0' || c > u'9')
            return {};
        digits += c;
    }
    return digits.size() <= most ? digits : QString();
}

} // namespace

QString TPaymentQr::Spayd(const TPayment &payment)
{
    const QString iban = payment.iban.trimmed().remove(u' ').toUpper();
    if (!TCzechAccount::IbanValid(iban))
        return {};
    QString text = u"SPD*1.0*ACC:"_s + iban;
    if (payment.hellers > 0)
        text += u"*AM:%1.%2"_s.arg(payment.hellers / 100).arg(payment.hellers % 100, 2, 10,
                                                               QChar(u'0'));
    text += u"*CC:CZK"_s;
    if (const QString symbol = Digits(payment.varSymbol, 10); !symbol.isEmpty())
        text += u"*X-VS:"_s + symbol;
    // Without diacritics: a code without a declared character set is read by guess, and bank
    // apps guess differently; plain letters read alike everywhere.
    QString message;
    for (const QChar c : RemoveDiacritics(payment.message).normalized(QString::NormalizationForm_KD))
        if (c.unicode() >= 32 && c.unicode() < 127)
            message += c;
    message = message.simplified();
    message.replace(u'*', u' ');
    if (!message.isEmpty())
        text += u"*MSG:"_s + message.left(60).trimmed();
    return text;
}

/*
 * Converts the stored Doklad number back into an entry kind. It also names a kind, with its
 * document id, in the operator's Czech words, and tells which kinds' entries the journal may
 * delete on their own.
 */
#include "TLedgerSource.h"

using namespace Qt::StringLiterals;

namespace LedgerSource {

TLedgerSource FromNumber(int number)
{
    // Only 1 to 8 give a kind; 0, 9 and any negative number give Unknown.
    return number >= int(TLedgerSource::Desk) && number <= int(TLedgerSource::HandOver)
               ? TLedgerSource(number)
               : TLedgerSource::Unknown;
}

QString Describe(TLedgerSource source, qint64 id)
{
    const QString number = QString::number(id);
    switch (source) {
    // The desk and hand-over texts ignore the id.
    case TLedgerSource::Desk:
        return u"pokladna"_s;
    case TLedgerSource::BankItem:
        return u"položka výpisu %1"_s.arg(number);
    case TLedgerSource::Invoice:
        return u"faktura %1"_s.arg(number);
    case TLedgerSource::CreditNote:
        return u"opravný doklad %1"_s.arg(number);
    case TLedgerSource::Payroll:
        return u"zápis srážek %1"_s.arg(number);
    case TLedgerSource::RefundBatch:
        return u"dávka příkazů %1"_s.arg(number);
    case TLedgerSource::Import:
        return u"import %1"_s.arg(number);
    case TLedgerSource::HandOver:
        return u"pohyb pokladny"_s;
    // Unknown, and any value outside the enum, falls through to the generic text.
    case TLedgerSource::Unknown:
        break;
    }
    return u"neznámý doklad"_s;
}

bool StandsAlone(TLedgerSource source)
{
    return source == TLedgerSource::Desk || source == TLedgerSource::Import
           || source == TLedgerSource::HandOver || source == TLedgerSource::Unknown;
}

} // namespace LedgerSource

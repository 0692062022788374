#pragma once

#include <QDateTime>
#include "base/TCanteenClock.h"
#include <QString>

// The document number a payment method's format gives for its counter: the numbering part of
// the document templates. %Nm1 is the method's next number (%Nm2 to %Nm4 are 0), the date and
// time placeholders (%RRRR, %RR, %DDDD, %DD, %D, %MMMM, %MM, %M, %HH, %H, %NN, %N, %SS, %S) are
// those of the time stamp, and a placeholder followed by a fill format "(filler,width,L)"
// or "(filler,width,R)" is padded to the width on the left or the right. Placeholders of a
// payment's record (boarder, amount, ...) have no record here and give empty text.
class TCisloDokladu
{
public:
    static QString Expand(const QString &format, qint64 nextNum, const QDateTime &stamp);
    // The number the method would give now, from its NextNum and Format; empty when the method
    // has no format (or does not exist).
    static QString ForMethod(int methodId, const QDateTime &stamp = TCanteenClock::Now());
};

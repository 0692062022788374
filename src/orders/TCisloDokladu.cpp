#include "TCisloDokladu.h"

#include "reports/TGenerator.h"

// The numbers are formatted by the document template engine alone, so that the format test shows
// exactly what a payment gets.

QString TCisloDokladu::Expand(const QString &format, qint64 nextNum, const QDateTime &stamp)
{
    return TGenerator::ExpandNumber(format, nextNum, stamp);
}

QString TCisloDokladu::ForMethod(int methodId, const QDateTime &stamp)
{
    // The program's engine when there is one: its record values are those an earlier use left.
    TGenerator local;
    TGenerator &generator = TGenerator::Program() ? *TGenerator::Program() : local;
    return generator.PreviewDocumentNumber(methodId, stamp);
}

/*
 * Builds the operator's closing lines. Refusals come first, then either the failure message or the
 * non-zero counts, the omitted lines and the unknown symbols, ending with "Ok.".
 */
#include "TListImportResult.h"

using namespace Qt::StringLiterals;

QStringList TListImportResult::Summary() const
{
    QStringList lines;
    for (const TImportRefusal &refusal : refusals)
        lines.append(refusal.Message());
    // A run that was not done shows no counts, only its message.
    if (!done) {
        lines.append(message);
        return lines;
    }
    if (boarders)
        lines.append(u"Přidaní strávníci: %1"_s.arg(boarders));
    if (updated)
        lines.append(u"Změnění strávníci: %1"_s.arg(updated));
    if (chips)
        lines.append(u"Čipy: %1"_s.arg(chips));
    if (payments)
        lines.append(u"Platby: %1"_s.arg(payments));
    if (!leftOut.isEmpty()) {
        lines.append(u"Vynecháno: %1"_s.arg(leftOut.size()));
        lines.append(leftOut);
    }
    if (!notFound.isEmpty())
        lines.append(u"Nenalezené variabilní symboly: %1"_s.arg(notFound.join(u", "_s)));
    lines.append(u"Ok."_s);
    return lines;
}

/*
 * Decodes the entitlement file's bytes and checks every line before returning any entitlement, so
 * the first bad line turns the whole result into a refusal that names it. The first line is
 * skipped as the heading, blank lines are passed over, and lines are numbered from one for the
 * operator.
 */
#include "TNarokyCsv.h"

#include "base/CodePage.h"

#include <QSet>

using namespace Qt::StringLiterals;

TNarokyCsv::TResult TNarokyCsv::Read(const QByteArray &bytes)
{
    TResult result;
    const QStringList lines = DecodeTextFile(bytes).split(u'\n');
    QSet<QString> seen;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString number = QString::number(i + 1);
        QString line = lines.at(i);
        line.remove(u'\r');
        // Semicolons are dropped anywhere before splitting, so "123;,4" reads as symbol 123 and
        // count 4, and a line of only semicolons counts as blank.
        line.remove(u';');
        if (line.trimmed().isEmpty())
            continue;
        const QStringList fields = line.split(u',');
        if (fields.size() != 2) {
            result.refusal
                = u"Řádek %1: očekáván variabilní symbol a počet oddělené čárkou."_s.arg(number);
            return result;
        }
        const QString symbol = fields.at(0).trimmed();
        // The width is measured after trimming, so spaces around the symbol never count toward
        // SymbolWidth.
        if (symbol.isEmpty() || symbol.size() > SymbolWidth) {
            result.refusal = u"Řádek %1: variabilní symbol „%2“ chybí nebo je delší než %3 znaků."_s
                                 .arg(number, symbol)
                                 .arg(SymbolWidth);
            return result;
        }
        bool ok = false;
        const int pocet = fields.at(1).trimmed().toInt(&ok);
        if (!ok || pocet < 0) {
            result.refusal = u"Řádek %1: počet „%2“ není celé číslo od 0."_s.arg(
                number, fields.at(1).trimmed());
            return result;
        }
        // A repeated symbol refuses the file rather than summing the counts or keeping either one.
        if (seen.contains(symbol)) {
            result.refusal = u"Řádek %1: variabilní symbol „%2“ je uveden podruhé."_s.arg(number, symbol);
            return result;
        }
        seen.insert(symbol);
        result.naroky << TNarok{symbol, pocet};
    }
    return result;
}

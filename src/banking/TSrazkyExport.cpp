#include "TSrazkyExport.h"

#include "base/CodePage.h"
#include "base/DecimalRounding.h"
#include "base/ProgramLocale.h"
#include "reports/TarmoAmount.h"

using namespace Qt::StringLiterals;

namespace {

const QString kLineBreak = u"\r\n"_s;

QString TooWide(const QString &field, const QString &value, int width)
{
    return u"%1 „%2“ se nevejde do %3 znaků."_s.arg(field, value).arg(width);
}

// The value filled on the left to the width; a wider value is refused, never cut or let shift
// the line.
std::optional<QString> Fit(const QString &value, int width, QChar fill, const QString &field,
                           const QString *boarder, QString *refusal)
{
    if (value.size() > width) {
        *refusal = boarder ? u"Strávník %1: "_s.arg(*boarder) + TooWide(field, value, width)
                           : TooWide(field, value, width);
        return std::nullopt;
    }
    return value.rightJustified(width, fill);
}

QString BoarderName(const TSrazkyExport::TRow &row)
{
    return row.name.trimmed().isEmpty() ? QString::number(row.boarderId) : row.name.trimmed();
}

QChar DecimalSeparator()
{
    const QString point = ProgramLocale().decimalPoint();
    return point.isEmpty() ? u',' : point.at(0);
}

} // namespace

const QString TSrazkyExport::VemaHeader = u"*f80y;oscis,srjd,srzvar=8,srj8pr,srj8ca,srj8ba;"_s;

QString TSrazkyExport::FixedText(qint64 units, int decimals, QChar separator)
{
    const bool negative = units < 0;
    QString digits = QString::number(negative ? -units : units);
    if (decimals > 0) {
        digits = digits.rightJustified(decimals + 1, u'0');
        digits.insert(digits.size() - decimals, separator);
    }
    return negative ? u'-' + digits : digits;
}

double TSrazkyExport::Value(int source, double amount, const TTarmo &tarmo, double *exact)
{
    double before = amount;
    double value = amount;
    switch (source) {
    case 1: {
        // The keys stay as the seats' Set.ini files have them: a positive value rounds by the
        // mode of Neg, a negative one by that of Pos.
        before = TarmoAmount(amount, {tarmo.castka, tarmo.dot, 0, 0});
        value = TarmoAmount(amount, {tarmo.castka, tarmo.dot, tarmo.pos, tarmo.neg});
        break;
    }
    case 3:
        value = double(ToHellers(amount)) / 100;
        break;
    default:
        break;
    }
    if (exact)
        *exact = before;
    return value;
}

QString TSrazkyExport::CheckPage(TFormat format, const TPage &page)
{
    QString refusal;
    switch (format) {
    case TFormat::Nugget:
        if (!Fit(page.company.trimmed(), 4, u' ', u"Podnik"_s, nullptr, &refusal)
            || !Fit(page.period.trimmed(), 8, u' ', u"Období"_s, nullptr, &refusal)
            || !Fit(page.component.trimmed(), 6, u' ', u"Mzdová složka"_s, nullptr, &refusal))
            return refusal;
        break;
    case TFormat::Pelvo:
    case TFormat::Sirbo:
        if (!Fit(page.number.trimmed(), 3, u' ', u"Číslo podniku"_s, nullptr, &refusal))
            return refusal;
        break;
    default:
        break;
    }
    return {};
}

std::optional<QString> TSrazkyExport::Line(TFormat format, const TPage &page, int source,
                                           const TRow &row, double v, QString *refusal)
{
    const QString boarder = BoarderName(row);
    // The employer's payroll keys the boarder by a number: sources 2 and 3 and the Nugget line
    // read the symbol as one and refuse anything else rather than write a wrong person's key.
    QString symbol = row.varSymbol.trimmed();
    if (source != 1 || format == TFormat::Nugget) {
        bool ok = false;
        const qlonglong number = symbol.toLongLong(&ok);
        if (!ok) {
            *refusal = u"Strávník %1: variabilní symbol „%2“ není číslo."_s.arg(boarder, symbol);
            return std::nullopt;
        }
        symbol = QString::number(number);
    }
    refusal->clear();
    switch (format) {
    case TFormat::Nugget: {
        const qint64 units = RoundToUnits(v, 2);
        if (units == 0)
            return QString();
        const auto company = Fit(page.company.trimmed(), 4, u' ', u"Podnik"_s, nullptr, refusal);
        const auto period = Fit(page.period.trimmed(), 8, u' ', u"Období"_s, nullptr, refusal);
        const auto component
            = Fit(page.component.trimmed(), 6, u' ', u"Mzdová složka"_s, nullptr, refusal);
        if (!company || !period || !component)
            return std::nullopt;
        const auto sym = Fit(symbol, 8, u' ', u"variabilní symbol"_s, &boarder, refusal);
        if (!sym)
            return std::nullopt;
        const auto amount = Fit(FixedText(units, 2, DecimalSeparator()), 11, u' ', u"částka"_s,
                                &boarder, refusal);
        if (!amount)
            return std::nullopt;
        return *company + *period + u"         0"_s + *sym + *component + *amount
               + u"      ,00 0                0       0"_s;
    }
    case TFormat::Vema: {
        const qint64 units = RoundToUnits(v, 0);
        if (units == 0)
            return QString();
        return symbol + u",40,8,100,"_s + QString::number(units) + u",;"_s;
    }
    case TFormat::Fonda: {
        const qint64 units = RoundToUnits(TarmoAmount(v, {1, 1, 3, 3}), 0);
        if (units == 0)
            return QString();
        return symbol + u"||"_s + page.number.trimmed() + u'|' + QString::number(units)
               + u"||||||||||||||"_s;
    }
    case TFormat::Pelvo:
    case TFormat::Sirbo: {
        const qint64 units = RoundToUnits(v, 6);
        if (units == 0)
            return QString();
        const bool sirbo = format == TFormat::Sirbo;
        const auto number
            = Fit(page.number.trimmed(), 3, u' ', u"Číslo podniku"_s, nullptr, refusal);
        if (!number)
            return std::nullopt;
        const auto sym = Fit(symbol, 5, sirbo ? u'0' : u' ', u"variabilní symbol"_s, &boarder,
                             refusal);
        if (!sym)
            return std::nullopt;
        const auto amount = Fit(FixedText(units, 6, sirbo ? u'.' : u','), 15, u' ', u"částka"_s,
                                &boarder, refusal);
        if (!amount)
            return std::nullopt;
        return *number + *sym + *amount;
    }
    }
    return QString();
}

TSrazkyExport::TFile TSrazkyExport::Assemble(TFormat format, const TPage &page, int source,
                                             const QList<TRow> &rows, const TTarmo &tarmo)
{
    TFile file;
    if (source < 1 || source > 3) {
        file.refusal
            = u"Export pro zvolený zdroj srážky neexistuje. Zvolte Tarmo, Kelto nebo Rast."_s;
        return file;
    }
    if (source == 1 && ToHellers(tarmo.castka) == 0) {
        file.refusal = u"V Set.ini je v sekci Tarmo nulová Castka."_s;
        return file;
    }
    if (file.refusal = CheckPage(format, page); !file.refusal.isEmpty())
        return file;
    QList<TRow> valued;
    for (const TRow &row : rows) {
        double exact = 0;
        const double v = Value(source, row.amount, tarmo, &exact);
        // The sign is judged before rounding: a negative deduction is a fault in the data,
        // whatever a rounding mode would make of it.
        if (exact < 0) {
            const QString br = u"\n"_s;
            file.warning = u"Nalezena záporná srážka ze mzdy !!!"_s + br + br
                           + (source == 1 ? row.name : QString()) + br
                           + FixedText(RoundToUnits(exact, 2), 2, DecimalSeparator()) + br + br
                           + u"Exportní soubor nemůže být vytvořen."_s;
            return file;
        }
        TRow withValue = row;
        withValue.amount = v;
        valued << withValue;
    }
    return AssembleValues(format, page, source, valued);
}

qint64 TSrazkyExport::WrittenHellers(TFormat format, double v)
{
    switch (format) {
    case TFormat::Vema:
        return RoundToUnits(v, 0) * 100;
    case TFormat::Fonda:
        return RoundToUnits(TarmoAmount(v, {1, 1, 3, 3}), 0) * 100;
    default:
        // Nugget writes hellers; Pelvo and Sirbo six decimals of a value that has at most two.
        return RoundToUnits(v, 2);
    }
}

TSrazkyExport::TFile TSrazkyExport::AssembleValues(TFormat format, const TPage &page, int source,
                                                   const QList<TRow> &rows)
{
    TFile file;
    if (file.refusal = CheckPage(format, page); !file.refusal.isEmpty())
        return file;
    QString text;
    for (const TRow &row : rows) {
        const double v = row.amount;
        if (v <= 0)
            continue;
        QString refusal;
        const std::optional<QString> line = Line(format, page, source, row, v, &refusal);
        if (!line) {
            file.refusal = refusal;
            return file;
        }
        if (line->isEmpty())
            continue;
        if (file.lines == 0 && format == TFormat::Vema)
            text += VemaHeader + kLineBreak;
        text += *line + kLineBreak;
        ++file.lines;
        const qint64 hellers = WrittenHellers(format, v);
        file.deducted << TDeducted{row.boarderId, row.varSymbol, row.name, hellers};
        file.hellers += hellers;
    }
    if (file.lines == 0) {
        file.refusal = u"Nebyl nalezen žádný záznam."_s;
        return file;
    }
    if (!FitsProgramCodePage(text)) {
        file.refusal = u"Soubor exportu obsahuje znaky, které kódování CP1250 nezná."_s;
        return file;
    }
    file.bytes = ToProgramCodePage(text);
    return file;
}

QString TSrazkyExport::ProposedName(TFormat format, const QDate &today)
{
    switch (format) {
    case TFormat::Fonda:
        return u"Fonda_.txt"_s;
    case TFormat::Pelvo:
        return u"Inco.txt"_s;
    case TFormat::Sirbo:
        return u"SLU.txt"_s;
    default:
        return today.toString(u"yyMMdd"_s) + u"MSrazky.txt"_s;
    }
}

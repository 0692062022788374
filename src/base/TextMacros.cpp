#include "TextMacros.h"

#include "base/TCanteenClock.h"
#include "base/DecimalRounding.h"

#include "DateTimeFormat.h"
#include "ProgramLocale.h"
#include "TDialogs.h"
#include "TExpression.h"
#include "TextRoutines.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

int ArgumentsNeeded(QChar letter)
{
    switch (letter.unicode()) {
    case u'C':
    case u'O':
    case u'R':
        return 3;
    case u'D':
        return 4;
    case u'M':
    case u'T':
        return 2;
    case u'A':
    case u'E':
    case u'L':
    case u'U':
    case u'Z':
        return 1;
    default:
        return 0;
    }
}

int IntegerArgument(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Fifteen significant digits without trailing zeros: 0,1+0,2 prints as 0,3, not as the binary
// neighbour 0,30000000000000004.
QString DecimalText(double value)
{
    return ProgramLocale().toString(value, 'g', 15);
}

void SetMacroError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

// The result of one macro whose arguments are complete.
QString TooLong();
bool Fits(qsizetype length, qsizetype limit, QString *error);

std::optional<QString> MacroResult(QChar letter, const QStringList &arguments, qsizetype limit,
                                   QString *error)
{
    const QString &text = arguments.at(0);
    switch (letter.unicode()) {
    case u'A':
        return FormatDateTime(text, TCanteenClock::Now());
    case u'C': {
        const int start = std::max(IntegerArgument(arguments.at(1)), 1);
        const int count = std::max(IntegerArgument(arguments.at(2)), 0);
        return text.mid(start - 1, count);
    }
    case u'D': {
        const int length = std::max(IntegerArgument(arguments.at(2)), 0);
        if (text.size() > length)
            return text.left(length);
        // The fill is added (length - text length) times, so a fill of several characters
        // grows the text beyond the length: bound what it would become before building it.
        const QString &fill = arguments.at(1);
        if (!Fits(text.size() + (length - text.size()) * fill.size(), limit, error))
            return std::nullopt;
        return PadText(fill, text, length, arguments.at(3) == u"L"_s);
    }
    case u'E': {
        QString expression = text;
        const std::optional<double> value = Evaluate(expression.replace(u'.', u','), error);
        if (!value)
            return std::nullopt;
        return DecimalText(*value);
    }
    case u'L':
        return text.toLower();
    case u'M': {
        QString result = text;
        if (!arguments.at(1).isEmpty())
            result.remove(arguments.at(1), Qt::CaseSensitive);
        return result;
    }
    case u'O': {
        bool ok = false;
        const double number = ProgramLocale().toDouble(text, &ok);
        if (!ok || !std::isfinite(number)) {
            SetMacroError(error, u"'%1' is not a valid floating point value"_s.arg(text));
            return std::nullopt;
        }
        if (number == 0)
            return u"0"_s;
        const int mode = IntegerArgument(arguments.at(number < 0 ? 1 : 2));
        // Adding 0 turns a negative zero ("-0") into a plain one.
        return DecimalText(RoundByMode(number, mode) + 0.0);
    }
    case u'R': {
        QString result = text;
        const QString &old = arguments.at(1);
        if (old.isEmpty())
            return result;
        const qsizetype growth = text.count(old) * (arguments.at(2).size() - old.size());
        if (!Fits(text.size() + growth, limit, error))
            return std::nullopt;
        result.replace(old, arguments.at(2), Qt::CaseSensitive);
        return result;
    }
    case u'T': {
        const QDate date = ReadShortDate(text);
        if (!date.isValid()) {
            SetMacroError(error, u"'%1' is not a valid date"_s.arg(text));
            return std::nullopt;
        }
        return FormatDateTime(arguments.at(1), QDateTime(date, QTime(0, 0)));
    }
    case u'U':
        return text.toUpper();
    case u'Z':
        return RemoveDiacritics(text);
    default:
        return QString();
    }
}

QString TooLong()
{
    return u"Výsledek šablony by byl delší než %1 znaků."_s.arg(MacroResultLimit);
}

// The text is at most `limit` long; otherwise the error is set.
bool Fits(qsizetype length, qsizetype limit, QString *error)
{
    if (length <= limit)
        return true;
    SetMacroError(error, TooLong());
    return false;
}

std::optional<QString> Expand(const QString &text, int depth, qsizetype limit, QString *error)
{
    if (depth > MacroNestingLimit) {
        SetMacroError(error, u"Šablona má příliš mnoho vnořených maker (nejvýše %1)."_s.arg(
                            MacroNestingLimit));
        return std::nullopt;
    }
    // The brackets from a macro's "(" to the end of the text must pair. The counts up to that
    // "(" are carried forward, so a long row of macros is checked in one pass, not one per macro.
    const qsizetype totalOpens = text.count(u'(');
    const qsizetype totalCloses = text.count(u')');
    qsizetype opensBefore = 0;
    qsizetype closesBefore = 0;
    qsizetype counted = 0;

    QString result;
    qsizetype copied = 0;
    qsizetype search = 0;
    for (;;) {
        const qsizetype dollar = text.indexOf(u'$', search);
        if (dollar < 0) {
            result += QStringView(text).mid(copied);
            if (!Fits(result.size(), limit, error))
                return std::nullopt;
            return result;
        }
        const qsizetype open = dollar + 2;
        // A "$" that starts no macro ("5 $", "US$") is plain text.
        if (open >= text.size() || !text.at(dollar + 1).isLetter() || text.at(open) != u'(') {
            search = dollar + 1;
            continue;
        }
        const QChar letter = text.at(dollar + 1);

        // The whole rest of the text must pair its brackets, not just this macro.
        for (; counted < open; ++counted) {
            if (text.at(counted) == u'(')
                ++opensBefore;
            else if (text.at(counted) == u')')
                ++closesBefore;
        }
        if (totalOpens - opensBefore != totalCloses - closesBefore) {
            ShowError(u"vole"_s);
            SetMacroError(error, u"vole"_s);
            return std::nullopt;
        }
        qsizetype close = open;
        for (int level = 0; close < text.size(); ++close) {
            if (text.at(close) == u'(')
                ++level;
            else if (text.at(close) == u')' && --level == 0)
                break;
        }
        const QString inside = text.mid(open + 1, close - open - 1);

        // Up to the last ")" of the inside, the first argument may hold macros of its own; what
        // follows up to the first ";" still belongs to it, so $E((1+2)*3) keeps its "*3".
        QStringList arguments;
        const qsizetype lastClose = inside.lastIndexOf(u')');
        if (lastClose >= 0) {
            const std::optional<QString> first
                = Expand(inside.left(lastClose + 1), depth + 1, limit, error);
            if (!first)
                return std::nullopt;
            arguments = inside.mid(lastClose + 1).split(u';');
            arguments.first().prepend(*first);
        } else {
            arguments = inside.split(u';');
        }

        if (arguments.size() < ArgumentsNeeded(letter)) {
            SetMacroError(error, u"Too few arguments: %1"_s.arg(text.mid(dollar, close - dollar + 1)));
            return std::nullopt;
        }
        const std::optional<QString> value = MacroResult(letter, arguments, limit, error);
        if (!value)
            return std::nullopt;
        result += QStringView(text).mid(copied, dollar - copied);
        result += *value;
        if (!Fits(result.size(), limit, error))
            return std::nullopt;
        copied = search = close + 1;
    }
}

} // namespace

std::optional<QString> ExpandMacros(const QString &text, QString *error)
{
    // A template may be long by itself; only what the macros add is bounded.
    return Expand(text, 0, std::max<qsizetype>(MacroResultLimit, text.size()), error);
}

/*
 * Expands printf-like format strings with typed arguments into SQL statements or messages. Format
 * walks the format text, copies the literal parts, and parses each specifier into a TSpecifier. It
 * then hands that specifier and the chosen argument to FormatOne. The Mode decides the decimal
 * character, whether digits are grouped, and whether texts are escaped. TFmtArg holds one of four
 * kinds of value and converts between them on demand.
 */
#include "TFormat.h"

#include "base/ProgramLocale.h"

#include <QDebug>

#include <cmath>

// Bool counts as a whole number, so true goes in as 1. A moment is written to the second, and
// milliseconds are dropped.
TFmtArg TFmtArg::FromVariant(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return TFmtArg(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return TFmtArg(v.toDouble());
    case QMetaType::QDate:
        return TFmtArg(v.toDate());
    case QMetaType::QDateTime:
        return TFmtArg(v.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"));
    default:
        return TFmtArg(v.toString());
    }
}

// A decimal is rounded half away from zero, so 2.5 gives 3 and -2.5 gives -3. A text that is not a
// number gives 0.
qint64 TFmtArg::Integer() const
{
    if (const auto *i = std::get_if<qint64>(&m_value))
        return *i;
    if (const auto *d = std::get_if<double>(&m_value))
        return std::llround(*d);
    return Text().trimmed().toLongLong();
}

// A text that is not a number gives 0.
double TFmtArg::Float() const
{
    if (const auto *d = std::get_if<double>(&m_value))
        return *d;
    if (const auto *i = std::get_if<qint64>(&m_value))
        return double(*i);
    return Text().trimmed().toDouble();
}

QString TFmtArg::Text() const
{
    if (const auto *s = std::get_if<QString>(&m_value))
        return *s;
    if (const auto *f = std::get_if<TSqlFragment>(&m_value))
        return f->text;
    if (const auto *i = std::get_if<qint64>(&m_value))
        return QString::number(*i);
    // Fifteen significant digits, so 0.1 is written "0.1" and not its binary tail.
    return QString::number(std::get<double>(m_value), 'g', 15);
}

// Each character that could end or corrupt a literal becomes a backslash pair: O'Neil becomes
// O\'Neil. The reserve leaves room for a few escapes before the buffer must grow.
QString EscapeSqlText(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 0:
            out += u"\\0";
            break;
        case '\n':
            out += u"\\n";
            break;
        case '\r':
            out += u"\\r";
            break;
        case 0x1A:
            out += u"\\Z";
            break;
        case '\\':
            out += u"\\\\";
            break;
        case '\'':
            out += u"\\'";
            break;
        case '"':
            out += u"\\\"";
            break;
        default:
            out += c;
        }
    }
    return out;
}

namespace {

enum class Mode { Sql, Text };

struct TSpecifier
{
    bool leftAlign = false;
    int width = -1;
    int precision = -1;
    QChar type;
};

// Reads a number or "*" (taken from the arguments) at pos; -1 when there is none.
int ReadNumber(const QString &format, qsizetype &pos, const TFmtArgs &args, qsizetype &argIndex)
{
    // A "*" takes the next argument. When the arguments have run out it gives 0.
    if (pos < format.size() && format.at(pos) == u'*') {
        ++pos;
        return argIndex < args.size() ? int(args.at(argIndex++).Integer()) : 0;
    }
    int value = -1;
    while (pos < format.size() && format.at(pos).isDigit()) {
        // The value stays -1 until a digit is seen, which keeps "no number" apart from 0. For
        // "12": 0*10+1 = 1, then 1*10+2 = 12.
        value = (value < 0 ? 0 : value * 10) + format.at(pos).digitValue();
        ++pos;
    }
    return value;
}

QString FixedText(double value, int precision, QChar decimal, QChar groupSeparator)
{
    QString text = QString::number(value, 'f', precision);
    // A negative value that rounds to zero loses its sign: -0.004 at precision 2 gives "0.00", not
    // "-0.00".
    if (text.startsWith(u'-') && text.mid(1).toDouble() == 0.0)
        text.remove(0, 1);
    if (!groupSeparator.isNull()) {
        const qsizetype point = text.indexOf(u'.');
        qsizetype end = point < 0 ? text.size() : point;
        const qsizetype start = text.startsWith(u'-') ? 1 : 0;
        // Separators are inserted from the right, so the earlier positions do not shift. For
        // "1234567.89": end=7, so the inserts go at 4, then at 1. The test i > start keeps a
        // separator from landing before the first digit or after the sign.
        for (qsizetype i = end - 3; i > start; i -= 3)
            text.insert(i, groupSeparator);
    }
    // The point is replaced only after grouping, because grouping searches for the number's own
    // point.
    text.replace(u'.', decimal);
    return text;
}

QString FormatOne(const TSpecifier &specifier, const TFmtArg &arg, Mode mode)
{
    // SQL always takes a point. Messages take the first character of the locale's decimal point.
    const QChar decimal = mode == Mode::Sql ? QChar(u'.') : ProgramLocale().decimalPoint().at(0);
    const QChar type = specifier.type.toLower();
    QString text;
    if (type == u'd' || type == u'u') {
        if (!arg.IsInteger() && !arg.IsFloat()) {
            // A text where a whole number belongs: only a clean number goes in as a number.
            bool ok = false;
            const qint64 n = arg.Text().trimmed().toLongLong(&ok);
            // A text that is not a whole number, such as "12a", is warned about. In SQL it goes in
            // as a quoted, escaped literal, so it cannot run as raw SQL.
            if (!ok) {
                qWarning("Format: text argument for %%%c is not a whole number", char(type.unicode()));
                return mode == Mode::Sql ? u'"' + EscapeSqlText(arg.Text()) + u'"' : arg.Text();
            }
            text = QString::number(n);
        } else {
            text = QString::number(arg.Integer());
        }
        // Precision is the minimum number of digits, and the sign stays in front: -5 with "%.3d"
        // gives "-005".
        if (specifier.precision > 0) {
            const bool negative = text.startsWith(u'-');
            QString digits = negative ? text.mid(1) : text;
            digits = digits.rightJustified(specifier.precision, u'0');
            text = negative ? u'-' + digits : digits;
        }
    } else if (type == u'x') {
        // Upper-case hex: 255 gives "FF".
        text = QString::number(arg.Integer(), 16).toUpper();
        if (specifier.precision > 0)
            text = text.rightJustified(specifier.precision, u'0');
    } else if (type == u'f' || type == u'n' || type == u'm') {
        // The default is two decimals. Only n and m group digits, and only in messages, so SQL
        // numbers never carry separators.
        const int precision = specifier.precision >= 0 ? specifier.precision : 2;
        const QChar groups = type != u'f' && mode == Mode::Text
            ? ProgramLocale().groupSeparator().at(0)
            : QChar();
        text = FixedText(arg.Float(), precision, decimal, groups);
    } else if (type == u'e') {
        const int precision = specifier.precision >= 0 ? specifier.precision : 15;
        // For 'E' the precision counts digits after the point, hence one less. "%.3e" of 1234.5
        // gives "1.23E+03", three significant digits.
        text = QString::number(arg.Float(), 'E', qMax(0, precision - 1));
        text.replace(u'.', decimal);
    } else if (type == u'g') {
        const int precision = specifier.precision >= 0 ? specifier.precision : 15;
        text = QString::number(arg.Float(), 'g', precision);
        text.replace(u'.', decimal);
    } else { // s, p and anything else
        text = arg.Text();
        if (specifier.precision >= 0)
            text = text.left(specifier.precision);
        // Texts are escaped but not quoted: the format must carry the quotes, as in '%0:s'.
        // Numbers and fragments go in unchanged.
        if (mode == Mode::Sql && !arg.IsFragment() && !arg.IsInteger() && !arg.IsFloat())
            text = EscapeSqlText(text);
    }
    // Width pads with spaces and never cuts a longer text.
    if (specifier.width > text.size())
        text = specifier.leftAlign ? text.leftJustified(specifier.width) : text.rightJustified(specifier.width);
    return text;
}

QString Format(const QString &format, const TFmtArgs &args, Mode mode)
{
    QString out;
    out.reserve(format.size() + 32);
    qsizetype argIndex = 0;
    qsizetype pos = 0;
    while (pos < format.size()) {
        const qsizetype percent = format.indexOf(u'%', pos);
        if (percent < 0) {
            out += QStringView(format).mid(pos);
            break;
        }
        out += QStringView(format).mid(pos, percent - pos);
        pos = percent + 1;
        // A lone "%" at the very end is kept as it is.
        if (pos >= format.size()) {
            out += u'%';
            break;
        }
        if (format.at(pos) == u'%') {
            out += u'%';
            ++pos;
            continue;
        }
        const qsizetype specStart = percent;
        TSpecifier specifier;
        // An index is a number (or "*") followed by ":".
        {
            // The probe works on copies, so that a width such as "%5d" is not consumed. Only a
            // number followed by ":" ("%1:s") moves the index, and pos then skips past the colon.
            qsizetype probe = pos;
            qsizetype probeArg = argIndex;
            const int n = ReadNumber(format, probe, args, probeArg);
            if (n >= 0 && probe < format.size() && format.at(probe) == u':') {
                argIndex = n;
                pos = probe + 1;
            }
        }
        if (pos < format.size() && format.at(pos) == u'-') {
            specifier.leftAlign = true;
            ++pos;
        }
        specifier.width = ReadNumber(format, pos, args, argIndex);
        if (pos < format.size() && format.at(pos) == u'.') {
            ++pos;
            // A "." with no digits after it means precision 0.
            specifier.precision = qMax(0, ReadNumber(format, pos, args, argIndex));
        }
        if (pos >= format.size()) {
            qWarning("Format: incomplete specifier at the end of \"%s\"", qPrintable(format));
            // An unfinished specifier is copied out as written.
            out += QStringView(format).mid(specStart);
            break;
        }
        specifier.type = format.at(pos++);
        // A missing argument is warned about and produces nothing. The index still advances, so
        // later unindexed specifiers keep their positions.
        if (argIndex >= args.size()) {
            qWarning("Format: no argument %d for \"%s\"", int(argIndex), qPrintable(format));
            ++argIndex;
            continue;
        }
        // The index moves on, so an unindexed specifier after "%1:s" takes argument 2.
        out += FormatOne(specifier, args.at(argIndex++), mode);
    }
    return out;
}

} // namespace

QString FormatSql(const QString &format, const TFmtArgs &args)
{
    return Format(format, args, Mode::Sql);
}

QString FormatText(const QString &format, const TFmtArgs &args)
{
    return Format(format, args, Mode::Text);
}

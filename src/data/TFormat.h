#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <variant>

// A piece of SQL (a condition, a column list, a clause) that goes into a statement as it stands.
struct TSqlFragment
{
    QString text;
};

// One argument of a format: a whole number, a decimal number, a text, a date (written
// "yyyy-MM-dd"), a moment (written "yyyy-MM-dd HH:mm:ss", as the wall clock it holds) or an SQL
// fragment.
class TFmtArg
{
public:
    TFmtArg(int v) : m_value(qint64(v)) {}
    TFmtArg(unsigned v) : m_value(qint64(v)) {}
    TFmtArg(long v) : m_value(qint64(v)) {}
    TFmtArg(long long v) : m_value(qint64(v)) {}
    TFmtArg(double v) : m_value(v) {}
    TFmtArg(const QString &v) : m_value(v) {}
    TFmtArg(const char16_t *v) : m_value(QString::fromUtf16(v)) {}
    TFmtArg(QLatin1StringView v) : m_value(QString(v)) {}
    TFmtArg(const QDate &v) : m_value(v.isValid() ? v.toString(u"yyyy-MM-dd") : QString()) {}
    TFmtArg(const QDateTime &v)
        : m_value(v.isValid() ? v.toString(u"yyyy-MM-dd HH:mm:ss") : QString())
    {}
    TFmtArg(const TSqlFragment &v) : m_value(v) {}
    // A database value: numbers stay numbers, everything else is its text.
    static TFmtArg FromVariant(const QVariant &v);

    bool IsInteger() const { return std::holds_alternative<qint64>(m_value); }
    bool IsFloat() const { return std::holds_alternative<double>(m_value); }
    bool IsFragment() const { return std::holds_alternative<TSqlFragment>(m_value); }
    qint64 Integer() const;
    double Float() const;
    QString Text() const;

private:
    std::variant<qint64, double, QString, TSqlFragment> m_value;
};

using TFmtArgs = QList<TFmtArg>;
Q_DECLARE_METATYPE(TFmtArgs)

// Formats with the classic positional specifiers: %s %d %u %x %f %e %g %n %m, with an optional
// index ("%1:s"), left alignment ("-"), width and precision ("%5.2f", "*" from the arguments) and
// "%%". An unindexed specifier after an indexed one takes the argument after it.
//
// FormatSql writes decimals with a point and escapes every text argument for a MySQL string
// literal (quotes, backslash, NUL, CR, LF, Ctrl-Z), so a value can never end its literal early;
// SQL fragments are put in unchanged. FormatText writes decimals in the program's locale and
// texts unchanged, for messages.
QString FormatSql(const QString &format, const TFmtArgs &args);
QString FormatText(const QString &format, const TFmtArgs &args);

// The text escaped for a MySQL string literal between single or double quotes.
QString EscapeSqlText(const QString &text);

#include "TServerErrors.h"

#include "TFormat.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The server's error numbers.
constexpr int kBadNull = 1048;          // a NOT NULL column given NULL
constexpr int kOutOfRange = 1264;       // a number too large or too small for its column
constexpr int kBadValue = 1366;         // a text that is no number for a number column
constexpr int kTooLong = 1406;          // a text longer than its column
constexpr int kKilled = 1927;           // the connection was ended on the server
constexpr int kServerGone = 2006;       // the server closed the connection
constexpr int kLostDuringQuery = 2013;  // the connection broke during the statement
constexpr int kServerLost = 2055;       // the connection broke while the client waited
constexpr int kIdleDisconnect = 4031;   // closed by the server after the idle time

// The column a refusal names: "column 'X'", "column `db`.`t`.`X`" or "Column 'X'".
QString ColumnOf(const QString &driverText)
{
    static const QRegularExpression column(
        QStringLiteral("column\\s+((?:[`'\"][^`'\"]*[`'\"]\\.?)+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = column.match(driverText);
    if (!m.hasMatch())
        return {};
    QString name = m.captured(1);
    static const QRegularExpression part(QStringLiteral("[`'\"]([^`'\"]*)[`'\"]"));
    QString last;
    for (auto it = part.globalMatch(name); it.hasNext();)
        last = it.next().captured(1);
    return last;
}

struct TColumnLimits
{
    bool found = false;
    qint64 length = 0;
    QString minimum;
    QString maximum;
};

QString Nines(int count)
{
    return QString(qMax(count, 1), u'9');
}

// The column's length, or the range of its numbers, from its definition: the written table's
// column when the statement names one, else any table's column of that name.
TColumnLimits Limits(const QSqlDatabase &db, const QString &table, const QString &column)
{
    TColumnLimits limits;
    QSqlQuery query(db);
    const QString sql = FormatSql(
        QStringLiteral("SELECT CHARACTER_MAXIMUM_LENGTH, DATA_TYPE, COLUMN_TYPE, "
                       "NUMERIC_PRECISION, NUMERIC_SCALE FROM information_schema.COLUMNS "
                       "WHERE TABLE_SCHEMA = DATABASE() AND COLUMN_NAME = \"%0:s\" "
                       "ORDER BY TABLE_NAME = \"%1:s\" DESC LIMIT 1"),
        {column, table});
    if (!query.exec(sql) || !query.next())
        return limits;
    limits.found = true;
    limits.length = query.value(0).toLongLong();
    const QString type = query.value(1).toString().toLower();
    const bool isUnsigned = query.value(2).toString().contains(QLatin1String("unsigned"),
                                                               Qt::CaseInsensitive);
    struct TIntegerRange
    {
        const char *type;
        const char *minimum;
        const char *maximum;
        const char *unsignedMaximum;
    };
    static const TIntegerRange integers[] = {
        {"tinyint", "-128", "127", "255"},
        {"smallint", "-32768", "32767", "65535"},
        {"mediumint", "-8388608", "8388607", "16777215"},
        {"int", "-2147483648", "2147483647", "4294967295"},
        {"bigint", "-9223372036854775808", "9223372036854775807", "18446744073709551615"},
    };
    for (const TIntegerRange &range : integers) {
        if (type == QLatin1String(range.type)) {
            limits.minimum = isUnsigned ? QStringLiteral("0") : QString::fromLatin1(range.minimum);
            limits.maximum = QString::fromLatin1(isUnsigned ? range.unsignedMaximum : range.maximum);
            return limits;
        }
    }
    if (type == QLatin1String("decimal")) {
        const int precision = query.value(3).toInt();
        const int scale = query.value(4).toInt();
        QString largest = Nines(precision - scale);
        if (scale > 0)
            largest += u',' + QString(scale, u'9');
        limits.minimum = isUnsigned ? QStringLiteral("0") : u'-' + largest;
        limits.maximum = largest;
    }
    return limits;
}

} // namespace

int TServerErrors::Code(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && code != 0 ? code : CodeOfText(error.databaseText());
}

int TServerErrors::CodeOfText(const QString &driverText)
{
    static const struct
    {
        const char *text;
        int code;
    } known[] = {
        {"Data too long for column", kTooLong},
        {"Out of range value for column", kOutOfRange},
        {"cannot be null", kBadNull},
        {"server has gone away", kServerGone},
        {"Connection was killed", kKilled},
        {"Lost connection", kLostDuringQuery},
        {"disconnected by the server because of inactivity", kIdleDisconnect},
    };
    for (const auto &entry : known) {
        if (driverText.contains(QLatin1String(entry.text), Qt::CaseInsensitive))
            return entry.code;
    }
    static const QRegularExpression badNumber(
        QStringLiteral("Incorrect (integer|decimal|double) value"), QRegularExpression::CaseInsensitiveOption);
    return badNumber.match(driverText).hasMatch() ? kBadValue : 0;
}

bool TServerErrors::MayBeLost(int code)
{
    // The server's own errors are numbered below 2000 and from 3000 to 4999; the client
    // library's from 2000 and from 5000.
    return code == 0 || (code >= 2000 && code < 3000) || code >= 5000;
}

bool TServerErrors::IsLostConnection(int code)
{
    return code == kKilled || code == kServerGone || code == kLostDuringQuery
           || code == kServerLost || code == kIdleDisconnect;
}

QString TServerErrors::LostText()
{
    return QStringLiteral("Spojení s databází bylo přerušeno, akce nebyla provedena.");
}

QString TServerErrors::CommitLostText()
{
    // Said after whatever the action's own failure text claims: the commit's fate is unknown.
    return QStringLiteral("Pozor: spojení s databází bylo přerušeno při potvrzení změn, akce se "
                          "přesto mohla provést. Než ji zopakujete, ověřte, zda je zapsána.");
}

QString TServerErrors::WrittenTable(const QString &statement)
{
    static const QRegularExpression written(
        QStringLiteral("^\\s*(?:(?:INSERT|REPLACE)(?:\\s+(?:LOW_PRIORITY|DELAYED|HIGH_PRIORITY|"
                       "IGNORE))*(?:\\s+INTO)?|UPDATE(?:\\s+(?:LOW_PRIORITY|IGNORE))*)\\s+"
                       "(?:`?\\w+`?\\.)?`?(\\w+)`?"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = written.match(statement);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString TServerErrors::Text(int code, const QString &driverText, const QString &statement,
                            const QSqlDatabase &db)
{
    if (IsLostConnection(code))
        return LostText();
    if (code != kTooLong && code != kOutOfRange && code != kBadValue && code != kBadNull)
        return driverText;
    const QString column = ColumnOf(driverText);
    if (column.isEmpty())
        return driverText;
    if (code == kBadNull)
        return QStringLiteral("Pole %1 musí být vyplněno.").arg(column);
    const TColumnLimits limits = Limits(db, WrittenTable(statement), column);
    if (code == kTooLong && limits.found && limits.length > 0)
        return QStringLiteral("Text pole %1 je delší než %2 znaků.").arg(column).arg(limits.length);
    if (code == kOutOfRange && !limits.maximum.isEmpty())
        return QStringLiteral("Číslo pole %1 je mimo rozsah pole (%2 až %3).")
            .arg(column, limits.minimum, limits.maximum);
    if (code == kBadValue && !limits.maximum.isEmpty())
        return QStringLiteral("Hodnota pole %1 není číslo.").arg(column);
    return driverText;
}

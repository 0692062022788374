/*
 * Reads a whole result straight through the ODBC statement behind a QSqlQuery. Read first
 * describes each column into a TQueryField, mapping its SQL type to a Qt type with MetaTypeOf,
 * then fetches row after row and reads each column through ReadValue, which picks the C type from
 * that mapped type. Long text and binary values come in chunks through ReadText and ReadBytes, and
 * every failure is reported through DiagnosticText.
 */
#include "OdbcResultReader.h"

#include "TDbConnection.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>

#include <sql.h>
#include <sqlext.h>

namespace {

// WideText reinterprets SQLWCHAR buffers as UTF-16, which is only sound when both types have the
// same size.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide characters must be UTF-16");

// Joins every diagnostic record of the statement with spaces, counting up from 1 until
// SQLGetDiagRecW stops succeeding; it never returns an empty string.
QString DiagnosticText(SQLHSTMT stmt)
{
    SQLWCHAR state[6];
    SQLWCHAR text[1024];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    QString message;
    for (SQLSMALLINT i = 1;; ++i) {
        const SQLRETURN r = SQLGetDiagRecW(SQL_HANDLE_STMT, stmt, i, state, &native, text,
                                           SQLSMALLINT(std::size(text)), &length);
        if (!SQL_SUCCEEDED(r))
            break;
        if (!message.isEmpty())
            message += u' ';
        // A message longer than the buffer is cut, while the length still reports the full size,
        // hence the clamp to 1023.
        message += QString::fromUtf16(reinterpret_cast<const char16_t *>(text),
                                      qMin<qsizetype>(length, std::size(text) - 1));
    }
    return message.isEmpty() ? QStringLiteral("ODBC error") : message;
}

QString WideText(const SQLWCHAR *text, qsizetype length)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length);
}

QString ColumnAttribute(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT attribute)
{
    SQLWCHAR buffer[256];
    SQLSMALLINT length = 0;
    // The buffer size is given in bytes (512) and the length comes back in bytes, so it is halved
    // and capped at 255 characters.
    const SQLRETURN r = SQLColAttributeW(stmt, column, attribute, buffer, sizeof(buffer), &length,
                                         nullptr);
    // An empty result makes Read fall back to the column's label for the base name.
    if (!SQL_SUCCEEDED(r))
        return {};
    return WideText(buffer, qMin<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 255));
}

// Decimal and numeric columns become Double, while char, wide char and every type not listed fall
// to QString.
QMetaType::Type MetaTypeOf(SQLSMALLINT sqlType)
{
    switch (sqlType) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        return QMetaType::LongLong;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return QMetaType::Double;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return QMetaType::QDate;
    case SQL_TYPE_TIME:
    case SQL_TIME:
        return QMetaType::QTime;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return QMetaType::QDateTime;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return QMetaType::QByteArray;
    default:
        return QMetaType::QString;
    }
}

// Reads a column as wide text in chunks; nullopt for NULL, error set on failure.
std::optional<QString> ReadText(SQLHSTMT stmt, SQLUSMALLINT column, QString *error)
{
    QString text;
    SQLWCHAR buffer[4096];
    for (;;) {
        SQLLEN indicator = 0;
        // A text too long for the buffer returns SQL_SUCCESS_WITH_INFO with 4095 characters and
        // its terminator, and the loop reads on. For 10000 characters the chunks are 4095, 4095
        // and 1810, the last with SQL_SUCCESS.
        const SQLRETURN r = SQLGetData(stmt, column, SQL_C_WCHAR, buffer, sizeof(buffer), &indicator);
        if (r == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(r)) {
            *error = DiagnosticText(stmt);
            return std::nullopt;
        }
        if (indicator == SQL_NULL_DATA)
            return std::nullopt;
        // One unit is kept back for the terminator the driver writes.
        const qsizetype capacity = qsizetype(std::size(buffer)) - 1;
        qsizetype chars = capacity;
        if (r == SQL_SUCCESS) {
            // The driver under-counts the length of some latin1 texts; the terminator it
            // writes is right, so the longer of the two wins (a text may hold a zero itself).
            qsizetype terminated = 0;
            while (terminated < capacity && buffer[terminated] != 0)
                ++terminated;
            chars = terminated;
            if (indicator != SQL_NO_TOTAL)
                chars = qMax(chars, qMin(capacity, qsizetype(indicator / qsizetype(sizeof(SQLWCHAR)))));
        }
        text += WideText(buffer, chars);
        if (r == SQL_SUCCESS)
            break;
    }
    return text;
}

// Binary data has no terminator, so a truncated chunk fills all 16384 bytes. For 40000 bytes the
// chunks are 16384, 16384 and 7232, the last length taken from the indicator.
std::optional<QByteArray> ReadBytes(SQLHSTMT stmt, SQLUSMALLINT column, QString *error)
{
    QByteArray bytes;
    char buffer[16384];
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN r = SQLGetData(stmt, column, SQL_C_BINARY, buffer, sizeof(buffer), &indicator);
        if (r == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(r)) {
            *error = DiagnosticText(stmt);
            return std::nullopt;
        }
        if (indicator == SQL_NULL_DATA)
            return std::nullopt;
        qsizetype count = qsizetype(sizeof(buffer));
        if (indicator != SQL_NO_TOTAL && indicator < count)
            count = indicator;
        bytes.append(buffer, count);
        if (r == SQL_SUCCESS)
            break;
    }
    return bytes;
}

// Zero dates yield an invalid QDate or QDateTime directly.
bool IsZeroDateText(const QString &text)
{
    return text.startsWith(QLatin1String("0000-00-00"));
}

// Returns an invalid QVariant both for NULL and for failure; the caller tells them apart by
// whether *error was filled.
QVariant ReadValue(SQLHSTMT stmt, SQLUSMALLINT column, const TQueryField &field,
                   const TDbConnection &connection, QString *error)
{
    switch (field.type) {
    case QMetaType::LongLong: {
        SQLBIGINT value = 0;
        SQLLEN indicator = 0;
        // For a fixed-size C type the buffer length is not used, so 0 is passed.
        const SQLRETURN r = SQLGetData(stmt, column, SQL_C_SBIGINT, &value, 0, &indicator);
        if (!SQL_SUCCEEDED(r)) {
            *error = DiagnosticText(stmt);
            return {};
        }
        return indicator == SQL_NULL_DATA ? QVariant() : QVariant(qint64(value));
    }
    case QMetaType::Double: {
        SQLDOUBLE value = 0;
        SQLLEN indicator = 0;
        const SQLRETURN r = SQLGetData(stmt, column, SQL_C_DOUBLE, &value, 0, &indicator);
        if (!SQL_SUCCEEDED(r)) {
            *error = DiagnosticText(stmt);
            return {};
        }
        return indicator == SQL_NULL_DATA ? QVariant() : QVariant(double(value));
    }
    // Dates and times are read as text and parsed from a fixed prefix, so fractional seconds are
    // dropped; a text that doesn't parse gives an invalid value without an error.
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime: {
        const std::optional<QString> text = ReadText(stmt, column, error);
        if (!text)
            return {};
        // Time is checked first, so a time column never goes through the zero-date test.
        if (field.type == QMetaType::QTime)
            return QTime::fromString(text->left(8), u"hh:mm:ss");
        if (IsZeroDateText(*text))
            return field.type == QMetaType::QDate ? QVariant(QDate()) : QVariant(QDateTime());
        if (field.type == QMetaType::QDate)
            return QDate::fromString(text->left(10), u"yyyy-MM-dd");
        return QDateTime::fromString(text->left(19), u"yyyy-MM-dd hh:mm:ss");
    }
    case QMetaType::QByteArray: {
        const std::optional<QByteArray> bytes = ReadBytes(stmt, column, error);
        return bytes ? QVariant(*bytes) : QVariant();
    }
    default: {
        const std::optional<QString> text = ReadText(stmt, column, error);
        // Plain text passes through the connection's FromWire before it is stored.
        return text ? QVariant(connection.FromWire(*text)) : QVariant();
    }
    }
}

} // namespace

// Lets other readers of the same query report the driver's message after their own ODBC calls
// fail, as OdbcIntegerReader does.
QString OdbcResultReader::Diagnostic(QSqlQuery &query)
{
    const QVariant handle = query.result()->handle();
    if (!handle.isValid() || !handle.constData())
        return QStringLiteral("ODBC error");
    return DiagnosticText(*static_cast<const SQLHSTMT *>(handle.constData()));
}

bool OdbcResultReader::Read(QSqlQuery &query, const TDbConnection &connection,
                            QList<TQueryField> &fields, QList<QVariantList> &rows, QString *error)
{
    // On failure the fields and the rows read so far stay in the lists.
    fields.clear();
    rows.clear();
    const QVariant handle = query.result()->handle();
    if (!handle.isValid() || !handle.constData()) {
        *error = QStringLiteral("The statement has no ODBC handle.");
        return false;
    }
    SQLHSTMT stmt = *static_cast<const SQLHSTMT *>(handle.constData());

    SQLSMALLINT columns = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(stmt, &columns))) {
        *error = DiagnosticText(stmt);
        return false;
    }
    // ODBC numbers columns from 1, so the field of column c is fields[c - 1].
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
        SQLWCHAR name[256];
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT decimals = 0;
        SQLSMALLINT nullable = 0;
        if (!SQL_SUCCEEDED(SQLDescribeColW(stmt, c, name, SQLSMALLINT(std::size(name)), &nameLength,
                                           &type, &size, &decimals, &nullable))) {
            *error = DiagnosticText(stmt);
            return false;
        }
        TQueryField field;
        field.name = WideText(name, qMin<qsizetype>(nameLength, 255));
        field.sqlType = type;
        field.type = MetaTypeOf(type);
        field.size = int(size);
        field.decimals = decimals;
        // A nullability the driver reports as unknown counts as nullable.
        field.nullable = nullable != SQL_NO_NULLS;
        field.table = ColumnAttribute(stmt, c, SQL_DESC_BASE_TABLE_NAME);
        field.baseName = ColumnAttribute(stmt, c, SQL_DESC_BASE_COLUMN_NAME);
        if (field.baseName.isEmpty())
            field.baseName = field.name;
        SQLLEN autoValue = 0;
        // The result is not checked: if the call fails autoValue stays 0 and the field counts as
        // not auto-increment.
        SQLColAttributeW(stmt, c, SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0, nullptr, &autoValue);
        field.autoIncrement = autoValue == SQL_TRUE;
        fields.append(field);
    }

    for (;;) {
        const SQLRETURN r = SQLFetch(stmt);
        if (r == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(r)) {
            *error = DiagnosticText(stmt);
            return false;
        }
        QVariantList row;
        row.reserve(columns);
        // Columns are read in ascending order, which SQLGetData requires of many drivers unless
        // they allow any order.
        for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
            // Cleared for each column, because an invalid value alone can't tell NULL from failure
            // and DiagnosticText always leaves a non-empty message on error.
            error->clear();
            QVariant value = ReadValue(stmt, c, fields.at(c - 1), connection, error);
            if (!error->isEmpty())
                return false;
            row.append(std::move(value));
        }
        rows.append(std::move(row));
    }
    return true;
}

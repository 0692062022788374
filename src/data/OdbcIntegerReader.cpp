#include "OdbcIntegerReader.h"

#include "OdbcResultReader.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <sql.h>
#include <sqlext.h>
#include <vector>

namespace {

// Rows per fetch: enough that the round of calls per block is negligible, small enough that the
// arrays stay in the cache.
constexpr SQLULEN kBlockRows = 1024;

// Leaves the statement as Qt expects it: one row per fetch and no buffers of ours bound.
class TUnbindGuard
{
public:
    explicit TUnbindGuard(SQLHSTMT stmt)
        : m_stmt(stmt)
    {}
    ~TUnbindGuard()
    {
        SQLFreeStmt(m_stmt, SQL_UNBIND);
        SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
        SQLSetStmtAttr(m_stmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
    }
    TUnbindGuard(const TUnbindGuard &) = delete;
    TUnbindGuard &operator=(const TUnbindGuard &) = delete;

private:
    SQLHSTMT m_stmt;
};

// Whether the column holds whole numbers: an integer type, or a decimal without places (what
// the server makes of IFNULL over a small integer, say).
bool WholeNumbers(SQLHSTMT stmt, SQLUSMALLINT column)
{
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT decimals = 0;
    SQLSMALLINT nullable = 0;
    if (!SQL_SUCCEEDED(
            SQLDescribeColW(stmt, column, nullptr, 0, nullptr, &type, &size, &decimals, &nullable)))
        return false;
    switch (type) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        return true;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return decimals == 0;
    default:
        return false;
    }
}

} // namespace

bool OdbcIntegerReader::Read(QSqlQuery &query, const QStringList &columns, QList<qint64> &values,
                             QString *error)
{
    const QVariant handle = query.result()->handle();
    if (!handle.isValid() || !handle.constData()) {
        *error = QStringLiteral("The statement has no ODBC handle.");
        return false;
    }
    SQLHSTMT stmt = *static_cast<const SQLHSTMT *>(handle.constData());

    const QSqlRecord record = query.record();
    std::vector<SQLUSMALLINT> numbers;
    for (const QString &name : columns) {
        const int index = record.indexOf(name);
        if (index < 0) {
            *error = QStringLiteral("Pole '%1' nebylo nalezeno.").arg(name);
            return false;
        }
        numbers.push_back(SQLUSMALLINT(index + 1));
        // The driver reads a text or a decimal into a whole number without a word; such a
        // column would give wrong numbers, not an error.
        if (!WholeNumbers(stmt, numbers.back())) {
            *error = QStringLiteral("Pole '%1' není celé číslo.").arg(name);
            return false;
        }
    }
    const size_t width = numbers.size();
    if (width == 0)
        return true;

    // Column-wise arrays: the block's values of column c start at c * kBlockRows.
    std::vector<SQLBIGINT> block(width * kBlockRows);
    std::vector<SQLLEN> indicators(width * kBlockRows);
    std::vector<SQLUSMALLINT> status(kBlockRows);
    SQLULEN fetched = 0;

    const TUnbindGuard guard(stmt);
    bool ok = SQL_SUCCEEDED(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_BIND_TYPE,
                                           reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0))
              && SQL_SUCCEEDED(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE,
                                              reinterpret_cast<SQLPOINTER>(kBlockRows), 0))
              && SQL_SUCCEEDED(SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0))
              && SQL_SUCCEEDED(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, status.data(), 0));
    for (size_t c = 0; ok && c < width; ++c)
        ok = SQL_SUCCEEDED(SQLBindCol(stmt, numbers[c], SQL_C_SBIGINT, &block[c * kBlockRows], 0,
                                      &indicators[c * kBlockRows]));
    if (!ok) {
        *error = OdbcResultReader::Diagnostic(query);
        return false;
    }

    SQLLEN rowCount = 0;
    if (SQL_SUCCEEDED(SQLRowCount(stmt, &rowCount)) && rowCount > 0)
        values.reserve(values.size() + qsizetype(rowCount) * qsizetype(width));
    for (;;) {
        const SQLRETURN r = SQLFetch(stmt);
        if (r == SQL_NO_DATA)
            return true;
        if (!SQL_SUCCEEDED(r)) {
            *error = OdbcResultReader::Diagnostic(query);
            return false;
        }
        for (SQLULEN row = 0; row < fetched; ++row) {
            // The driver marks a row it could not convert (a value that is no whole number).
            if (status[row] == SQL_ROW_ERROR) {
                *error = OdbcResultReader::Diagnostic(query);
                return false;
            }
            for (size_t c = 0; c < width; ++c) {
                const size_t at = c * kBlockRows + row;
                values.append(indicators[at] == SQL_NULL_DATA ? 0 : qint64(block[at]));
            }
        }
    }
}

/*
 * Builds the MySQL text of single-row writes from columns carrying their old and new values.
 * Insert and Update take only changed columns. Update, Delete and LockRow share Where, which keys
 * the row by the named key columns or, lacking any, by every non-blob old value. Each builder
 * returns a TResult whose error is set when a key column is absent from the result. Literal and
 * Quoted turn values and names into statement text, and SameValue compares a re-read value with
 * the one read before.
 */
#include "TRowStatements.h"

#include "TFormat.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cmath>

TRowStatements::TResult TRowStatements::Insert(const QString &table, const QList<TColumn> &columns)
{
    QStringList names;
    QStringList values;
    for (const TColumn &column : columns) {
        if (!column.changed)
            continue;
        // Unchanged columns are left out of the insert, so the table supplies their values itself.
        names.append(Quoted(column.name));
        values.append(Literal(column.newValue));
    }
    return {QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(Quoted(table), names.join(u','), values.join(u',')),
            {}};
}

TRowStatements::TResult TRowStatements::Update(const QString &table,
                                               const QList<TColumn> &columns,
                                               const QStringList &keyColumns)
{
    QStringList sets;
    for (const TColumn &column : columns) {
        if (column.changed)
            sets.append(Quoted(column.name) + QStringLiteral(" = ") + Literal(column.newValue));
    }
    // No changed column means nothing to write, so both fields of the result stay empty.
    if (sets.isEmpty())
        return {};
    TResult where = Where(table, columns, keyColumns,
                          QStringLiteral("Záznam tabulky %1 nelze uložit: výsledek nemá klíč %2."));
    if (!where.error.isEmpty())
        return where;
    QString statement = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(Quoted(table), sets.join(QStringLiteral(", ")), where.statement);
    // Without a key the old values may match several identical rows, so only one of them is
    // changed.
    if (keyColumns.isEmpty())
        statement += QStringLiteral(" LIMIT 1");
    return {statement, {}};
}

TRowStatements::TResult TRowStatements::Delete(const QString &table,
                                               const QList<TColumn> &columns,
                                               const QStringList &keyColumns)
{
    TResult where = Where(table, columns, keyColumns,
                          QStringLiteral("Záznam tabulky %1 nelze smazat: výsledek nemá jeho klíč."));
    if (!where.error.isEmpty())
        return where;
    // Where gives an empty condition when there is no key and every column is a blob (or no column
    // is listed); a delete without a condition is refused.
    if (where.statement.isEmpty())
        return {{}, QStringLiteral("Záznam tabulky %1 nelze smazat: výsledek nemá jeho klíč.").arg(table)};
    return {QStringLiteral("DELETE FROM %1 WHERE %2 LIMIT 1").arg(Quoted(table), where.statement),
            {}};
}

TRowStatements::TResult TRowStatements::Where(const QString &table, const QList<TColumn> &columns,
                                              const QStringList &keyColumns,
                                              const QString &failure)
{
    auto condition = [](const TColumn &column) {
        // A null old value is matched with IS NULL because "= NULL" is never true in SQL.
        return column.oldValue.isValid() && !column.oldValue.isNull()
                   ? Quoted(column.name) + QStringLiteral(" = ") + Literal(column.oldValue)
                   : Quoted(column.name) + QStringLiteral(" IS NULL");
    };
    QStringList where;
    if (keyColumns.isEmpty()) {
        for (const TColumn &column : columns) {
            if (!column.isBlob)
                where.append(condition(column));
        }
        return {where.join(QStringLiteral(" AND ")), {}};
    }
    for (const QString &key : keyColumns) {
        const TColumn *found = nullptr;
        for (const TColumn &column : columns) {
            // Names match regardless of case; if two columns match, the later one is used.
            if (column.name.compare(key, Qt::CaseInsensitive) == 0)
                found = &column;
        }
        if (!found)
            return {{}, failure.contains(QLatin1String("%2")) ? failure.arg(table, key)
                                                              : failure.arg(table)};
        where.append(condition(*found));
    }
    return {where.join(QStringLiteral(" AND ")), {}};
}

TRowStatements::TResult TRowStatements::LockRow(const QString &table,
                                                const QList<TColumn> &compared,
                                                const QList<TColumn> &columns,
                                                const QStringList &keyColumns)
{
    TResult where = Where(table, columns, keyColumns,
                          QStringLiteral("Záznam tabulky %1 nelze uložit: výsledek nemá klíč %2."));
    if (!where.error.isEmpty())
        return where;
    QStringList names;
    for (const TColumn &column : compared)
        names.append(Quoted(column.name));
    // With nothing to compare, the constant 1 keeps the SELECT valid while the row is still
    // locked.
    if (names.isEmpty())
        names.append(QStringLiteral("1"));
    return {QStringLiteral("SELECT %1 FROM %2 WHERE %3 FOR UPDATE")
                .arg(names.join(u','), Quoted(table), where.statement),
            {}};
}

bool TRowStatements::SameValue(const QVariant &now, const QVariant &before)
{
    // Invalid and null count alike as null: two nulls are the same, a null and a value are not.
    const bool nowNull = !now.isValid() || now.isNull();
    const bool beforeNull = !before.isValid() || before.isNull();
    if (nowNull || beforeNull)
        return nowNull == beforeNull;
    const auto isNumber = [](const QVariant &v) {
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return true;
        default:
            return false;
        }
    };
    if (isNumber(now) && isNumber(before)) {
        const double a = now.toDouble();
        const double b = before.toDouble();
        // The tolerance is relative. 0.1+0.2 against 0.3 differs by about 5.6e-17, below 1e-9, so
        // they match. 1e12 against 1e12+0.5 differs by 0.5, below 1e-9*1e12 = 1000, so they match
        // too.
        return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
    }
    // If either side is a byte array, both are compared as bytes.
    if (now.typeId() == QMetaType::QByteArray || before.typeId() == QMetaType::QByteArray)
        return now.toByteArray() == before.toByteArray();
    // Otherwise equal variants or equal texts count as the same, so the string "5" matches the
    // integer 5.
    return now == before || now.toString() == before.toString();
}

QString TRowStatements::Literal(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        // Seventeen significant digits let the double be read back exactly; 0.1 is written as
        // 0.10000000000000001.
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        // An invalid date is written as the zero date, not as NULL.
        return date.isValid() ? QStringLiteral("'%1'").arg(date.toString(u"yyyy-MM-dd"))
                              : QStringLiteral("'0000-00-00'");
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.isValid() ? QStringLiteral("'%1'").arg(dt.toString(u"yyyy-MM-dd hh:mm:ss"))
                            : QStringLiteral("'0000-00-00 00:00:00'");
    }
    case QMetaType::QTime:
        return QStringLiteral("'%1'").arg(value.toTime().toString(u"hh:mm:ss"));
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // Bytes are written as a hex literal, for example the bytes 0x01 0xFF as 0x01ff; an empty
        // array is written as an empty string.
        return bytes.isEmpty() ? QStringLiteral("''")
                               : QStringLiteral("0x") + QString::fromLatin1(bytes.toHex());
    }
    default:
        // Any other type is written through its text form, escaped and between double quotes.
        return u'"' + EscapeSqlText(value.toString()) + u'"';
    }
}

QString TRowStatements::Quoted(const QString &name)
{
    // Backquotes inside the name are removed, not doubled, so a`b becomes `ab`.
    return u'`' + QString(name).remove(u'`') + u'`';
}

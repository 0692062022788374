#include "TServisClipboard.h"

#include "base/TextRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TFormat.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Words the server would read as part of the statement when used as a bare column name.
bool IsReservedWord(const QString &name)
{
    static const QStringList reserved = {
        u"ADD"_s,    u"ALL"_s,    u"AND"_s,    u"AS"_s,     u"ASC"_s,    u"BY"_s,
        u"CHECK"_s,  u"COLUMN"_s, u"DEFAULT"_s, u"DELETE"_s, u"DESC"_s,   u"DISTINCT"_s,
        u"DIV"_s,    u"FROM"_s,   u"GROUP"_s,  u"IN"_s,     u"INDEX"_s,  u"INSERT"_s,
        u"INTERVAL"_s, u"INTO"_s, u"IS"_s,     u"KEY"_s,    u"LIKE"_s,   u"LIMIT"_s,
        u"MOD"_s,    u"NOT"_s,    u"NULL"_s,   u"ON"_s,     u"OR"_s,     u"ORDER"_s,
        u"RANGE"_s,  u"READ"_s,   u"SELECT"_s, u"SET"_s,    u"TABLE"_s,  u"TO"_s,
        u"UPDATE"_s, u"USAGE"_s,  u"VALUES"_s, u"WHERE"_s,  u"WITH"_s,   u"WRITE"_s};
    return reserved.contains(name.toUpper());
}

QString FieldName(const QString &name)
{
    if (TServisClipboard::IsPlainIdentifier(name) && !IsReservedWord(name))
        return name;
    QString quoted = name;
    quoted.replace(u'`', u"``"_s);
    return u'`' + quoted + u'`';
}

QString SqlValue(const QVariant &value)
{
    // NULL comes as an invalid variant; a zero date is a date that is not valid.
    if (!value.isValid())
        return u"NULL"_s;
    if (value.metaType().id() == QMetaType::QDate && !value.toDate().isValid())
        return u"'0000-00-00'"_s;
    if (value.metaType().id() == QMetaType::QDateTime && !value.toDateTime().isValid())
        return u"'0000-00-00 00:00:00'"_s;
    return u'\'' + EscapeSqlText(TServisClipboard::SqlText(value)) + u'\'';
}

} // namespace

bool TServisClipboard::IsPlainIdentifier(const QString &name)
{
    static const QRegularExpression plain(u"^[A-Za-z_][A-Za-z0-9_$]*$"_s);
    return plain.match(name).hasMatch();
}

QString TServisClipboard::SqlText(const QVariant &value)
{
    if (!value.isValid())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(u"yyyy-MM-dd"_s);
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        if (moment.time() == QTime(0, 0))
            return moment.toString(u"yyyy-MM-dd"_s);
        return moment.toString(u"yyyy-MM-dd hh:mm:ss"_s);
    }
    case QMetaType::QTime:
        return value.toTime().toString(u"hh:mm:ss"_s);
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

std::optional<QString> TServisClipboard::InsertLines(const QString &table,
                                                     const QStringList &fields,
                                                     const QList<QVariantList> &rows)
{
    if (!IsPlainIdentifier(table))
        return std::nullopt;
    QStringList names;
    for (const QString &field : fields)
        names.append(FieldName(field));
    const QString head = u"INSERT INTO "_s + table + u'(' + names.join(u',') + u")"_s;
    QStringList lines;
    for (const QVariantList &row : rows) {
        QStringList values;
        for (qsizetype i = 0; i < fields.size(); ++i)
            values.append(SqlValue(i < row.size() ? row.at(i) : QVariant()));
        lines.append(head + u" VALUES("_s + values.join(u',') + u");"_s);
    }
    return lines.join(u'\n');
}

QString TServisClipboard::ColumnText(const QList<QVariantList> &rows, int column)
{
    QStringList values;
    for (const QVariantList &row : rows)
        values.append(column >= 0 && column < row.size() ? TADOQueryX::ValueText(row.at(column)) : QString());
    return CommaText(values);
}

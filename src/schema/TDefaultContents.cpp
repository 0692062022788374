/*
 * Reads a text of default rows and writes them into a table. The first line of the text defines
 * the fields as "name:type:size", and each later line holds one record of comma-separated values.
 * Parse fills m_fields and m_records, whose positions run in parallel, so Parse must run before
 * the other methods. CopyIntoEmptyTable inserts the records only into a table that has no rows
 * yet. RepairMisdecodedTexts rewrites stored values that equal the Latin1Wire form of a default
 * back to that default.
 */
#include "TDefaultContents.h"

#include "base/TextRoutines.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

// Returns -1 as soon as any query fails, else the number of rows updated. Only values that equal
// the garbled form of one of this object's own records are touched.
int TDefaultContents::RepairMisdecodedTexts(const QString &table) const
{
    // Only UTF-8 columns show the garbling: a latin1 column keeps the bytes such a seat meant.
    TADOQueryX columns(nullptr, QStringLiteral("SloupceUtf"));
    if (!columns.OpenFormat(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS "
                                           "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = \"%0:s\" "
                                           "AND LEFT(CHARACTER_SET_NAME, 4) = \"utf8\""),
                            {table}))
        return -1;
    QStringList utf8Columns;
    // Names are lowercased on both sides, so the field names from the text match the server's
    // column names whatever their case.
    for (columns.First(); !columns.Eof(); columns.Next())
        utf8Columns.append(columns.AsString(QStringLiteral("COLUMN_NAME")).toLower());
    int mended = 0;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (!m_fields.at(i).IsString() || !utf8Columns.contains(m_fields.at(i).name.toLower()))
            continue;
        // A value whose Latin1Wire form equals itself needs no mending, so it gets no entry; a
        // field with no entries is skipped without a query.
        QHash<QString, QString> rightOf; // garbled -> right
        for (const QVariantList &record : m_records) {
            const QString right = record.value(i).toString();
            const QString garbled = TDbConnection::Latin1Wire(right);
            if (garbled != right)
                rightOf.insert(garbled, right);
        }
        if (rightOf.isEmpty())
            continue;
        // The stored values are compared here, so that a statement carrying Czech letters is
        // sent only for a row that needs mending.
        TADOQueryX stored(nullptr, QStringLiteral("VychoziTexty"));
        if (!stored.OpenFormat(QStringLiteral("SELECT DISTINCT `%0:s` AS Hodnota FROM `%1:s`"),
                               {m_fields.at(i).name, table}))
            return -1;
        for (stored.First(); !stored.Eof(); stored.Next()) {
            const QString value = stored.AsString(QStringLiteral("Hodnota"));
            const auto found = rightOf.constFind(value);
            if (found == rightOf.cend())
                continue;
            // BINARY makes the match byte-exact, so a value equal to the garbled text only under
            // the column's collation is left alone.
            const int rows = ExecSQLFmt(
                QStringLiteral("UPDATE `%0:s` SET `%1:s` = \"%2:s\" WHERE BINARY `%1:s` = \"%3:s\""),
                {table, m_fields.at(i).name, found.value(), value});
            if (rows < 0)
                return -1;
            mended += rows;
        }
    }
    return mended;
}

// Case and surrounding spaces are ignored, so " ftString " gives QString. An unknown name gives
// UnknownType, whose values TypedValue keeps as text.
QMetaType::Type TDefaultContents::TypeOfName(const QString &typeName)
{
    const QString name = typeName.trimmed().toLower();
    static const QStringList strings = {u"ftstring"_s, u"ftfixedchar"_s, u"ftwidestring"_s,
                                        u"ftmemo"_s, u"ftfmtmemo"_s, u"ftwidememo"_s,
                                        u"ftguid"_s};
    static const QStringList integers = {u"ftsmallint"_s, u"ftinteger"_s, u"ftword"_s,
                                         u"ftautoinc"_s, u"ftlargeint"_s, u"ftshortint"_s,
                                         u"ftbyte"_s, u"ftlongword"_s};
    static const QStringList floats = {u"ftfloat"_s, u"ftcurrency"_s, u"ftbcd"_s,
                                       u"ftfmtbcd"_s, u"ftextended"_s, u"ftsingle"_s};
    if (strings.contains(name))
        return QMetaType::QString;
    if (integers.contains(name))
        return QMetaType::LongLong;
    if (floats.contains(name))
        return QMetaType::Double;
    if (name == u"ftboolean")
        return QMetaType::Bool;
    if (name == u"ftdate")
        return QMetaType::QDate;
    if (name == u"ftdatetime" || name == u"fttime" || name == u"fttimestamp")
        return QMetaType::QDateTime;
    if (name == u"ftbytes" || name == u"ftvarbytes" || name == u"ftblob" || name == u"ftgraphic")
        return QMetaType::QByteArray;
    return QMetaType::UnknownType;
}

namespace {

// A number, date or date-time that does not parse gives an invalid QVariant. CopyIntoEmptyTable
// then leaves that column unset.
QVariant TypedValue(const QString &text, QMetaType::Type type)
{
    switch (type) {
    case QMetaType::LongLong: {
        bool ok = false;
        const qint64 value = text.trimmed().toLongLong(&ok);
        return ok ? QVariant(value) : QVariant();
    }
    case QMetaType::Double: {
        bool ok = false;
        // A decimal comma is accepted: "3,5" becomes 3.5.
        const double value = QString(text).replace(u',', u'.').trimmed().toDouble(&ok);
        return ok ? QVariant(value) : QVariant();
    }
    case QMetaType::Bool:
        // Only "true", in any case, or "1" is true. Anything else, including an empty text, is
        // false.
        return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == u"1";
    case QMetaType::QDate: {
        QDate date = QDate::fromString(text.trimmed(), u"yyyy-MM-dd");
        // When the ISO form fails, the text is read again by ReadShortDate.
        if (!date.isValid())
            date = ReadShortDate(text);
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case QMetaType::QDateTime: {
        QDateTime dt = QDateTime::fromString(text.trimmed(), u"yyyy-MM-dd hh:mm:ss");
        if (!dt.isValid())
            dt = QDateTime::fromString(text.trimmed(), u"d.M.yyyy h:mm:ss");
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    default:
        return text;
    }
}

// A value as the server reads it back from a quoted text.
QString PlainText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
        // Fifteen significant digits keep the text short: 0.1 becomes "0.1".
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return value.toDate().toString(u"yyyy-MM-dd");
    case QMetaType::QDateTime:
        return value.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss");
    default:
        return value.toString();
    }
}

} // namespace

// Returns false when the text has no field line or a definition has no name. Blank lines inside
// the text and trailing blank lines are ignored.
bool TDefaultContents::Parse(const QString &text)
{
    m_fields.clear();
    m_records.clear();
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lines.isEmpty() || lines.first().trimmed().isEmpty())
        return false;
    for (const QString &definition : lines.first().split(u',')) {
        const QStringList parts = definition.split(u':');
        TField field;
        field.name = parts.value(0).trimmed();
        field.type = TypeOfName(parts.value(1));
        // The size is the third part; when it is missing or not a number it is 0.
        field.size = parts.value(2).trimmed().toInt();
        if (field.name.isEmpty())
            return false;
        m_fields.append(field);
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines.at(i).trimmed().isEmpty())
            continue;
        const QStringList values = SplitDelimitedText(lines.at(i), u',');
        // A line with more values than fields is dropped whole. With three fields, a four-value
        // line is dropped, while a two-value line gets an invalid third value.
        if (values.size() > m_fields.size())
            continue;
        QVariantList record;
        for (qsizetype f = 0; f < m_fields.size(); ++f)
            record.append(f < values.size() ? TypedValue(values.at(f), m_fields.at(f).type) : QVariant());
        m_records.append(record);
    }
    return true;
}

// Returns -1 when the table cannot be opened or already holds rows, else the number of records
// posted.
int TDefaultContents::CopyIntoEmptyTable(const QString &table) const
{
    TADOQueryX query(nullptr, QStringLiteral("Defaults_in"));
    if (!query.OpenText(FormatSql(QStringLiteral("SELECT * FROM %0:s"), {TSqlFragment{table}}))
        || query.HasRecords())
        return -1;
    // A record the server refuses is left out without a box: defaults are a convenience.
    query.SetShowErrors(false);
    int written = 0;
    for (const QVariantList &record : m_records) {
        // When Insert fails, the remaining records are not tried.
        if (!query.Insert())
            break;
        for (qsizetype f = 0; f < m_fields.size(); ++f) {
            const int column = query.FieldIndex(m_fields.at(f).name);
            // A field the table lacks, or a value that did not parse, is not set, so the column
            // keeps whatever the new row starts with.
            if (column < 0 || !record.at(f).isValid())
                continue;
            // A string field, or one whose type differs from the table's, goes in as text.
            const bool asText = m_fields.at(f).IsString()
                || query.Field(column).type != QMetaType::Type(record.at(f).typeId());
            query.SetValue(m_fields.at(f).name,
                           asText ? QVariant(PlainText(record.at(f))) : record.at(f));
        }
        // A record the server refuses is cancelled and not counted, and the next record is still
        // tried.
        if (query.Post())
            ++written;
        else
            query.Cancel();
    }
    return written;
}

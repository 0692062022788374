/*
 * Shows the journal statement's rows as a flat table with a fixed set of columns. SetRows stores
 * the statement's field names and rows. It also maps each column of kColumns to the position of
 * its field, so the column order does not depend on the order of the statement's fields. data
 * formats dates and amounts for display and returns the raw value under Qt::UserRole. Value and
 * RowOf look values up by field name rather than by column.
 */
#include "TPlatebniDenikModel.h"

#include "reports/TReportNumber.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace {

// The columns: title and field.
const QList<std::pair<QString, QString>> kColumns
    = {{u"Číslo"_s, u"Platba_Id"_s},     {u"Datum"_s, u"DatumPlatby"_s},
       {u"Doklad"_s, u"CisloDokladu"_s}, {u"ID"_s, u"Stravnik_Id"_s},
       {u"Plátce"_s, u"Stravnik"_s},     {u"Částka"_s, u"Castka"_s},
       {u"Pokladna"_s, u"Pokladna"_s},   {u"Způsob"_s, u"ZpusobPlatbyTxt"_s},
       {u"Druh"_s, u"DruhPLatbyTxt"_s},  {u"Poznámka"_s, u"Poznamka"_s}};

} // namespace

TPlatebniDenikModel::TPlatebniDenikModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

// The whole replacement sits between beginResetModel and endResetModel, so attached views drop
// their old rows and indexes. A field that the statement lacks maps to -1, and its column stays
// empty.
void TPlatebniDenikModel::SetRows(const QStringList &fields, QList<QVariantList> rows)
{
    beginResetModel();
    m_fields = fields;
    m_columnField.clear();
    for (const auto &column : kColumns)
        m_columnField << int(fields.indexOf(column.second));
    m_rows = std::move(rows);
    endResetModel();
}

// A row out of range or an unknown field gives an invalid QVariant. QList::value also gives one
// when a row holds fewer values than there are fields.
QVariant TPlatebniDenikModel::Value(int row, const QString &field) const
{
    const qsizetype index = m_fields.indexOf(field);
    if (row < 0 || row >= m_rows.size() || index < 0)
        return {};
    return m_rows.at(row).value(index);
}

// A linear scan of the rows that returns the first match. Without a Platba_Id field in the
// statement, no row can match.
int TPlatebniDenikModel::RowOf(qint64 paymentId) const
{
    const qsizetype index = m_fields.indexOf(u"Platba_Id"_s);
    if (index < 0)
        return -1;
    for (qsizetype row = 0; row < m_rows.size(); ++row)
        if (m_rows.at(row).value(index).toLongLong() == paymentId)
            return int(row);
    return -1;
}

int TPlatebniDenikModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: only the invisible root has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TPlatebniDenikModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(kColumns.size());
}

QVariant TPlatebniDenikModel::data(const QModelIndex &index, int role) const
{
    // A valid index already has a non-negative row and column, so only the upper bounds need
    // checking.
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= kColumns.size())
        return {};
    const int field = m_columnField.at(index.column());
    // A column whose field is missing (-1) yields an empty value for every role.
    const QVariant value = field >= 0 ? m_rows.at(index.row()).value(field) : QVariant();
    const QString &name = kColumns.at(index.column()).second;
    switch (role) {
    case Qt::UserRole:
        return value;
    case Qt::DisplayRole:
        // The date is shown day.month.year without leading zeros. The amount is turned into
        // hundredths (for example 125.5 becomes 12550) and written with two decimals.
        if (name == u"DatumPlatby"_s)
            return value.toDate().toString(u"d.M.yyyy"_s);
        if (name == u"Castka"_s)
            return TReportNumber::Text(TReportNumber::ToUnits(value, 2),
                                       TReportNumberFormat::Parse(u"0.00"_s, 2));
        return value.toString();
    case Qt::TextAlignmentRole:
        // The numeric columns are right-aligned; every other column keeps the view's default
        // alignment.
        if (name == u"Castka"_s || name == u"Platba_Id"_s || name == u"Stravnik_Id"_s)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

// Only the horizontal display texts come from kColumns. Row headers and other roles are left to
// the base class.
QVariant TPlatebniDenikModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < kColumns.size())
        return kColumns.at(section).first;
    return QAbstractTableModel::headerData(section, orientation, role);
}

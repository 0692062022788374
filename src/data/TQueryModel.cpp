/*
 * Presents a query's rows as a flat table: counts, values and field names are read from the query
 * on every call, and the query's signals tell the views when to read again. Edits go through the
 * query's current record, and column titles are kept in a map apart from the query.
 */
#include "TQueryModel.h"

#include "TADOQueryX.h"

TQueryModel::TQueryModel(TADOQueryX *query, QObject *parent)
    : QAbstractTableModel(parent)
    , m_query(query)
{
    // A changed row set invalidates every index, so the views rebuild from scratch.
    connect(query, &TADOQueryX::RowsChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // A posted edit changes one row only: the views keep their editors, sizes and position.
    connect(query, &TADOQueryX::RowChanged, this, [this](int row) {
        if (row >= 0 && row < rowCount() && columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    // RecNo counts from 1, so record 1 is row 0; once the query is destroyed the QPointer reads
    // null and -1 is sent.
    connect(query, &TADOQueryX::CurrentChanged, this,
            [this] { emit CurrentRowChanged(m_query ? m_query->RecNo() - 1 : -1); });
}

int TQueryModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_query)
        return 0;
    return m_query->RecordCount();
}

int TQueryModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_query)
        return 0;
    return m_query->FieldCount();
}

QVariant TQueryModel::data(const QModelIndex &index, int role) const
{
    // Indexes outside the query's current size give an empty value instead of reaching the rows'
    // at().
    if (!m_query || !index.isValid() || index.row() >= m_query->RecordCount()
        || index.column() >= m_query->FieldCount())
        return {};
    const QVariant &value = m_query->Rows().at(index.row()).at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return TADOQueryX::ValueText(value);
    case Qt::EditRole:
        return value;
    default:
        return {};
    }
}

QVariant TQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_query)
        return {};
    if (orientation == Qt::Horizontal) {
        if (section >= m_query->FieldCount())
            return {};
        const QString name = m_query->Field(section).name;
        // Titles are looked up by lowercase name, so "Name" and "NAME" share one title; a field
        // without a title shows its own name.
        return m_titles.value(name.toLower(), name);
    }
    // Rows are numbered from 1 in the vertical header.
    return section + 1;
}

bool TQueryModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                                int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole)
        || !m_query || section < 0 || section >= m_query->FieldCount())
        return false;
    SetTitle(m_query->Field(section).name, value.toString());
    return true;
}

void TQueryModel::SetTitle(const QString &field, const QString &title)
{
    // The title is stored even for a field the query lacks now; the header repaints only when the
    // field is present.
    m_titles.insert(field.toLower(), title);
    if (m_query) {
        const int section = m_query->FieldIndex(field);
        if (section >= 0)
            emit headerDataChanged(Qt::Horizontal, section, section);
    }
}

Qt::ItemFlags TQueryModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_editable && index.isValid())
        f |= Qt::ItemIsEditable;
    return f;
}

bool TQueryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_query || role != Qt::EditRole || !index.isValid() || !m_editable)
        return false;
    // Posting tells the views of the changed row, which they re-read from the query.
    m_query->SetRecNo(index.row() + 1);
    // The row is made current first (RecNo counts from 1), then the value is set by field name and
    // posted; the result is Post's.
    m_query->SetValue(m_query->Field(index.column()).name, value);
    return m_query->Post();
}

/*
 * Arranges a query's rows into the data grid's columns as a flat proxy over a TQueryModel built
 * for that query. Each grid column names a field; MapFields turns those names into field indexes
 * kept parallel to the columns, and mapToSource, data and flags go through them. The record number
 * column and columns without a field map to nothing. Until SetColumns is called, the columns are
 * rebuilt from the result's fields on each reset of the query model, keeping known widths; after
 * it they stay and only the mapping is redone.
 */
#include "TDBGridModel.h"

#include "base/ProgramLocale.h"
#include "data/TADOQueryX.h"
#include "data/TQueryModel.h"

using namespace Qt::StringLiterals;

bool TDBGridColumn::IsRecordNumber() const
{
    // Only the exact title "C" marks it, whatever field the column names.
    return title == u"C"_s;
}

TDBGridModel::TDBGridModel(QObject *parent)
    : QAbstractProxyModel(parent)
{}

TDBGridModel::~TDBGridModel() = default;

void TDBGridModel::SetQuery(TADOQueryX *query)
{
    // The whole change is one reset, so views drop every index into the previous query.
    beginResetModel();
    if (m_queryModel) {
        // Disconnected first so the old model's signals no longer reach this one while it waits to
        // be deleted.
        m_queryModel->disconnect(this);
        m_queryModel->deleteLater();
        m_queryModel = nullptr;
    }
    m_query = query;
    if (query) {
        m_queryModel = new TQueryModel(query, this);
        QAbstractProxyModel::setSourceModel(m_queryModel);
        // The query model only ever resets (every open, post and sort), so that is all to
        // follow besides plain value changes.
        connect(m_queryModel, &QAbstractItemModel::modelAboutToBeReset, this,
                [this] { beginResetModel(); });
        // Mirrors the query model's reset. Columns are rebuilt only while not customized, and the
        // field map is redone before views are told the reset is over, so views always read a
        // matching mapping.
        connect(m_queryModel, &QAbstractItemModel::modelReset, this, [this] {
            if (!m_customized)
                RebuildDefaultColumns();
            MapFields();
            endResetModel();
        });
        connect(m_queryModel, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &from, const QModelIndex &to) {
                    // A changed source range is widened to whole grid rows, since grid columns may
                    // reorder, repeat or leave out fields; the guard avoids building an index at
                    // column -1 when there are no columns.
                    if (columnCount() > 0)
                        emit dataChanged(index(from.row(), 0), index(to.row(), columnCount() - 1));
                });
    } else {
        QAbstractProxyModel::setSourceModel(nullptr);
    }
    // Also runs when no query is set, which leaves the default columns empty.
    if (!m_customized)
        RebuildDefaultColumns();
    MapFields();
    endResetModel();
}

const TDBGridColumn &TDBGridModel::Column(int column) const
{
    // Any column out of range, -1 included, reads as an empty default column, so callers need no
    // bounds check.
    static const TDBGridColumn none;
    return column >= 0 && column < m_columns.size() ? m_columns.at(column) : none;
}

void TDBGridModel::SetColumns(const QList<TDBGridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    // From now on, resets of the query keep these columns until SetDefaultColumns is called.
    m_customized = true;
    MapFields();
    endResetModel();
}

void TDBGridModel::SetDefaultColumns()
{
    beginResetModel();
    m_customized = false;
    RebuildDefaultColumns();
    MapFields();
    endResetModel();
}

void TDBGridModel::SetColumnWidth(int column, int width)
{
    // No reset and no signal: the grid sets the header width itself.
    if (column >= 0 && column < m_columns.size())
        m_columns[column].width = width;
}

void TDBGridModel::SetColumnVisible(int column, bool visible)
{
    if (column >= 0 && column < m_columns.size())
        m_columns[column].visible = visible;
}

QString TDBGridModel::DisplayText(int row, int column) const
{
    // Example: row 0 shows "1", row 9 shows "10".
    if (Column(column).IsRecordNumber())
        return QString::number(row + 1);
    const int field = FieldIndex(column);
    if (!m_query || field < 0 || row < 0 || row >= m_query->RecordCount())
        return {};
    const QVariant &value = m_query->Rows().at(row).at(field);
    // A column's own text function wins over decimals.
    if (Column(column).text)
        return Column(column).text(value);
    const int decimals = Column(column).decimals;
    // Example: decimals 2 and a stored 100 give 100 with two places in the program locale; a value
    // that does not convert to a number falls through to the plain text.
    if (decimals >= 0 && value.isValid() && !value.isNull()) {
        bool number = false;
        const double amount = value.toDouble(&number);
        if (number)
            return ProgramLocale().toString(amount, 'f', decimals);
    }
    return TADOQueryX::ValueText(value);
}

void TDBGridModel::RebuildDefaultColumns()
{
    // Widths of fields kept from the previous result stay, so a reopen does not undo sizing.
    QList<TDBGridColumn> columns;
    if (m_query) {
        for (const TQueryField &field : m_query->Fields()) {
            TDBGridColumn column;
            column.field = field.name;
            column.title = field.name;
            // Matched without regard to case; when several old columns share a name, the last
            // one's width and visibility win. A field not seen before keeps width 0, for the grid
            // to size.
            for (const TDBGridColumn &old : std::as_const(m_columns)) {
                if (old.field.compare(field.name, Qt::CaseInsensitive) == 0) {
                    column.width = old.width;
                    column.visible = old.visible;
                }
            }
            columns.append(column);
        }
    }
    m_columns = columns;
}

void TDBGridModel::MapFields()
{
    m_fieldIndex.clear();
    // m_fieldIndex[i] belongs to m_columns[i]. It must be rebuilt after every change of columns or
    // query, since FieldIndex reads only this list.
    for (const TDBGridColumn &column : std::as_const(m_columns))
        m_fieldIndex.append(m_query && !column.field.isEmpty() ? m_query->FieldIndex(column.field)
                                                               : -1);
}

QModelIndex TDBGridModel::index(int row, int column, const QModelIndex &parent) const
{
    // A flat table: a parent or a position out of range gives an invalid index.
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex TDBGridModel::parent(const QModelIndex &) const
{
    return {};
}

QModelIndex TDBGridModel::sibling(int row, int column, const QModelIndex &) const
{
    // Not through the query model: the record number column has no field to map to.
    return index(row, column);
}

bool TDBGridModel::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && rowCount() > 0 && columnCount() > 0;
}

int TDBGridModel::rowCount(const QModelIndex &parent) const
{
    // Rows come from the query model and columns from the grid's own list, so the column count can
    // differ from the number of fields.
    return parent.isValid() || !m_queryModel ? 0 : m_queryModel->rowCount();
}

int TDBGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QModelIndex TDBGridModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !m_queryModel)
        return {};
    const int field = FieldIndex(proxyIndex.column());
    return field < 0 ? QModelIndex() : m_queryModel->index(proxyIndex.row(), field);
}

QModelIndex TDBGridModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    // indexOf finds the first grid column showing the field, so a field shown twice maps back only
    // to its first column.
    const int column = int(m_fieldIndex.indexOf(sourceIndex.column()));
    return column < 0 ? QModelIndex() : index(sourceIndex.row(), column);
}

QVariant TDBGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // Display goes through DisplayText so numbering, code texts and decimals apply; the edit
        // role reads the raw stored value and is invalid for columns without a field.
        return DisplayText(index.row(), index.column());
    case Qt::EditRole:
        return mapToSource(index).data(Qt::EditRole);
    case Qt::TextAlignmentRole: {
        // Numbers line up on the right, as the lists of amounts and ids are read.
        const int field = FieldIndex(index.column());
        // The record number column starts out right-aligned; a field column's alignment is then
        // decided by the field's type alone.
        bool number = Column(index.column()).IsRecordNumber();
        // A code shown as its name is read as text.
        if (field >= 0 && m_query && !Column(index.column()).text) {
            const QMetaType::Type type = m_query->Field(field).type;
            number = type == QMetaType::Int || type == QMetaType::LongLong
                     || type == QMetaType::UInt || type == QMetaType::ULongLong
                     || type == QMetaType::Double || type == QMetaType::Short;
        }
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    default:
        return {};
    }
}

QVariant TDBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return Column(section).title;
    // Rows are numbered from 1 in the vertical header.
    return section + 1;
}

Qt::ItemFlags TDBGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const QModelIndex source = mapToSource(index);
    // Columns with no field can be selected but never edited; field columns take the query model's
    // flags, which follow its editable setting.
    if (!source.isValid())
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return m_queryModel->flags(source);
}

#include "moc_TDBGridModel.cpp"

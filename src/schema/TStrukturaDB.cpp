#include "TStrukturaDB.h"

#include "ProgramTables.h"
#include "base/TDataFile.h"
#include "base/TProgram.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"

#include <QRegularExpression>

namespace {

const QString kSection = QStringLiteral("Reinkarnace");
const QString kCrLf = QStringLiteral("\r\n");

QString BackQuoted(const QString &name)
{
    return u'`' + name + u'`';
}

// A function default (current_timestamp()) goes in as it stands; any other default is a
// literal and is quoted and escaped, so "x'y" cannot break the statement.
QString DefaultPart(const TStrukturaDB::TColumn &column)
{
    if (!column.hasDefault)
        return {};
    static const QRegularExpression function(QStringLiteral("^[A-Za-z_][A-Za-z_0-9]*\\(.*\\)$"));
    if (function.match(column.defaultValue).hasMatch())
        return QStringLiteral(" DEFAULT ") + column.defaultValue;
    return FormatSql(QStringLiteral(" DEFAULT '%s'"), {column.defaultValue});
}

QString ColumnClause(const QString &verb, const TStrukturaDB::TColumn &column)
{
    const QString nullPart =
        column.null.left(1).toUpper() == u"Y" ? QString() : QStringLiteral(" NOT NULL ");
    // A blank before the extra keeps "DEFAULT current_timestamp() on update ..." readable to
    // the server.
    const QString extra = column.extra.isEmpty() ? QString() : u' ' + column.extra;
    return verb + QStringLiteral(" COLUMN `%1` %2%3%4%5")
                      .arg(column.field, column.type, nullPart, DefaultPart(column), extra);
}

bool SameColumn(const TStrukturaDB::TColumn &a, const TStrukturaDB::TColumn &b)
{
    const bool sameNull = a.null == b.null || (!a.null.isEmpty() && !b.null.isEmpty()
                                               && a.null.at(0) == b.null.at(0));
    return a.type == b.type && sameNull && a.hasDefault == b.hasDefault
        && a.defaultValue == b.defaultValue && a.extra == b.extra;
}

} // namespace

TStrukturaDB::TStrukturaDB(const QString &mainSetFile)
    : m_mainSetFile(mainSetFile)
{
}

void TStrukturaDB::ShowText(const QString &text)
{
    if (m_status.text)
        m_status.text(text);
}

void TStrukturaDB::ShowProgress(int position, int count)
{
    if (m_status.progress)
        m_status.progress(position, count);
}

void TStrukturaDB::ClearStatus()
{
    if (m_status.clear)
        m_status.clear();
}

QString TStrukturaDB::DefinitionEntry(const QString &table, const QString &createStatement)
{
    QString statement = createStatement;
    statement.replace(table, QStringLiteral("%0:s"));
    return u'#' + table + kCrLf + statement + QStringLiteral("/*\t*/");
}

QString TStrukturaDB::CompareTable(const QString &table, const QList<TColumn> &reference,
                                   const QList<TColumn> &actual,
                                   const QList<TIndexRow> &referenceIndexes,
                                   const QList<TIndexRow> &actualIndexes)
{
    QStringList clauses;
    for (const TColumn &column : reference) {
        const auto found = std::find_if(actual.begin(), actual.end(), [&](const TColumn &a) {
            return a.field.compare(column.field, Qt::CaseInsensitive) == 0;
        });
        if (found == actual.end())
            clauses.append(ColumnClause(QStringLiteral("ADD"), column));
        else if (!SameColumn(column, *found))
            clauses.append(ColumnClause(QStringLiteral("MODIFY"), column));
    }
    QString columnPart;
    if (!clauses.isEmpty())
        columnPart = QStringLiteral("ALTER TABLE ") + BackQuoted(table) + kCrLf
            + clauses.join(QStringLiteral(",") + kCrLf);

    // The search through the actual rows goes on from where the last one stopped. Column names
    // compare ignoring case, as the server treats them: otherwise a column whose name differs in
    // case only would have all the table's indexes rebuilt at every upgrade.
    bool differ = actualIndexes.isEmpty() && !referenceIndexes.isEmpty();
    qsizetype at = 0;
    for (const TIndexRow &row : referenceIndexes) {
        if (differ)
            break;
        while (at < actualIndexes.size()
               && !(actualIndexes.at(at).columnName.compare(row.columnName, Qt::CaseInsensitive) == 0
                    && actualIndexes.at(at).keyName == row.keyName))
            ++at;
        if (at >= actualIndexes.size() || actualIndexes.at(at).nonUnique != row.nonUnique)
            differ = true;
    }

    QString indexPart;
    if (differ) {
        QStringList drops;
        for (qsizetype i = 0; i < actualIndexes.size(); ++i) {
            const QString &name = actualIndexes.at(i).keyName;
            if (i > 0 && actualIndexes.at(i - 1).keyName == name)
                continue;
            drops.append(name.toUpper() == u"PRIMARY" ? QStringLiteral("DROP PRIMARY KEY")
                                                      : QStringLiteral("DROP INDEX ") + BackQuoted(name));
        }
        indexPart = drops.join(QStringLiteral(",") + kCrLf);
        if (!actualIndexes.isEmpty())
            indexPart += QStringLiteral(",") + kCrLf;
        QStringList keyNames;
        for (const TIndexRow &row : referenceIndexes) {
            if (!keyNames.contains(row.keyName))
                keyNames.append(row.keyName);
        }
        for (qsizetype k = 0; k < keyNames.size(); ++k) {
            const QString &name = keyNames.at(k);
            QStringList columns;
            int nonUnique = 0;
            for (const TIndexRow &row : referenceIndexes) {
                if (row.keyName == name) {
                    columns.append(BackQuoted(row.columnName));
                    nonUnique = row.nonUnique;
                }
            }
            QString add;
            if (name.toUpper() == u"PRIMARY")
                add = QStringLiteral("ADD PRIMARY KEY (%1)");
            else if (nonUnique == 0)
                add = QStringLiteral("ADD UNIQUE ") + BackQuoted(name) + QStringLiteral(" (%1)");
            else
                add = QStringLiteral("ADD INDEX ") + BackQuoted(name) + QStringLiteral(" (%1)");
            indexPart += (k > 0 ? QStringLiteral(",") : QString()) + kCrLf + add.arg(columns.join(u','));
        }
    }

    if (columnPart.isEmpty() && indexPart.isEmpty())
        return {};
    if (columnPart.isEmpty())
        return QStringLiteral("ALTER TABLE ") + BackQuoted(table) + kCrLf + indexPart + kCrLf;
    if (indexPart.isEmpty())
        return columnPart + kCrLf;
    return columnPart + QStringLiteral(",") + kCrLf + indexPart;
}

QList<TStrukturaDB::TColumn> TStrukturaDB::ReadColumns(const QString &table)
{
    QList<TColumn> columns;
    TADOQueryX query(nullptr, QStringLiteral("StrukturaColumns"));
    if (!query.OpenText(QStringLiteral("SHOW COLUMNS FROM ") + BackQuoted(table)))
        return columns;
    for (query.First(); !query.Eof(); query.Next()) {
        TColumn column;
        column.field = query.AsString(QStringLiteral("Field"));
        column.type = query.AsString(QStringLiteral("Type"));
        column.null = query.AsString(QStringLiteral("Null"));
        column.hasDefault = !query.IsNull(QStringLiteral("Default"));
        column.defaultValue = query.AsString(QStringLiteral("Default"));
        column.extra = query.AsString(QStringLiteral("Extra"));
        columns.append(column);
    }
    return columns;
}

QList<TStrukturaDB::TIndexRow> TStrukturaDB::ReadIndexes(const QString &table)
{
    QList<TIndexRow> rows;
    TADOQueryX query(nullptr, QStringLiteral("StrukturaIndexes"));
    if (!query.OpenText(QStringLiteral("SHOW INDEX FROM ") + BackQuoted(table)))
        return rows;
    for (query.First(); !query.Eof(); query.Next()) {
        rows.append({query.AsString(QStringLiteral("Key_name")),
                     query.AsString(QStringLiteral("Column_name")),
                     query.AsInteger(QStringLiteral("Non_unique"))});
    }
    return rows;
}

QStringList TStrukturaDB::CollectChanges()
{
    QStringList changes;
    QStringList keys;
    {
        TDataFile file(m_mainSetFile, TDataFile::TAccess::ReadOnly);
        keys = file.ReadSection(kSection);
    }
    QStringList existing;
    {
        TADOQueryX status(nullptr, QStringLiteral("StrukturaTables"));
        if (status.OpenText(QStringLiteral("SHOW TABLE STATUS"))) {
            for (status.First(); !status.Eof(); status.Next())
                existing.append(TADOQueryX::ValueText(status.Value(0)));
        }
    }
    const int n = int(keys.size());
    for (int i = 1; i <= n; ++i) {
        const QString &table = keys.at(i - 1);
        ShowText(QStringLiteral("Test %1 %2 / %3").arg(table).arg(i).arg(n));
        ShowProgress(i - 1, n);
        if (!ProgramTables().contains(table))
            continue;
        QString definition;
        {
            TDataFile file(m_mainSetFile, TDataFile::TAccess::ReadOnly);
            definition = file.ReadText(kSection, table);
        }
        if (existing.contains(table, Qt::CaseInsensitive)) {
            ExecSQL(QStringLiteral("DROP TABLE IF EXISTS ttmp"));
            ExecSQL(FormatSql(definition, {TSqlFragment{QStringLiteral("ttmp")}}));
            const QString change = CompareTable(table, ReadColumns(QStringLiteral("ttmp")),
                                                ReadColumns(table),
                                                ReadIndexes(QStringLiteral("ttmp")),
                                                ReadIndexes(table));
            if (!change.isEmpty())
                changes.append(change);
        } else {
            changes.append(FormatSql(definition, {TSqlFragment{table}}));
        }
    }
    ClearStatus();
    return changes;
}

void TStrukturaDB::Upgrade()
{
    const QStringList changes = CollectChanges();
    const int n = int(changes.size());
    for (int i = 1; i <= n; ++i) {
        QString text = QStringLiteral("Probíhá aktualizace struktur... %1 / %2").arg(i).arg(n);
        if (TProgram::ServiceMode())
            text += u' ' + changes.at(i - 1);
        ShowText(text);
        ShowProgress(i - 1, n - 1);
        if (!changes.at(i - 1).trimmed().isEmpty())
            ExecSQL(changes.at(i - 1));
    }
    ClearStatus();
}

void TStrukturaDB::SnapshotDefinitions(const QString &table)
{
    ShowText(QStringLiteral("Mazani z MainSet.dat..."));
    TDataFile file(m_mainSetFile);
    if (table.isEmpty())
        file.EraseSection(kSection);
    ShowText(QStringLiteral("SHOW TABLES..."));
    TADOQueryX tables(nullptr, QStringLiteral("StrukturaSnapshot"));
    QString statement = QStringLiteral("SHOW TABLE STATUS");
    if (!table.isEmpty())
        statement += FormatSql(QStringLiteral(" LIKE \"%s\""), {table});
    if (!tables.OpenText(statement))
        return;
    int position = 0;
    for (tables.First(); !tables.Eof(); tables.Next()) {
        const QString name = TADOQueryX::ValueText(tables.Value(0));
        ShowText(name);
        ShowProgress(position++, tables.RecordCount());
        if (!ProgramTables().contains(name))
            continue;
        TADOQueryX create(nullptr, QStringLiteral("StrukturaCreate"));
        if (!create.OpenText(FormatSql(QStringLiteral("SHOW CREATE TABLE %0:s"),
                                       {TSqlFragment{BackQuoted(name)}}))
            || !create.HasRecords())
            continue;
        file.WriteString(kSection, name,
                         DefinitionEntry(name, create.AsString(QStringLiteral("Create Table"))));
    }
    ClearStatus();
}

void TStrukturaDB::EmptyTables(int which)
{
    const QStringList &tables = which == 0 ? ProgramTables() : FamilyTables();
    for (const QString &table : tables) {
        ShowText(QStringLiteral("TABLE ") + table);
        ExecSQL(FormatSql(QStringLiteral("TRUNCATE TABLE %0:s"), {TSqlFragment{table}}));
    }
    ClearStatus();
}

/*
 * Brings the server's tables into line with the table definitions stored in the settings file. For
 * each program table, CollectTableChanges either creates a missing table from its stored CREATE
 * text, or builds the definition under a scratch name and compares the two tables. CompareTable
 * turns column and index differences into one ALTER TABLE statement. Upgrade runs those statements
 * under strict SQL mode, gathers failures and explains unique-key collisions, while
 * SnapshotDefinitions writes the server's current definitions back into the file. Status text,
 * progress and log lines go through optional callbacks in m_status.
 */
#include "TStrukturaDB.h"

#include "ProgramTables.h"
#include "base/TDataFile.h"
#include "base/TDialogs.h"
#include "base/TProgram.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The section holding one CREATE statement per table, keyed by table name.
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
    // "current_timestamp()" matches and goes in bare. "0" or "now" does not match and becomes a
    // quoted literal.
    static const QRegularExpression function(QStringLiteral("^[A-Za-z_][A-Za-z_0-9]*\\(.*\\)$"));
    if (function.match(column.defaultValue).hasMatch())
        return QStringLiteral(" DEFAULT ") + column.defaultValue;
    return FormatSql(QStringLiteral(" DEFAULT '%s'"), {column.defaultValue});
}

QString ColumnClause(const QString &verb, const TStrukturaDB::TColumn &column)
{
    // Only a null text starting with "Y" (case-insensitive) leaves the column nullable; anything
    // else, empty included, gives NOT NULL.
    const QString nullPart =
        column.null.left(1).toUpper() == u"Y" ? QString() : QStringLiteral(" NOT NULL ");
    // A blank before the extra keeps "DEFAULT current_timestamp() on update ..." readable to
    // the server.
    const QString extra = column.extra.isEmpty() ? QString() : u' ' + column.extra;
    // "ADD" with field x, type int(11), null "NO" and default "0" gives "ADD COLUMN `x` int(11)
    // NOT NULL  DEFAULT '0'".
    return verb + QStringLiteral(" COLUMN `%1` %2%3%4%5")
                      .arg(column.field, column.type, nullPart, DefaultPart(column), extra);
}

bool SameColumn(const TStrukturaDB::TColumn &a, const TStrukturaDB::TColumn &b)
{
    // Null texts agree when equal or when they start with the same letter, so "Y" matches "YES".
    const bool sameNull = a.null == b.null || (!a.null.isEmpty() && !b.null.isEmpty()
                                               && a.null.at(0) == b.null.at(0));
    return a.type == b.type && sameNull && a.hasDefault == b.hasDefault
        && a.defaultValue == b.defaultValue && a.extra == b.extra;
}

// What a column type can hold, as far as the width checks need it.
struct TTypeRange
{
    // Other covers every type that the width checks do not compare.
    enum class TKind { Text, Binary, Integer, Decimal, Float, Other };
    TKind kind = TKind::Other;
    qint64 size = 0;     // characters (texts), bytes (binaries, integers, floating types)
    bool isUnsigned = false;
    int digits = 0;      // decimals: digits before the point
    int scale = 0;       // decimals: digits after the point
};

TTypeRange RangeOf(const QString &typeText)
{
    using TKind = TTypeRange::TKind;
    // Three parts: the base word, an optional parenthesised argument list, and the rest.
    // "decimal(10,2) unsigned" gives base decimal, arguments 10 and 2, and the unsigned flag.
    static const QRegularExpression pattern(QStringLiteral("^([a-z]+)\\s*(?:\\(([^)]*)\\))?(.*)$"));
    const QRegularExpressionMatch match = pattern.match(typeText.trimmed().toLower());
    TTypeRange range;
    if (!match.hasMatch())
        return range;
    const QString base = match.captured(1);
    const QStringList args = match.captured(2).split(u',', Qt::SkipEmptyParts);
    range.isUnsigned = match.captured(3).contains(QStringLiteral("unsigned"));
    // 0 when there is no argument or the first one is not a number.
    const qint64 length = args.value(0).trimmed().toLongLong();

    static const QHash<QString, qint64> texts = {
        {QStringLiteral("tinytext"), 255}, {QStringLiteral("text"), 65535},
        {QStringLiteral("mediumtext"), 16777215}, {QStringLiteral("longtext"), 4294967295LL}};
    static const QHash<QString, qint64> blobs = {
        {QStringLiteral("tinyblob"), 255}, {QStringLiteral("blob"), 65535},
        {QStringLiteral("mediumblob"), 16777215}, {QStringLiteral("longblob"), 4294967295LL}};
    static const QHash<QString, qint64> integers = {
        {QStringLiteral("tinyint"), 1}, {QStringLiteral("smallint"), 2},
        {QStringLiteral("mediumint"), 3}, {QStringLiteral("int"), 4},
        {QStringLiteral("integer"), 4}, {QStringLiteral("bigint"), 8}};

    if (base == u"char" || base == u"varchar") {
        range.kind = TKind::Text;
        // A char or binary without a length holds 1. A varchar without one keeps length 0.
        range.size = base == u"char" && args.isEmpty() ? 1 : length;
    } else if (texts.contains(base)) {
        range.kind = TKind::Text;
        range.size = texts.value(base);
    } else if (base == u"binary" || base == u"varbinary") {
        range.kind = TKind::Binary;
        range.size = base == u"binary" && args.isEmpty() ? 1 : length;
    } else if (blobs.contains(base)) {
        range.kind = TKind::Binary;
        range.size = blobs.value(base);
    } else if (integers.contains(base)) {
        range.kind = TKind::Integer;
        range.size = integers.value(base);
    } else if (base == u"decimal" || base == u"numeric" || base == u"dec") {
        range.kind = TKind::Decimal;
        // Without arguments, a decimal has precision 10 and scale 0. decimal(10,2) gives 8 digits
        // before the point and 2 after it.
        const int precision = args.isEmpty() ? 10 : int(length);
        range.scale = args.size() > 1 ? args.at(1).trimmed().toInt() : 0;
        range.digits = precision - range.scale;
    } else if (base == u"float" || base == u"double" || base == u"real") {
        range.kind = TKind::Float;
        // Only these base names are Float; a type not matched in any branch stays Other.
        range.size = base == u"float" ? 4 : 8;
    }
    return range;
}

QString ColumnList(const QStringList &columns)
{
    QStringList quoted;
    for (const QString &column : columns)
        quoted.append(BackQuoted(column));
    return quoted.join(u',');
}

} // namespace

TStrukturaDB::TStrukturaDB(const QString &mainSetFile)
    : m_mainSetFile(mainSetFile)
{
}

void TStrukturaDB::ShowText(const QString &text)
{
    // Each status callback may be empty, and then its message is dropped. The same holds for
    // progress, clearing and the log.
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

void TStrukturaDB::Log(const QString &text)
{
    if (m_status.log)
        m_status.log(text);
}

bool TStrukturaDB::HoldsMore(const QString &wider, const QString &narrower)
{
    using TKind = TTypeRange::TKind;
    const TTypeRange a = RangeOf(wider);
    const TTypeRange b = RangeOf(narrower);
    // Types of different kinds, or of kind Other, never count as wider, so such a change is
    // applied as the program's definition writes it.
    if (a.kind != b.kind || a.kind == TKind::Other)
        return false;
    switch (a.kind) {
    case TKind::Integer:
        // An unsigned column cannot take the negative values of a signed one, whatever its size.
        if (a.isUnsigned && !b.isUnsigned)
            return false;
        // The size must be strictly larger: int against int, or tinyint unsigned against tinyint,
        // is not wider.
        return a.size > b.size;
    case TKind::Decimal:
        // Neither part may be smaller and at least one must be larger. decimal(12,2) holds more
        // than decimal(10,2) (10 digits against 8). decimal(10,4) does not, since it has 6 digits
        // against 8.
        return a.digits >= b.digits && a.scale >= b.scale
            && (a.digits > b.digits || a.scale > b.scale);
    default:
        // Texts and binaries compare by length, and floating types by bytes.
        return a.size > b.size;
    }
}

QString TStrukturaDB::DefinitionEntry(const QString &table, const QString &createStatement)
{
    QString statement = createStatement;
    // Every occurrence of the table's name becomes the "%0:s" placeholder that FormatSql later
    // fills with a real name, as CollectTableChanges does.
    statement.replace(table, QStringLiteral("%0:s"));
    return u'#' + table + kCrLf + statement + QStringLiteral("/*\t*/");
}

TStrukturaDB::TTableChange
TStrukturaDB::CompareTable(const QString &table, const QList<TColumn> &reference,
                           const QList<TColumn> &actual, const QList<TIndexRow> &referenceIndexes,
                           const QList<TIndexRow> &actualIndexes, bool addOnly)
{
    TTableChange change;
    change.table = table;
    QStringList clauses;
    // Only reference columns are walked, so a column that only the server's table has is never
    // dropped.
    for (const TColumn &column : reference) {
        const auto found = std::find_if(actual.begin(), actual.end(), [&](const TColumn &a) {
            return a.field.compare(column.field, Qt::CaseInsensitive) == 0;
        });
        if (found == actual.end()) {
            clauses.append(ColumnClause(QStringLiteral("ADD"), column));
            continue;
        }
        // With addOnly, columns that already exist are left exactly as they are.
        if (addOnly || SameColumn(column, *found))
            continue;
        // Narrowing would cut the stored values that need the width: the column keeps its
        // type and takes only the rest of the definition.
        TColumn target = column;
        if (HoldsMore(found->type, column.type)) {
            target.type = found->type;
            change.keptWider.append(
                QStringLiteral("Sloupec %1.%2 zůstává %3, širší než %4 podle definice programu: "
                               "zúžení by zkrátilo uložené hodnoty.")
                    .arg(table, found->field, found->type, column.type));
        }
        // With the wider type kept, the column is still modified when its nullness, default or
        // extra differ.
        if (!SameColumn(target, *found))
            clauses.append(ColumnClause(QStringLiteral("MODIFY"), target));
    }
    QString columnPart;
    if (!clauses.isEmpty())
        columnPart = QStringLiteral("ALTER TABLE ") + BackQuoted(table) + kCrLf
            + clauses.join(QStringLiteral(",") + kCrLf);

    // The search through the actual rows goes on from where the last one stopped. Column names
    // compare ignoring case, as the server treats them: otherwise a column whose name differs in
    // case only would have all the table's indexes rebuilt at every upgrade.
    bool differ = !addOnly && actualIndexes.isEmpty() && !referenceIndexes.isEmpty();
    qsizetype at = 0;
    for (const TIndexRow &row : referenceIndexes) {
        if (differ || addOnly)
            break;
        // `at` is not reset between reference rows, so each must be found after the previous
        // match. The same key rows in another order count as a difference. Rows that only the
        // actual table has do not by themselves make the indexes differ.
        while (at < actualIndexes.size()
               && !(actualIndexes.at(at).columnName.compare(row.columnName, Qt::CaseInsensitive) == 0
                    && actualIndexes.at(at).keyName == row.keyName))
            ++at;
        // A missing row, or one whose uniqueness differs, sets off a rebuild of all indexes.
        if (at >= actualIndexes.size() || actualIndexes.at(at).nonUnique != row.nonUnique)
            differ = true;
    }

    QString indexPart;
    // The rebuild drops every actual index and then adds every reference key.
    if (differ) {
        QStringList drops;
        for (qsizetype i = 0; i < actualIndexes.size(); ++i) {
            const QString &name = actualIndexes.at(i).keyName;
            // SHOW INDEX gives one row per key column, consecutive for each key, so each key is
            // dropped once.
            if (i > 0 && actualIndexes.at(i - 1).keyName == name)
                continue;
            drops.append(name.toUpper() == u"PRIMARY" ? QStringLiteral("DROP PRIMARY KEY")
                                                      : QStringLiteral("DROP INDEX ") + BackQuoted(name));
        }
        indexPart = drops.join(QStringLiteral(",") + kCrLf);
        // Joins the last DROP to the first ADD.
        if (!actualIndexes.isEmpty())
            indexPart += QStringLiteral(",") + kCrLf;
        // Keys are added in the order in which they first appear in the reference rows.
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
                    columns.append(row.columnName);
                    // Columns keep the order of the reference rows. Uniqueness comes from the
                    // key's last row.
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
            // Unique keys, PRIMARY included, are kept so that Execute can name the duplicate
            // values that stop them.
            if (nonUnique == 0)
                change.uniqueKeys.append({name, columns});
            // Each ADD starts on a new line, with a comma before every one but the first.
            indexPart += (k > 0 ? QStringLiteral(",") : QString()) + kCrLf + add.arg(ColumnList(columns));
        }
    }

    // No statement, though keptWider may still carry notes.
    if (columnPart.isEmpty() && indexPart.isEmpty())
        return change;
    // Index changes alone need their own ALTER TABLE head. When there are both kinds, they share
    // the column part's head, joined by a comma.
    if (columnPart.isEmpty())
        change.statement = QStringLiteral("ALTER TABLE ") + BackQuoted(table) + kCrLf + indexPart + kCrLf;
    else if (indexPart.isEmpty())
        change.statement = columnPart + kCrLf;
    else
        change.statement = columnPart + QStringLiteral(",") + kCrLf + indexPart;
    return change;
}

QList<TStrukturaDB::TColumn> TStrukturaDB::ReadColumns(const QString &table)
{
    QList<TColumn> columns;
    TADOQueryX query(nullptr, QStringLiteral("StrukturaColumns"));
    // An empty list when the query cannot be opened.
    if (!query.OpenText(QStringLiteral("SHOW COLUMNS FROM ") + BackQuoted(table)))
        return columns;
    for (query.First(); !query.Eof(); query.Next()) {
        TColumn column;
        column.field = query.AsString(QStringLiteral("Field"));
        column.type = query.AsString(QStringLiteral("Type"));
        column.null = query.AsString(QStringLiteral("Null"));
        // A NULL default counts as no default at all.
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

QList<TStrukturaDB::TTableChange> TStrukturaDB::CollectTableChanges()
{
    QList<TTableChange> changes;
    QStringList keys;
    {
        // The file is open only inside this block. Each definition below is read by opening it
        // anew.
        TDataFile file(m_mainSetFile, TDataFile::TAccess::ReadOnly);
        keys = file.ReadSection(kSection);
    }
    QStringList existing;
    {
        TADOQueryX status(nullptr, QStringLiteral("StrukturaTables"));
        // The first column of SHOW TABLE STATUS is the table name.
        if (status.OpenText(QStringLiteral("SHOW TABLE STATUS"))) {
            for (status.First(); !status.Eof(); status.Next())
                existing.append(TADOQueryX::ValueText(status.Value(0)));
        }
    }
    const int n = int(keys.size());
    // i counts from 1 for the text ("Test orders 3 / 10"), and progress gets the 0-based position.
    for (int i = 1; i <= n; ++i) {
        const QString &table = keys.at(i - 1);
        ShowText(QStringLiteral("Test %1 %2 / %3").arg(table).arg(i).arg(n));
        ShowProgress(i - 1, n);
        // Tables in the section that are not program tables are passed over.
        if (!ProgramTables().contains(table))
            continue;
        QString definition;
        {
            TDataFile file(m_mainSetFile, TDataFile::TAccess::ReadOnly);
            definition = file.ReadText(kSection, table);
        }
        if (existing.contains(table, Qt::CaseInsensitive)) {
            // Any leftover scratch table is dropped first, so the CREATE cannot fail on it. The
            // definition is then built under the scratch name, and that table stays after the
            // loop.
            ExecSQL(QStringLiteral("DROP TABLE IF EXISTS ttmp"));
            ExecSQL(FormatSql(definition, {TSqlFragment{QStringLiteral("ttmp")}}));
            TTableChange change
                = CompareTable(table, ReadColumns(QStringLiteral("ttmp")), ReadColumns(table),
                               ReadIndexes(QStringLiteral("ttmp")), ReadIndexes(table),
                               SharedTables().contains(table));
            // A change is kept for its notes alone as well, so Upgrade can log them.
            if (!change.statement.isEmpty() || !change.keptWider.isEmpty())
                changes.append(change);
        } else {
            TTableChange change;
            change.table = table;
            // A missing table is created under its own name and marked as created.
            change.statement = FormatSql(definition, {TSqlFragment{table}});
            change.created = true;
            changes.append(change);
        }
    }
    ClearStatus();
    return changes;
}

QStringList TStrukturaDB::CollectChanges()
{
    QStringList statements;
    // Changes that carry only notes give no statement.
    for (const TTableChange &change : CollectTableChanges()) {
        if (!change.statement.isEmpty())
            statements.append(change.statement);
    }
    return statements;
}

QString TStrukturaDB::CollidingRows(const QString &table, const TUniqueKey &key)
{
    // The first few value combinations that occur more than once, with their counts.
    TADOQueryX query(nullptr, QStringLiteral("StrukturaCollisions"));
    query.SetShowErrors(false);
    const QString columns = ColumnList(key.columns);
    // For key columns a and b: "SELECT `a`,`b`, COUNT(*) ... GROUP BY `a`,`b` HAVING COUNT(*) > 1
    // ORDER BY `a`,`b` LIMIT 10". A query that fails gives an empty text, and then no note is
    // added.
    if (!query.OpenText(QStringLiteral("SELECT %1, COUNT(*) AS `Pocet_Radku` FROM %2 GROUP BY %1 "
                                       "HAVING COUNT(*) > 1 ORDER BY %1 LIMIT 10")
                            .arg(columns, BackQuoted(table))))
        return {};
    QStringList lines;
    for (query.First(); !query.Eof(); query.Next()) {
        QStringList values;
        for (const QString &column : key.columns)
            values.append(column + u'=' + TADOQueryX::ValueText(query.Value(column)));
        // One line per combination, such as "a=1, b=2: 3×".
        lines.append(QStringLiteral("%1: %2×").arg(values.join(QStringLiteral(", ")),
                                                  query.AsString(QStringLiteral("Pocet_Radku"))));
    }
    return lines.join(u'\n');
}

bool TStrukturaDB::Execute(const TTableChange &change)
{
    TADOQueryX query(nullptr, QStringLiteral("StrukturaUpgrade"));
    query.SetShowErrors(false);
    // The query shows no error of its own; a negative result is turned into the composed message
    // below.
    if (query.ExecText(change.statement) >= 0)
        return true;
    QString message = QStringLiteral("Úprava struktury tabulky %1 se nezdařila: %2")
                          .arg(change.table, query.LastError().trimmed());
    // Only unique keys whose values actually repeat add a note.
    for (const TUniqueKey &key : change.uniqueKeys) {
        const QString rows = CollidingRows(change.table, key);
        if (!rows.isEmpty())
            message += QStringLiteral("\nKlíč %1 (%2) nelze vytvořit, tyto hodnoty se v tabulce "
                                      "opakují:\n%3")
                           .arg(key.name, key.columns.join(QStringLiteral(", ")), rows);
    }
    m_failures.append(message);
    // The error box is also the log line: the event log notes every message shown.
    ShowError(message);
    return false;
}

bool TStrukturaDB::Upgrade()
{
    // Failures are counted per run, so the result reflects this upgrade alone.
    m_failures.clear();
    const QList<TTableChange> changes = CollectTableChanges();
    for (const TTableChange &change : changes) {
        for (const QString &note : change.keptWider)
            Log(note);
    }
    // New tables do not count. m_beforeChanges is asked only when an existing table would be
    // altered, and a non-empty answer stops the upgrade before anything runs.
    const bool altersExisting = std::any_of(changes.cbegin(), changes.cend(), [](const auto &c) {
        return !c.created && !c.statement.trimmed().isEmpty();
    });
    if (altersExisting && m_beforeChanges) {
        if (const QString refusal = m_beforeChanges(); !refusal.isEmpty()) {
            ClearStatus();
            m_failures.append(refusal);
            ShowError(refusal);
            return false;
        }
    }

    // Strict for every table during the changes: the program's sessions are strict for
    // transactional tables only, and a change of a table of another engine that does not fit the
    // stored values would cut or convert them without a word.
    QString mode;
    {
        TADOQueryX query(nullptr, QStringLiteral("StrukturaMode"));
        if (query.OpenText(QStringLiteral("SELECT @@SESSION.sql_mode AS `Mode`")) && query.HasRecords())
            mode = query.AsString(QStringLiteral("Mode"));
    }
    // Strict mode is appended to the session's mode. A mode that cannot be read gives strict mode
    // alone.
    const QString strict = mode.isEmpty() ? QStringLiteral("STRICT_ALL_TABLES")
                                          : mode + QStringLiteral(",STRICT_ALL_TABLES");
    ExecSQLFmt(QStringLiteral("SET SESSION sql_mode = '%0:s'"), {strict});

    const int n = int(changes.size());
    for (int i = 1; i <= n; ++i) {
        const TTableChange &change = changes.at(i - 1);
        QString text = QStringLiteral("Probíhá aktualizace struktur... %1 / %2").arg(i).arg(n);
        if (TProgram::ServiceMode())
            text += u' ' + change.statement;
        ShowText(text);
        // Progress runs from 0 to n-1 over the changes.
        ShowProgress(i - 1, n - 1);
        // A failed change does not stop the loop: the remaining changes still run, and the failure
        // shows in the result.
        if (!change.statement.trimmed().isEmpty())
            Execute(change);
    }
    // The session's earlier mode is restored, even when it was empty.
    ExecSQLFmt(QStringLiteral("SET SESSION sql_mode = '%0:s'"), {mode});
    ClearStatus();
    return m_failures.isEmpty();
}

void TStrukturaDB::SnapshotDefinitions(const QString &table)
{
    ShowText(QStringLiteral("Mazani z MainSet.dat..."));
    // Opened for writing, unlike the read-only uses above.
    TDataFile file(m_mainSetFile);
    // The whole section is erased only for a full snapshot. A single table's entry is overwritten
    // in place.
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
        // Only program tables whose CREATE text could be read are written.
        file.WriteString(kSection, name,
                         DefinitionEntry(name, create.AsString(QStringLiteral("Create Table"))));
    }
    ClearStatus();
}

void TStrukturaDB::EmptyTables(int which)
{
    // 0 selects the program tables; any other value selects the family tables.
    const QStringList &tables = which == 0 ? ProgramTables() : FamilyTables();
    for (const QString &table : tables) {
        ShowText(QStringLiteral("TABLE ") + table);
        ExecSQL(FormatSql(QStringLiteral("TRUNCATE TABLE %0:s"), {TSqlFragment{table}}));
    }
    ClearStatus();
}

/*
 * Free-standing statement helpers that each create a short-lived TADOQueryX named after its use,
 * run one text through it and turn the query's result into a plain return value. The formatted
 * variants pass their format and arguments through FormatSql and then call the text variants.
 * ExecMulti drops blank statements, keeps a map back to the caller's indexes for progress, and
 * sends the rest through the query's batch execution inside one TTransaction. InsertGetId runs the
 * insert and the LAST_INSERT_ID read through the same query object.
 */
#include "SqlRoutines.h"

#include "TADOQueryX.h"
#include "TTransaction.h"

int ExecSQL(const QString &text)
{
    TADOQueryX query(nullptr, QStringLiteral("G_CommSQL"));
    return query.ExecText(text);
}

int ExecSQLFmt(const QString &format, const TFmtArgs &args)
{
    return ExecSQL(FormatSql(format, args));
}

QStringList SplitStatements(const QString &text, QChar delimiter)
{
    // Comment lines are removed whole before the split, so a delimiter inside a comment cannot cut
    // a statement: "-- a;b\nselect 1;" yields only "select 1".
    QStringList lines = text.split(u'\n');
    lines.removeIf([](const QString &line) { return line.trimmed().startsWith(QLatin1String("--")); });
    QStringList statements = lines.join(u'\n').split(delimiter);
    statements.removeIf([](const QString &statement) { return statement.trimmed().isEmpty(); });
    return statements;
}

int ExecMulti(const QString &text, QChar delimiter, const TProgressText &progress)
{
    return ExecMulti(text.split(delimiter), progress);
}

int ExecMulti(const QStringList &statements, const TProgressText &progress)
{
    TADOQueryX query(nullptr, QStringLiteral("CommandMulti"));
    // last is the index of the final statement, or -1 for an empty list, in which case the loop
    // runs no times.
    const int last = int(statements.size()) - 1;
    QStringList parts;
    QList<int> partIndex;
    for (int i = 0; i <= last; ++i) {
        const QString statement = statements.at(i).trimmed();
        if (statement.isEmpty())
            continue;
        // partIndex maps each part the batch sees back to its place in the caller's list, so
        // progress still counts the blank statements.
        parts.append(statement);
        partIndex.append(i);
    }
    // Every statement, blank ones included, is announced in order.
    int announced = -1;
    // announced keeps its value between calls, so each index is announced once even though the
    // batch callback and the final call below cover overlapping ranges.
    auto announceUpTo = [&](int index) {
        for (; announced < index; ++announced) {
            if (progress)
                progress(FormatText(QStringLiteral("MultiComm %0:d / %1:d"), {announced + 1, last}));
        }
    };
    // One transaction around the batch spares a commit per statement; a failed statement is
    // undone on its own by the server, so the others keep their effect as before.
    TTransaction transaction(query.Connection());
    const QList<int> results =
        query.ExecBatch(parts, [&](int part) { announceUpTo(partIndex.at(part)); });
    transaction.Commit();
    // Trailing blank statements still get their progress line once the batch is done.
    announceUpTo(last);
    if (progress)
        progress(QString());
    // A failed part adds -1, so each failure lowers the sum by one.
    int sum = 0;
    for (int result : results)
        sum += result;
    return sum;
}

qint64 InsertGetId(const QString &name, const QString &text)
{
    TADOQueryX query(nullptr, QStringLiteral("G_IC_") + name);
    // A failed insert must not hand out the key of an earlier one.
    if (query.ExecText(text) < 0)
        return 0;
    // Without a row the key read is skipped and 0 is returned.
    if (!query.OpenText(QStringLiteral("SELECT LAST_INSERT_ID() as last")) || !query.HasRecords())
        return 0;
    return query.AsInt64(QStringLiteral("last"));
}

qint64 InsertGetIdFmt(const QString &format, const TFmtArgs &args)
{
    return InsertGetId(QStringLiteral("InsertCNoForm"), FormatSql(format, args));
}

qint64 OpenFmtInteger(const QString &format, const QString &field, const TFmtArgs &args)
{
    TADOQueryX query;
    if (!query.OpenFormat(format, args) || !query.HasRecords())
        return 0;
    return query.AsInt64(field);
}

QString SqlNumberList(const QList<qint64> &ids)
{
    QStringList texts;
    texts.reserve(ids.size());
    for (const qint64 id : ids)
        texts.append(QString::number(id));
    return texts.join(u',');
}

QString SqlNumberList(const QList<int> &ids)
{
    // The int keys are widened to qint64 and formatted by the other overload.
    return SqlNumberList(QList<qint64>(ids.cbegin(), ids.cend()));
}

bool EnsureSharedSettingsRow()
{
    // The insert selects from dual only while the table is empty, so running it again adds no
    // second row; 0 rows affected still counts as success.
    return ExecSQL(QStringLiteral("insert into tnastaveni (UctenkaTxtPart1) select '' from dual "
                                  "where not exists (select 1 from tnastaveni)"))
           >= 0;
}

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

int ExecMulti(const QString &text, QChar delimiter, const TProgressText &progress)
{
    return ExecMulti(text.split(delimiter), progress);
}

int ExecMulti(const QStringList &statements, const TProgressText &progress)
{
    TADOQueryX query(nullptr, QStringLiteral("CommandMulti"));
    // One transaction around the batch spares a commit per statement; a failed statement is
    // undone on its own by the server, so the others keep their effect as before.
    TTransaction transaction(query.Connection());
    int sum = 0;
    const int last = int(statements.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        const QString statement = statements.at(i).trimmed();
        if (progress)
            progress(FormatText(QStringLiteral("MultiComm %0:d / %1:d"), {i, last}));
        if (statement.isEmpty())
            continue;
        sum += query.ExecText(statement);
    }
    transaction.Commit();
    if (progress)
        progress(QString());
    return sum;
}

qint64 InsertGetId(const QString &name, const QString &text)
{
    TADOQueryX query(nullptr, QStringLiteral("G_IC_") + name);
    // A failed insert must not hand out the key of an earlier one.
    if (query.ExecText(text) < 0)
        return 0;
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

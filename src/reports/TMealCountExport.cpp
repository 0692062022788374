#include "reports/TMealCountExport.h"

#include "base/NamedTexts.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryTorvik.h"
#include "data/TFormat.h"
#include "data/TTransaction.h"

#include <optional>

using namespace Qt::StringLiterals;

std::optional<bool> TMealCountExport::HasCounts(const QDate &from, const QDate &to)
{
    TADOQueryTorvik query(nullptr, u"PoctyJidel"_s);
    if (!query.OpenText(FormatSql(
            u"SELECT COUNT(*) AS n FROM pocty_jidel WHERE Datum BETWEEN '%0:s' AND '%1:s'"_s,
            {from, to})))
        return std::nullopt;
    return query.Value(u"n"_s).toLongLong() > 0;
}

QString TMealCountExport::Export(const QString &mainSetFile, const QDate &from, const QDate &to)
{
    const QString failed = u"Export počtů do skladu se nezdařil, počty období zůstaly beze změny."_s;
    const QString statement = ReadNamedText(mainSetFile, u"SQLCommand"_s, u"ExportPoctuDoSkladu"_s);
    if (statement.trimmed().isEmpty())
        return failed;
    TTransaction transaction;
    if (!transaction.Active())
        return failed;
    // Deleting first, inside the transaction: a second seat's delete of the same days waits
    // for this one and then replaces its rows, so one set remains.
    if (ExecSQLFmt(u"DELETE FROM pocty_jidel WHERE Datum BETWEEN '%0:s' AND '%1:s'"_s, {from, to}) < 0
        || ExecSQLFmt(statement, {from, to}) < 0 || !transaction.Commit())
        return failed;
    return {};
}

QString TMealCountExport::DoneText(const QDate &from, const QDate &to)
{
    // The program's short date form.
    return u"Počty objednávek na období od %1 do %2 byly exportovány do skladu."_s.arg(
        from.toString(u"d.M.yyyy"), to.toString(u"d.M.yyyy"));
}

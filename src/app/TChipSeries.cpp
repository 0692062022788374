/*
 * Validates and creates a series of chip codes in tcipy. Check bounds the start and count and
 * makes sure the last code fits in eight characters. Generate runs GenerateOnce through
 * TUnitOfWork::Result. GenerateOnce takes a named lock, opens a transaction and reads the existing
 * codes of the range with a locking read. It then inserts the missing codes in batches and
 * commits.
 */
#include "TChipSeries.h"

#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TFormat.h"
#include "data/TNamedLock.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxNumber = 999999;
constexpr int kMaxCount = 99999;
// Rows per INSERT: a series of thousands costs a few round trips, not thousands.
constexpr int kRowsPerInsert = 500;

} // namespace

std::optional<QString> TChipSeries::Code(const QString &prefix, int number)
{
    const QString digits = QString::number(number);
    // For example, prefix "AB" and 42 give "AB000042", while prefix "ABCDEFG" and 42 need nine
    // characters and give nothing.
    if (number < 0 || prefix.size() + digits.size() > CodeLength)
        return std::nullopt;
    return prefix + digits.rightJustified(CodeLength - prefix.size(), u'0');
}

QString TChipSeries::Check(const QString &prefix, int from, int count)
{
    if (from < 1 || from > kMaxNumber)
        return FormatText(u"Číslo musí být od 1 do %0:d."_s, {kMaxNumber});
    if (count < 1 || count > kMaxCount)
        return FormatText(u"Počet musí být od 1 do %0:d."_s, {kMaxCount});
    // Only the last number is tested because it has the most digits; its largest value, 999999 +
    // 99999 - 1, stays far inside int.
    if (!Code(prefix, from + count - 1))
        return u"Předpona s číslem je delší než 8 znaků."_s;
    return {};
}

TChipSeries::TResult TChipSeries::Generate(const QString &prefix, int from, int count,
                                           TDbConnection *connection)
{
    // The codes are read again under lock at each run.
    return TUnitOfWork::Result([&] { return GenerateOnce(prefix, from, count, connection); },
                               connection);
}

TChipSeries::TResult TChipSeries::GenerateOnce(const QString &prefix, int from, int count,
                                               TDbConnection *connection)
{
    TResult result;
    result.error = Check(prefix, from, count);
    if (!result.error.isEmpty())
        return result;
    TDbConnection *db = connection ? connection : TDbConnection::ForCurrentThread();
    // Check has proved that the last code fits, and a smaller number has no more digits, so both
    // dereferences have a value.
    const QString first = *Code(prefix, from);
    const QString last = *Code(prefix, from + count - 1);

    // Seats generating series take turns; the locking read below also keeps out any other
    // writer of codes in the range until the series is committed.
    TNamedLock turn(u"velimo_chip_series"_s, 30, db);
    if (!turn.Held()) {
        result.error = u"Řadu karet právě vytváří jiné pracoviště, zkuste to znovu."_s;
        return result;
    }
    TTransaction transaction(db);
    TADOQueryX query;
    query.SetConnection(db);
    query.SetShowErrors(false);
    // Every later failure returns through this lambda with the query's own error text.
    const auto failed = [&] {
        result.error = u"Řadu karet nelze vytvořit, nic nebylo uloženo: "_s + query.LastError();
        return result;
    };
    if (!transaction.Active()) {
        result.error = u"Řadu karet nelze vytvořit: "_s + db->LastError();
        return result;
    }
    // Every code of the series lies between the first and the last (same length, same prefix).
    if (!query.OpenFormat(u"SELECT CipKod FROM tcipy WHERE CipKod BETWEEN \"%0:s\" AND \"%1:s\" "
                          "FOR UPDATE"_s,
                          {first, last}))
        return failed();
    QSet<QString> existing;
    for (query.First(); !query.Eof(); query.Next())
        existing.insert(query.AsString(u"CipKod"_s).toUpper());
    query.Close();

    QStringList values;
    const auto flush = [&] {
        if (values.isEmpty())
            return true;
        // A row count that differs from the batch size, such as a failed statement, is treated as
        // a failure of the whole series.
        const int rows = query.ExecFormat(u"INSERT INTO tcipy(CipKod,CipPoradCislo) VALUES %0:s"_s,
                                          {TSqlFragment{values.join(u',')}});
        if (rows != values.size())
            return false;
        result.created += rows;
        values.clear();
        return true;
    };
    for (int n = from; n < from + count; ++n) {
        const QString code = *Code(prefix, n);
        if (existing.contains(code.toUpper())) {
            ++result.skipped;
            continue;
        }
        values.append(FormatSql(u"(\"%0:s\",\"%1:s\")"_s, {code, OrdinalNumber(code)}));
        if (values.size() >= kRowsPerInsert && !flush())
            return failed();
    }
    if (!flush())
        return failed();
    if (!transaction.Commit()) {
        // The batches already counted in created were not committed, so the count goes back to
        // zero.
        result.created = 0;
        result.error = u"Řadu karet nelze uložit, nic nebylo uloženo: "_s + db->LastError();
        return result;
    }
    result.ok = true;
    return result;
}

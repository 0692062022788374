/*
 * Parse splits a decoded file into rows by the chosen format, checks each row against the
 * register's widths and records every row's number in a key check; a row with any refusal is not
 * kept. Write hands the kept rows, the refusals and the key check to the batch writer. Its per-row
 * callback skips a number already in the register, finds or adds the row's group, then inserts the
 * person and his open period. Groups load from their table only for semicolon lists, as Tarmo rows
 * carry none.
 */
#include "TNumberedListImport.h"

#include "TImportBatch.h"
#include "TImportCodeList.h"
#include "TRegisterWidths.h"
#include "base/CodePage.h"
#include "base/TextRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TFormat.h"

using namespace Qt::StringLiterals;

namespace {

// Longest group text, in characters, that the parse accepts.
constexpr int kGroupWidth = 30;
// The number is also the variable symbol (10 characters) and the personal number (an integer).
constexpr int kNumberWidth = 9;

} // namespace

QDate TNumberedListImport::ValidFrom(TFormat format)
{
    return format == TFormat::Tarmo ? QDate(2005, 9, 1) : QDate(2005, 10, 1);
}

TNumberedListImport::TParsed TNumberedListImport::Parse(const QByteArray &bytes, TFormat format)
{
    TParsed parsed;
    parsed.format = format;
    QStringList lines = DecodeTextFile(bytes).split(u'\n');
    // A final newline leaves an empty last piece, removed so fileLines counts only real lines:
    // "a\nb\n" gives 2.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    parsed.fileLines = int(lines.size());
    const bool tarmo = format == TFormat::Tarmo;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Blank lines are skipped without a refusal but still advance the index, so row.line keeps
        // matching the file.
        if (line.trimmed().isEmpty())
            continue;
        const QStringList fields = line.split(tarmo ? u'\t' : u';');
        TRow row;
        row.line = i + 1;
        // Tarmo puts the number third and semicolon lists put it first; fields.value gives an
        // empty string for a missing column.
        row.number = fields.value(tarmo ? 2 : 0).trimmed();
        row.prijmeni = fields.value(tarmo ? 0 : 1).trimmed();
        row.jmeno = fields.value(tarmo ? 1 : 2).trimmed();
        if (!tarmo)
            row.skupina = fields.value(4).trimmed();
        // The refusal count is taken before the checks, so the row is kept only if none of its
        // checks added a refusal.
        const int before = int(parsed.refusals.size());
        auto refuse = [&](const QString &field, const QString &text) {
            parsed.refusals.append({row.line, field, text});
        };
        // With fewer than three fields this is the row's only refusal, and its key is never added,
        // so it never shows as a missing key.
        if (fields.size() < 3) {
            refuse({}, tarmo ? u"čekám příjmení, jméno a číslo oddělené tabulátorem."_s
                             : u"čekám číslo; příjmení; jméno."_s);
        } else {
            parsed.keys.Add(row.line, TImportKeyCheck::PersonName(row.prijmeni, row.jmeno),
                            row.number);
            // At most nine digits, so the number fits both the 10-character variable symbol and
            // the integer personal number.
            if (!IsDigits(row.number) || row.number.size() > kNumberWidth)
                refuse(u"Číslo"_s,
                       u"\"%1\" není číslo do %2 číslic."_s.arg(row.number).arg(kNumberWidth));
            if (row.prijmeni.isEmpty())
                refuse(u"Příjmení"_s, u"chybí."_s);
            if (row.prijmeni.size() > TRegisterWidths::Name)
                refuse(u"Příjmení"_s, u"je delší než %1 znaků."_s.arg(TRegisterWidths::Name));
            if (row.jmeno.size() > TRegisterWidths::Name)
                refuse(u"Jméno"_s, u"je delší než %1 znaků."_s.arg(TRegisterWidths::Name));
            if (row.skupina.size() > kGroupWidth)
                refuse(u"Skupina"_s, u"je delší než %1 znaků."_s.arg(kGroupWidth));
        }
        if (parsed.refusals.size() == before)
            parsed.rows.append(row);
    }
    return parsed;
}

TListImportResult TNumberedListImport::Write(const TParsed &parsed, bool dryRun,
                                             const TListImportResult::TProgress &progress,
                                             const TListImportResult::TCancelled &cancelled) const
{
    TImportBatch::TJob job;
    job.refusals = parsed.refusals;
    job.refusedText = u"Soubor obsahuje chybné řádky, nic nebylo zapsáno."_s;
    job.tableRows = int(parsed.rows.size());
    for (const TRow &row : parsed.rows)
        job.lines.append(row.line);
    job.keys = parsed.keys;
    job.skipBadKeys = m_skipBadKeys;
    job.dryRun = dryRun;
    const bool tarmo = parsed.format == TFormat::Tarmo;
    TImportCodeList groups = TImportCodeList::Skupiny();
    // Returns false when the groups cannot be read. Tarmo skips the load, since its rows write no
    // group.
    const auto prepare = [&](TImportRunner &runner) { return tarmo || groups.Load(runner); };
    const QDate validFrom = ValidFrom(parsed.format);
    const auto writeRow = [&](int i, TImportRunner &runner, TListImportResult &result) {
        const TRow &row = parsed.rows.at(i);
        // The number is written as personal number and as variable symbol; a person who has it
        // in either is already in the register (the list imported before), and a second person
        // with it would share his payments. Locked, so that nobody takes it before the commit.
        TADOQueryX holder(nullptr, u"Import"_s);
        if (!runner.Open(holder,
                         FormatSql(u"SELECT CONCAT_WS(' ', p.StravnikPrijmeni, p.StravnikJmeno) "
                                   "FROM tstravnici AS s JOIN tstravnicistat AS p USING "
                                   "(Stravnik_Id) WHERE s.StravnikCis = %0:d OR "
                                   "s.StravnikVarSymbol = \"%1:s\" ORDER BY s.Stravnik_Id "
                                   "LIMIT 1 FOR UPDATE"_s,
                                   {row.number.toLongLong(), row.number})))
            return false;
        // An existing holder leaves the row out and names him; returning true lets the batch go on
        // with the next row.
        if (holder.HasRecords()) {
            result.leftOut.append(
                u"Řádek %1: číslo %2 je již v evidenci (%3), řádek vynechán."_s.arg(row.line).arg(
                    row.number, holder.Value(0).toString().trimmed()));
            return true;
        }
        // Id returns 0 on a failed insert, the same as for no group, so the runner's error decides
        // whether to stop.
        const qint64 groupId = row.skupina.isEmpty() ? 0 : groups.Id(runner, row.skupina);
        if (runner.Failed())
            return false;
        const qint64 boarderId = runner.Insert(FormatSql(
            u"INSERT INTO tstravnicistat (StravnikPrijmeni, StravnikJmeno) VALUES (\"%0:s\", \"%1:s\")"_s,
            {row.prijmeni, row.jmeno}));
        if (boarderId <= 0)
            return false;
        // Counted once the person row exists; if the period insert then fails, the callback
        // returns false.
        ++result.boarders;
        const qint64 number = row.number.toLongLong();
        // Both formats open the period with category 1 and payment method 1. Tarmo sets class 1,
        // while semicolon lists set the row's group id, or 0 for none.
        const QString period
            = tarmo ? FormatSql(u"INSERT INTO tstravnici (Stravnik_Id, StravnikCis, PlatnostOd, "
                                "Kategorie_Id, StravnikVarSymbol, ZpusobPlatbyMenu_Id, Trida_Id) "
                                "VALUES (%0:d, %1:d, '%2:s', 1, \"%3:s\", 1, 1)"_s,
                                {boarderId, number, validFrom, row.number})
                    : FormatSql(u"INSERT INTO tstravnici (Stravnik_Id, StravnikCis, PlatnostOd, "
                                "Kategorie_Id, StravnikVarSymbol, ZpusobPlatbyMenu_Id, Skupina_Id) "
                                "VALUES (%0:d, %1:d, '%2:s', 1, \"%3:s\", 1, %4:d)"_s,
                                {boarderId, number, validFrom, row.number, groupId});
        // True only when the period insert returns a new key.
        return runner.Insert(period) > 0;
    };
    return TImportBatch::Write(job, m_lockWait, progress, cancelled, writeRow, prepare);
}

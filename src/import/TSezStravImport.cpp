/*
 * Imports the predecessor program's boarder table in three steps: `Read` finds the table in a
 * folder and opens it in CP852, `Parse` turns each record into a `TRow`, and `Write` hands the
 * kept rows to `TImportBatch` as one job. `Parse` needs no database. It records every record's
 * personal number in `keys`, including refused records, and keeps a row only when it drew no
 * refusal. `Write` passes a `prepare` step that loads the category and class code lists before any
 * row. Its per-row step then locks the person id, resolves or creates a chip, and adds the person
 * and an open period under the personal number as the id.
 */
#include "TSezStravImport.h"

#include "TImportBatch.h"
#include "TImportCodeList.h"
#include "TRegisterWidths.h"
#include "data/TADOQueryX.h"
#include "data/TFormat.h"

#include <QDir>
#include <QSet>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Chip codes longer than this are refused by `Parse`; only the `Cip` field is checked against it.
constexpr int kCodeWidth = 10;

} // namespace

// A missing file or one that will not open yields a `TParsed` with only `error` set. Its `rows`,
// `refusals` and `tableRows` stay empty, and `Write` passes the error on through the job.
TSezStravImport::TParsed TSezStravImport::Read(const QString &folder)
{
    const QString fileName = TDbfTable::FindFile(folder, TableName());
    if (fileName.isEmpty()) {
        TParsed parsed;
        parsed.error = u"Ve složce %1 chybí tabulka %2."_s.arg(QDir::toNativeSeparators(folder),
                                                               TableName());
        return parsed;
    }
    TDbfTable table;
    if (!table.Open(fileName, TDbfTable::TCodePage::Cp852)) {
        TParsed parsed;
        parsed.error = table.Error();
        return parsed;
    }
    return Parse(table);
}

// A missing required field stops the parse before any record is read and returns only `error`.
// Otherwise each record is checked in turn, and its refusals and key are collected whether or not
// the row is kept.
TSezStravImport::TParsed TSezStravImport::Parse(const TDbfTable &table)
{
    TParsed parsed;
    // Only these three fields must exist; the other fields are read by name without a presence
    // check.
    for (const QString &field : {u"Oscis"_s, u"Prijm"_s, u"Jmeno"_s}) {
        if (table.FieldIndex(field) < 0) {
            parsed.error = u"V tabulce %1 chybí pole %2."_s.arg(TableName(), field);
            return parsed;
        }
    }
    parsed.tableRows = int(table.Rows().size());
    for (int i = 0; i < parsed.tableRows; ++i) {
        TRow row;
        // Records are counted from 1, so refusals and left-out messages name the record as the
        // operator counts it.
        row.line = i + 1;
        auto text = [&](const QString &field) { return table.Text(i, field).trimmed(); };
        row.prijmeni = text(u"Prijm"_s);
        row.jmeno = text(u"Jmeno"_s);
        row.kategorie = text(u"Kateg"_s);
        row.trida = text(u"Skup"_s);
        row.cipKod = text(u"Cip"_s).toUpper();
        // A birth number written with its slash is still the digits of the symbol.
        row.varSymbol = text(u"Rcis"_s).remove(u'/');
        const QVariant oscis = table.Value(i, u"Oscis"_s);
        // The refusal count before this record: if it is unchanged after all checks, the record
        // drew none and is kept.
        const int before = int(parsed.refusals.size());
        auto refuse = [&](const QString &field, const QString &message) {
            parsed.refusals.append({row.line, field, message});
        };
        const QString oscisText = oscis.toString().trimmed();
        bool ok = false;
        const double number = oscisText.toDouble(&ok);
        const QString person = TImportKeyCheck::PersonName(row.prijmeni, row.jmeno);
        // An empty or zero number is added to the key check with an empty key. A text that is no
        // whole number from 1 up to the largest 32-bit signed integer is refused, and its raw text
        // becomes the key. Example: "12.0" reads as 12, passes the floor test and is keyed "12".
        // "12.5", "-3" and "abc" are refused.
        if (oscisText.isEmpty() || (ok && number == 0)) {
            parsed.keys.Add(row.line, person, QString());
        } else if (!ok || number < 1 || number != std::floor(number) || number > 2147483647) {
            parsed.keys.Add(row.line, person, oscisText);
            refuse(u"Oscis"_s, u"\"%1\" není osobní číslo."_s.arg(oscisText));
        } else {
            row.oscis = qint64(number);
            parsed.keys.Add(row.line, person, QString::number(row.oscis));
        }
        if (row.prijmeni.size() > TRegisterWidths::Name)
            refuse(u"Prijm"_s, u"je delší než %1 znaků."_s.arg(TRegisterWidths::Name));
        if (row.jmeno.size() > TRegisterWidths::Name)
            refuse(u"Jmeno"_s, u"je delší než %1 znaků."_s.arg(TRegisterWidths::Name));
        if (row.cipKod.size() > kCodeWidth)
            refuse(u"Cip"_s, u"\"%1\" je delší než %2 znaků."_s.arg(row.cipKod).arg(kCodeWidth));
        if (row.varSymbol.size() > TRegisterWidths::Symbol)
            refuse(u"Rcis"_s,
                   u"\"%1\" je delší než %2 znaků."_s.arg(row.varSymbol).arg(TRegisterWidths::Symbol));
        // A refused record stays out of `rows`, but its refusals and its key were already recorded
        // above.
        if (parsed.refusals.size() == before)
            parsed.rows.append(row);
    }
    return parsed;
}

// `Write` copies the parse into a `TImportBatch` job with `dryRun` and the key-skipping choice.
// The batch calls `prepare` once and then `writeRow` for each kept row by index. `writeRow`
// returns false on a database failure and true both for a written row and for one left out.
TListImportResult TSezStravImport::Write(const TParsed &parsed, bool dryRun,
                                         const TListImportResult::TProgress &progress,
                                         const TListImportResult::TCancelled &cancelled) const
{
    TImportBatch::TJob job;
    job.error = parsed.error;
    job.refusals = parsed.refusals;
    job.refusedText = u"Tabulka obsahuje chybné řádky, nic nebylo zapsáno."_s;
    job.tableRows = parsed.tableRows;
    // `job.lines` runs parallel to `parsed.rows`: `writeRow` gets an index into `parsed.rows`, and
    // the same position of `lines` names its record.
    for (const TRow &row : parsed.rows)
        job.lines.append(row.line);
    job.keys = parsed.keys;
    job.skipBadKeys = m_skipBadKeys;
    job.dryRun = dryRun;
    TImportCodeList categories = TImportCodeList::Kategorie();
    TImportCodeList classes = TImportCodeList::Tridy();
    const auto prepare
        = [&](TImportRunner &runner) { return categories.Load(runner) && classes.Load(runner); };
    const auto writeRow = [&](int i, TImportRunner &runner, TListImportResult &result) {
        // An empty text maps to 0 without touching the code list, so a row without a category or
        // class writes 0 as that id.
        auto idOf = [&runner](TImportCodeList &list, const QString &text) -> qint64 {
            return text.isEmpty() ? 0 : list.Id(runner, text);
        };
        const TRow &row = parsed.rows.at(i);
        const QString name = (row.prijmeni + u' ' + row.jmeno).trimmed();
        // The person of that id, locked so that nobody takes the id before the commit.
        TADOQueryX person(nullptr, u"Import"_s);
        if (!runner.Open(person, FormatSql(u"SELECT CONCAT_WS(' ', StravnikPrijmeni, "
                                           "StravnikJmeno) FROM tstravnicistat WHERE "
                                           "Stravnik_Id = %0:d FOR UPDATE"_s,
                                           {row.oscis})))
            return false;
        // An id that already belongs to a person leaves the row out with that person's name, so
        // the new period is never attached to someone else. It returns true, as for a written row.
        if (person.HasRecords()) {
            result.leftOut.append(u"Záznam %1: %2 (osobní číslo %3) vynechán, osobní číslo už má "
                                  "%4."_s.arg(row.line)
                                      .arg(name)
                                      .arg(row.oscis)
                                      .arg(person.Value(0).toString().trimmed()));
            return true;
        }
        const qint64 categoryId = idOf(categories, row.kategorie);
        const qint64 classId = idOf(classes, row.trida);
        // `Id` reports failure through the runner, not its return value, so the flag is checked
        // once after both lookups.
        if (runner.Failed())
            return false;
        qint64 chipId = 0;
        if (!row.cipKod.isEmpty()) {
            TADOQueryX chip(nullptr, u"Import"_s);
            // Takes the lowest-id chip with this code, together with the number of boarders using
            // it, and locks it. No chip means a new one is inserted and counted. A chip in use
            // leaves the boarder without a chip and notes it. An unused chip is reused.
            if (!runner.Open(chip, FormatSql(u"SELECT c.Cip_Id, (SELECT COUNT(*) FROM tstravnici "
                                             "AS s WHERE s.Cip_Id = c.Cip_Id) FROM tcipy AS c "
                                             "WHERE c.CipKod = \"%0:s\" ORDER BY c.Cip_Id LIMIT 1 "
                                             "FOR UPDATE"_s,
                                             {row.cipKod})))
                return false;
            if (!chip.HasRecords()) {
                chipId = runner.Insert(
                    FormatSql(u"INSERT INTO tcipy (CipKod) VALUES (\"%0:s\")"_s, {row.cipKod}));
                if (chipId <= 0)
                    return false;
                ++result.chips;
            } else if (chip.Value(1).toLongLong() > 0) {
                result.leftOut.append(u"Záznam %1: čip %2 už má jiný strávník, %3 zapsán bez "
                                      "čipu."_s.arg(row.line)
                                          .arg(row.cipKod, name));
            } else {
                chipId = chip.Value(0).toLongLong();
            }
        }
        // The person row carries the personal number as its id, so the affected-row count is
        // checked instead of a returned id; exactly one row must be added.
        if (runner.Rows(FormatSql(u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikJmeno, "
                                  "StravnikPrijmeni) VALUES (%0:d, \"%1:s\", \"%2:s\")"_s,
                                  {row.oscis, row.jmeno, row.prijmeni}))
            != 1) {
            runner.Fail(u"Vložení řádku se nezdařilo."_s);
            return false;
        }
        ++result.boarders;
        // The open period starts at `ValidFrom()`, always uses payment menu id 1, and writes a
        // chip id of 0 when the row has no chip.
        if (runner.Insert(FormatSql(
                u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, Kategorie_Id, Trida_Id, "
                "ZpusobPlatbyMenu_Id, StravnikVarSymbol, Cip_Id) VALUES (%0:d, '%1:s', %2:d, "
                "%3:d, 1, \"%4:s\", %5:d)"_s,
                {row.oscis, ValidFrom(), categoryId, classId, row.varSymbol, chipId}))
            <= 0)
            return false;
        return true;
    };
    return TImportBatch::Write(job, m_lockWait, progress, cancelled, writeRow, prepare);
}

/*
 * Reads a fixed-column listing into rows keyed by variable symbol, then writes their bank fields
 * and chip codes through TImportBatch. Parse keeps only table lines whose columns 2 to 18 are
 * digits and skips the blank ones. Each failed field check adds a refusal, and a row with any
 * refusal is not kept. Write hands the kept rows, with their file lines, to TImportBatch::Write
 * together with a per-row callback. The callback locks the boarder's periods, rewrites the bank
 * fields and moves the chip code onto the newest period's chip.
 */
#include "TBankDataImport.h"

#include "TFixedColumnFile.h"
#include "TImportBatch.h"
#include "TRegisterWidths.h"
#include "base/TextRoutines.h"
#include "chips/TCipKod.h"
#include "data/TADOQueryX.h"
#include "data/TFormat.h"

using namespace Qt::StringLiterals;

namespace {

// The register's widths of the bank fields.
constexpr int kAccountWidth = 20;
constexpr int kBankCodeWidth = 4;

} // namespace

TBankDataImport::TParsed TBankDataImport::Parse(const QByteArray &bytes)
{
    TParsed parsed;
    const QStringList lines = TFixedColumnFile::Lines(bytes);
    parsed.fileLines = int(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        // A line whose columns 2 to 18 are not all digits is not a data row; it is passed over
        // without a refusal.
        if (!TFixedColumnFile::IsTableLine(line) || !IsDigits(TFixedColumnFile::Field(line, 2, 18)))
            continue;
        TRow row;
        row.line = i + 1;
        row.varSymbol = TFixedColumnFile::Field(line, 123, 132);
        const QString bank = TFixedColumnFile::Field(line, 143, 159);
        const QString chip = TFixedColumnFile::Field(line, 163, 179);
        // A table line with nothing to change is a blank line of the table.
        if (row.varSymbol.isEmpty() && bank.isEmpty() && chip.isEmpty())
            continue;
        ++parsed.takenLines;
        // The refusal count before the checks tells, at the end, whether any check below refused
        // this row.
        const int before = int(parsed.refusals.size());
        auto refuse = [&](const QString &field, const QString &text) {
            parsed.refusals.append({row.line, field, text});
        };
        if (row.varSymbol.isEmpty())
            refuse(u"Var. symbol"_s, u"chybí."_s);
        else if (!IsDigits(row.varSymbol))
            refuse(u"Var. symbol"_s, u"\"%1\" není číslo."_s.arg(row.varSymbol));
        // A bank field holding only two quotes or two slashes is treated like a blank one and
        // changes nothing.
        if (!bank.isEmpty() && bank != u"\"\""_s && bank != u"//"_s) {
            // Missing parts come out empty through value(). For example "123/0100" gives account
            // 123, bank code 0100 and no specific symbol, while a fourth part or an over-wide part
            // is refused.
            const QStringList parts = bank.split(u'/');
            row.hasBank = true;
            row.account = parts.value(0).trimmed();
            row.bankCode = parts.value(1).trimmed();
            row.specSymbol = parts.value(2).trimmed();
            if (parts.size() > 3 || row.account.size() > kAccountWidth
                || row.bankCode.size() > kBankCodeWidth || row.specSymbol.size() > TRegisterWidths::Symbol)
                refuse(u"Bankovní spojení"_s,
                       u"\"%1\" není účet/kód banky/specifický symbol v délce %2/%3/%4 znaků."_s
                           .arg(bank)
                           .arg(kAccountWidth)
                           .arg(kBankCodeWidth)
                           .arg(TRegisterWidths::Symbol));
        }
        if (!chip.isEmpty()) {
            // No value back means the text is not a decimal chip number; the stored notation comes
            // from FromDecimal.
            const std::optional<QString> code = TCipKod::FromDecimal(chip);
            if (code)
                row.chipCode = *code;
            else
                refuse(u"Číslo čipu"_s, u"\"%1\" není desítkové číslo čipu."_s.arg(chip));
        }
        if (parsed.refusals.size() == before)
            parsed.rows.append(row);
    }
    return parsed;
}

TListImportResult TBankDataImport::Write(const TParsed &parsed, bool dryRun,
                                         const TListImportResult::TProgress &progress,
                                         const TListImportResult::TCancelled &cancelled) const
{
    TImportBatch::TJob job;
    job.refusals = parsed.refusals;
    job.refusedText = u"Soubor obsahuje chybné řádky, nic nebylo zapsáno."_s;
    job.tableRows = parsed.takenLines;
    for (const TRow &row : parsed.rows)
        job.lines.append(row.line);
    job.dryRun = dryRun;
    // Called with an index into parsed.rows. It returns false when a statement fails and true
    // otherwise, including for a symbol that no boarder has.
    const auto writeRow = [&parsed](int i, TImportRunner &runner, TListImportResult &result) {
        const TRow &row = parsed.rows.at(i);
        // The boarder's periods, newest first, locked until the commit; the chip is the newest
        // period's.
        TADOQueryX periods(nullptr, u"Import"_s);
        // FOR UPDATE holds every period of the symbol until the commit, so the chip check and the
        // updates below see no concurrent change. The first row is the newest period.
        if (!runner.Open(periods, FormatSql(u"SELECT Stravnici_Id, Cip_Id FROM tstravnici "
                                            "WHERE StravnikVarSymbol = \"%0:s\" ORDER BY "
                                            "PlatnostOd DESC, Stravnici_Id DESC FOR UPDATE"_s,
                                            {row.varSymbol})))
            return false;
        if (!periods.HasRecords()) {
            // A symbol is listed once, even when several lines carry it.
            if (!result.notFound.contains(row.varSymbol))
                result.notFound.append(row.varSymbol);
            return true;
        }
        // The newest period's chip; 0 or less means the boarder has none, and the code is then
        // only reported.
        const qint64 chipId = periods.Value(1).toLongLong();
        bool changed = false;
        if (row.hasBank) {
            // The bank fields go on every period with this symbol, not only the newest. A negative
            // row count is a failure.
            if (runner.Rows(FormatSql(
                    u"UPDATE tstravnici SET StravnikCisloUctu = \"%0:s\", StravnikKodBanky = "
                    "\"%1:s\", StravnikSpecSymbol = \"%2:s\" WHERE StravnikVarSymbol = \"%3:s\""_s,
                    {row.account, row.bankCode, row.specSymbol, row.varSymbol}))
                < 0)
                return false;
            changed = true;
        }
        if (!row.chipCode.isEmpty()) {
            if (chipId <= 0) {
                result.leftOut.append(
                    u"Řádek %1: strávník s variabilním symbolem %2 nemá čip, kód %3 nezapsán."_s
                        .arg(row.line)
                        .arg(row.varSymbol, row.chipCode));
            } else {
                // Looks for and locks any other chip that already carries the code. The boarder's
                // own chip is excluded, so writing its current code again is no clash.
                const qint64 other = runner.Integer(FormatSql(
                    u"SELECT Cip_Id FROM tcipy WHERE CipKod = \"%0:s\" AND Cip_Id <> %1:d "
                    "LIMIT 1 FOR UPDATE"_s,
                    {row.chipCode, chipId}));
                // The read's failure is checked apart from its value, which alone cannot tell a
                // failed read from no match.
                if (runner.Failed())
                    return false;
                if (other > 0) {
                    result.leftOut.append(
                        u"Řádek %1: kód čipu %2 už má jiný čip, čip strávníka s variabilním "
                        "symbolem %3 nezměněn."_s.arg(row.line)
                            .arg(row.chipCode, row.varSymbol));
                } else {
                    if (runner.Rows(
                            FormatSql(u"UPDATE tcipy SET CipKod = \"%0:s\" WHERE Cip_Id = %1:d"_s,
                                      {row.chipCode, chipId}))
                        < 0)
                        return false;
                    ++result.chips;
                    changed = true;
                }
            }
        }
        // A row that writes both bank and chip counts as one updated boarder.
        if (changed)
            ++result.updated;
        return true;
    };
    return TImportBatch::Write(job, m_lockWait, progress, cancelled, writeRow);
}

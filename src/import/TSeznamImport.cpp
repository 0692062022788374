/*
 * Reads the fixed-column boarder list a DOS program prints. `Parse` builds rows, refusals and the
 * variable-symbol key check, and `Totals` sums the amount column for the operator to compare with
 * the printout; neither needs a database. Both pick the same lines through `IsBoarderLine` and
 * read amounts through `LineAmount`, so they agree on which lines count. `Write` turns the parse
 * into a `TImportBatch` job: `prepare` finds the cash payment method and the meal payment kind and
 * loads three code lists. `writeRow` then adds a chip, a person, an open period and an optional
 * opening payment per row.
 */
#include "TSeznamImport.h"

#include "TDelimitedImport.h"
#include "TFixedColumnFile.h"
#include "TImportBatch.h"
#include "TImportCodeList.h"
#include "TRegisterWidths.h"
#include "base/DecimalRounding.h"
#include "base/TextRoutines.h"
#include "data/TFormat.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The register's widths of the texts the list carries.
constexpr int kOrdinalWidth = 8;

bool IsBoarderLine(const QString &line)
{
    // A table line shorter than three characters, or one whose third character is blank, carries
    // no boarder and is skipped by both `Parse` and `Totals`.
    return TFixedColumnFile::IsTableLine(line) && line.size() >= 3 && line.at(2) != u' ';
}

QString AmountField(const QString &line)
{
    // Both `Parse` and `Totals` read the amount from these same columns, so the sum and the
    // opening payments come from one field.
    return TFixedColumnFile::Field(line, 223, 239);
}

// The amount of a line: an empty field is none; nothing when the text is no number.
std::optional<double> LineAmount(const QString &text)
{
    // An empty amount counts as zero, so a line without an amount is valid and gets no opening
    // payment. Only a non-empty text that `Amount` cannot read gives no value.
    if (text.isEmpty())
        return 0.0;
    return TDelimitedImport::Amount(text);
}

} // namespace

// `takenLines` counts every boarder line, refused or not. The key is added before the checks, so a
// symbol shared with a refused line is still found as shared.
TSeznamImport::TParsed TSeznamImport::Parse(const QByteArray &bytes)
{
    TParsed parsed;
    const QStringList lines = TFixedColumnFile::Lines(bytes);
    parsed.fileLines = int(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (!IsBoarderLine(line))
            continue;
        ++parsed.takenLines;
        TRow row;
        row.line = i + 1;
        // The column ranges are fixed positions of the printed list, read with `Field`.
        row.skupina = TFixedColumnFile::Field(line, 3, 19);
        row.kategorie = TFixedColumnFile::Field(line, 23, 39);
        row.trida = TFixedColumnFile::Field(line, 43, 59);
        row.poradoveCislo = TFixedColumnFile::Field(line, 83, 99);
        row.prijmeni = TFixedColumnFile::Field(line, 123, 139);
        QString second = TFixedColumnFile::Field(line, 163, 179);
        // A second given name printed as two quote characters is an empty field. Clearing it keeps
        // the quotes out of the name: "Jan" and `""` give "Jan" after the trim.
        if (second == u"\"\""_s)
            second.clear();
        row.jmeno = (TFixedColumnFile::Field(line, 143, 159) + u' ' + second).trimmed();
        row.varSymbol = TFixedColumnFile::Field(line, 183, 192);
        const QString amountText = AmountField(line);

        parsed.keys.Add(row.line, TImportKeyCheck::PersonName(row.prijmeni, row.jmeno),
                        row.varSymbol);
        const int before = int(parsed.refusals.size());
        auto refuse = [&](const QString &field, const QString &text) {
            parsed.refusals.append({row.line, field, text});
        };
        if (row.prijmeni.isEmpty())
            refuse(u"Příjmení"_s, u"chybí."_s);
        if (row.prijmeni.size() > TRegisterWidths::Name)
            refuse(u"Příjmení"_s, u"je delší než %1 znaků."_s.arg(TRegisterWidths::Name));
        if (row.jmeno.size() > TRegisterWidths::Name)
            refuse(u"Jméno"_s, u"\"%1\" je delší než %2 znaků."_s.arg(row.jmeno).arg(TRegisterWidths::Name));
        // Only non-digit symbols are refused here; symbols two lines share are caught by the key
        // check.
        if (!IsDigits(row.varSymbol))
            refuse(u"Var. symbol"_s, u"\"%1\" není číslo."_s.arg(row.varSymbol));
        if (row.poradoveCislo.size() > kOrdinalWidth)
            refuse(u"Pořadové číslo čipu"_s,
                   u"\"%1\" je delší než %2 znaků."_s.arg(row.poradoveCislo).arg(kOrdinalWidth));
        const std::optional<double> amount = LineAmount(amountText);
        if (!amount)
            refuse(u"Částka"_s, u"\"%1\" není částka."_s.arg(amountText));
        else
            row.amount = std::round(*amount * 100) / 100;
        if (parsed.refusals.size() == before)
            parsed.rows.append(row);
    }
    return parsed;
}

// A separate pass that builds no rows. An amount that is no number becomes a refusal and adds
// nothing to the sum, but its line still counts in `takenLines`.
TSeznamImport::TTotals TSeznamImport::Totals(const QByteArray &bytes)
{
    TTotals totals;
    const QStringList lines = TFixedColumnFile::Lines(bytes);
    totals.fileLines = int(lines.size());
    qint64 hellers = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (!IsBoarderLine(lines.at(i)))
            continue;
        ++totals.takenLines;
        const QString text = AmountField(lines.at(i));
        const std::optional<double> amount = LineAmount(text);
        if (!amount) {
            totals.refusals.append({i + 1, u"Částka"_s, u"\"%1\" není částka."_s.arg(text)});
            continue;
        }
        // Each line is rounded to whole hellers and summed as an integer, so adding many
        // two-decimal amounts gathers no floating-point drift.
        hellers += std::llround(*amount * 100);
    }
    totals.sum = double(hellers) / 100;
    return totals;
}

// The sum has two decimals and a decimal comma: a sum of 1250.5 from 14 lines with 9 taken gives
// "1250,50 14 9".
QString TSeznamImport::TTotals::Text() const
{
    return u"%1 %2 %3"_s.arg(QString::number(sum, 'f', 2).replace(u'.', u','))
        .arg(fileLines)
        .arg(takenLines);
}

TListImportResult TSeznamImport::Write(const TParsed &parsed, const TSettings &settings,
                                       const TListImportResult::TProgress &progress,
                                       const TListImportResult::TCancelled &cancelled) const
{
    TImportBatch::TJob job;
    job.refusals = parsed.refusals;
    job.refusedText = u"Soubor obsahuje chybné řádky, nic nebylo zapsáno."_s;
    // The batch's row count is the boarder lines taken, not the whole file's lines.
    job.tableRows = parsed.takenLines;
    for (const TRow &row : parsed.rows)
        job.lines.append(row.line);
    job.keys = parsed.keys;
    job.skipBadKeys = m_skipBadKeys;
    job.dryRun = settings.dryRun;
    TImportCodeList groups = TImportCodeList::Skupiny();
    TImportCodeList categories = TImportCodeList::Kategorie();
    TImportCodeList classes = TImportCodeList::Tridy();
    qint64 methodId = 0;
    qint64 kindId = 0;
    const auto prepare = [&](TImportRunner &runner) {
        // Each id is the lowest matching one, or 0 when none matches. A zero does not fail
        // `prepare`; only a row with an amount fails later, so a list without amounts needs
        // neither code.
        methodId = runner.Integer(u"SELECT IFNULL(MIN(ZpusobPlatby_Id), 0) FROM tzpusobplatby "
                                  "WHERE ZpusobPlabtyHotovost = 1"_s);
        kindId = runner.Integer(u"SELECT IFNULL(MIN(DruhPlatby_Id), 0) FROM tdruhplatby WHERE "
                                "DruhPlatbyTyp = 1"_s);
        // A failed `Integer` query stops `prepare` before the code lists are loaded.
        return !runner.Failed() && groups.Load(runner) && categories.Load(runner)
               && classes.Load(runner);
    };
    const auto writeRow = [&](int i, TImportRunner &runner, TListImportResult &result) {
        auto idOf = [&runner](TImportCodeList &list, const QString &text) -> qint64 {
            return text.isEmpty() ? 0 : list.Id(runner, text);
        };
        const TRow &row = parsed.rows.at(i);
        const qint64 groupId = idOf(groups, row.skupina);
        const qint64 categoryId = idOf(categories, row.kategorie);
        const qint64 classId = idOf(classes, row.trida);
        qint64 chipId = 0;
        if (!row.poradoveCislo.isEmpty()) {
            // Each non-empty ordinal inserts a new chip without looking up existing ones. A
            // failure of the lookups above or of this insert is read once from the runner below.
            chipId = runner.Insert(FormatSql(
                u"INSERT INTO tcipy (CipPoradCislo) VALUES (\"%0:s\")"_s, {row.poradoveCislo}));
            ++result.chips;
        }
        if (runner.Failed())
            return false;
        // The person id is generated by the insert and then links the period and the payment.
        const qint64 boarderId = runner.Insert(FormatSql(
            u"INSERT INTO tstravnicistat (StravnikPrijmeni, StravnikJmeno) VALUES (\"%0:s\", \"%1:s\")"_s,
            {row.prijmeni, row.jmeno}));
        if (boarderId <= 0)
            return false;
        ++result.boarders;
        if (runner.Insert(FormatSql(
                u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, Cip_Id, Kategorie_Id, "
                "Skupina_Id, StravnikVarSymbol, Trida_Id) VALUES (%0:d, '%1:s', %2:d, %3:d, %4:d, "
                "\"%5:s\", %6:d)"_s,
                {boarderId, settings.validFrom, chipId, categoryId, groupId, row.varSymbol,
                 classId}))
            <= 0)
            return false;
        // A missing cash method or meal kind fails the whole write only when a row carries an
        // amount.
        if (row.amount != 0) {
            if (methodId <= 0 || kindId <= 0) {
                runner.Fail(u"V číselnících chybí způsob platby v hotovosti nebo druh platby za "
                            "stravné; počáteční platby nelze zapsat."_s);
                return false;
            }
            TLedgerEntry entry;
            entry.boarderId = boarderId;
            entry.date = settings.paymentDate;
            entry.hellers = ToHellers(row.amount);
            entry.methodId = int(methodId);
            entry.kindId = int(kindId);
            entry.deskId = settings.deskId;
            entry.operatorId = settings.operatorId;
            entry.source = TLedgerSource::Import;
            if (runner.Post(entry) <= 0)
                return false;
            ++result.payments;
        }
        return true;
    };
    return TImportBatch::Write(job, m_lockWait, progress, cancelled, writeRow, prepare);
}

/*
 * Imports chips from a text file in two passes. Parse decodes and checks the whole file first; Run
 * then asks about each duplicate while only reading the database, and writes the chosen rows
 * inside one TUnitOfWork::Run call that holds a TTransaction. Run reports through message boxes
 * and an optional status bar. Its TOutcome stays Failed when the file cannot be opened or a query
 * fails, and inserted counts the rows the committed pass wrote.
 */
#include "TImportCipu.h"

#include "TCipKod.h"
#include "base/CodePage.h"
#include "base/TDialogs.h"
#include "base/TGlobalStatus.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TFormat.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"

#include <QFile>
#include <QPair>
#include <QSet>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

QString WithoutBlanks(QString text)
{
    // Removes every run of whitespace, inside a value as well as at its ends: " 00 12 " becomes
    // "0012".
    static const QRegularExpression blanks(u"\\s+"_s);
    return text.remove(blanks);
}

} // namespace

QString TImportCipu::Decode(const QByteArray &bytes)
{
    return DecodeTextFile(bytes);
}

std::optional<QList<TImportCipu::TRadek>> TImportCipu::Parse(const QByteArray &bytes)
{
    // Lines are split on LF only; the CR that CRLF endings leave is chopped below, so "x,12,AB\r"
    // yields the code "AB".
    QStringList lines = Decode(bytes).split(u'\n');
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    // Only trailing blank lines are dropped. A blank line inside the file splits into one field
    // and refuses the whole file, and so does a file with no lines at all.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return std::nullopt;
    QList<TRadek> rows;
    rows.reserve(lines.size());
    for (const QString &line : std::as_const(lines)) {
        const QStringList fields = line.split(u',');
        // The first field is never read. A line with a comma inside a value has four fields and is
        // refused.
        if (fields.size() != 3)
            return std::nullopt;
        TRadek row{WithoutBlanks(fields.at(1)), WithoutBlanks(fields.at(2))};
        if (row.code.isEmpty() || row.code.size() > TCipKod::CodeSize || row.number.size() > TCipKod::NumberSize)
            return std::nullopt;
        rows.append(row);
    }
    return rows;
}

TImportCipu::TOutcome TImportCipu::Run(const QString &fileName, TGlobalStatus *status,
                                       const std::function<void()> &listChanged)
{
    TOutcome outcome;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(u"Soubor %1 nelze otevřít."_s.arg(fileName));
        return outcome;
    }
    const std::optional<QList<TRadek>> rows = Parse(file.readAll());
    if (!rows) {
        ShowWarning(u"Struktura importu čipů je neplatná"_s);
        outcome.result = TResult::Refused;
        return outcome;
    }
    if (!ConfirmYesNo(u"Soubor importu je v pořádku. Přejete si pokračovat ?"_s)) {
        outcome.result = TResult::Declined;
        return outcome;
    }
    auto setStatus = [status](const QString &text) {
        if (status)
            status->SetStatus(text);
    };
    auto clearStatus = [status] {
        if (status)
            status->ClearStatus();
    };
    setStatus(u"Probíhá import čipů..."_s);
    // The operator answers every question before anything is written: no transaction stays
    // open (and no chip locked) while a question waits. A chip met again in the file counts as
    // a duplicate as one in the database does.
    auto failed = [&] {
        clearStatus();
        ShowError(u"Import čipů se nezdařil, žádný čip nebyl zapsán."_s);
        return TOutcome{};
    };
    bool insertDuplicates = false;
    bool cancelled = false;
    QList<TRadek> chosen;
    QSet<QPair<QString, QString>> planned;
    for (const TRadek &row : *rows) {
        // A failing query here ends the import before anything is written.
        TADOQueryX existing(nullptr, u"ImportCipu"_s);
        if (!existing.OpenFormat(
                u"SELECT 1 FROM tcipy WHERE CipPoradCislo = \"%0:s\" AND CipKod = \"%1:s\""_s,
                {row.number, row.code}))
            return failed();
        // Once Ignore was chosen, no further question is asked and every later duplicate goes to
        // chosen.
        if ((existing.HasRecords() || planned.contains({row.number, row.code}))
            && !insertDuplicates) {
            const TDialogAnswer answer
                = ShowDialog(FormatText(u"Nalezen duplicitní čip v databázi%0:sČip : %1:s, %2:s"_s,
                                        {u"\n"_s, row.number, row.code}),
                             TMsgDlgType::Confirmation,
                             {TMsgDlgBtn::Yes, TMsgDlgBtn::Ignore, TMsgDlgBtn::Cancel}, {}, false,
                             {}, {u"Přeskočit"_s, u"Ignorovat"_s, u"Storno"_s});
            // Ignore takes this duplicate and every later one. Yes, captioned Přeskočit, skips
            // only this row. Cancel, or closing the box, stops the scan.
            if (answer.result == mrIgnore) {
                insertDuplicates = true;
                continue;
            }
            if (answer.result != mrYes) {
                // What came before stays.
                cancelled = true;
                break;
            }
            continue;
        }
        chosen.append(row);
        planned.insert({row.number, row.code});
    }
    // One unit of work: all the chosen chips or none; a duplicate another seat wrote
    // meanwhile is passed over as "Přeskočit" would, unless the operator chose to insert them.
    const bool written = TUnitOfWork::Run([&] {
        // Reset at every call of the lambda, so that if the unit of work runs it again the count
        // covers only the last pass.
        outcome.inserted = 0;
        TTransaction transaction;
        if (!transaction.Active())
            return false;
        for (const TRadek &row : std::as_const(chosen)) {
            // With insertDuplicates set, the FOR UPDATE check is skipped and every chosen row is
            // inserted.
            if (!insertDuplicates) {
                TADOQueryX held(nullptr, u"ImportCipu"_s);
                if (!held.OpenFormat(u"SELECT 1 FROM tcipy WHERE CipPoradCislo = \"%0:s\" AND "
                                     "CipKod = \"%1:s\" FOR UPDATE"_s,
                                     {row.number, row.code}))
                    return false;
                if (held.HasRecords())
                    continue;
            }
            // A negative result from ExecSQLFmt makes the lambda return false without committing.
            if (ExecSQLFmt(u"INSERT INTO tcipy (CipPoradCislo, CipKod) VALUES (\"%0:s\", "
                           "\"%1:s\")"_s,
                           {row.number, row.code})
                < 0)
                return false;
            ++outcome.inserted;
        }
        return transaction.Commit();
    });
    // failed() yields a default TOutcome: result Failed and inserted 0.
    if (!written)
        return failed();
    clearStatus();
    if (cancelled) {
        // A cancelled run refreshes the list only when rows before the cancel were written. A
        // finished run refreshes it even when every row was skipped.
        if (outcome.inserted > 0 && listChanged)
            listChanged();
        ShowInfo(u"Import stornován."_s);
        outcome.result = TResult::Cancelled;
        return outcome;
    }
    if (listChanged)
        listChanged();
    ShowInfo(u"Import čipů dokončen."_s);
    outcome.result = TResult::Done;
    return outcome;
}

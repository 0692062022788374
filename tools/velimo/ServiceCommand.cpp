/*
 * Runs one of three database repairs from the command line. Without --apply it only lists what the
 * repair would change. With --apply it first lists, then backs the database up and performs the
 * repair. Both the listing and the writing go through TServisRepairs on the context's connection,
 * and each fills a QString with the reason when it fails. Every argument is checked before
 * Connect, so a bad command line never reaches the database.
 */
#include "ServiceCommand.h"

#include "TToolContext.h"
#include "ToolArguments.h"
#include "app/TServisRepairs.h"
#include "data/TFormat.h"

using namespace Qt::StringLiterals;

QString ServiceCommand::Summary() const
{
    return u"servisní opravy: duplicity importu, čipy, přihlašovací jména"_s;
}

QString ServiceCommand::Help() const
{
    return u"Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] service\n"
           "         (duplicates DATUM | chip-repair | login-names) [--apply] [--no-backup]\n"
           "\n"
           "duplicates DATUM  období importovaná dvakrát: u variabilního symbolu, který je\n"
           "                  víckrát, poslední období začínající DATUM bez čísla účtu; smaže\n"
           "                  ho, strávníka jen bez jiného období, čip jen nepoužitý jinde\n"
           "chip-repair       kód čipu u více čipů: první strávník přijde o ten čip, čip se smaže\n"
           "login-names       přihlašovací jména bez diakritiky\n"
           "\n"
           "Bez --apply jen vypíše, co by se změnilo, a nic nezapíše. S --apply zapíše vše\n"
           "v jedné transakci, nebo při chybě nic. Před zápisem databázi zazálohuje do složky\n"
           "záloh místa; nezdaří-li se záloha, nezapíše nic (--no-backup zálohu vynechá a\n"
           "zapíše to do protokolu).\n"_s;
}

int ServiceCommand::Run(TToolContext &context, QStringList arguments)
{
    // Flags are taken out first so they may stand anywhere. What remains must be exactly the
    // repair name and, for duplicates, its date.
    const bool apply = TakeFlag(arguments, u"--apply"_s);
    const bool noBackup = TakeFlag(arguments, u"--no-backup"_s);
    if (arguments.isEmpty())
        return BadUsage(u"chybí oprava (duplicates, chip-repair, login-names)"_s);
    const QString repair = arguments.takeFirst();
    // Set only for duplicates; the later *day dereferences rely on repair being "duplicates"
    // whenever they run.
    std::optional<QDate> day;
    if (repair == u"duplicates") {
        if (arguments.isEmpty())
            return BadUsage(u"chybí datum importu"_s);
        day = ParseTypedDate(arguments.takeFirst());
        if (!day)
            return BadUsage(u"chybné datum (zadejte 2026-03-01 nebo 1.3.2026)"_s);
    } else if (repair != u"chip-repair" && repair != u"login-names") {
        return BadUsage(u"neznámá oprava %1"_s.arg(repair));
    }
    // A leftover word, e.g. "login-names extra", is refused rather than ignored.
    if (!arguments.isEmpty())
        return BadUsage(u"nečekaný argument %1"_s.arg(arguments.first()));
    if (!context.Connect())
        return ToolFailure;

    QString error;
    QStringList lines;
    if (repair == u"duplicates") {
        for (const auto &d : TServisRepairs::Duplicates(*day, &error, context.Connection()))
            lines.append(TServisRepairs::Text(d));
    } else if (repair == u"chip-repair") {
        for (const auto &r : TServisRepairs::ChipRepairs(&error, context.Connection()))
            lines.append(TServisRepairs::Text(r));
    } else {
        for (const auto &n : TServisRepairs::LoginNames(&error, context.Connection()))
            lines.append(TServisRepairs::Text(n));
    }
    // A listing error stops the command before any line is printed, so a partial list is never
    // shown as if complete.
    if (!error.isEmpty()) {
        TToolContext::PrintError(error);
        return ToolFailure;
    }
    for (const QString &line : std::as_const(lines))
        TToolContext::PrintLine(line);
    // In a dry run the count goes to the error output, so standard output holds only the listed
    // lines; three listed lines give "Ke změně: 3".
    if (!apply) {
        TToolContext::PrintError(FormatText(u"Ke změně: %0:d (nic nezapsáno, zapíše --apply)."_s,
                                            {int(lines.size())}));
        return ToolSuccess;
    }
    // The backup comes only after the listing succeeded and before any write; if it fails, nothing
    // is written.
    if (!context.BackupBefore(u"servisní oprava %1"_s.arg(repair), noBackup)) {
        TToolContext::PrintError(u"Nic nebylo zapsáno."_s);
        return ToolFailure;
    }
    // Each repair function returns the number of repaired items, or a negative number with the
    // reason left in error.
    int done = -1;
    if (repair == u"duplicates")
        done = TServisRepairs::RemoveDuplicates(*day, &error, context.Connection());
    else if (repair == u"chip-repair")
        done = TServisRepairs::RepairChips(&error, context.Connection());
    else
        done = TServisRepairs::FixLoginNames(&error, context.Connection());
    if (done < 0) {
        TToolContext::PrintError(u"Nic nebylo zapsáno: "_s + error);
        return ToolFailure;
    }
    TToolContext::PrintLine(FormatText(u"Hotovo, opraveno: %0:d"_s, {done}));
    return ToolSuccess;
}

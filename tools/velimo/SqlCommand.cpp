/*
 * Runs the statements of a file in one transaction through a TServisSession. Without --commit the
 * changes are rolled back at the end; with --commit they are committed. TSqlScript classifies each
 * statement as reading, self-committing or another kind. Before connecting, the command refuses
 * any self-committing statement unless both --allow-ddl and --commit are given, so without
 * --commit no such statement runs. Result rows of reading statements go to standard output as
 * tab-separated text; changed-row counts and messages go to the error output.
 */
#include "SqlCommand.h"

#include "TToolContext.h"
#include "ToolArguments.h"
#include "app/TServisClipboard.h"
#include "app/TServisSession.h"
#include "app/TSqlScript.h"
#include "data/TFormat.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>

using namespace Qt::StringLiterals;

QString SqlCommand::Summary() const
{
    return u"příkazy SQL ze souboru v jedné transakci (bez --commit se vrátí)"_s;
}

QString SqlCommand::Help() const
{
    return u"Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] sql SOUBOR [--commit] [--allow-ddl]\n"
           "            [--no-backup]\n"
           "\n"
           "Provede příkazy souboru (oddělené středníkem) v jedné transakci. Řádky čtecích\n"
           "příkazů vypíše na standardní výstup oddělené tabulátorem (první řádek jsou názvy\n"
           "polí), u měnících příkazů vypíše počet změněných řádků. Bez --commit se změny na\n"
           "konci vrátí, s --commit se potvrdí. První chyba vše vrátí a skončí stavem 1.\n"
           "Příkazy, které server potvrdí sám (CREATE, ALTER, DROP, TRUNCATE, …), odmítne;\n"
           "s --allow-ddl a --commit je provede, vrátit je však nelze.\n"
           "S --commit a příkazem, který mění data nebo strukturu, nejprve databázi zazálohuje do\n"
           "složky záloh místa (jako velimo backup); nezdaří-li se záloha, neprovede nic.\n"
           "--no-backup zálohu vynechá a zapíše to do protokolu.\n"_s;
}

namespace {

// Writes the field names on the first line, then one line per row. Tabs and line breaks inside
// values become spaces, so each row stays one line with its columns in place.
void PrintResult(const TServisRun &run)
{
    QTextStream out(stdout);
    out << run.fields.join(u'\t') << '\n';
    for (const QVariantList &row : run.rows) {
        QStringList values;
        for (const QVariant &value : row) {
            QString text = TServisClipboard::SqlText(value);
            text.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
            // An invalid QVariant stands for SQL NULL and prints as the word NULL, unlike an empty
            // string, which prints as nothing.
            values.append(value.isValid() ? text : u"NULL"_s);
        }
        out << values.join(u'\t') << '\n';
    }
    out.flush();
    // When the session kept fewer rows than the result had, a note of how many were printed goes
    // to the error output, e.g. 1000 of 2500.
    if (run.totalRows > run.rows.size())
        TToolContext::PrintError(FormatText(u"Vypsáno prvních %0:d řádků z %1:d."_s,
                                            {int(run.rows.size()), run.totalRows}));
}

} // namespace

int SqlCommand::Run(TToolContext &context, QStringList arguments)
{
    const bool commit = TakeFlag(arguments, u"--commit"_s);
    const bool allowDdl = TakeFlag(arguments, u"--allow-ddl"_s);
    const bool noBackup = TakeFlag(arguments, u"--no-backup"_s);
    if (arguments.isEmpty())
        return BadUsage(u"chybí soubor s příkazy"_s);
    // Exactly one file is accepted; the second word is named in the refusal.
    if (arguments.size() > 1)
        return BadUsage(u"nečekaný argument %1"_s.arg(arguments.at(1)));
    QFile file(arguments.first());
    if (!file.open(QIODevice::ReadOnly)) {
        TToolContext::PrintError(u"Soubor %1 nelze otevřít: %2"_s.arg(file.fileName(), file.errorString()));
        return ToolFailure;
    }
    // The file is read as UTF-8, then split into statements at semicolons.
    const QStringList statements = TSqlScript::Split(QString::fromUtf8(file.readAll()));
    if (statements.isEmpty()) {
        TToolContext::PrintError(u"Soubor neobsahuje žádný příkaz."_s);
        return ToolFailure;
    }
    // Every statement is checked before connecting, so refusing statement 5 leaves statements 1 to
    // 4 unrun as well.
    for (int i = 0; i < statements.size(); ++i) {
        if (TSqlScript::Classify(statements.at(i)) != TStatementKind::SelfCommitting)
            continue;
        if (!allowDdl || !commit) {
            TToolContext::PrintError(
                FormatText(u"Příkaz %0:d server potvrdí sám a nelze jej vrátit: %1:s\n"
                           "Provede se jen s --allow-ddl spolu s --commit; nic nebylo provedeno."_s,
                           {i + 1, statements.at(i).simplified().left(200)}));
            return ToolFailure;
        }
    }
    if (!context.Connect())
        return ToolFailure;
    // A file of reading statements only needs no backup, even with --commit.
    const bool changes = std::any_of(statements.cbegin(), statements.cend(), [](const QString &s) {
        return TSqlScript::Classify(s) != TStatementKind::Reading;
    });
    if (commit && changes && !context.BackupBefore(u"velimo sql --commit"_s, noBackup)) {
        TToolContext::PrintError(u"Nic nebylo provedeno."_s);
        return ToolFailure;
    }
    TServisSession session(*context.Connection());
    QString error;
    if (!session.Prepare(&error)) {
        TToolContext::PrintError(u"Připojení k databázi se nezdařilo: "_s + error);
        return ToolFailure;
    }
    for (int i = 0; i < statements.size(); ++i) {
        const QString &statement = statements.at(i);
        const TStatementKind kind = TSqlScript::Classify(statement);
        // With --commit the changes before such a statement are kept anyway: the server would
        // commit them itself.
        if (kind == TStatementKind::SelfCommitting && session.Pending() && !session.Commit(&error)) {
            TToolContext::PrintError(error);
            return ToolFailure;
        }
        // Each statement runs alone so an error can be tied to its position. The session reports a
        // lone statement as "Příkaz 1 z 1", and the text is rewritten below, e.g. to "Příkaz 3 z
        // 7".
        const TServisRun run = session.ExecuteStatements({statement}, allowDdl);
        if (!run.ok) {
            // The rollback's own error is dropped; the statement's error is the one reported.
            QString ignored;
            session.Rollback(&ignored);
            QString message = run.error;
            message.replace(u"Příkaz 1 z 1"_s, u"Příkaz %1 z %2"_s.arg(i + 1).arg(statements.size()));
            TToolContext::PrintError(message);
            TToolContext::PrintError(u"Nic nebylo uloženo."_s);
            return ToolFailure;
        }
        // Only a reading statement with a result is printed as rows. Anything else reports its
        // changed rows, and a missing or negative count shows as 0.
        if (run.hasResult && kind == TStatementKind::Reading)
            PrintResult(run);
        else
            TToolContext::PrintError(FormatText(u"Příkaz %0:d: změněno řádků %1:d"_s,
                                                {i + 1, qMax(0, run.affected.value(0))}));
    }
    // Without --commit even a file of reading statements ends with a rollback.
    if (!commit) {
        if (!session.Rollback(&error)) {
            TToolContext::PrintError(error);
            return ToolFailure;
        }
        TToolContext::PrintError(u"Změny vráceny (potvrdí je až --commit)."_s);
        return ToolSuccess;
    }
    if (!session.Commit(&error)) {
        TToolContext::PrintError(error);
        return ToolFailure;
    }
    TToolContext::PrintError(u"Změny potvrzeny."_s);
    return ToolSuccess;
}

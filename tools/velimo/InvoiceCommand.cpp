/*
 * Implements the invoice tool command: Run takes the first argument as the action and hands the
 * rest to list, issue, post, cancel, credit or pdf. Each action checks its own arguments first and
 * reports bad usage before Connect opens the database and prepares the MainSet.dat path.
 * TFakturace and TTiskFaktury are then built from that path. Results come back as
 * TFakturace::TResult, which Finish (or Issue itself) turns into an exit code, printing the
 * message and any detail on failure. Issue and Credit also catch TDataFileError and report it as
 * the site's LocalSet.dat being unreadable or unwritable.
 */
#include "InvoiceCommand.h"

#include "base/TCanteenClock.h"
#include "TToolContext.h"
#include "ToolArguments.h"
#include "base/TDataFile.h"
#include "data/TADOQueryX.h"
#include "invoices/TFakturace.h"
#include "invoices/TTiskFaktury.h"
#include "reports/TPagePainter.h"

#include <QFileInfo>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace {

// The detail goes out as a second error line only when it is not empty.
void PrintFailure(const QString &message, const QString &detail)
{
    TToolContext::PrintError(message);
    if (!detail.isEmpty())
        TToolContext::PrintError(detail);
}

// Valid dates print as ISO text, for example 1.3.2026 as "2026-03-01"; an invalid date prints as a
// single dash so the list columns never go blank.
QString DateText(const QDate &date)
{
    return date.isValid() ? date.toString(u"yyyy-MM-dd"_s) : u"-"_s;
}

// Accepts only a whole number above zero: "0", "-3" and "12a" all give empty, so every caller can
// treat empty as a bad id.
std::optional<int> ParseId(const QString &text)
{
    bool ok = false;
    const int id = text.toInt(&ok);
    return ok && id > 0 ? std::optional<int>(id) : std::nullopt;
}

} // namespace

QString InvoiceCommand::Summary() const
{
    return u"seznam faktur, vystavení, zaúčtování, storno, opravný doklad a tisk do PDF"_s;
}

QString InvoiceCommand::Help() const
{
    return u"Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] invoice list [OD DO]\n"
           "        velimo invoice issue OD DO (--payer ID | --all) [--issuer ID]\n"
           "            [--category ID] [--date DATUM]\n"
           "        velimo invoice post ID\n"
           "        velimo invoice cancel ID\n"
           "        velimo invoice credit ID [--date DATUM]\n"
           "        velimo invoice pdf ID SOUBOR\n"
           "\n"
           "list: vypíše faktury (vystavené od OD do DO): id, číslo, datum vystavení, splatnost,\n"
           "období, plátce, stav (vystavená, zaúčtovaná, stornovaná), fakturovaná a zaúčtovaná\n"
           "částka a počet zaúčtovaných plateb.\n"
           "\n"
           "issue: vystaví fakturu za období OD až DO plátci --payer, nebo s --all jednu fakturu\n"
           "každému plátci, kterému je v období co fakturovat, všechny v jedné transakci (nebo\n"
           "žádnou), a vypíše jejich čísla. Čísla jsou společná všem místům; texty záhlaví,\n"
           "zápatí, konstantní symbol a způsob platby jsou zapamatované z LocalSet.dat místa.\n"
           "Datum vystavení a plnění je --date (dnes), splatnost o 14 dní později; dodavatel je\n"
           "--issuer, jinak první provozovna. Plátce, který má za období fakturu (ne "
           "stornovanou),\n"
           "odmítne; s --all jej vynechá. Řádky faktury se uloží při vystavení.\n"
           "\n"
           "post: zaúčtuje uložené řádky faktury jako platby strávníků s datem spuštění příkazu.\n"
           "Fakturu zaúčtovanou nebo stornovanou odmítne a skončí kódem 1.\n"
           "\n"
           "cancel: stornuje vystavenou fakturu; zaúčtovanou odmítne (opravte ji dokladem).\n"
           "\n"
           "credit: vystaví k zaúčtované faktuře opravný daňový doklad s vlastním číslem a\n"
           "zaúčtuje platby, které vrátí platby faktury; datum je --date (dnes).\n"
           "\n"
           "pdf: zapíše tisk faktury s přílohou do souboru PDF.\n"_s;
}

int InvoiceCommand::Run(TToolContext &context, QStringList arguments)
{
    if (arguments.isEmpty())
        return BadUsage(u"chybí list, issue, post, cancel, credit nebo pdf"_s);
    // takeFirst removes the action, so each handler sees only its own arguments and positional
    // checks such as size() == 2 count from there.
    const QString action = arguments.takeFirst();
    if (action == u"list"_s)
        return List(context, arguments);
    if (action == u"issue"_s)
        return Issue(context, arguments);
    if (action == u"post"_s)
        return Post(context, arguments);
    if (action == u"cancel"_s)
        return Cancel(context, arguments);
    if (action == u"credit"_s)
        return Credit(context, arguments);
    if (action == u"pdf"_s)
        return Pdf(context, arguments);
    return BadUsage(u"neznámá akce %1"_s.arg(action));
}

// Connects and prepares the settings file; empty (with the reason printed) on a failure.
QString InvoiceCommand::Connect(TToolContext &context) const
{
    if (!context.Connect())
        return {};
    // An empty path tells every caller to stop with ToolFailure; when context.Connect itself
    // fails, no message is printed here.
    const QString mainSet = context.MainSetFile();
    if (mainSet.isEmpty())
        TToolContext::PrintError(u"Soubor MainSet.dat nelze připravit."_s);
    return mainSet;
}

int InvoiceCommand::List(TToolContext &context, QStringList arguments) const
{
    QDate from;
    QDate to;
    // The dates are optional but only as a pair; with none, from and to stay default-constructed
    // QDates and go to ListStatement as they are.
    if (arguments.size() == 2) {
        const std::optional<QDate> first = ParseTypedDate(arguments.at(0));
        const std::optional<QDate> last = ParseTypedDate(arguments.at(1));
        if (!first || !last)
            return BadUsage(u"chybné datum %1 (zadejte 2026-03-01 nebo 1.3.2026)"_s.arg(
                !first ? arguments.at(0) : arguments.at(1)));
        from = *first;
        to = *last;
    } else if (!arguments.isEmpty()) {
        return BadUsage(u"zadejte obě data OD DO, nebo žádné"_s);
    }
    // Arguments are checked before connecting, so a bad usage never opens the database.
    if (Connect(context).isEmpty())
        return ToolFailure;
    TADOQueryX query(nullptr, u"Faktury"_s);
    if (!query.OpenText(TFakturace::ListStatement(from, to)))
        return ToolFailure;
    // A null amount prints as "-", any other as two decimals, for example 1234.5 as "1234.50".
    const auto amount = [&](const QString &field) {
        return query.IsNull(field) ? u"-"_s : QString::number(query.AsFloatDef(field), 'f', 2);
    };
    // The id is right-justified to 5 columns and the number left-justified to 12, so rows line up
    // while ids stay within 99999 and numbers within 12 characters; longer values push the rest of
    // the row right.
    for (query.First(); !query.Eof(); query.Next())
        TToolContext::PrintLine(
            u"%1  %2  %3  %4  %5 - %6  %7  %8  fakturováno %9  "
            "zaúčtováno %10  plateb %11"_s
                .arg(QString::number(query.AsIntegerDef(u"Faktury_Id"_s)).rightJustified(5, u' '),
                     query.AsStringDef(u"FakturaCislo"_s).leftJustified(12, u' '),
                     DateText(query.AsDate(u"DatumVystaveni"_s)),
                     DateText(query.AsDate(u"DatumSplatnosti"_s)),
                     DateText(query.AsDate(u"DatumOd"_s)), DateText(query.AsDate(u"DatumDo"_s)),
                     query.AsStringDef(u"Platce"_s),
                     TFakturace::StavText(int(query.AsIntegerDef(u"Stav"_s))), amount(u"Celkem"_s))
                .arg(query.IsNull(u"Zauctovano"_s) ? u"0.00"_s : amount(u"Zauctovano"_s),
                     QString::number(query.AsIntegerDef(u"Platby"_s))));
    // The closing count is the number of rows the statement returned, that is the number of lines
    // printed above.
    TToolContext::PrintLine(u"Faktur: %1"_s.arg(query.RecordCount()));
    return ToolSuccess;
}

int InvoiceCommand::Issue(TToolContext &context, QStringList arguments) const
{
    const bool all = TakeFlag(arguments, u"--all"_s);
    TFakturace::TIssue issue;
    issue.date = TCanteenClock::Today();
    // Each option writes its parsed id through the pointer into issue; an option with no value is
    // bad usage, and an absent one leaves TIssue's own default in the field.
    const QList<std::pair<QString, int *>> ids = {{u"--payer"_s, &issue.payerId},
                                                  {u"--issuer"_s, &issue.issuerId},
                                                  {u"--category"_s, &issue.categoryId}};
    for (const auto &[name, target] : ids) {
        bool missing = false;
        const std::optional<QString> text = TakeOption(arguments, name, missing);
        if (missing)
            return BadUsage(u"%1 bez hodnoty"_s.arg(name));
        if (!text)
            continue;
        const std::optional<int> id = ParseId(*text);
        if (!id)
            return BadUsage(u"chybné id %1"_s.arg(*text));
        *target = *id;
    }
    bool missing = false;
    // missing is checked after this block because TakeOption gives no text both when --date is
    // absent and when it has no value.
    if (const std::optional<QString> text = TakeOption(arguments, u"--date"_s, missing)) {
        const std::optional<QDate> date = ParseTypedDate(*text);
        if (!date)
            return BadUsage(u"chybné datum %1 (zadejte 2026-03-01 nebo 1.3.2026)"_s.arg(*text));
        issue.date = *date;
    }
    if (missing)
        return BadUsage(u"--date bez hodnoty"_s);
    // Exactly one of --payer and --all must be given: a payer id above zero counts as given, so
    // both together and neither are rejected alike.
    if (all == (issue.payerId > 0))
        return BadUsage(u"zadejte --payer ID, nebo --all"_s);
    // All options have been removed by now, so exactly the two period dates must remain.
    if (arguments.size() != 2)
        return BadUsage(u"zadejte období OD DO"_s);
    const std::optional<QDate> first = ParseTypedDate(arguments.at(0));
    const std::optional<QDate> last = ParseTypedDate(arguments.at(1));
    if (!first || !last)
        return BadUsage(u"chybné datum %1 (zadejte 2026-03-01 nebo 1.3.2026)"_s.arg(
            !first ? arguments.at(0) : arguments.at(1)));
    issue.od = *first;
    issue.do_ = *last;
    const QString mainSet = Connect(context);
    if (mainSet.isEmpty())
        return ToolFailure;
    QStringList numbers;
    TFakturace::TResult result;
    try {
        context.Status().SetStatus(u"Vystavování faktur..."_s);
        // numbers receives the number of each invoice issued; it is printed only when result.ok is
        // set.
        result = TFakturace(mainSet).Issue(issue, numbers);
        context.Status().SetStatus(QString());
    } catch (const TDataFileError &) {
        TToolContext::PrintError(u"LocalSet.dat místa nelze přečíst ani zapsat."_s);
        return ToolFailure;
    }
    // Skipped payers are printed before ok is checked, so they appear even when the whole issue
    // fails.
    for (const QString &skipped : result.skipped)
        TToolContext::PrintError(skipped);
    if (!result.ok) {
        PrintFailure(result.message, result.detail);
        return ToolFailure;
    }
    for (const QString &number : numbers)
        TToolContext::PrintLine(number);
    TToolContext::PrintLine(u"Vystaveno faktur: %1"_s.arg(numbers.size()));
    return ToolSuccess;
}

// One invoice given by its id: the id, or empty after a bad usage (`exit` then says how to end).
std::optional<int> InvoiceCommand::InvoiceId(const QStringList &arguments, int &exit) const
{
    // With two or more arguments the message names the second one, the first unexpected argument.
    if (arguments.size() != 1) {
        exit = BadUsage(arguments.isEmpty() ? u"chybí id faktury"_s
                                            : u"nečekaný argument %1"_s.arg(arguments.at(1)));
        return std::nullopt;
    }
    const std::optional<int> id = ParseId(arguments.first());
    // On a bad id exit carries the BadUsage code and the returned id is empty; on success exit is
    // left untouched.
    if (!id)
        exit = BadUsage(u"chybné id %1"_s.arg(arguments.first()));
    return id;
}

// done is printed only on success; on failure the result's message and detail are printed instead
// and ToolFailure is returned.
int InvoiceCommand::Finish(const TFakturace::TResult &result, const QString &done)
{
    if (!result.ok) {
        PrintFailure(result.message, result.detail);
        return ToolFailure;
    }
    TToolContext::PrintLine(done);
    return ToolSuccess;
}

int InvoiceCommand::Post(TToolContext &context, QStringList arguments) const
{
    // The payments are dated the day the command started, also when it runs past midnight.
    const QDate started = TCanteenClock::Today();
    int exit = ToolSuccess;
    const std::optional<int> id = InvoiceId(arguments, exit);
    if (!id)
        return exit;
    const QString mainSet = Connect(context);
    if (mainSet.isEmpty())
        return ToolFailure;
    context.Status().SetStatus(u"Zaúčtování faktury..."_s);
    // The operator id of this run goes with the payments that posting creates.
    const TFakturace::TResult result = TFakturace(mainSet).Post(*id, started, context.OperatorId());
    context.Status().SetStatus(QString());
    // The done text is built even when posting fails, but Finish prints it, with cislo and count,
    // only when result.ok is set.
    return Finish(result, u"Faktura číslo %1 byla zaúčtována. Plateb: %2"_s.arg(
                              result.cislo, QString::number(result.count)));
}

int InvoiceCommand::Cancel(TToolContext &context, QStringList arguments) const
{
    int exit = ToolSuccess;
    const std::optional<int> id = InvoiceId(arguments, exit);
    if (!id)
        return exit;
    const QString mainSet = Connect(context);
    if (mainSet.isEmpty())
        return ToolFailure;
    // Cancel passes only the id and creates no payments, so no date or operator id is needed here.
    const TFakturace::TResult result = TFakturace(mainSet).Cancel(*id);
    return Finish(result, u"Faktura číslo %1 byla stornována."_s.arg(result.cislo));
}

int InvoiceCommand::Credit(TToolContext &context, QStringList arguments) const
{
    QDate date = TCanteenClock::Today();
    bool missing = false;
    // --date must be taken out before InvoiceId runs, because InvoiceId accepts only a single
    // remaining argument; "credit 7 --date 1.3.2026" leaves just "7".
    if (const std::optional<QString> text = TakeOption(arguments, u"--date"_s, missing)) {
        const std::optional<QDate> parsed = ParseTypedDate(*text);
        if (!parsed)
            return BadUsage(u"chybné datum %1 (zadejte 2026-03-01 nebo 1.3.2026)"_s.arg(*text));
        date = *parsed;
    }
    if (missing)
        return BadUsage(u"--date bez hodnoty"_s);
    int exit = ToolSuccess;
    const std::optional<int> id = InvoiceId(arguments, exit);
    if (!id)
        return exit;
    const QString mainSet = Connect(context);
    if (mainSet.isEmpty())
        return ToolFailure;
    TFakturace::TResult result;
    try {
        // The credit note is dated with date, which defaults to the day the command started.
        result = TFakturace(mainSet).Credit(*id, date, context.OperatorId());
    } catch (const TDataFileError &) {
        TToolContext::PrintError(u"LocalSet.dat místa nelze přečíst ani zapsat."_s);
        return ToolFailure;
    }
    return Finish(result,
                  u"Opravný daňový doklad číslo %1 byl vystaven a zaúčtován. Plateb: %2"_s.arg(
                      result.cislo, QString::number(result.count)));
}

int InvoiceCommand::Pdf(TToolContext &context, QStringList arguments) const
{
    // Exactly two arguments: the invoice id and the target PDF file.
    if (arguments.size() != 2)
        return BadUsage(u"zadejte id faktury a soubor"_s);
    const std::optional<int> id = ParseId(arguments.first());
    if (!id)
        return BadUsage(u"chybné id %1"_s.arg(arguments.first()));
    // The print measures its text with the report fonts, which needs the Gui module.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        TToolContext::PrintError(u"Tisk do PDF není v tomto spuštění příkazu k dispozici."_s);
        return ToolFailure;
    }
    const QString mainSet = Connect(context);
    if (mainSet.isEmpty())
        return ToolFailure;
    TReportTexts texts;
    // The print time on the report is taken as the report is built, not when the command started.
    texts.printed = TCanteenClock::Now();
    QString error;
    // Build returns empty and fills error when the invoice can't be printed; the error is printed
    // as it is.
    const std::optional<TBuiltReport> built
        = TTiskFaktury({mainSet, QString(), &context.Status()}).Build(*id, texts, &error);
    if (!built) {
        TToolContext::PrintError(error);
        return ToolFailure;
    }
    // WritePdf returns an empty string on success and the error text otherwise.
    const QString failure = TPagePainter::WritePdf(*built, arguments.at(1));
    if (!failure.isEmpty()) {
        TToolContext::PrintError(failure);
        return ToolFailure;
    }
    // The absolute path is printed, so a relative SOUBOR is shown resolved against the current
    // directory.
    TToolContext::PrintLine(QFileInfo(arguments.at(1)).absoluteFilePath());
    return ToolSuccess;
}

/*
 * Implements velimo bank: Run takes the action word and hands the remaining arguments to one
 * member per action. Each action checks its own arguments fully before connecting, then works
 * through TImportPlatby for statements, pairing and items, or through TBankOrders for collection
 * and transfer files and their batches. Prepare and OpenOrders gather the connection, the seat's
 * MainSet.dat and the LocalSet.dat values those classes need. Results go to standard output and
 * failures to standard error with ToolFailure; dates default to TCanteenClock's today.
 */
#include "BankCommand.h"

#include "base/TCanteenClock.h"
#include "TToolContext.h"
#include "ToolArguments.h"
#include "app/TNastaveni.h"
#include "banking/TBankOrders.h"
#include "banking/TImportPlatby.h"
#include "base/DecimalRounding.h"
#include "base/FileRoutines.h"
#include "base/TProgram.h"
#include "base/TDataFile.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

QString FormatName(int bankaId)
{
    // Any bank id other than kBankaKbBest is named ČSOB ABO.
    return bankaId == kBankaKbBest ? u"KB BEST"_s : u"ČSOB ABO"_s;
}

void PrintFailure(const QString &message, const QString &detail)
{
    // The detail line follows the message only when there is one.
    TToolContext::PrintError(message);
    if (!detail.isEmpty())
        TToolContext::PrintError(detail);
}

} // namespace

QString BankCommand::Summary() const
{
    return u"import bankovního výpisu, spárování plateb a soubory inkasa a úhrad"_s;
}

QString BankCommand::Help() const
{
    return u"Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] bank import SOUBOR [--check] [--force]\n"
           "        velimo [--seat SLOŽKA | --dsn ZDROJ] bank pair DATUM [--retry]\n"
           "\n"
           "import: přečte výpis ve formátu KB BEST nebo ČSOB ABO a zapíše všechny jeho řádky\n"
           "najednou v jedné transakci, nebo nic. Vypíše datum a formát každého výpisu, počet\n"
           "položek a jejich součet. Výpis s datem, které už bylo importováno, odmítne.\n"
           "Výpis ČSOB ABO, jehož položky nedávají jeho obraty, jehož zůstatky nenavazují\n"
           "(ani na předchozí importovaný výpis účtu) nebo který není z účtu jídelny, odmítne\n"
           "s důvodem; s --force jej importuje jako neodsouhlasený. Soubor nad 50 MB odmítne.\n"
           "S --check soubor jen přečte a vypíše položky, nic nezapíše.\n"
           "\n"
           "pair: spáruje platby výpisu s datem DATUM se strávníky a zapíše je na pokladnu\n"
           "místa s obsluhou, která příkaz spustila: připsané platby podle variabilního symbolu,\n"
           "odepsané jen jako řádek čekající dávky úhrad se stejným účtem a částkou. Ostatní\n"
           "výpisy nechá beze změny. S --retry nejdříve vrátí nespárované platby výpisu ke\n"
           "spárování.\n"
           "\n"
           "        velimo bank list [--unpaired]\n"
           "        velimo bank unimport ID\n"
           "        velimo bank unpair POLOŽKA | --statement ID\n"
           "        velimo bank assign POLOŽKA STRÁVNÍK\n"
           "\n"
           "list: vypíše položky výpisů (číslo položky, číslo výpisu, datum výpisu, datum,\n"
           "částka, symbol, účet, stav); s --unpaired jen ty, které čekají nebo nejsou spárovány.\n"
           "Číslo výpisu je číslo kteréhokoli jeho řádku.\n"
           "unimport: odstraní celý výpis, pokud žádná jeho položka nebyla spárována.\n"
           "unpair: zruší spárování položky nebo všech položek výpisu; platba se smaže, v den\n"
           "uzavřený vytištěným předávacím dokladem se stornuje zápornou platbou s dnešním datem.\n"
           "assign: zapíše nespárovanou položku strávníkovi: připsanou platbu jako jeho platbu,\n"
           "odepsanou jako vrácení přeplatku (vyrovná jeho čekající řádek dávky úhrad).\n"
           "\n"
           "        velimo bank orders inkaso [--due DATUM] [--ks SYMBOL] [--out SOUBOR]\n"
           "        velimo bank orders uhrada [--as-of DATUM] [--due DATUM] [--ks SYMBOL]\n"
           "            [--message TEXT] [--account ÚČET] [--bank-code KÓD] [--name NÁZEV]\n"
           "            [--out SOUBOR] [--yes]\n"
           "\n"
           "orders inkaso: zapíše soubor inkasa ČSOB (výchozí název inkaso_DD-MM-RRRR.kpc ve\n"
           "složce, kde příkaz běží) a jeho zálohu Inkaso/Ink….zal ve složce programu; vypíše\n"
           "cestu, počet příkazů a součet. Splatnost je dnes, konstantní symbol 0308.\n"
           "\n"
           "orders uhrada: spočte úhrady přeplatků k datu --as-of (dnes) a vypíše \"Úhrady\n"
           "celkem : …\". Bez --yes nic nezapíše. S --yes zapíše soubor úhrad KB (výchozí\n"
           "uhrada_DD-MM-RRRR.ikm). Chybné účty vypíše na chybový výstup, uloží do\n"
           "ChybneUcty.txt ve složce programu, strávníky bez symbolu nebo kódu banky přesune\n"
           "do třídy 50 a skončí kódem 1. Účet, kód banky a název provozovny jsou výchozí\n"
           "z databáze.\n"
           "\n"
           "Každý soubor inkasa a úhrad se uloží jako dávka se svými řádky. Strávníci v dávce,\n"
           "která ještě nebyla spárována výpisem, se do další dávky nezahrnou. Existující soubor\n"
           "se stejným názvem se nahradí jen s --replace.\n"
           "\n"
           "        velimo bank batches [--cancel ID]\n"
           "batches: vypíše dávky; --cancel zruší dávku, která ještě nebyla spárována.\n"_s;
}

int BankCommand::Run(TToolContext &context, QStringList arguments)
{
    if (arguments.isEmpty())
        return BadUsage(
            u"chybí import, pair, unimport, unpair, assign, list, orders nebo batches"_s);
    // takeFirst removes the action word, so each handler sees only its own arguments.
    const QString action = arguments.takeFirst();
    if (action == u"import"_s)
        return Import(context, arguments);
    if (action == u"pair"_s)
        return Pair(context, arguments);
    if (action == u"unimport"_s)
        return Unimport(context, arguments);
    if (action == u"unpair"_s)
        return Unpair(context, arguments);
    if (action == u"assign"_s)
        return Assign(context, arguments);
    if (action == u"list"_s)
        return List(context, arguments);
    if (action == u"orders"_s)
        return Orders(context, arguments);
    if (action == u"batches"_s)
        return Batches(context, arguments);
    return BadUsage(u"neznámá akce %1"_s.arg(action));
}

int BankCommand::Import(TToolContext &context, QStringList arguments) const
{
    // The flags are removed first; exactly the statement file must remain, in any position among
    // them.
    const bool check = TakeFlag(arguments, u"--check"_s);
    const bool force = TakeFlag(arguments, u"--force"_s);
    if (arguments.isEmpty())
        return BadUsage(u"chybí soubor výpisu"_s);
    if (arguments.size() > 1)
        return BadUsage(u"nečekaný argument %1"_s.arg(arguments.at(1)));
    const QString fileName = arguments.first();

    // The file is read and parsed before any connection, so --check works without a database.
    TImportPlatby::TImportResult result =
        TImportPlatby::ReadStatement(fileName, TCanteenClock::Today());
    // Only a parsed statement that is not just being checked is imported; ImportParsed receives
    // the parsed statement by move and replaces result, so the printing below reads the statement
    // from the new result.
    if (result.ok && !check) {
        if (!context.Connect())
            return ToolFailure;
        const QString mainSet = context.MainSetFile();
        if (mainSet.isEmpty()) {
            TToolContext::PrintError(u"Soubor MainSet.dat nelze připravit."_s);
            return ToolFailure;
        }
        result = TImportPlatby(mainSet).ImportParsed(std::move(result.statement), force);
    }
    if (!result.ok) {
        PrintFailure(result.message, result.detail);
        return ToolFailure;
    }
    // Discrepancies are printed as warnings only; reaching this point means the import succeeded.
    for (const QString &discrepancy : result.discrepancies)
        TToolContext::PrintError(u"Neodsouhlaseno: "_s + discrepancy);
    const TParsedStatement &parsed = result.statement;
    // One line per statement date found in the file, each with the format name.
    for (const QDate &date : parsed.StatementDates())
        TToolContext::PrintLine(
            u"Výpis %1, formát %2"_s.arg(date.toString(u"yyyy-MM-dd"_s), FormatName(parsed.bankaId)));
    if (check) {
        // With --check each item is listed as line number, date, amount right-aligned to 12
        // characters, symbol, account/bank code and text; lines whose item flag is false are
        // skipped.
        for (const TStatementLine &line : parsed.lines) {
            if (!line.item)
                continue;
            TToolContext::PrintLine(u"%1  %2  %3  %4  %5/%6  %7"_s.arg(
                QString::number(line.lineNumber), line.datum.toString(u"yyyy-MM-dd"_s),
                CzechAmountText(line.hellers).rightJustified(12, u' '), line.variabilniSymbol,
                line.ucet.trimmed(), line.kodBanky, line.text.trimmed()));
        }
    }
    // The count and sum of all items, with a suffix marking a check run that wrote nothing.
    TToolContext::PrintLine(u"Položek: %1, celkem %2%3"_s.arg(
        QString::number(parsed.ItemCount()), CzechAmountText(parsed.ItemHellers()),
        check ? u" (jen kontrola, nic nezapsáno)"_s : QString()));
    return ToolSuccess;
}

int BankCommand::Pair(TToolContext &context, QStringList arguments) const
{
    const bool retry = TakeFlag(arguments, u"--retry"_s);
    if (arguments.isEmpty())
        return BadUsage(u"chybí datum výpisu"_s);
    if (arguments.size() > 1)
        return BadUsage(u"nečekaný argument %1"_s.arg(arguments.at(1)));
    // ParseTypedDate accepts both forms the message shows, ISO and Czech day.month.year.
    const std::optional<QDate> date = ParseTypedDate(arguments.first());
    if (!date)
        return BadUsage(
            u"chybné datum %1 (zadejte 2026-03-01 nebo 1.3.2026)"_s.arg(arguments.first()));
    if (!context.Connect())
        return ToolFailure;
    const QString mainSet = context.MainSetFile();
    if (mainSet.isEmpty()) {
        TToolContext::PrintError(u"Soubor MainSet.dat nelze připravit."_s);
        return ToolFailure;
    }
    int pokladnaId = 0;
    try {
        pokladnaId = TNastaveni().PokladnaID();
    } catch (const TDataFileFormatError &) {
        TToolContext::PrintError(u"LocalSet.dat místa je poškozen, pokladnu nelze přečíst."_s);
        return ToolFailure;
    }
    // The cash desk from LocalSet.dat and the operator running the command are passed along with
    // the date for the payments written.
    const TImportPlatby::TPairResult result =
        TImportPlatby(mainSet).PairStatement(*date, retry, pokladnaId, context.OperatorId());
    if (!result.ok) {
        PrintFailure(result.message, result.detail);
        return ToolFailure;
    }
    // PairedText turns the count into its line; the sum of the paired amounts follows in hellers'
    // Czech text.
    TToolContext::PrintLine(TImportPlatby::PairedText(result.count));
    TToolContext::PrintLine(u"Celkem %1"_s.arg(CzechAmountText(result.hellers)));
    return ToolSuccess;
}

namespace {

// The number argument `text`, or nothing (with the usage message) when it is none.
std::optional<qint64> TakeId(const QString &text, const QString &what, QString &usage)
{
    // Zero and negative numbers are refused like non-numbers; for example, "abc" as a statement
    // gives „abc“ není číslo výpisu in usage.
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    if (!ok || id <= 0) {
        usage = u"„%1“ není číslo %2"_s.arg(text, what);
        return std::nullopt;
    }
    return id;
}

// Connects and reads the seat's cash desk; false (said) when either fails.
bool Prepare(TToolContext &context, QString &mainSet, int &pokladnaId)
{
    // Same steps and messages as in Pair: connection, then MainSet.dat, then the cash desk from
    // LocalSet.dat; a failed Connect adds no message here.
    if (!context.Connect())
        return false;
    mainSet = context.MainSetFile();
    if (mainSet.isEmpty()) {
        TToolContext::PrintError(u"Soubor MainSet.dat nelze připravit."_s);
        return false;
    }
    try {
        pokladnaId = TNastaveni().PokladnaID();
    } catch (const TDataFileFormatError &) {
        TToolContext::PrintError(u"LocalSet.dat místa je poškozen, pokladnu nelze přečíst."_s);
        return false;
    }
    return true;
}

} // namespace

int BankCommand::Unimport(TToolContext &context, QStringList arguments) const
{
    // Exactly one argument; when there are more, the second is named as unexpected.
    if (arguments.size() != 1)
        return BadUsage(arguments.isEmpty() ? u"chybí číslo výpisu"_s
                                            : u"nečekaný argument %1"_s.arg(arguments.at(1)));
    QString usage;
    const std::optional<qint64> id = TakeId(arguments.first(), u"výpisu"_s, usage);
    if (!id)
        return BadUsage(usage);
    QString mainSet;
    int pokladnaId = 0;
    // RemoveStatement needs no cash desk, but Prepare still reads it, so a damaged LocalSet.dat
    // stops unimport too.
    if (!Prepare(context, mainSet, pokladnaId))
        return ToolFailure;
    const TImportPlatby::TPairResult result = TImportPlatby(mainSet).RemoveStatement(*id);
    if (!result.ok) {
        PrintFailure(result.message, result.detail);
        return ToolFailure;
    }
    TToolContext::PrintLine(u"Výpis odstraněn, položek: %1, celkem %2"_s.arg(
        QString::number(result.count), CzechAmountText(result.hellers)));
    return ToolSuccess;
}

int BankCommand::Unpair(TToolContext &context, QStringList arguments) const
{
    QString usage;
    bool missing = false;
    const std::optional<QString> statement = TakeOption(arguments, u"--statement"_s, missing);
    if (missing)
        return BadUsage(u"--statement bez hodnoty"_s);
    // With --statement no other argument may remain; without it exactly one item number must, and
    // the unexpected argument named is the last one left.
    if (statement ? !arguments.isEmpty() : arguments.size() != 1)
        return BadUsage(arguments.isEmpty() ? u"chybí číslo položky nebo --statement"_s
                                            : u"nečekaný argument %1"_s.arg(arguments.last()));
    // The value of --statement is a statement number, otherwise the single argument is an item
    // number; each is named in the usage message accordingly.
    const std::optional<qint64> id = statement ? TakeId(*statement, u"výpisu"_s, usage)
                                               : TakeId(arguments.first(), u"položky"_s, usage);
    if (!id)
        return BadUsage(usage);
    QString mainSet;
    int pokladnaId = 0;
    if (!Prepare(context, mainSet, pokladnaId))
        return ToolFailure;
    TImportPlatby banking(mainSet);
    const TImportPlatby::TPairResult result
        = statement ? banking.UnpairStatement(*id, pokladnaId, context.OperatorId())
                    : banking.UnpairItem(*id, pokladnaId, context.OperatorId());
    if (!result.ok) {
        PrintFailure(result.message, result.detail);
        return ToolFailure;
    }
    // One line per unpaired entry as RemoveStatement's sibling reports it, then the count and sum.
    for (const QString &line : result.lines)
        TToolContext::PrintLine(u"Spárování zrušeno: "_s + line);
    TToolContext::PrintLine(u"Zrušeno: %1, celkem %2"_s.arg(QString::number(result.count),
                                                            CzechAmountText(result.hellers)));
    return ToolSuccess;
}

int BankCommand::Assign(TToolContext &context, QStringList arguments) const
{
    if (arguments.size() != 2)
        return BadUsage(arguments.size() < 2 ? u"chybí číslo položky a strávníka"_s
                                             : u"nečekaný argument %1"_s.arg(arguments.at(2)));
    QString usage;
    const std::optional<qint64> item = TakeId(arguments.at(0), u"položky"_s, usage);
    // The boarder is parsed only when the item number was valid, so usage keeps the first problem
    // found.
    const std::optional<qint64> boarder
        = item ? TakeId(arguments.at(1), u"strávníka"_s, usage) : std::nullopt;
    if (!item || !boarder)
        return BadUsage(usage);
    QString mainSet;
    int pokladnaId = 0;
    if (!Prepare(context, mainSet, pokladnaId))
        return ToolFailure;
    const TImportPlatby::TPairResult result
        = TImportPlatby(mainSet).AssignItem(*item, *boarder, pokladnaId, context.OperatorId());
    if (!result.ok) {
        PrintFailure(result.message, result.detail);
        return ToolFailure;
    }
    TToolContext::PrintLine(u"Položka %1 zapsána strávníkovi %2: %3"_s.arg(
        QString::number(*item), QString::number(*boarder), CzechAmountText(result.hellers)));
    return ToolSuccess;
}

int BankCommand::List(TToolContext &context, QStringList arguments) const
{
    const bool unpaired = TakeFlag(arguments, u"--unpaired"_s);
    if (!arguments.isEmpty())
        return BadUsage(u"nečekaný argument %1"_s.arg(arguments.first()));
    QString mainSet;
    int pokladnaId = 0;
    if (!Prepare(context, mainSet, pokladnaId))
        return ToolFailure;
    // Nothing means the read failed, which differs from an empty list; an empty list prints no
    // lines and succeeds.
    const std::optional<QList<TImportPlatby::TItem>> items = TImportPlatby(mainSet).Items(unpaired);
    if (!items) {
        TToolContext::PrintError(u"Položky výpisů nelze přečíst."_s);
        return ToolFailure;
    }
    // Indexed by item.state; a state outside 0 to 2 prints an empty text through value().
    const QStringList states = {u"importována"_s, u"spárována"_s, u"nespárována"_s};
    for (const TImportPlatby::TItem &item : *items)
        TToolContext::PrintLine(u"%1  %2  %3  %4  %5  %6  %7/%8  %9"_s.arg(
            QString::number(item.itemId), QString::number(item.statementId),
            item.vypisDatum.toString(u"yyyy-MM-dd"_s), item.datum.toString(u"yyyy-MM-dd"_s),
            CzechAmountText(item.hellers).rightJustified(12, u' '), item.symbol, item.account,
            item.bankCode,
            states.value(item.state)
                + (item.unreconciled ? u" (neodsouhlasený výpis)"_s : QString())));
    return ToolSuccess;
}

namespace {

// The options both order files take; false (with the message printed) on bad usage.
struct TOrderOptions
{
    // Starts as the canteen clock's today when the struct is made.
    QDate due = TCanteenClock::Today();
    QString constantSymbol;
    QString out;
};

// A missing value sets usage, replacing any earlier message; an absent option returns nothing and
// leaves usage untouched.
std::optional<QString> TakeText(QStringList &arguments, const QString &name, QString &usage)
{
    bool missing = false;
    std::optional<QString> text = TakeOption(arguments, name, missing);
    if (missing)
        usage = u"%1 bez hodnoty"_s.arg(name);
    return text;
}

std::optional<TBankOrders> OpenOrders(TToolContext &context)
{
    if (!context.Connect())
        return std::nullopt;
    const QString mainSet = context.MainSetFile();
    if (mainSet.isEmpty()) {
        TToolContext::PrintError(u"Soubor MainSet.dat nelze připravit."_s);
        return std::nullopt;
    }
    bool bezDotace = false;
    try {
        // Read once here and captured by value, so the orders object sees a fixed BezDotace for
        // the whole command.
        bezDotace = TNastaveni().BezDotace();
    } catch (const TDataFileFormatError &) {
        TToolContext::PrintError(u"LocalSet.dat místa je poškozen, volbu BezDotace nelze přečíst."_s);
        return std::nullopt;
    }
    // The seat's folder holds the collection copies and ChybneUcty.txt, as the program's does;
    // without a seat the folder the command runs in.
    const QString folder = context.SeatFolder().isEmpty() ? QDir::currentPath() : TProgram::Folder();
    return TBankOrders({mainSet, [bezDotace] { return bezDotace; }, folder});
}

} // namespace

int BankCommand::Orders(TToolContext &context, QStringList arguments) const
{
    if (arguments.isEmpty())
        return BadUsage(u"chybí inkaso nebo uhrada"_s);
    // takeFirst removes the file kind, so Collection and Transfer see only their options.
    const QString kind = arguments.takeFirst();
    if (kind == u"inkaso"_s)
        return Collection(context, arguments);
    if (kind == u"uhrada"_s)
        return Transfer(context, arguments);
    return BadUsage(u"neznámý soubor %1 (inkaso nebo uhrada)"_s.arg(kind));
}

int BankCommand::Collection(TToolContext &context, QStringList arguments) const
{
    QString usage;
    // due is empty after a bad date; the check below refuses it even when usage holds no message.
    const std::optional<QDate> due = TakeDate(arguments, u"--due"_s, TCanteenClock::Today(), usage);
    const std::optional<QString> ks = TakeText(arguments, u"--ks"_s, usage);
    const std::optional<QString> out = TakeText(arguments, u"--out"_s, usage);
    const bool replace = TakeFlag(arguments, u"--replace"_s);
    // An unexpected argument is reported only when no option problem was found first.
    if (usage.isEmpty() && !arguments.isEmpty())
        usage = u"nečekaný argument %1"_s.arg(arguments.first());
    if (!usage.isEmpty() || !due)
        return BadUsage(usage);
    const std::optional<TBankOrders> orders = OpenOrders(context);
    if (!orders)
        return ToolFailure;
    const QDateTime now = TCanteenClock::Now();
    // The constant symbol defaults to 0308; a non-empty refusal means nothing may be written.
    const TExportPlateb::TFile file = orders->Collection(ks.value_or(u"0308"_s), *due, now);
    if (!file.refusal.isEmpty()) {
        TToolContext::PrintError(file.refusal);
        return ToolFailure;
    }
    // Pending lines are notices on standard error; they do not make the command fail.
    for (const QString &line : file.pending)
        TToolContext::PrintError(line);
    const QString target = out.value_or(file.proposedName);
    // The existing target is checked before the copy and the batch, so a refusal leaves nothing
    // written.
    if (!replace && QFileInfo::exists(target)) {
        TToolContext::PrintError(TBankOrders::ExistingFileRefusal(target));
        return ToolFailure;
    }
    QString copy;
    // The backup copy is saved before the batch; when it fails, no batch and no order file are
    // written.
    if (const QString error = orders->SaveCollectionCopy(file, now, &copy); !error.isEmpty()) {
        TToolContext::PrintError(error);
        return ToolFailure;
    }
    // WriteBatch stores the batch with its rows and writes the order file to target; replace lets
    // it overwrite an existing file.
    if (const QString error = orders->WriteBatch(TBankOrders::Inkaso, file, *due, target, replace,
                                                 context.OperatorId());
        !error.isEmpty()) {
        TToolContext::PrintError(error);
        return ToolFailure;
    }
    TToolContext::PrintLine(u"Soubor inkasa uložen: %1 (záloha %2)"_s.arg(target, copy));
    TToolContext::PrintLine(u"Příkazů: %1, celkem %2"_s.arg(QString::number(file.count),
                                                            CzechAmountText(file.totalHellers)));
    return ToolSuccess;
}

int BankCommand::Transfer(TToolContext &context, QStringList arguments) const
{
    QString usage;
    const std::optional<QDate> asOf =
        TakeDate(arguments, u"--as-of"_s, TCanteenClock::Today(), usage);
    const std::optional<QDate> due = TakeDate(arguments, u"--due"_s, TCanteenClock::Today(), usage);
    const std::optional<QString> ks = TakeText(arguments, u"--ks"_s, usage);
    const std::optional<QString> message = TakeText(arguments, u"--message"_s, usage);
    const std::optional<QString> account = TakeText(arguments, u"--account"_s, usage);
    const std::optional<QString> bankCode = TakeText(arguments, u"--bank-code"_s, usage);
    const std::optional<QString> name = TakeText(arguments, u"--name"_s, usage);
    const std::optional<QString> out = TakeText(arguments, u"--out"_s, usage);
    const bool yes = TakeFlag(arguments, u"--yes"_s);
    const bool replace = TakeFlag(arguments, u"--replace"_s);
    if (usage.isEmpty() && !arguments.isEmpty())
        usage = u"nečekaný argument %1"_s.arg(arguments.first());
    if (!usage.isEmpty() || !asOf || !due)
        return BadUsage(usage);
    const std::optional<TBankOrders> orders = OpenOrders(context);
    if (!orders)
        return ToolFailure;
    // No canteen data means failure; no message is printed here.
    const std::optional<TExportPlateb::TCanteen> canteen = orders->Canteen();
    if (!canteen)
        return ToolFailure;
    TExportPlateb::TTransferInput input;
    // Name, bank code and account each fall back separately to the database's value when their
    // option is not given.
    input.canteen = {name.value_or(canteen->name), bankCode.value_or(canteen->bankCode),
                     account.value_or(canteen->account)};
    // Constant symbol and message are empty when not given.
    input.constantSymbol = ks.value_or(QString());
    input.message = message.value_or(QString());
    input.due = *due;
    input.now = TCanteenClock::Now();
    const TExportPlateb::TFile file = orders->Transfer(input, *asOf);
    if (!file.refusal.isEmpty()) {
        TToolContext::PrintError(file.refusal);
        return ToolFailure;
    }
    for (const QString &line : file.pending)
        TToolContext::PrintError(line);
    // The total is printed before the problems and before the --yes decision, so a dry run shows
    // it too.
    TToolContext::PrintLine(u"Úhrady celkem : %1"_s.arg(CzechAmountText(file.totalHellers)));
    for (const QString &problem : file.problems)
        TToolContext::PrintError(problem);
    if (!yes) {
        TToolContext::PrintLine(u"Bez --yes se nic nezapisuje."_s);
        // A dry run still ends with status 1 when bad accounts were found, without writing
        // anything.
        return file.problems.isEmpty() ? ToolSuccess : ToolFailure;
    }
    const QString target = out.value_or(file.proposedName);
    // With problems and --yes no transfer file is written; an error from SettleProblems is printed
    // before the closing message, and the status is 1 either way.
    if (!file.problems.isEmpty()) {
        if (const QString error = orders->SettleProblems(file, target); !error.isEmpty())
            TToolContext::PrintError(error);
        TToolContext::PrintError(u"Chybné účty uloženy do %1; soubor úhrad nebyl vytvořen."_s.arg(
            orders->ProblemFilePath()));
        return ToolFailure;
    }
    if (const QString error = orders->WriteBatch(TBankOrders::Uhrada, file, *due, target, replace,
                                                 context.OperatorId());
        !error.isEmpty()) {
        TToolContext::PrintError(error);
        return ToolFailure;
    }
    TToolContext::PrintLine(u"Soubor úhrad uložen: %1"_s.arg(target));
    TToolContext::PrintLine(u"Úhrad: %1, celkem %2"_s.arg(QString::number(file.count),
                                                          CzechAmountText(file.totalHellers)));
    return ToolSuccess;
}

int BankCommand::Batches(TToolContext &context, QStringList arguments) const
{
    QString usage;
    const std::optional<QString> cancel = TakeText(arguments, u"--cancel"_s, usage);
    if (usage.isEmpty() && !arguments.isEmpty())
        usage = u"nečekaný argument %1"_s.arg(arguments.first());
    bool ok = true;
    // ok stays true and davkaId 0 when no --cancel was given, so a plain listing passes the check
    // below.
    const int davkaId = cancel ? cancel->toInt(&ok) : 0;
    // A value that is not a number, or not above zero, is refused only when no earlier usage
    // message exists.
    if (usage.isEmpty() && (!ok || (cancel && davkaId <= 0)))
        usage = u"--cancel: „%1“ není číslo dávky"_s.arg(*cancel);
    if (!usage.isEmpty())
        return BadUsage(usage);
    const std::optional<TBankOrders> orders = OpenOrders(context);
    if (!orders)
        return ToolFailure;
    if (cancel) {
        // An empty text means the batch was cancelled.
        if (const QString error = orders->CancelBatch(davkaId); !error.isEmpty()) {
            TToolContext::PrintError(error);
            return ToolFailure;
        }
        TToolContext::PrintLine(u"Dávka %1 zrušena."_s.arg(davkaId));
        return ToolSuccess;
    }
    const std::optional<QList<TBankOrders::TBatch>> batches = orders->Batches();
    // A failed read ends with status 1; no message is printed here.
    if (!batches)
        return ToolFailure;
    // Indexed by batch.stav; a state outside 0 to 2 prints an empty text through value().
    const QStringList states = {u"čeká na spárování"_s, u"spárována"_s, u"zrušena"_s};
    for (const TBankOrders::TBatch &batch : *batches)
        TToolContext::PrintLine(u"%1  %2  %3  %4  %5  %6  %7"_s.arg(
            QString::number(batch.davkaId),
            batch.typ == TBankOrders::Inkaso ? u"inkaso"_s : u"úhrada"_s,
            batch.datum.toString(u"yyyy-MM-dd"_s), QString::number(batch.count),
            CzechAmountText(batch.hellers), states.value(batch.stav), batch.soubor));
    return ToolSuccess;
}

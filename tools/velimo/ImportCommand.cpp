/*
 * Implements the import command, which dispatches on its first word to the boarders, bank-data,
 * tvk-list, dbf or vis import, hands the parsed data to an import class and reports its result.
 * Every path parses and checks all options first and returns BadUsage before connecting. It then
 * reads the file or folder, and only then connects and writes. Refusals found while parsing the
 * list formats end through Finish before any connection is made. Progress goes through the
 * context's TGlobalStatus and is reset after each write. The dbf import (unless dry-run) and the
 * vis import ask the context for a backup before writing.
 */
#include "ImportCommand.h"

#include "base/TCanteenClock.h"
#include "TToolContext.h"
#include "ToolArguments.h"
#include "app/TNastaveni.h"
#include "base/SetIni.h"
#include "base/TDataFile.h"
#include "base/TGlobalStatus.h"
#include "import/TBankDataImport.h"
#include "import/TBoarderImport.h"
#include "import/TNumberedListImport.h"
#include "import/TSezStravImport.h"
#include "import/TSeznamImport.h"
#include "import/TTvkImport.h"
#include "import/TVisImport.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// The seat's cash desk (LocalSet.dat), for payments an import makes in cash; 0 when unset.
int SeatDesk()
{
    // A malformed settings file is treated like an unset one, so the import still runs with desk 0
    // instead of stopping.
    try {
        return TNastaveni().PokladnaID();
    } catch (const TDataFileFormatError &) {
        return 0;
    }
}

} // namespace

namespace {

// The ASCII keys of the join and update fields, numbered as the window's lists.
const QStringList &UpdateKeys()
{
    // Order matters: a key's position indexes the settings' join and update arrays, and Keys
    // accepts only positions below a given count, so the keys allowed for a smaller count come
    // first.
    static const QStringList keys{u"jmeno"_s,   u"prijmeni"_s, u"vs"_s,       u"cislo-cipu"_s,
                                  u"kod-cipu"_s, u"kategorie"_s, u"skupina"_s, u"trida"_s,
                                  u"zpusob-platby"_s, u"ev-cislo"_s, u"zustatek"_s, u"ulice"_s,
                                  u"psc"_s, u"mesto"_s, u"telefon"_s, u"cislo-uctu"_s,
                                  u"predcisli"_s, u"specificky-symbol"_s};
    return keys;
}

// The keys of a comma list as list positions below `count`; nothing when a key is unknown.
std::optional<QList<int>> Keys(const QString &list, int count, QString &unknown)
{
    // Keys are trimmed and lowercased, and empty items between commas are skipped; e.g. "VS,
    // jmeno" gives positions 2 and 0. A list with no keys gives an empty list of positions, not
    // nothing.
    QList<int> positions;
    for (const QString &key : list.split(u',', Qt::SkipEmptyParts)) {
        const int position = int(UpdateKeys().indexOf(key.trimmed().toLower()));
        // A known key at or beyond count is reported as unknown, just like a misspelt one.
        if (position < 0 || position >= count) {
            unknown = key;
            return std::nullopt;
        }
        positions.append(position);
    }
    return positions;
}

// A month as 2026-03 or 3.2026; nothing when it is none.
std::optional<QDate> ParseMonth(const QString &text)
{
    // Each format is tried in turn on the trimmed text, and the date is the first of the month;
    // e.g. "3.2026" fails yyyy-MM but matches M.yyyy as 1 March 2026.
    for (const QString &format : {u"yyyy-MM"_s, u"M.yyyy"_s, u"MM.yyyy"_s}) {
        const QDate month = QDate::fromString(text.trimmed(), format);
        if (month.isValid())
            return month;
    }
    return std::nullopt;
}

void PrintLines(const QStringList &lines)
{
    for (const QString &line : lines)
        TToolContext::PrintLine(line);
}

// The file's bytes; nothing, with the message printed, when it cannot be read.
std::optional<QByteArray> ReadFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        TToolContext::PrintError(u"Soubor %1 nelze otevřít."_s.arg(fileName));
        return std::nullopt;
    }
    return file.readAll();
}

// The one argument left, the file or folder, when only that is left.
std::optional<QString> OnlyArgument(const QStringList &arguments)
{
    // A leftover starting with -- is an option the caller did not take, so it is refused rather
    // than read as a path.
    if (arguments.size() != 1 || arguments.first().startsWith(u"--"_s))
        return std::nullopt;
    return arguments.first();
}

// A list import's end: refusals and the failure on standard error (exit 1), otherwise the
// summary on standard output.
int Finish(const TListImportResult &result, bool dryRun)
{
    // A result that is not done prints its summary as errors; keysRefused adds the hint about
    // --skip-bad.
    if (!result.done) {
        for (const QString &line : result.Summary())
            TToolContext::PrintError(line);
        if (result.keysRefused)
            TToolContext::PrintError(u"Vynechte je volbou --skip-bad."_s);
        return ToolFailure;
    }
    // The dry-run line comes before the summary. The seznam path always passes false here, because
    // its dry run ends earlier with totals.
    if (dryRun)
        TToolContext::PrintLine(u"Nanečisto, nic nebylo zapsáno."_s);
    PrintLines(result.Summary());
    return ToolSuccess;
}

TListImportResult::TProgress Progress(TGlobalStatus &status, const QString &title)
{
    // The title is copied into the callback but status is held by reference, so the callback must
    // not outlive the context's status object.
    return [&status, title](int done, int total) {
        status.SetStatus(u"%1 %2 / %3"_s.arg(title).arg(done).arg(total));
        status.SetProgressOf(done, total);
    };
}

} // namespace

QString ImportCommand::Summary() const
{
    return u"import strávníků ze souborů a seznamů, bankovních spojení a převod z tabulek .dbf "
           "předchozího programu"_s;
}

QString ImportCommand::Help() const
{
    return u"Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] import boarders SOUBOR\n"
           "            [--format delimited|chips] [--separator ZNAK] [--columns N,N,…|--saved]\n"
           "            [--from DATUM] [--join POLE,… --update POLE,… [--add-unmatched]]\n"
           "            [--add-missing] [--allow-duplicate-vs] [--skip-bad] [--dry-run]\n"
           "\n"
           "Načte soubor, vypíše náhled importu na standardní výstup a zapíše strávníky v jedné\n"
           "transakci (celý soubor, nebo nic). Chybné řádky a průběh jdou na chybový výstup;\n"
           "soubor s chybným řádkem se nezapíše. --dry-run jen vypíše náhled.\n"
           "\n"
           "--format: chips, když první řádek začíná INF01, jinak delimited.\n"
           "--columns: čísla sloupců souboru (od 1, 0 = pole v souboru není) pro pole Jméno,\n"
           "Příjmení, Var. symbol, Číslo čipu, Kód čipu, Kategorie, Skupina, Třída, Způsob platby,\n"
           "Ev. číslo, Zůstatek, Datum narození, Ulice, PSČ, Město, Telefon, Př. účtu, Č. účtu,\n"
           "Specifický symbol, Výdejna. --saved vezme uložené nastavení místa (Set.ini [Admin]).\n"
           "Bez --saved se text kategorie, skupiny, třídy, způsobu platby a výdejny přiřadí\n"
           "položce číselníku se stejným textem; text bez položky je chyba, s --add-missing se\n"
           "způsob platby a výdejna do číselníku přidají.\n"
           "--from: začátek platnosti a datum plateb (první den příštího měsíce).\n"
           "--join/--update: aktualizační import; strávníci se hledají podle polí --join, mění\n"
           "se pole --update, nenalezení se s --add-unmatched přidají. Pole: jmeno, prijmeni, vs,\n"
           "cislo-cipu, kod-cipu, kategorie, skupina, trida, zpusob-platby, ev-cislo (spojovací\n"
           "i aktualizační), zustatek, ulice, psc, mesto, telefon, cislo-uctu, predcisli,\n"
           "specificky-symbol (jen aktualizační).\n"
           "--allow-duplicate-vs: zapíše i řádky s variabilním symbolem jiného strávníka.\n"
           "Řádek aktualizačního importu, jehož spojovací pole je prázdné nebo je v souboru\n"
           "vícekrát, import odmítne (nikdy nespojí dva lidi); --skip-bad takové řádky vynechá.\n"
           "\n"
           "Končí kódem 0 po zápisu, 1 při odmítnutí nebo chybě (nic není zapsáno), 2 při chybném\n"
           "použití.\n"
           "\n"
           "Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] import boarders SOUBOR\n"
           "            --format seznam|tarmo|strednik [--skip-bad] [--dry-run]\n"
           "\n"
           "Seznamy strávníků ze servisní stránky nastavení. seznam: tiskový seznam s pevnými\n"
           "sloupci v kódování CP852 (řádky tabulky začínají \"|\"): skupina, kategorie, třída,\n"
           "pořadové číslo čipu, příjmení, jméno, variabilní symbol a částka; chybějící položky\n"
           "číselníků se přidají, nenulová částka se zapíše jako platba s dnešním datem, platnost\n"
           "od 1.1.2005. S --dry-run vypíše jen součet částek, počet řádků souboru a počet\n"
           "převzatých řádků a nic nezapíše. tarmo: řádky příjmení, jméno a číslo oddělené\n"
           "tabulátorem, platnost od 1.9.2005. strednik: řádky číslo;příjmení;jméno;-;skupina,\n"
           "platnost od 1.10.2005. Číslo je osobní číslo i variabilní symbol. Vše se zapíše v jedné\n"
           "transakci; --dry-run (tarmo, strednik) vše zkusí a nic nezapíše. Řádek bez variabilního\n"
           "symbolu (seznam) nebo čísla (tarmo, strednik), nebo s hodnotou, kterou má i jiný\n"
           "řádek, import odmítne; --skip-bad takové řádky vynechá a vypíše.\n"
           "\n"
           "Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] import bank-data SOUBOR [--dry-run]\n"
           "\n"
           "Bankovní spojení a kódy čipů strávníků podle variabilního symbolu z tiskového seznamu\n"
           "s pevnými sloupci (CP852): účet/kód banky/specifický symbol a desítkové číslo čipu.\n"
           "Prázdné pole nic nemění. Nenalezené variabilní symboly se vypíší. Vše v jedné\n"
           "transakci; --dry-run vše zkusí a nic nezapíše.\n"
           "\n"
           "Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] import tvk-list SLOŽKA [--skip-bad]\n"
           "            [--dry-run]\n"
           "\n"
           "Seznam strávníků předchozího programu (tabulka sezstrav.dbf ve SLOŽCE, CP852):\n"
           "strávník s osobním číslem jako číslem osoby, platnost od 1.1.2005, kategorie, třída,\n"
           "čip a variabilní symbol. Osobní číslo, které už v evidenci je, se vynechá a vypíše.\n"
           "Záznam bez osobního čísla nebo s číslem jiného záznamu import odmítne; --skip-bad jej\n"
           "vynechá. Vše v jedné transakci; --dry-run vše zkusí a nic nezapíše.\n"
           "\n"
           "Tyto importy končí kódem 0 po zápisu, 1 při chybném řádku nebo chybě (nic není\n"
           "zapsáno; řádky na chybový výstup), 2 při chybném použití.\n"
           "\n"
           "Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] import dbf SLOŽKA --from MĚSÍC --to MĚSÍC\n"
           "            [--valid-from DATUM] [--boarders] [--payments] [--chips]\n"
           "            [--prepare --yes] [--codepage cp852|cp1250] [--dry-run] [--no-backup]\n"
           "\n"
           "Převede data předchozího programu z tabulek .dbf ve SLOŽCE (SezStrav, UStrav, Prihl,\n"
           "IdNum, PDenik; velikost písmen v názvech nerozhoduje). Kroky v tomto pořadí:\n"
           "--prepare vyprázdní tabulky strávníků, čipů, číselníků, objednávek a plateb (jen s --yes,\n"
           "nelze vrátit), --boarders strávníky s čipy, objednávkami a převodem zůstatku,\n"
           "--payments platební deník, --chips neobsazené čipy. Bez volby kroku (ani --prepare)\n"
           "proběhnou tři importy. Každý krok se zapíše v jedné transakci, celý nebo vůbec.\n"
           "--from/--to: první a poslední měsíc (2026-03 nebo 3.2026); --valid-from: začátek\n"
           "platnosti (výchozí první den měsíce --from). --codepage: kódování textů, když je\n"
           "hlavička tabulek neuvádí správně (výchozí podle hlavičky, jinak cp852).\n"
           "--dry-run: vše načte a zkontroluje, vypíše souhrn a nic nezapíše. Jinak před prvním\n"
           "krokem databázi zazálohuje do složky záloh místa; nezdaří-li se záloha, neprovede nic\n"
           "(--no-backup zálohu vynechá a zapíše to do protokolu).\n"
           "Souhrn každého kroku jde na standardní výstup, průběh na chybový výstup. Končí kódem 0,\n"
           "1 (nic z chybného kroku není zapsáno; předchozí kroky zůstávají), 2 při chybném použití.\n"
           "\n"
           "Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] import vis ZDROJ templates|orders|menu\n"
           "            --join cis,vs,ev [--from DATUM --to DATUM] [--yes] [--no-backup]\n"
           "\n"
           "Import z databáze jiného stravovacího systému přes datový zdroj ODBC ZDROJ (jen čtení):\n"
           "templates šablony (nahradí všechny šablony strávníků), orders objednávky dnů --from až\n"
           "--to (nahradí objednávky těchto dnů), menu jídelníček těchto dnů (nahradí jej v tabulce\n"
           "jidlo). Druhy šablon se přiřadí chodům podle spojení uložených na místě (Set.ini [Admin]\n"
           "SablImpSpoj, jak je nastaví stránka VIS okna Importy); bez nich se import odmítne.\n"
           "--join: spojovací pole strávníka (cis osobní číslo, vs variabilní symbol, ev ev. číslo).\n"
           "Každý import nahrazuje data, proto se provede jen s --yes; zapíše se v jedné transakci.\n"
           "Před ním databázi zazálohuje do složky záloh místa; nezdaří-li se záloha, neprovede\n"
           "nic (--no-backup zálohu vynechá a zapíše to do protokolu).\n"
           "Končí kódem 0, 1 (nic není zapsáno) nebo 2 při chybném použití.\n"_s;
}

int ImportCommand::Run(TToolContext &context, QStringList arguments)
{
    // The sub-imports get the list without their keyword; any other first word must be boarders.
    if (!arguments.isEmpty() && arguments.first() == u"dbf"_s)
        return Dbf(context, arguments.mid(1));
    if (!arguments.isEmpty() && arguments.first() == u"vis"_s)
        return Vis(context, arguments.mid(1));
    if (!arguments.isEmpty() && arguments.first() == u"bank-data"_s)
        return BankData(context, arguments.mid(1));
    if (!arguments.isEmpty() && arguments.first() == u"tvk-list"_s)
        return TvkList(context, arguments.mid(1));
    if (arguments.isEmpty() || arguments.first() != u"boarders"_s)
        return BadUsage(u"chybí boarders, bank-data, dbf, tvk-list nebo vis"_s);
    arguments.removeFirst();
    bool missing = false;
    const std::optional<QString> format = TakeOption(arguments, u"--format"_s, missing);
    // The index check below relies on seznam, tarmo and strednik standing from position 2 on. The
    // first two formats are handled by this function's own file parsing.
    static const QStringList formats{u"delimited"_s, u"chips"_s, u"seznam"_s, u"tarmo"_s,
                                     u"strednik"_s};
    if (missing || (format && !formats.contains(*format)))
        return BadUsage(u"--format je delimited, chips, seznam, tarmo nebo strednik"_s);
    // These two flags are taken before the list formats branch, so they apply to every format.
    // Other options stay in the list, and ListFile rejects them.
    const bool dryRun = TakeFlag(arguments, u"--dry-run"_s);
    const bool skipBad = TakeFlag(arguments, u"--skip-bad"_s);
    if (format && formats.indexOf(*format) >= 2)
        return ListFile(context, *format, arguments, dryRun, skipBad);
    // The file is the one argument that is not an option.
    QString fileName;
    // Takes the first word that is neither an option nor an option's value. A plain word counts
    // when it is first, or when it follows a --name=value option or one of the flags that take no
    // value. E.g. in "--separator ; data.csv" the ";" follows --separator and is skipped, so
    // data.csv is the file.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (!arguments.at(i).startsWith(u"--"_s)
            && (i == 0 || !arguments.at(i - 1).startsWith(u"--"_s)
                || arguments.at(i - 1).contains(u'=') || arguments.at(i - 1) == u"--saved"_s
                || arguments.at(i - 1) == u"--add-unmatched"_s
                || arguments.at(i - 1) == u"--add-missing"_s
                || arguments.at(i - 1) == u"--allow-duplicate-vs"_s)) {
            fileName = arguments.takeAt(i);
            break;
        }
    }
    if (fileName.isEmpty())
        return BadUsage(u"chybí SOUBOR"_s);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        TToolContext::PrintError(u"Soubor %1 nelze otevřít."_s.arg(fileName));
        return ToolFailure;
    }
    const QByteArray bytes = file.readAll();
    // Without --format the content decides: bytes starting with INF01 make a chip file.
    const bool chips = format ? *format == u"chips"_s : bytes.startsWith("INF01");
    if (chips) {
        // A chip file takes no further option; --skip-bad is named first, otherwise the first
        // leftover argument.
        if (!arguments.isEmpty() || skipBad)
            return BadUsage(u"soubor čipů nemá volbu %1"_s.arg(
                skipBad ? u"--skip-bad"_s : arguments.first()));
        return ChipFile(context, bytes, dryRun);
    }
    return Delimited(context, bytes, arguments, dryRun, skipBad);
}

// Options are taken out in a fixed order, so anything left at the end is an unexpected argument.
// The database work starts only after all of them are valid.
int ImportCommand::Delimited(TToolContext &context, const QByteArray &bytes,
                             QStringList arguments, bool dryRun, bool skipBad) const
{
    bool missing = false;
    TDelimitedImport::TOptions options;
    const std::optional<QString> separator = TakeOption(arguments, u"--separator"_s, missing);
    if (missing)
        return BadUsage(u"--separator bez znaku"_s);
    // Only the first character of the separator text is used, so "--separator ;;" means ";".
    if (separator)
        options.separator = separator->left(1);
    const bool saved = TakeFlag(arguments, u"--saved"_s);
    const std::optional<QString> columns = TakeOption(arguments, u"--columns"_s, missing);
    // Exactly one of --columns and --saved must be given.
    if (missing || (saved && columns) || (!saved && !columns))
        return BadUsage(u"zadejte --columns N,N,… nebo --saved"_s);
    const std::optional<QString> fromText = TakeOption(arguments, u"--from"_s, missing);
    std::optional<QDate> from = fromText ? ParseTypedDate(*fromText) : std::nullopt;
    if (missing || (fromText && !from))
        return BadUsage(u"chybné datum --from (zadejte 2026-03-01 nebo 1.3.2026)"_s);
    const std::optional<QString> join = TakeOption(arguments, u"--join"_s, missing);
    // --update is not read when --join already lacked its value, so the error reported concerns
    // the first fault.
    const std::optional<QString> update = missing ? std::nullopt
                                                  : TakeOption(arguments, u"--update"_s, missing);
    // Both or neither: a join without an update, or an update without a join, is a usage error.
    if (missing || bool(join) != bool(update))
        return BadUsage(u"--join a --update patří k sobě"_s);
    TBoarderImport::TSettings settings;
    settings.deskId = SeatDesk();
    // settings.incremental is true exactly when no --join was given.
    settings.incremental = !join;
    settings.addUnmatched = TakeFlag(arguments, u"--add-unmatched"_s);
    const bool addMissing = TakeFlag(arguments, u"--add-missing"_s);
    settings.allowDuplicateVs = TakeFlag(arguments, u"--allow-duplicate-vs"_s);
    settings.skipBadKeys = skipBad;
    if (!arguments.isEmpty())
        return BadUsage(u"nečekaný argument %1"_s.arg(arguments.first()));
    if (join) {
        QString unknown;
        // Join keys must lie below kJoinCount and update keys below kUpdateCount. Updates are
        // checked only when the joins passed, so unknown names the first bad key.
        const std::optional<QList<int>> joins = Keys(*join, TBoarderImport::kJoinCount, unknown);
        const std::optional<QList<int>> updates
            = joins ? Keys(*update, TBoarderImport::kUpdateCount, unknown) : std::nullopt;
        if (!joins || !updates)
            return BadUsage(u"neznámé pole %1 (viz velimo import --help)"_s.arg(unknown));
        for (const int position : *joins)
            settings.join[position] = true;
        for (const int position : *updates)
            settings.update[position] = true;
    }
    const QDate today = TCanteenClock::Today();
    // The default start is the first day of next month: on 17.3.2026 it is 1.4.2026, and in
    // December addMonths rolls into January of the next year.
    settings.from = from.value_or(QDate(today.year(), today.month(), 1).addMonths(1));

    if (!context.Connect())
        return ToolFailure;
    const QString mainSet = context.MainSetFile();
    if (mainSet.isEmpty()) {
        TToolContext::PrintError(u"Soubor MainSet.dat nelze připravit."_s);
        return ToolFailure;
    }
    // With --saved the column list comes from the seat's Set.ini [Admin] entry, otherwise from
    // --columns; both are split on commas.
    options.columns = TDelimitedImport::Columns(
        (saved ? ReadSetIniString(u"Admin"_s, TImportMapping::ColumnsKey()) : *columns).split(u','));
    const TDelimitedImport::TResult parsed = TDelimitedImport::Parse(bytes, options);
    // Any refused row stops the whole import before the code lists are loaded.
    if (!parsed.refusals.isEmpty()) {
        for (const TImportRefusal &refusal : parsed.refusals)
            TToolContext::PrintError(refusal.Message());
        TToolContext::PrintError(u"Soubor obsahuje chybné řádky, nic nebylo zapsáno."_s);
        return ToolFailure;
    }
    TImportMapping mapping;
    if (!TBoarderImport::LoadCodeLists(mapping)) {
        TToolContext::PrintError(u"Číselníky nelze načíst, nic nebylo zapsáno."_s);
        return ToolFailure;
    }
    QStringList unmapped;
    // Every code list receives the file's texts, but only lists whose field is in the file are
    // matched against list items.
    for (int list = 0; list < kCodeListCount; ++list) {
        const TCodeList code = static_cast<TCodeList>(list);
        const bool inFile = parsed.gridFields.contains(TDelimitedImport::FieldOf(code));
        mapping.SetFileTexts(code, parsed.codeTexts[list], inFile);
        if (!inFile)
            continue;
        // With --saved, --add-missing is ignored, and each text the saved mapping does not know is
        // reported.
        if (saved) {
            // The saved mapping by text: a text it does not know is not imported under a guess.
            for (const QString &text : mapping.LoadIds(
                     code, ReadSetIniString(u"Admin"_s, TImportMapping::SettingsKey(code))))
                unmapped.append(u"%1 \"%2\" nemá v uloženém přiřazení položku."_s.arg(
                    TDelimitedImport::Heading(TDelimitedImport::FieldOf(code)), text));
            continue;
        }
        // --add-missing switches only the lists that CanAdd allows; the other lists must still
        // match every text.
        if (addMissing && TImportMapping::CanAdd(code))
            mapping.Map(code).mode = TImportMapping::AddToList;
        for (const QString &text : mapping.MapByText(code)) {
            // Blank texts left unmatched are ignored and do not block the import.
            if (!text.trimmed().isEmpty())
                unmapped.append(u"%1 \"%2\" nemá položku v číselníku."_s.arg(
                    TDelimitedImport::Heading(TDelimitedImport::FieldOf(code)), text));
        }
    }
    if (!unmapped.isEmpty()) {
        for (const QString &text : std::as_const(unmapped))
            TToolContext::PrintError(text);
        TToolContext::PrintError(u"Import odmítnut, nic nebylo zapsáno."_s);
        return ToolFailure;
    }
    const TBoarderImport writer(mainSet);
    // The plan is built and its preview printed even when it is refused, so the user sees what
    // would have been written.
    const TBoarderImport::TPlan plan = writer.Plan(parsed, mapping, settings);
    PrintLines(plan.Preview());
    if (!plan.refusal.isEmpty()) {
        // Key refusals are listed only without --skip-bad; with it they are rows to skip, not
        // reasons shown for the refusal.
        const bool keys = !plan.keyRefusals.isEmpty() && !settings.skipBadKeys;
        if (keys) {
            for (const TImportRefusal &refusal : plan.keyRefusals)
                TToolContext::PrintError(refusal.Message());
        }
        TToolContext::PrintError(plan.refusal);
        if (keys)
            TToolContext::PrintError(u"Vynechte je volbou --skip-bad."_s);
        return ToolFailure;
    }
    // Any error the context counted so far also blocks the write, even when the plan itself was
    // accepted.
    if (context.ErrorCount() > 0)
        return ToolFailure;
    if (dryRun)
        return ToolSuccess;
    TGlobalStatus &status = context.Status();
    const TBoarderImport::TResult result
        = writer.Write(plan, [&status](int done, int total) {
              status.SetStatus(u"Import %1 / %2"_s.arg(done).arg(total));
              status.SetProgressOf(done, total);
          });
    // Progress and status are reset whether or not the write succeeded.
    status.SetProgress(-1);
    status.ClearStatus();
    if (!result.done) {
        TToolContext::PrintError(result.message);
        return ToolFailure;
    }
    TToolContext::PrintLine(u"Zapsáno: přidáno strávníků %1, změněno %2, plateb %3."_s
                                .arg(result.added)
                                .arg(result.updated)
                                .arg(result.payments));
    // Prices are prepared only after a successful write. If this step fails, the import stays
    // written and the exit is still 1, with a hint to run velimo prices.
    if (!writer.PrepareChangedPrices(result, settings.from)) {
        TToolContext::PrintError(u"Import je zapsán, ale rozpis cen strávníků se změněnou "
                                 "kategorií se nezdařil; spusťte velimo prices."_s);
        return ToolFailure;
    }
    return ToolSuccess;
}

// The file is checked before connecting. The chip ids are checked against the database only when
// the file itself passed, and refusals from both checks are reported together.
int ImportCommand::ChipFile(TToolContext &context, const QByteArray &bytes, bool dryRun) const
{
    const QStringList lines = TChipBoarderFile::Lines(bytes);
    TChipBoarderFile::TCheck check = TChipBoarderFile::Check(lines, int(lines.size()), bytes.size());
    if (!context.Connect())
        return ToolFailure;
    if (check.Passed())
        TBoarderImport::CheckChipFileIds(check);
    if (!check.Passed()) {
        for (const TImportRefusal &refusal : std::as_const(check.refusals))
            TToolContext::PrintError(refusal.Message());
        TToolContext::PrintError(u"Nalezeny chyby v souboru importu, počet chybných řádků: %1. "
                                 "Nic nebylo zapsáno."_s.arg(check.errorLines.size()));
        return ToolFailure;
    }
    for (const TChipBoarderFile::TBoarder &boarder : std::as_const(check.boarders))
        TToolContext::PrintLine(u"řádek %1: %2 %3, čip %4, kategorie %5, způsob platby %6, od %7"_s
                                    .arg(boarder.line + 1)
                                    .arg(boarder.surname, boarder.firstName, boarder.code)
                                    .arg(boarder.categoryId)
                                    .arg(boarder.methodId)
                                    .arg(boarder.from.toString(u"d.M.yyyy"_s)));
    if (dryRun)
        return ToolSuccess;
    TGlobalStatus &status = context.Status();
    const TBoarderImport::TChipFileResult result = TBoarderImport::WriteChipFile(
        check, [&status](int done, int total) { status.SetProgressOf(done, total); });
    status.SetProgress(-1);
    if (!result.done) {
        TToolContext::PrintError(result.message);
        return ToolFailure;
    }
    // Rows whose chip was already in the database are skipped by the write rather than refused;
    // they are listed as errors, but the command still succeeds.
    for (const int line : result.skippedLines)
        TToolContext::PrintError(u"Řádek %1: čip byl již zařazen v databázi, řádek vynechán."_s.arg(line + 1));
    TToolContext::PrintLine(u"Import ukončen. Importováno řádků: %1, chybných řádků (čip byl již "
                            "zařazen v databázi): %2."_s
                                .arg(result.imported)
                                .arg(result.skippedLines.size()));
    return ToolSuccess;
}

int ImportCommand::ListFile(TToolContext &context, const QString &format,
                            const QStringList &arguments, bool dryRun, bool skipBad) const
{
    // Only the file name may remain, because these formats take no options beyond --dry-run and
    // --skip-bad.
    const std::optional<QString> fileName = OnlyArgument(arguments);
    if (!fileName) {
        const auto option = std::find_if(arguments.cbegin(), arguments.cend(), [](const QString &a) {
            return a.startsWith(u"--"_s);
        });
        // Message order: nothing left, then the first leftover option with the format named, then
        // the last extra argument.
        return BadUsage(arguments.isEmpty()        ? u"chybí SOUBOR"_s
                        : option != arguments.cend() ? u"formát %1 nemá volbu %2"_s.arg(format, *option)
                                                     : u"nečekaný argument %1"_s.arg(arguments.last()));
    }
    const std::optional<QByteArray> bytes = ReadFile(*fileName);
    if (!bytes)
        return ToolFailure;
    if (format == u"seznam"_s) {
        // For seznam, --dry-run only computes totals and never connects; any refused row makes the
        // exit 1.
        if (dryRun) {
            // The list's totals, to be checked against the paper list before the import.
            const TSeznamImport::TTotals totals = TSeznamImport::Totals(*bytes);
            for (const TImportRefusal &refusal : totals.refusals)
                TToolContext::PrintError(refusal.Message());
            TToolContext::PrintLine(totals.Text());
            return totals.refusals.isEmpty() ? ToolSuccess : ToolFailure;
        }
        const TSeznamImport::TParsed parsed = TSeznamImport::Parse(*bytes);
        TSeznamImport import;
        import.SetSkipBadKeys(skipBad);
        // Parse refusals, or bad keys without --skip-bad, are reported from Write called with
        // default settings before any connection.
        if (!parsed.refusals.isEmpty() || (!skipBad && !parsed.keys.Passed()))
            return Finish(import.Write(parsed, {}), false);
        if (!context.Connect())
            return ToolFailure;
        // The opening payments go into the seat's desk, by the command's operator.
        TSeznamImport::TSettings settings;
        settings.deskId = SeatDesk();
        settings.operatorId = context.OperatorId();
        const TListImportResult result
            = import.Write(parsed, settings, Progress(context.Status(), u"Import seznamu"_s));
        context.Status().SetProgress(-1);
        context.Status().ClearStatus();
        return Finish(result, false);
    }
    // tarmo and strednik share one parser, and the format picks the line layout.
    const TNumberedListImport::TParsed parsed = TNumberedListImport::Parse(
        *bytes, format == u"tarmo"_s ? TNumberedListImport::TFormat::Tarmo
                                     : TNumberedListImport::TFormat::Strednik);
    TNumberedListImport import;
    import.SetSkipBadKeys(skipBad);
    // As for seznam, refusals end the command before connecting, with the dry-run flag passed on
    // to Finish.
    if (!parsed.refusals.isEmpty() || (!skipBad && !parsed.keys.Passed()))
        return Finish(import.Write(parsed), dryRun);
    if (!context.Connect())
        return ToolFailure;
    const TListImportResult result
        = import.Write(parsed, dryRun, Progress(context.Status(), u"Import seznamu"_s));
    context.Status().SetProgress(-1);
    context.Status().ClearStatus();
    return Finish(result, dryRun);
}

int ImportCommand::BankData(TToolContext &context, QStringList arguments) const
{
    // --dry-run is the only option; the single remaining argument must be the file.
    const bool dryRun = TakeFlag(arguments, u"--dry-run"_s);
    const std::optional<QString> fileName = OnlyArgument(arguments);
    if (!fileName)
        return BadUsage(arguments.isEmpty() ? u"chybí SOUBOR"_s
                                            : u"nečekaný argument %1"_s.arg(arguments.last()));
    const std::optional<QByteArray> bytes = ReadFile(*fileName);
    if (!bytes)
        return ToolFailure;
    const TBankDataImport::TParsed parsed = TBankDataImport::Parse(*bytes);
    // Parse refusals end the command before any connection.
    if (!parsed.refusals.isEmpty())
        return Finish(TBankDataImport().Write(parsed), dryRun);
    if (!context.Connect())
        return ToolFailure;
    const TListImportResult result = TBankDataImport().Write(
        parsed, dryRun, Progress(context.Status(), u"Bankovní spojení"_s));
    context.Status().SetProgress(-1);
    context.Status().ClearStatus();
    return Finish(result, dryRun);
}

int ImportCommand::TvkList(TToolContext &context, QStringList arguments) const
{
    const bool dryRun = TakeFlag(arguments, u"--dry-run"_s);
    const bool skipBad = TakeFlag(arguments, u"--skip-bad"_s);
    const std::optional<QString> folder = OnlyArgument(arguments);
    if (!folder)
        return BadUsage(arguments.isEmpty() ? u"chybí SLOŽKA"_s
                                            : u"nečekaný argument %1"_s.arg(arguments.last()));
    // The folder is checked before reading, so a wrong path gets its own message.
    if (!QFileInfo(*folder).isDir()) {
        TToolContext::PrintError(u"Složka %1 neexistuje."_s.arg(*folder));
        return ToolFailure;
    }
    const TSezStravImport::TParsed parsed = TSezStravImport::Read(*folder);
    TSezStravImport import;
    import.SetSkipBadKeys(skipBad);
    // A read error, refused records, or bad keys without --skip-bad end the command before
    // connecting.
    if (!parsed.error.isEmpty() || !parsed.refusals.isEmpty()
        || (!skipBad && !parsed.keys.Passed()))
        return Finish(import.Write(parsed), dryRun);
    if (!context.Connect())
        return ToolFailure;
    const TListImportResult result
        = import.Write(parsed, dryRun, Progress(context.Status(), u"Import TVK"_s));
    context.Status().SetProgress(-1);
    context.Status().ClearStatus();
    return Finish(result, dryRun);
}

// --to is read only when --from had its value; both must parse as months, and --to may equal
// --from, which converts a single month.
int ImportCommand::Dbf(TToolContext &context, QStringList arguments) const
{
    bool missing = false;
    const std::optional<QString> fromText = TakeOption(arguments, u"--from"_s, missing);
    const std::optional<QString> toText
        = missing ? std::nullopt : TakeOption(arguments, u"--to"_s, missing);
    const std::optional<QDate> from = fromText ? ParseMonth(*fromText) : std::nullopt;
    const std::optional<QDate> to = toText ? ParseMonth(*toText) : std::nullopt;
    if (missing || !from || !to || *to < *from)
        return BadUsage(u"zadejte --from a --to jako měsíce (2026-03 nebo 3.2026), --to ne před --from"_s);
    const std::optional<QString> validText = TakeOption(arguments, u"--valid-from"_s, missing);
    const std::optional<QDate> validFrom = validText ? ParseTypedDate(*validText) : std::nullopt;
    if (missing || (validText && !validFrom))
        return BadUsage(u"chybné datum --valid-from (zadejte 2026-03-01 nebo 1.3.2026)"_s);
    const std::optional<QString> codePage = TakeOption(arguments, u"--codepage"_s, missing);
    if (missing || (codePage && *codePage != u"cp852"_s && *codePage != u"cp1250"_s))
        return BadUsage(u"--codepage je cp852 nebo cp1250"_s);
    const bool prepare = TakeFlag(arguments, u"--prepare"_s);
    const bool yes = TakeFlag(arguments, u"--yes"_s);
    bool boarders = TakeFlag(arguments, u"--boarders"_s);
    bool payments = TakeFlag(arguments, u"--payments"_s);
    bool chips = TakeFlag(arguments, u"--chips"_s);
    const bool dryRun = TakeFlag(arguments, u"--dry-run"_s);
    const bool noBackup = TakeFlag(arguments, u"--no-backup"_s);
    // After all options are taken, exactly one plain argument, the folder, must remain.
    if (arguments.size() != 1 || arguments.first().startsWith(u"--"_s))
        return BadUsage(arguments.isEmpty() ? u"chybí SLOŽKA"_s
                                            : u"nečekaný argument %1"_s.arg(arguments.last()));
    // --prepare empties tables, so it needs --yes and cannot be combined with --dry-run.
    if (prepare && !yes)
        return BadUsage(u"--prepare nevratně vyprázdní tabulky; potvrďte jej volbou --yes"_s);
    if (prepare && dryRun)
        return BadUsage(u"--prepare nelze zkusit nanečisto (--dry-run)"_s);
    // With no step flag and no --prepare, all three imports run; --prepare alone runs only the
    // preparation.
    if (!prepare && !boarders && !payments && !chips)
        boarders = payments = chips = true;

    TTvkImport::TSettings settings;
    settings.deskId = SeatDesk();
    settings.folder = arguments.first();
    settings.importFrom = *from;
    settings.importTo = *to;
    // Validity defaults to the --from month, which ParseMonth already set to its first day.
    settings.validFrom = validFrom.value_or(*from);
    settings.dryRun = dryRun;
    // Without --codepage the setting keeps its default.
    if (codePage)
        settings.codePage = *codePage == u"cp1250"_s ? TDbfTable::TCodePage::Cp1250
                                                    : TDbfTable::TCodePage::Cp852;
    if (!QFileInfo(settings.folder).isDir()) {
        TToolContext::PrintError(u"Složka %1 neexistuje."_s.arg(settings.folder));
        return ToolFailure;
    }
    if (!context.Connect())
        return ToolFailure;
    const QString mainSet = context.MainSetFile();
    if (mainSet.isEmpty()) {
        TToolContext::PrintError(u"Soubor MainSet.dat nelze připravit."_s);
        return ToolFailure;
    }
    // No backup on a dry run. A failed backup stops everything before --prepare has emptied any
    // table.
    if (!dryRun
        && !context.BackupBefore(prepare ? u"příprava a převod dat z TVK"_s : u"převod dat z TVK"_s,
                                 noBackup)) {
        TToolContext::PrintError(u"Nic nebylo zapsáno."_s);
        return ToolFailure;
    }
    // The preparation runs before any step. If a later step fails, the emptied tables stay empty.
    if (prepare) {
        const TTvkImport::TResult result = TTvkImport::Prepare();
        if (!result.done) {
            TToolContext::PrintError(result.message);
            return ToolFailure;
        }
        TToolContext::PrintLine(u"Příprava: tabulky vyprázdněny."_s);
    }
    TGlobalStatus &status = context.Status();
    const TTvkImport import(mainSet);
    using TStepRun = TTvkImport::TResult (TTvkImport::*)(const TTvkImport::TSettings &,
                                                         const TTvkImport::TProgress &,
                                                         const TTvkImport::TCancelled &) const;
    // Steps run in a fixed order, boarders, payments, free chips; each entry holds its flag, its
    // title and the member function to call.
    const QList<std::tuple<bool, QString, TStepRun>> steps{
        {boarders, u"Import S, O, C"_s, &TTvkImport::ImportBoarders},
        {payments, u"Import plateb"_s, &TTvkImport::ImportPayments},
        {chips, u"Volné čipy"_s, &TTvkImport::ImportFreeChips}};
    // The first failing step ends the command with its title on the error, while earlier steps
    // stay written.
    for (const auto &[wanted, title, run] : steps) {
        if (!wanted)
            continue;
        const TTvkImport::TResult result = (import.*run)(
            settings,
            [&status, title = title](int done, int total) {
                status.SetStatus(u"%1 %2 / %3"_s.arg(title).arg(done).arg(total));
                status.SetProgressOf(done, total);
            },
            {});
        status.SetProgress(-1);
        status.ClearStatus();
        if (!result.done) {
            TToolContext::PrintError(title + u": "_s + result.message);
            return ToolFailure;
        }
        // Each step's summary is indented under its title, and the title notes a dry run.
        TToolContext::PrintLine(title + (dryRun ? u" (nanečisto, nic nezapsáno):"_s : u":"_s));
        for (const QString &line : result.Summary())
            TToolContext::PrintLine(u"  "_s + line);
    }
    return ToolSuccess;
}

int ImportCommand::Vis(TToolContext &context, QStringList arguments) const
{
    bool missing = false;
    // --join is required; its keys cis, vs and ev set positions 0 to 2 of settings.join.
    const std::optional<QString> join = TakeOption(arguments, u"--join"_s, missing);
    if (missing || !join)
        return BadUsage(u"zadejte spojovací pole --join cis,vs,ev"_s);
    TVisImport::TSettings settings;
    static const QStringList keys{u"cis"_s, u"vs"_s, u"ev"_s};
    for (const QString &key : join->split(u',', Qt::SkipEmptyParts)) {
        const int position = int(keys.indexOf(key.trimmed().toLower()));
        if (position < 0)
            return BadUsage(u"neznámé spojovací pole %1 (cis, vs, ev)"_s.arg(key));
        settings.join[position] = true;
    }
    // A --join of only commas, e.g. ",,", leaves every position off and is refused.
    if (std::none_of(settings.join.begin(), settings.join.end(), [](bool on) { return on; }))
        return BadUsage(u"zadejte spojovací pole --join cis,vs,ev"_s);
    const std::optional<QString> fromText = TakeOption(arguments, u"--from"_s, missing);
    const std::optional<QString> toText
        = missing ? std::nullopt : TakeOption(arguments, u"--to"_s, missing);
    const std::optional<QDate> from = fromText ? ParseTypedDate(*fromText) : std::nullopt;
    const std::optional<QDate> to = toText ? ParseTypedDate(*toText) : std::nullopt;
    // --from and --to come as a pair and --to may not be before --from. They are optional here;
    // orders and menu require them below.
    if (missing || (fromText && !from) || (toText && !to) || bool(from) != bool(to)
        || (from && *to < *from))
        return BadUsage(u"zadejte --from a --to jako data (2026-03-01 nebo 1.3.2026), --to ne před --from"_s);
    const bool yes = TakeFlag(arguments, u"--yes"_s);
    const bool noBackup = TakeFlag(arguments, u"--no-backup"_s);
    // After the options, exactly the data source and the kind of import remain, in that order.
    if (arguments.size() != 2)
        return BadUsage(u"zadejte ZDROJ a templates, orders nebo menu"_s);
    settings.dataSource = arguments.at(0);
    const QString what = arguments.at(1);
    if (what != u"templates"_s && what != u"orders"_s && what != u"menu"_s)
        return BadUsage(u"neznámý import %1 (templates, orders, menu)"_s.arg(what));
    if (what != u"templates"_s && !from)
        return BadUsage(u"%1 potřebuje --from a --to"_s.arg(what));
    // Every vis import replaces data, so it needs --yes even when the usage is otherwise right.
    if (!yes)
        return BadUsage(u"import nahradí data; potvrďte jej volbou --yes"_s);
    if (from) {
        settings.from = *from;
        settings.to = *to;
    }
    if (!context.Connect())
        return ToolFailure;
    settings.mainSetFile = context.MainSetFile();
    settings.links = TVisImport::LoadLinks();
    // When every link is empty the import is refused before the backup is made.
    if (std::all_of(settings.links.begin(), settings.links.end(),
                    [](const QString &link) { return link.trimmed().isEmpty(); })) {
        TToolContext::PrintError(u"Druhy šablon nejsou spojeny s chody (Set.ini [Admin] "
                                 "SablImpSpoj); nastavte spojení na stránce VIS okna Importy. "
                                 "Nic nebylo zapsáno."_s);
        return ToolFailure;
    }
    const QString step = what == u"templates"_s ? u"import šablon z VIS"_s
                         : what == u"orders"_s   ? u"import objednávek z VIS"_s
                                                 : u"import jídelníčku z VIS"_s;
    if (!context.BackupBefore(step, noBackup)) {
        TToolContext::PrintError(u"Nic nebylo zapsáno."_s);
        return ToolFailure;
    }
    TGlobalStatus &status = context.Status();
    const QString title = what == u"templates"_s ? u"Import šablon"_s : u"Import objednávek"_s;
    const auto progress = [&status, &title](int done, int total) {
        // The shown total is one less than total and never below zero; e.g. a total of 51 shows "/
        // 50".
        status.SetStatus(u"%1 %2 / %3"_s.arg(title).arg(done).arg(std::max(total - 1, 0)));
        status.SetProgressOf(done, total);
    };
    const TVisImport::TResult result = what == u"templates"_s ? TVisImport::ImportTemplates(settings, progress)
                                       : what == u"orders"_s  ? TVisImport::ImportOrders(settings, progress)
                                                              : TVisImport::ImportMenu(settings, progress);
    status.SetProgress(-1);
    status.ClearStatus();
    if (!result.done) {
        TToolContext::PrintError(result.message);
        return ToolFailure;
    }
    PrintLines(result.Summary());
    return ToolSuccess;
}

#include "ReportCommand.h"

#include "orders/TCanteenCalendar.h"
#include "base/TCanteenClock.h"
#include "TToolContext.h"
#include "ToolArguments.h"
#include "app/TNastaveni.h"
#include "app/TTerminalSetup.h"
#include "base/SetIni.h"
#include "data/TADOQueryTorvik.h"
#include "reports/TCatalogueReport.h"
#include "reports/TDataExports.h"
#include "reports/TPagePainter.h"
#include "reports/TPrintSelection.h"
#include "reports/TReportCatalogue.h"
#include "reports/TCsvWriter.h"
#include "reports/TXlsxWriter.h"
#include "terminals/TAktualizaceStrav.h"

#include <QDateTime>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// The dialog asks whether to read the terminals first; a command never asks: when the seat's
// terminals hold the orders, it says that the report is of the database as it is.
void WarnOfTerminalData(const QString &mainSet)
{
    TTerminalSetup::TSettings settings;
    try {
        settings = TTerminalSetup::FromSeat(TNastaveni(), QString());
    } catch (...) {
        // A damaged seat file: the report runs, without the warning.
        return;
    }
    if (settings.mode == TAktualizaceStrav::Router && settings.routerDir.isEmpty())
        return;
    settings.mainSetFile = mainSet;
    TAktualizaceStrav layer;
    TTerminalSetup drivers;
    drivers.Apply(settings, layer, [](const QString &) {}, [](const QString &, int) {});
    if (layer.Mode() != TAktualizaceStrav::Online && layer.DataInTerminal())
        TToolContext::PrintError(u"Upozornění: data objednávek jsou v terminálech; sestava je "
                                 "z databáze bez aktualizace podle terminálů."_s);
}

// The command line's names of the filter lists, in mask order.
const char16_t *const ListNames[FilterListCount] = {
    u"trida",  u"kategorie", u"skupina",  u"zpusob-platby", u"druh-platby", u"chod",
    u"vydejna", u"stredisko", u"firma",   u"pokladna",      u"stravnik",    u"bufet-skupina"};

std::optional<TFilterList> ListByName(const QString &name)
{
    for (int i = 0; i < FilterListCount; ++i)
        if (name == QString::fromUtf16(ListNames[i]))
            return TFilterList(i);
    return std::nullopt;
}

QString ListName(TFilterList list)
{
    return QString::fromUtf16(ListNames[int(list)]);
}

QStringList Options(const TCatalogueEntry &entry)
{
    QStringList options;
    if (entry.hasPeriod)
        options << u"--from --to"_s;
    if (entry.Has(BalanceLimitSpecific))
        options << u"--zustatek"_s << u"--kalendar"_s;
    if (entry.Has(WorkingDaysInput))
        options << u"--pracovni-dny"_s;
    if (entry.Has(CashOnly))
        options << u"--hotovost"_s;
    if (entry.Has(SumOnNewPage))
        options << u"--soucet-na-nove-strane"_s;
    return options;
}

// The export file of subsidised meals the authority reads, in its own fixed form.
QString WriteKvsExport(const QHash<QString, TReportDataSet> &sets, const QString &fileName)
{
    TDataExports exports;
    exports.Headings = {u"Jméno"_s, u"Rodné číslo"_s, u"Třída"_s, u"Počet dotovaných jídel"_s,
                        u"Cena"_s, u"Příspěvek"_s};
    return exports.Export(sets.value(u"JmenPrehledyC1"_s), fileName, u',',
                          {u"stravjm"_s, u"rodcislo"_s, u"tridatxt"_s, u"kusu"_s, u"dotacena"_s,
                           u"prisp"_s},
                          {{u"dotacena"_s, 2}, {u"prisp"_s, 2}});
}

} // namespace

QString ReportCommand::Summary() const
{
    return u"tiskové sestavy do PDF, XLSX a CSV (--list vypíše sestavy)"_s;
}

QString ReportCommand::Help() const
{
    return u"Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] report NÁZEV [--from OD --to DO]\n"
           "    [--filter SEZNAM=ID,ID…]… [--zustatek \"OP ČÁSTKA\"] [--kalendar] [--pracovni-dny N]\n"
           "    [--hotovost] [--soucet-na-nove-strane] [--landscape] (--pdf SOUBOR | --xlsx SOUBOR | --csv SOUBOR)…\n"
           "    [--encoding utf-8|cp1250] [--separator ZNAK] [--read-dsn ZDROJ]\n"
           "       velimo report --list\n"
           "\n"
           "Vytvoří sestavu okna Tiskové sestavy jednou a zapíše ji do všech zadaných souborů.\n"
           "SEZNAM je trida, kategorie, skupina, zpusob-platby, druh-platby, chod, vydejna,\n"
           "stredisko, firma, pokladna, stravnik nebo bufet-skupina; jen ty, podle kterých sestava\n"
           "filtruje (--list). --zustatek omezí uzávěrku zůstatkem (\"> 100\"; =, >, <, <>).\n"
           "--landscape položí stránky na šířku.\n"
           "CSV je u sestavy kvs exportní soubor dotovaných jídel, jinak tabulka sestavy: řádek\n"
           "za každý řádek sestavy, klíče skupin ve vlastních sloupcích, první sloupec „Řádek“\n"
           "říká, co řádek je: \"položka\", \"součet\" nebo \"poznámka\"; UTF-8 (--encoding\n"
           "cp1250 pro starší tabulkové programy), oddělovač středník a desetinná čárka\n"
           "(--separator ,  dá desetinnou tečku).\n"
           "Bez dotace podle LocalSet.dat místa. Na terminály se neptá.\n"
           "--read-dsn čte data sestavy ze zadaného zdroje dat (jiný uzel clusteru), stejnou\n"
           "databázi, pokud zdroj neurčí jinou; seznamy filtrů a adresa se čtou z hlavního.\n"_s;
}

int ReportCommand::Run(TToolContext &context, QStringList arguments)
{
    if (TakeFlag(arguments, u"--list"_s)) {
        if (!arguments.isEmpty())
            return BadUsage(u"nečekaný argument %1"_s.arg(arguments.first()));
        for (const TCatalogueEntry &entry : TReportCatalogue::Entries()) {
            QStringList lists;
            for (const TClauseColumn &column : entry.clause)
                if (!lists.contains(ListName(column.list)))
                    lists << ListName(column.list);
            TToolContext::PrintLine(u"%1\t%2\t%3\tseznamy: %4\tvolby: %5"_s.arg(
                entry.command, entry.Path(),
                entry.title.isEmpty() ? u"(obecná sestava)"_s : entry.title,
                lists.isEmpty() ? u"-"_s : lists.join(u','),
                Options(entry).isEmpty() ? u"-"_s : Options(entry).join(u' ')));
        }
        return ToolSuccess;
    }

    bool missing = false;
    auto take = [&](const QString &name) { return TakeOption(arguments, name, missing); };
    auto takeAll = [&](const QString &name) {
        QStringList values;
        while (const std::optional<QString> value = take(name))
            values << *value;
        return values;
    };
    const std::optional<QString> fromText = take(u"--from"_s);
    const std::optional<QString> toText = take(u"--to"_s);
    const std::optional<QString> limitText = take(u"--zustatek"_s);
    const std::optional<QString> daysText = take(u"--pracovni-dny"_s);
    const QStringList filters = takeAll(u"--filter"_s);
    const QStringList pdf = takeAll(u"--pdf"_s);
    const QStringList xlsx = takeAll(u"--xlsx"_s);
    const QStringList csv = takeAll(u"--csv"_s);
    const std::optional<QString> encodingText = take(u"--encoding"_s);
    const std::optional<QString> separatorText = take(u"--separator"_s);
    const std::optional<QString> readSource = take(u"--read-dsn"_s);
    if (missing)
        return BadUsage(u"volbě chybí hodnota"_s);
    TCsvWriter::TOptions csvOptions;
    if (encodingText) {
        if (encodingText->compare(u"cp1250"_s, Qt::CaseInsensitive) == 0)
            csvOptions.encoding = TCsvWriter::TEncoding::Cp1250;
        else if (encodingText->compare(u"utf-8"_s, Qt::CaseInsensitive) != 0)
            return BadUsage(u"kódování je utf-8 nebo cp1250"_s);
    }
    if (separatorText) {
        const QString separator = *separatorText == u"tab"_s ? u"\t"_s : *separatorText;
        if (separator.size() != 1 || separator.at(0) == u'"' || separator.at(0).isLetterOrNumber())
            return BadUsage(u"oddělovač je jeden znak (například ; , nebo tab)"_s);
        csvOptions.separator = separator.at(0);
    }
    const bool calendar = TakeFlag(arguments, u"--kalendar"_s);
    const bool cashOnly = TakeFlag(arguments, u"--hotovost"_s);
    const bool newPage = TakeFlag(arguments, u"--soucet-na-nove-strane"_s);
    const bool landscape = TakeFlag(arguments, u"--landscape"_s);
    if (arguments.isEmpty())
        return BadUsage(u"chybí název sestavy (velimo report --list)"_s);
    if (arguments.size() > 1)
        return BadUsage(u"nečekaný argument %1"_s.arg(arguments.at(1)));
    const TCatalogueEntry *entry = TReportCatalogue::Find(arguments.first());
    if (!entry)
        return BadUsage(u"neznámá sestava %1 (velimo report --list)"_s.arg(arguments.first()));
    if (entry->Has(GeneralPath))
        return BadUsage(u"sestava %1 nemá formulář; vytváří se jen v okně Tiskové sestavy"_s
                            .arg(entry->command));
    if (pdf.isEmpty() && xlsx.isEmpty() && csv.isEmpty())
        return BadUsage(u"chybí výstup: --pdf, --xlsx nebo --csv"_s);

    // Options the report does not take are refused rather than ignored.
    if ((limitText || calendar) && !entry->Has(BalanceLimitSpecific))
        return BadUsage(u"--zustatek a --kalendar patří jen k uzávěrce"_s);
    if (daysText && !entry->Has(WorkingDaysInput))
        return BadUsage(u"--pracovni-dny patří jen k sestavě rast"_s);
    if (cashOnly && !entry->Has(CashOnly))
        return BadUsage(u"--hotovost patří jen k sestavě bufet-trzby"_s);
    if (newPage && !entry->Has(SumOnNewPage))
        return BadUsage(u"--soucet-na-nove-strane patří jen k sestavě bufet-objednavky"_s);

    TReportValues values;
    if (entry->hasPeriod) {
        if (!fromText || !toText)
            return BadUsage(u"sestava %1 potřebuje --from a --to"_s.arg(entry->command));
        const std::optional<QDate> from = ParseTypedDate(*fromText);
        const std::optional<QDate> to = ParseTypedDate(*toText);
        if (!from || !to)
            return BadUsage(u"chybné datum %1 (zadejte 2026-03-01 nebo 1.3.2026)"_s.arg(
                from ? *toText : *fromText));
        if (*from > *to)
            return BadUsage(u"Datum od je pozdější než datum do."_s);
        values.from = *from;
        values.to = *to;
    } else if (fromText || toText) {
        return BadUsage(u"sestava %1 nemá období"_s.arg(entry->command));
    }
    std::optional<TBalanceLimit> limit;
    if (limitText) {
        const QStringList parts = limitText->simplified().split(u' ');
        bool ok = parts.size() == 2;
        const qint64 amount = ok ? parts.at(1).toLongLong(&ok) : 0;
        if (ok)
            limit = TBalanceLimit::Make(parts.at(0), amount);
        if (!limit)
            return BadUsage(u"chybný zůstatek \"%1\" (například \"> 100\")"_s.arg(*limitText));
    }
    if (entry->Has(WorkingDaysInput)) {
        bool ok = true;
        values.workingDays = daysText ? daysText->toInt(&ok) : 22;
        if (!ok || values.workingDays < 1 || values.workingDays > 31)
            return BadUsage(u"Počet pracovních dnů musí být celé číslo od 1 do 31."_s);
    }
    QHash<TFilterList, QList<qint64>> ticked;
    for (const QString &filter : filters) {
        const qsizetype equals = filter.indexOf(u'=');
        const std::optional<TFilterList> list =
            ListByName(equals > 0 ? filter.left(equals) : filter);
        if (!list)
            return BadUsage(u"neznámý seznam ve filtru %1"_s.arg(filter));
        const bool named = std::any_of(entry->clause.cbegin(), entry->clause.cend(),
                                       [&](const TClauseColumn &c) { return c.list == *list; });
        if (!named)
            return BadUsage(u"sestava %1 nefiltruje podle seznamu %2"_s.arg(entry->command,
                                                                             ListName(*list)));
        for (const QString &id : filter.mid(equals + 1).split(u',')) {
            bool ok = false;
            const qint64 value = id.trimmed().toLongLong(&ok);
            if (!ok)
                return BadUsage(u"ID %1 ve filtru %2 není celé číslo"_s.arg(id, filter));
            ticked[*list] << value;
        }
    }

    if (!context.Connect())
        return ToolFailure;
    const QString mainSet = context.MainSetFile();
    if (mainSet.isEmpty()) {
        TToolContext::PrintError(u"Soubor MainSet.dat nelze připravit."_s);
        return ToolFailure;
    }
    WarnOfTerminalData(mainSet);
    // The ticks become a selection like the dialog's: only ids that stand in their list.
    TPrintSelection selection;
    for (auto it = ticked.cbegin(); it != ticked.cend(); ++it) {
        TADOQueryTorvik query(nullptr, u"Seznam"_s);
        if (!query.OpenText(TPrintSelection::ListStatement(it.key())))
            return ToolFailure;
        QVector<TPrintSelection::TItem> items;
        for (const QVariantList &row : query.Rows())
            items << TPrintSelection::TItem{row.value(0).toLongLong(), row.value(1).toString()};
        selection.SetItems(it.key(), items);
        selection.SetSwitchedOn(it.key(), true);
        for (const qint64 id : it.value()) {
            const auto found = std::find_if(items.cbegin(), items.cend(),
                                            [id](const auto &item) { return item.id == id; });
            if (found == items.cend())
                return BadUsage(u"ID %1 není v seznamu %2"_s.arg(id).arg(ListName(it.key())));
            selection.SetTicked(it.key(), int(found - items.cbegin()), true);
        }
    }
    if (const QString absent = TCatalogueReport::MissingTables(*entry); !absent.isEmpty()) {
        TToolContext::PrintError(absent);
        return ToolFailure;
    }
    values.clause = TReportCatalogue::ReportClause(*entry, selection, limit, cashOnly);

    TCatalogueReport::TOptions options;
    options.calendar = calendar;
    options.closedDays = &TCanteenCalendar::ClosedDays;
    options.sumOnNewPage = newPage;
    if (landscape)
        options.landscape = true;
    options.tarmo.base = ReadSetIniFloat(u"Tarmo"_s, u"Castka"_s, 50);
    options.tarmo.subsidy = ReadSetIniFloat(u"Tarmo"_s, u"Dot"_s, 22.5);
    options.tarmo.negativeMode = ReadSetIniInteger(u"Tarmo"_s, u"Neg"_s, 1);
    options.tarmo.positiveMode = ReadSetIniInteger(u"Tarmo"_s, u"Pos"_s, 1);
    TReportTexts texts;
    texts.dateFrom = values.from.isValid() ? values.from.toString(u"d.M.yyyy") : QString();
    texts.dateTo = values.to.isValid() ? values.to.toString(u"d.M.yyyy") : QString();
    texts.filter = selection.FilterDescription(entry->clause);
    if (limit)
        texts.info = limit->Info();
    texts.printed = TCanteenClock::Now();
    const bool bezDotace = TNastaveni().BezDotace();
    TReportBuilder builder({mainSet, [bezDotace] { return bezDotace; }, &context.Status()});
    if (readSource) {
        // Another node of the same cluster holds the same database: the one connected to,
        // unless the source names its own.
        QString source = *readSource;
        if (!source.contains(u"DATABASE="_s, Qt::CaseInsensitive)) {
            TADOQueryTorvik current(nullptr, u"Databaze"_s);
            if (!current.OpenText(u"SELECT DATABASE() AS db"_s))
                return ToolFailure;
            const QString database = current.Value(u"db"_s).toString();
            if (!database.isEmpty())
                source += u";DATABASE="_s + database;
        }
        builder.ReadFrom(source);
    }
    QHash<QString, TReportDataSet> sets;
    const std::optional<TBuiltReport> built = TCatalogueReport::Build(
        builder, mainSet, bezDotace, *entry, values, options, texts, &sets);
    if (!built || context.ErrorCount() > 0) {
        TToolContext::PrintError(u"Sestava %1 se nepodařila; nic nebylo zapsáno."_s.arg(entry->command));
        return ToolFailure;
    }
    int failures = 0;
    auto report = [&](const QString &file, const QString &error) {
        if (error.isEmpty()) {
            TToolContext::PrintLine(u"Zapsáno: %1"_s.arg(file));
        } else {
            TToolContext::PrintError(error);
            ++failures;
        }
    };
    for (const QString &file : pdf)
        report(file, TPagePainter::WritePdf(*built, file));
    for (const QString &file : xlsx)
        report(file, TXlsxWriter::Write(*built, texts, file));
    for (const QString &file : csv)
        report(file, entry->Has(KvsExport) ? WriteKvsExport(sets, file)
                                           : TCsvWriter::Write(*built, file, csvOptions));
    return failures == 0 ? ToolSuccess : ToolFailure;
}

#include "PayrollCommand.h"

#include "base/TCanteenClock.h"
#include "TToolContext.h"
#include "ToolArguments.h"
#include "app/TNastaveni.h"
#include "banking/TSrazky.h"
#include "base/DecimalRounding.h"
#include "base/FileRoutines.h"
#include "base/TDataFile.h"
#include "base/TGlobalStatus.h"
#include "data/TBackgroundWork.h"

#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The options as given; what is not given takes the window's opening value.
struct TGiven
{
    std::optional<QDate> date;
    std::optional<QDate> from;
    std::optional<QDate> to;
    std::optional<int> category;
    std::optional<int> group;
    std::optional<int> days;
    std::optional<int> source;
    std::optional<int> method;
    std::optional<int> kind;

    TSrazky::TParams Merged(TSrazky::TParams params) const
    {
        params.datumPlatby = date.value_or(params.datumPlatby);
        params.od = from.value_or(params.od);
        params.doDne = to.value_or(params.doDne);
        params.kategorieId = category.value_or(params.kategorieId);
        params.skupinaId = group.value_or(params.skupinaId);
        if (days)
            params.pocetDnu = days;
        params.source = source.value_or(params.source);
        params.zpusobPlatbyId = method.value_or(params.zpusobPlatbyId);
        params.druhPlatbyId = kind.value_or(params.druhPlatbyId);
        return params;
    }
};

// Takes the options out of the arguments; the first reason of bad usage in `usage`.
class TOptions
{
public:
    TOptions(QStringList &arguments, QString &usage) : m_arguments(arguments), m_usage(usage) {}

    std::optional<QString> Text(const QString &name)
    {
        bool missing = false;
        std::optional<QString> text = TakeOption(m_arguments, name, missing);
        if (missing)
            Bad(u"%1 bez hodnoty"_s.arg(name));
        return text;
    }

    std::optional<QDate> Date(const QString &name)
    {
        const std::optional<QString> text = Text(name);
        if (!text)
            return std::nullopt;
        const std::optional<QDate> date = ParseTypedDate(*text);
        if (!date)
            Bad(u"chybné datum %1 (zadejte 2026-03-01 nebo 1.3.2026)"_s.arg(*text));
        return date;
    }

    std::optional<int> Number(const QString &name)
    {
        const std::optional<QString> text = Text(name);
        if (!text)
            return std::nullopt;
        bool ok = false;
        const int value = text->toInt(&ok);
        if (!ok || value < 0) {
            Bad(u"%1: „%2“ není celé číslo od 0"_s.arg(name, *text));
            return std::nullopt;
        }
        return value;
    }

    // A month given as "2026-03" or "3/2026": its first and last day.
    void Month(TGiven &given)
    {
        if (m_arguments.isEmpty() || m_arguments.first().startsWith(u"--"_s))
            return;
        const QString text = m_arguments.takeFirst();
        static const QRegularExpression iso(u"^(\\d{4})-(\\d{1,2})$"_s);
        static const QRegularExpression czech(u"^(\\d{1,2})/(\\d{4})$"_s);
        QDate first;
        if (const QRegularExpressionMatch m = iso.match(text); m.hasMatch())
            first = QDate(m.captured(1).toInt(), m.captured(2).toInt(), 1);
        else if (const QRegularExpressionMatch c = czech.match(text); c.hasMatch())
            first = QDate(c.captured(2).toInt(), c.captured(1).toInt(), 1);
        if (!first.isValid()) {
            Bad(u"chybný měsíc %1 (zadejte 2026-03 nebo 3/2026)"_s.arg(text));
            return;
        }
        given.from = first;
        given.to = first.addMonths(1).addDays(-1);
    }

    // The period and the selection shared by all three actions.
    void Period(TGiven &given)
    {
        if (std::optional<QDate> from = Date(u"--from"_s))
            given.from = from;
        if (std::optional<QDate> to = Date(u"--to"_s))
            given.to = to;
        if (given.from.has_value() != given.to.has_value())
            Bad(u"--from a --to se zadávají spolu"_s);
    }

    void Selection(TGiven &given)
    {
        given.category = Number(u"--category"_s);
        given.group = Number(u"--group"_s);
        given.days = Number(u"--days"_s);
    }

    void Bad(const QString &reason)
    {
        if (m_usage.isEmpty())
            m_usage = reason;
    }

    void Finish()
    {
        if (!m_arguments.isEmpty())
            Bad(u"nečekaný argument %1"_s.arg(m_arguments.first()));
    }

private:
    QStringList &m_arguments;
    QString &m_usage;
};

bool PrepareSeat(TToolContext &context, QString &mainSet, bool &bezDotace, int &pokladnaId)
{
    if (!context.Connect())
        return false;
    mainSet = context.MainSetFile();
    if (mainSet.isEmpty()) {
        TToolContext::PrintError(u"Soubor MainSet.dat nelze připravit."_s);
        return false;
    }
    try {
        const TNastaveni nastaveni;
        bezDotace = nastaveni.BezDotace();
        pokladnaId = nastaveni.PokladnaID();
    } catch (const TDataFileFormatError &) {
        TToolContext::PrintError(u"LocalSet.dat místa je poškozen, jeho volby nelze přečíst."_s);
        return false;
    }
    return true;
}

} // namespace

QString PayrollCommand::Summary() const
{
    return u"srážky ze mzdy: zápis plateb, soubor pro mzdy a import nároků"_s;
}

QString PayrollCommand::Help() const
{
    return u"Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] payroll run|book|export|cancel|import …\n"
           "\n"
           "        velimo payroll run MĚSÍC --source 1|2|3 --format "
           "nugget|vema|fonda|pelvo|sirbo\n"
           "            --method ID --kind ID [--date DATUM] [--category ID] [--group ID] [--days "
           "N]\n"
           "            [--company C] [--period MMRRRR] [--component C] [--number N] [--out "
           "SOUBOR]\n"
           "            [--replace] [--again]\n"
           "run: zapíše srážky měsíce (2026-03 nebo 3/2026) jako platby s datem --date (dnes)\n"
           "a zároveň soubor pro mzdy (CP1250), vše v jedné transakci, nebo nic. Strávníkům se\n"
           "připíše přesně to, co soubor strhne. Výchozí název souboru je ten, který nabízí okno.\n"
           "\n"
           "        velimo payroll book [MĚSÍC] [--source 0|1|2|3] [--format F] --method ID --kind "
           "ID\n"
           "            [--date DATUM] [--from DATUM --to DATUM] [--category ID] [--group ID] "
           "[--days N]\n"
           "            [--again]\n"
           "book: zapíše srážky bez souboru; zdroje 1 až 3 potřebují --format (částky souboru).\n"
           "Období (měsíc) se stejným způsobem a druhem platby lze zapsat jen jednou; znovu až\n"
           "po jeho zrušení. Období zapsané jiným způsobem nebo druhem platby se zapíše znovu\n"
           "jen s --again (run i book). Existující soubor run nahradí jen s --replace.\n"
           "\n"
           "        velimo payroll export [MĚSÍC] --format F --method ID --kind ID [--out SOUBOR] …\n"
           "export: zapíše znovu soubor pro mzdy zapsaných srážek měsíce, z uložených řádků.\n"
           "\n"
           "        velimo payroll cancel [MĚSÍC] --method ID --kind ID [--date DATUM]\n"
           "cancel: zruší zápis srážek měsíce; jeho platby vrátí platbami opačné částky s datem\n"
           "--date (dnes).\n"
           "\n"
           "        velimo payroll import SOUBOR [--from DATUM --to DATUM] [--replace]\n"
           "import: načte nároky zaměstnavatele (CSV: symbol,počet) pro období, přepočte\n"
           "dotované ceny a omezí dotované kusy nároky. Již importované období nahradí jen\n"
           "s --replace.\n"
           "\n"
           "Výchozí měsíc je aktuální. Kategorie a skupina jsou výchozí první podle názvu jako\n"
           "v okně Srážky; 0 znamená bez omezení. Kódy: 0 úspěch, 1 nic nezapsáno, 2 chybné\n"
           "použití.\n"_s;
}

int PayrollCommand::Run(TToolContext &context, QStringList arguments)
{
    if (arguments.isEmpty())
        return BadUsage(u"chybí run, book, export, cancel nebo import"_s);
    const QString action = arguments.takeFirst();
    if (action == u"run"_s)
        return Book(context, arguments, true);
    if (action == u"book"_s)
        return Book(context, arguments, false);
    if (action == u"export"_s)
        return Export(context, arguments);
    if (action == u"cancel"_s)
        return Cancel(context, arguments);
    if (action == u"import"_s)
        return Import(context, arguments);
    return BadUsage(u"neznámá akce %1"_s.arg(action));
}

namespace {

const QStringList kFormatNames = {u"nugget"_s, u"vema"_s, u"fonda"_s, u"pelvo"_s, u"sirbo"_s};

// The format and the page's fields; the number as the window sets it for the type.
std::optional<TSrazkyExport::TFormat> TakeFormat(TOptions &options, TSrazkyExport::TPage &page,
                                                 std::optional<QString> &out, bool required)
{
    const std::optional<QString> name = options.Text(u"--format"_s);
    page.company = options.Text(u"--company"_s).value_or(QString());
    page.period = options.Text(u"--period"_s).value_or(QString());
    page.component = options.Text(u"--component"_s).value_or(QString());
    const std::optional<QString> number = options.Text(u"--number"_s);
    out = options.Text(u"--out"_s);
    const qsizetype index = name ? kFormatNames.indexOf(name->toLower()) : -1;
    if (index < 0) {
        if (name)
            options.Bad(u"neznámý formát %1"_s.arg(*name));
        else if (required)
            options.Bad(u"chybí --format"_s);
        return std::nullopt;
    }
    const QStringList numbers = {QString(), QString(), u"5631"_s, u"10"_s, u"70"_s};
    page.number = number.value_or(numbers.at(index));
    return TSrazkyExport::TFormat(index);
}

} // namespace

int PayrollCommand::Book(TToolContext &context, QStringList arguments, bool withFile) const
{
    const bool replace = TakeFlag(arguments, u"--replace"_s);
    const bool again = TakeFlag(arguments, u"--again"_s);
    QString usage;
    TOptions options(arguments, usage);
    TGiven given;
    options.Month(given);
    if (withFile && !given.from)
        options.Bad(u"chybí měsíc"_s);
    given.source = options.Number(u"--source"_s);
    given.method = options.Number(u"--method"_s);
    given.kind = options.Number(u"--kind"_s);
    given.date = options.Date(u"--date"_s);
    TSrazky::TPayrollFile payroll;
    std::optional<QString> out;
    payroll.format = TakeFormat(options, payroll.page, out, withFile);
    options.Period(given);
    options.Selection(given);
    options.Finish();
    if (given.source && *given.source > 3)
        options.Bad(u"--source je 0, 1, 2 nebo 3"_s);
    if (withFile && (!given.source || *given.source < 1))
        options.Bad(u"--source je 1, 2 nebo 3"_s);
    if (!given.method || !given.kind)
        options.Bad(u"chybí --method nebo --kind"_s);
    if (!withFile && out)
        options.Bad(u"--out patří k run"_s);
    if (!withFile && replace)
        options.Bad(u"--replace patří k run"_s);
    if (!usage.isEmpty())
        return BadUsage(usage);
    QString mainSet;
    bool bezDotace = false;
    int pokladnaId = 0;
    if (!PrepareSeat(context, mainSet, bezDotace, pokladnaId))
        return ToolFailure;
    TSrazky::TParams params = given.Merged(TSrazky::Opening(TCanteenClock::Today()));
    params.again = again;
    payroll.replace = replace;
    payroll.tarmo = TSrazky::ReadTarmo();
    if (withFile && payroll.format)
        payroll.target = out.value_or(
            TSrazkyExport::ProposedName(*payroll.format, TCanteenClock::Today()));
    TSrazky srazky({mainSet, bezDotace, pokladnaId, context.OperatorId()});
    const TSrazky::TBookResult result = srazky.Book(params, payroll);
    if (!result.warning.isEmpty() || !result.message.isEmpty()) {
        TToolContext::PrintError(result.warning.isEmpty() ? result.message : result.warning);
        return ToolFailure;
    }
    TToolContext::PrintLine(u"Zápis plateb ukončen."_s);
    TToolContext::PrintLine(u"Zápis č. %1 za období %2: plateb %3, celkem %4"_s.arg(
        QString::number(result.srazkaId), TSrazky::PeriodText(TSrazky::Period(params)),
        QString::number(result.count), HellersText(result.hellers, u',')));
    if (!payroll.target.isEmpty())
        TToolContext::PrintLine(u"Soubor exportu vytvořen: %1 (řádků %2)"_s.arg(
            payroll.target, QString::number(result.lines)));
    return ToolSuccess;
}

int PayrollCommand::Export(TToolContext &context, QStringList arguments) const
{
    QString usage;
    TOptions options(arguments, usage);
    TGiven given;
    options.Month(given);
    given.method = options.Number(u"--method"_s);
    given.kind = options.Number(u"--kind"_s);
    TSrazkyExport::TPage page;
    std::optional<QString> out;
    const std::optional<TSrazkyExport::TFormat> format = TakeFormat(options, page, out, true);
    options.Period(given);
    options.Finish();
    if (!given.method || !given.kind)
        options.Bad(u"chybí --method nebo --kind"_s);
    if (!usage.isEmpty())
        return BadUsage(usage);
    QString mainSet;
    bool bezDotace = false;
    int pokladnaId = 0;
    if (!PrepareSeat(context, mainSet, bezDotace, pokladnaId))
        return ToolFailure;
    const TSrazky::TParams params = given.Merged(TSrazky::Opening(TCanteenClock::Today()));
    TSrazky srazky({mainSet, bezDotace, pokladnaId, context.OperatorId()});
    const TSrazkyExport::TFile file = srazky.ExportBooked(params, *format, page);
    if (!file.Ok()) {
        TToolContext::PrintError(file.warning.isEmpty() ? file.refusal : file.warning);
        return ToolFailure;
    }
    const QString target = out.value_or(TSrazkyExport::ProposedName(*format, TCanteenClock::Today()));
    if (const QString error = WriteFileWhole(target, file.bytes); !error.isEmpty()) {
        TToolContext::PrintError(error);
        return ToolFailure;
    }
    TToolContext::PrintLine(u"Soubor exportu vytvořen: %1 (řádků %2, celkem %3)"_s.arg(
        target, QString::number(file.lines), HellersText(file.hellers, u',')));
    return ToolSuccess;
}

int PayrollCommand::Cancel(TToolContext &context, QStringList arguments) const
{
    QString usage;
    TOptions options(arguments, usage);
    TGiven given;
    options.Month(given);
    given.method = options.Number(u"--method"_s);
    given.kind = options.Number(u"--kind"_s);
    given.date = options.Date(u"--date"_s);
    options.Period(given);
    options.Finish();
    if (!given.method || !given.kind)
        options.Bad(u"chybí --method nebo --kind"_s);
    if (!usage.isEmpty())
        return BadUsage(usage);
    QString mainSet;
    bool bezDotace = false;
    int pokladnaId = 0;
    if (!PrepareSeat(context, mainSet, bezDotace, pokladnaId))
        return ToolFailure;
    const TSrazky::TParams params = given.Merged(TSrazky::Opening(TCanteenClock::Today()));
    TSrazky srazky({mainSet, bezDotace, pokladnaId, context.OperatorId()});
    TSrazky::TBookResult cancelled;
    if (const QString error = srazky.Cancel(params, params.datumPlatby, &cancelled);
        !error.isEmpty()) {
        TToolContext::PrintError(error);
        return ToolFailure;
    }
    TToolContext::PrintLine(u"Zápis č. %1 zrušen: vráceno plateb %2, celkem %3"_s.arg(
        QString::number(cancelled.srazkaId), QString::number(cancelled.count),
        HellersText(cancelled.hellers, u',')));
    return ToolSuccess;
}

int PayrollCommand::Import(TToolContext &context, QStringList arguments) const
{
    QString usage;
    TOptions options(arguments, usage);
    TGiven given;
    const bool replace = TakeFlag(arguments, u"--replace"_s);
    options.Period(given);
    QString fileName;
    if (arguments.isEmpty())
        options.Bad(u"chybí soubor nároků"_s);
    else
        fileName = arguments.takeFirst();
    options.Finish();
    if (!usage.isEmpty())
        return BadUsage(usage);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        TToolContext::PrintError(u"Soubor %1 nelze přečíst."_s.arg(fileName));
        return ToolFailure;
    }
    const QByteArray bytes = file.readAll();
    QString mainSet;
    bool bezDotace = false;
    int pokladnaId = 0;
    if (!PrepareSeat(context, mainSet, bezDotace, pokladnaId))
        return ToolFailure;
    const TSrazky::TParams params = given.Merged(TSrazky::Opening(TCanteenClock::Today()));
    TSrazky srazky({mainSet, bezDotace, pokladnaId});
    TGlobalStatus &status = context.Status();
    srazky.SetOnProgress([&status](const QString &text, int, int) {
        TBackgroundWork::OnUserInterfaceThread([&status, text] { status.SetStatus(text); });
    });
    // On a connection of its own: the split inside the import's transaction then never turns
    // the event loop.
    TSrazky::TImportResult result;
    TBackgroundWork::Run(
        [&] { result = srazky.Import(bytes, params.od, params.doDne, replace); });
    status.ClearStatus();
    if (!result.message.isEmpty()) {
        TToolContext::PrintError(result.message);
        return ToolFailure;
    }
    for (const QString &symbol : result.bezStravnika)
        TToolContext::PrintError(u"Variabilní symbol %1 nepatří žádnému strávníkovi."_s.arg(symbol));
    TToolContext::PrintLine(u"Import nároků je dokončen. Nároků: %1, bez strávníka: %2."_s.arg(
        QString::number(result.naroky), QString::number(result.bezStravnika.size())));
    return ToolSuccess;
}

/*
 * Runs one exchange with the dispensing terminals without windows. All usage is checked first
 * (options, action and its arguments), so a usage error never opens the database. The status
 * action only reads the database; every other action loads the seat's terminal settings, applies
 * the command-line overrides, connects, prepares MainSet.dat and wires the drivers to a
 * TAktualizaceStrav layer before running the action. Questions offering "No" are answered "No"
 * while the action runs, and the exit status is 1 when the action fails or any error box was
 * shown.
 */
#include "TerminalCommand.h"

#include "base/TCanteenClock.h"
#include "TToolContext.h"
#include "ToolArguments.h"
#include "app/TNastaveni.h"
#include "app/TTerminalSetup.h"
#include "base/TDialogs.h"
#include "data/TLogger.h"
#include "terminals/TAktualizaceStrav.h"
#include "terminals/TIOTerminal.h"
#include "orders/TPendingBoarders.h"
#include "terminals/TSentRecords.h"
#include "terminals/TTerminalKD.h"

#include <QDateTime>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

// Accepts only whole numbers above zero: "5" gives 5, while "0", "-3" and "x" give nothing.
std::optional<int> PositiveNumber(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value <= 0)
        return std::nullopt;
    return value;
}

// Any mode other than Router and Queue gets the online label.
QString ModeName(int mode)
{
    switch (mode) {
    case TAktualizaceStrav::Router:
        return u"Přímá komunikace přes Grouter"_s;
    case TAktualizaceStrav::Queue:
        return u"Vzdálená komunikace IOterm"_s;
    default:
        return u"Online komunikace"_s;
    }
}

// A nightly job has nobody to answer: a question with "Ne" among its buttons (the queue's "wait
// again?" after a time-out) is answered "Ne", so the command ends instead of waiting for ever.
// Everything else goes to the tool's own door, which prints it and counts the errors.
class TUnattendedDialogs : public TDialogPresenter
{
public:
    // The presenter in place at construction is saved and restored by the destructor, so instances
    // must end in reverse order of creation, as a scoped local does.
    TUnattendedDialogs()
        : m_next(CurrentDialogPresenter())
    {
        SetDialogPresenter(this);
    }
    ~TUnattendedDialogs() override { SetDialogPresenter(m_next); }
    TUnattendedDialogs(const TUnattendedDialogs &) = delete;
    TUnattendedDialogs &operator=(const TUnattendedDialogs &) = delete;

    // For buttons Yes and No the question and the "No" caption are printed and "No" is returned
    // without asking; a request without a No button goes to the saved presenter, which in this
    // tool prints it and counts errors. Questions answered here are not counted as errors.
    TDialogAnswer Message(const TDialogRequest &request) override
    {
        const qsizetype no = request.buttons.indexOf(TMsgDlgBtn::No);
        if (no < 0)
            return m_next->Message(request);
        QTextStream(stderr) << request.caption << ": " << request.message << "\n-> "
                            << request.buttonCaptions.value(no) << Qt::endl;
        return {ButtonResult(TMsgDlgBtn::No), request.buttonCaptions.value(no), false};
    }
    std::optional<QString> Input(const QString &caption, const QString &prompt, QChar mask,
                                 const QString &text) override
    {
        return m_next->Input(caption, prompt, mask, text);
    }
    QString Folder(const QString &title, const QString &prompt, const QString &start) override
    {
        return m_next->Folder(title, prompt, start);
    }
    QString File(const TFileRequest &request) override { return m_next->File(request); }

private:
    TDialogPresenter *m_next;
};

} // namespace

QString TerminalCommand::Summary() const
{
    return u"výměna dat s výdejními terminály (poslání, stažení, čas, blokování)"_s;
}

QString TerminalCommand::Help() const
{
    return u"Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] terminal [--mode 0|1|2] [--router "
           u"SLOŽKA]\n"
           "                     [--source ID] [--wait SEKUND] AKCE\n"
           "\n"
           "Akce:\n"
           "  send TÝDEN1 TÝDEN2  pošle objednávky dvou týdnů do terminálů (data musí být v PC)\n"
           "  download            stáhne data z terminálů do PC a přepíše podle nich objednávky\n"
           "  update              přepíše objednávky podle terminálů, data zůstanou v terminálech\n"
           "  time [--set]        vypíše čas terminálů; s --set jej nastaví podle tohoto počítače\n"
           "  block | unblock     zablokuje nebo odblokuje objednávání i výdej\n"
           "  read ID | write ID  přečte strávníka z terminálů nebo jej do nich zapíše\n"
           "  flush               zapíše do terminálů strávníky, kteří čekají na zápis\n"
           "  status              vypíše po zdrojích, kolik strávníků čeká na zápis, a konflikty\n"
           "                      posledního převodu z terminálů\n"
           "\n"
           "Typ komunikace, složka programu GRouter, časové limity a zdroj objednávek se berou\n"
           "z nastavení místa; --mode, --router a --source je pro tento běh nahradí, --wait\n"
           "nahradí uložené časové limity zdroje. Na nic se neptá: když terminály do limitu\n"
           "neodpoví, příkaz skončí chybou (stav 1).\n"
           "Týdny lze zadat kterýmkoli dnem (2026-03-02 nebo 2.3.2026), berou se jejich pondělí.\n"_s;
}

int TerminalCommand::Run(TToolContext &context, QStringList arguments)
{
    bool missing = false;
    const std::optional<QString> modeText = TakeOption(arguments, u"--mode"_s, missing);
    const std::optional<QString> routerText = TakeOption(arguments, u"--router"_s, missing);
    const std::optional<QString> sourceText = TakeOption(arguments, u"--source"_s, missing);
    const std::optional<QString> waitText = TakeOption(arguments, u"--wait"_s, missing);
    // --set is removed wherever it stands and checked against the action once the action is known.
    const bool setTime = TakeFlag(arguments, u"--set"_s);
    if (missing)
        return BadUsage(u"volbě chybí hodnota"_s);
    if (arguments.isEmpty())
        return BadUsage(u"chybí akce"_s);
    // Options are removed first, so they may stand before or after the action.
    const QString action = arguments.takeFirst();

    std::optional<QDate> weeks[2];
    int boarder = 0;
    const QStringList noArguments{u"download"_s, u"update"_s, u"time"_s, u"block"_s,
                                  u"unblock"_s,  u"flush"_s,  u"status"_s};
    if (action == u"send"_s) {
        if (arguments.size() != 2)
            return BadUsage(u"akce send potřebuje dva týdny"_s);
        for (int i = 0; i < 2; ++i) {
            weeks[i] = ParseTypedDate(arguments.at(i));
            if (!weeks[i])
                return BadUsage(
                    u"chybné datum %1 (zadejte 2026-03-02 nebo 2.3.2026)"_s.arg(arguments.at(i)));
        }
        // Weeks are compared by the Mondays that Monday() gives, so two days of one week are
        // refused: 2026-03-02 and 2026-03-05 both fall in the week starting 2026-03-02.
        if (TAktualizaceStrav::Monday(*weeks[1]) <= TAktualizaceStrav::Monday(*weeks[0]))
            return BadUsage(u"druhý týden musí být až po prvním"_s);
    } else if (action == u"read"_s || action == u"write"_s) {
        // Exactly one argument, and it must be a positive number.
        const std::optional<int> id
            = arguments.size() == 1 ? PositiveNumber(arguments.at(0)) : std::nullopt;
        if (!id)
            return BadUsage(u"akce %1 potřebuje ID strávníka"_s.arg(action));
        boarder = *id;
    } else if (noArguments.contains(action)) {
        if (!arguments.isEmpty())
            return BadUsage(u"nečekaný argument %1"_s.arg(arguments.at(0)));
    } else {
        return BadUsage(u"neznámá akce %1"_s.arg(action));
    }
    if (setTime && action != u"time"_s)
        return BadUsage(u"volba --set patří jen k akci time"_s);

    // The seat's settings come first; the overrides below change them for this run only and are
    // not saved.
    TTerminalSetup::TSettings settings = TTerminalSetup::FromSeat(TNastaveni(), QString());
    if (modeText) {
        bool ok = false;
        settings.mode = modeText->toInt(&ok);
        // Only 0, 1 and 2 pass; "3" or "one" is a usage error.
        if (!ok || settings.mode < 0 || settings.mode > 2)
            return BadUsage(u"chybný typ komunikace %1 (0, 1 nebo 2)"_s.arg(*modeText));
    }
    if (routerText)
        settings.routerDir = *routerText;
    if (sourceText) {
        const std::optional<int> id = PositiveNumber(*sourceText);
        if (!id)
            return BadUsage(u"chybné ID zdroje %1"_s.arg(*sourceText));
        settings.sourceId = *id;
    }
    // Zero means no override, so the stored time-outs stay in force.
    int wait = 0;
    if (waitText) {
        const std::optional<int> seconds = PositiveNumber(*waitText);
        if (!seconds)
            return BadUsage(u"chybný počet sekund %1"_s.arg(*waitText));
        wait = *seconds;
    }
    // What waits needs no terminals, only the database.
    if (action == u"status"_s) {
        // Status needs neither the router folder nor MainSet.dat, so it returns before those
        // checks.
        if (!context.Connect())
            return ToolFailure;
        const QList<QPair<int, int>> counts = TPendingBoarders::Counts();
        if (counts.isEmpty())
            TToolContext::PrintLine(u"Na zápis do terminálů nečeká žádný strávník."_s);
        // Each pair is a source id and the number of boarders waiting for it.
        for (const auto &[source, count] : counts)
            TToolContext::PrintLine(
                u"Zdroj %1: na zápis do terminálů čeká strávníků: %2."_s.arg(source).arg(count));
        for (const TSentRecords::TMerge &merge : TSentRecords::LastMerges())
            TToolContext::PrintLine(
                u"Zdroj %1: poslední převod z terminálů %2, strávníků %3, konfliktů %4."_s
                    .arg(merge.sourceId)
                    .arg(merge.when)
                    .arg(merge.boarders)
                    .arg(merge.conflicts));
        return ToolSuccess;
    }
    // Checked after the status branch, so status works without a router folder, and before
    // Connect.
    if (settings.mode == TAktualizaceStrav::Router && settings.routerDir.isEmpty())
        return BadUsage(u"není zadána složka programu GRouter (--router)"_s);

    if (!context.Connect())
        return ToolFailure;
    // May copy the built-in file into the context's scratch folder; empty means neither copy could
    // be prepared.
    settings.mainSetFile = context.MainSetFile();
    if (settings.mainSetFile.isEmpty()) {
        TToolContext::PrintError(u"Soubor MainSet.dat nelze připravit."_s);
        return ToolFailure;
    }

    TGlobalStatus &status = context.Status();
    TLogger logger;
    TAktualizaceStrav layer;
    TTerminalSetup drivers;
    // The callbacks capture status and logger by reference; both are declared before drivers, so
    // they outlive it.
    drivers.Apply(
        settings, layer, [&status](const QString &text) { status.SetStatus(text); },
        [&logger](const QString &text, int source) { logger.LogTerminal(text, source); });
    // The override goes to both the router and the queue driver, whatever the mode.
    if (wait > 0) {
        drivers.Router()->SetTimeoutOverride(wait);
        drivers.Queue()->SetTimeoutOverride(wait);
    }
    // Installed only now, after the setup, and kept until Run returns.
    const TUnattendedDialogs unattended;
    TToolContext::PrintLine(u"Typ komunikace: %1, zdroj %2."_s.arg(
        ModeName(layer.Mode()), QString::number(TTerminalSetup::SourceId(settings))));
    // In online mode the action still runs; the line only says that nothing is exchanged.
    if (layer.Mode() == TAktualizaceStrav::Online)
        TToolContext::PrintLine(u"Při online komunikaci se s terminály nic nevyměňuje."_s);

    bool ok = true;
    if (action == u"send"_s) {
        ok = layer.Transfer(*weeks[0], *weeks[1]);
    } else if (action == u"download"_s) {
        ok = layer.Download();
    } else if (action == u"update"_s) {
        ok = layer.Update();
    } else if (action == u"time"_s) {
        // A failed --set skips the read-back, and online mode skips it too.
        if (setTime)
            ok = layer.SetDateTime(TCanteenClock::Now());
        if (ok && layer.Mode() != TAktualizaceStrav::Online) {
            const QDateTime moment = layer.GetDateTime();
            ok = moment.isValid();
            // An older reading printed now would pass for the terminals' clock.
            if (ok)
                TToolContext::PrintLine(u"Čas v terminálu: "_s
                                        + TAktualizaceStrav::TimeText(moment));
            else
                TToolContext::PrintError(u"Čas v terminálu není známý."_s);
        }
    } else if (action == u"block"_s || action == u"unblock"_s) {
        // 1 blocks ordering and dispensing, 0 unblocks them.
        ok = layer.SetBlocking(action == u"block"_s ? 1 : 0);
    } else if (action == u"read"_s) {
        ok = layer.ReadBoarder(boarder);
    } else if (action == u"write"_s) {
        ok = layer.WriteBoarder(boarder);
    } else if (action == u"flush"_s) {
        ok = layer.FlushPending();
    }
    // Clears the status line so the final messages are not mixed with it.
    status.ClearStatus();
    // The end of a send or download is told as the window tells it, on the error output
    // where the job's log collects it.
    if (!layer.Outcome().isEmpty())
        TToolContext::PrintError(layer.Outcome());
    if (action == u"send"_s && layer.UncarriedCount() > 0)
        TToolContext::PrintError(
            u"Objednávky strávníků, které terminály nepřenesou celé: %1 (viz protokol komunikace)."_s
                .arg(layer.UncarriedCount()));
    // An action can return true and still fail here when an error box appeared at any point since
    // the context started, Connect included.
    if (!ok || context.ErrorCount() > 0) {
        TToolContext::PrintError(u"Komunikace s terminálem se nezdařila."_s);
        return ToolFailure;
    }
    TToolContext::PrintLine(u"Hotovo."_s);
    return ToolSuccess;
}

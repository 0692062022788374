#include "TTerminalSetup.h"

#include "TMainVars.h"
#include "terminals/TIOTerminal.h"
#include "terminals/TTerminalKD.h"
#include "terminals/TTerminalSource.h"

int TTerminalSetup::SourceId(const TMainVars &vars)
{
    const int configured = vars.Settings.TerminalZdroj();
    if (configured > 0)
        return configured;
    const int first = TTerminalSource::FirstTerminalSource();
    return first > 0 ? first : 4;
}

void TTerminalSetup::Apply(TMainVars &vars)
{
    const int sourceId = SourceId(vars);
    // The layer lets go of the old drivers before they are replaced.
    vars.Terminals.SetRouterDriver(nullptr);
    vars.Terminals.SetQueueDriver(nullptr);

    vars.RouterDriver = std::make_unique<TTerminalKD>(vars.Settings.TimeOutData(),
                                                      vars.Settings.TimeOut(),
                                                      vars.Settings.GrouterPath1(), sourceId);
    vars.RouterDriver->SetMainSetFile(vars.MainSetFile);
    vars.RouterDriver->SetOnStatus([&vars](const QString &text) { vars.Status.SetStatus(text); });
    vars.RouterDriver->SetOnLog(
        [&vars](const QString &text, int source) { vars.Logger.LogTerminal(text, source); });

    vars.QueueDriver = std::make_unique<TIOTerminal>(sourceId);
    vars.QueueDriver->SetOnStatus([&vars](const QString &text) { vars.Status.SetStatus(text); });

    vars.Terminals.SetRouterDriver(vars.RouterDriver.get());
    vars.Terminals.SetQueueDriver(vars.QueueDriver.get());
    vars.Terminals.SetMode(vars.Settings.Komunikace());
}

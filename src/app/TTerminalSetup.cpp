#include "TTerminalSetup.h"

#include "TNastaveni.h"
#include "terminals/TAktualizaceStrav.h"
#include "terminals/TIOTerminal.h"
#include "terminals/TTerminalKD.h"
#include "terminals/TTerminalSource.h"

TTerminalSetup::TTerminalSetup() = default;
TTerminalSetup::~TTerminalSetup() = default;

TTerminalSetup::TSettings TTerminalSetup::FromSeat(const TNastaveni &settings,
                                                   const QString &mainSetFile)
{
    TSettings result;
    result.mode = settings.Komunikace();
    result.routerDir = settings.GrouterPath1();
    result.commandTimeout = settings.TimeOut();
    result.dataTimeout = settings.TimeOutData();
    result.lockWait = settings.TerminalLockWait();
    result.sourceId = settings.TerminalZdroj();
    result.mainSetFile = mainSetFile;
    return result;
}

int TTerminalSetup::SourceId(const TSettings &settings)
{
    if (settings.sourceId > 0)
        return settings.sourceId;
    const int first = TTerminalSource::FirstTerminalSource();
    return first > 0 ? first : 4;
}

void TTerminalSetup::Apply(const TSettings &settings, TAktualizaceStrav &layer,
                           TStatusHandler status, TLogHandler log)
{
    const int sourceId = SourceId(settings);
    // The layer lets go of the old drivers before they are replaced.
    layer.SetRouterDriver(nullptr);
    layer.SetQueueDriver(nullptr);

    m_router = std::make_unique<TTerminalKD>(settings.dataTimeout, settings.commandTimeout,
                                             settings.routerDir, sourceId);
    m_router->SetMainSetFile(settings.mainSetFile);
    m_router->SetLockWait(settings.lockWait);
    m_router->SetOnStatus(status);
    m_router->SetOnLog(log);
    m_queue = std::make_unique<TIOTerminal>(sourceId);
    m_queue->SetOnStatus(status);

    layer.SetRouterDriver(m_router.get());
    layer.SetQueueDriver(m_queue.get());
    layer.SetMode(settings.mode);
}

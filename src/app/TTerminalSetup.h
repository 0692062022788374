#pragma once

#include <QString>

#include <functional>
#include <memory>

class TAktualizaceStrav;
class TIOTerminal;
class TNastaveni;
class TTerminalKD;

// Creates the seat's terminal drivers from its settings and hands them to the terminal layer:
// the kind of communication, the router folder and time-outs, and the ordering source both
// drivers serve. Run at start-up and again after the settings are saved; the command tool runs
// it too, with the technician's overrides.
class TTerminalSetup
{
public:
    struct TSettings
    {
        int mode = 0;
        QString routerDir;
        int commandTimeout = 15;
        int dataTimeout = 180;
        int lockWait = 10; // seconds a one-boarder operation waits for the source
        int sourceId = 0; // 0: the first row that stands for terminals
        QString mainSetFile;
    };
    using TStatusHandler = std::function<void(const QString &)>;
    using TLogHandler = std::function<void(const QString &, int)>;

    TTerminalSetup();
    ~TTerminalSetup();
    TTerminalSetup(const TTerminalSetup &) = delete;
    TTerminalSetup &operator=(const TTerminalSetup &) = delete;

    static TSettings FromSeat(const TNastaveni &settings, const QString &mainSetFile);
    // The source the settings name, else the first terminal row, else 4 (the drivers then
    // report that the source has no row).
    static int SourceId(const TSettings &settings);

    void Apply(const TSettings &settings, TAktualizaceStrav &layer, TStatusHandler status,
               TLogHandler log);

    TTerminalKD *Router() const { return m_router.get(); }
    TIOTerminal *Queue() const { return m_queue.get(); }

private:
    std::unique_ptr<TTerminalKD> m_router;
    std::unique_ptr<TIOTerminal> m_queue;
};

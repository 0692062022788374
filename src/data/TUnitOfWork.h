#pragma once

#include <QString>

#include <functional>

class TDbConnection;

// A write done whole or not at all, run again when the server gave up on it for a reason of the
// moment: it was chosen as the victim of a deadlock (1213, also a cluster node's failed
// certification), or its wait for another seat's lock ran out (1205). The work opens, writes and
// commits a transaction of its own and re-reads what it decides on, so running it again applies
// nothing twice. At most five runs, each after a short random pause; only the last failure is
// shown and reported.
class TUnitOfWork
{
public:
    static constexpr int kRuns = 5;

    // `work` returns true when its transaction committed. `connection`: the one the work uses
    // (nullptr: the calling thread's). True when one run succeeded.
    static bool Run(const std::function<bool()> &work, TDbConnection *connection = nullptr);
    // The same for work that answers with a result carrying `ok`: the last run's result.
    template <typename TWork>
    static auto Result(TWork &&once, TDbConnection *connection = nullptr)
    {
        decltype(once()) result{};
        Run(
            [&] {
                result = once();
                return result.ok;
            },
            connection);
        return result;
    }
    // The same for work that answers with a result telling whether it was `done` (an import).
    template<typename TWork>
    static auto Done(TWork &&once, TDbConnection *connection = nullptr)
    {
        decltype(once()) result{};
        Run(
            [&] {
                result = once();
                return result.done;
            },
            connection);
        return result;
    }
    // The same for work that answers with an empty text when done, else the message to show (a
    // refusal is not run again: only what the server gave up for a reason of the moment is).
    static QString Message(const std::function<QString()> &once,
                           TDbConnection *connection = nullptr)
    {
        QString message;
        Run(
            [&] {
                message = once();
                return message.isEmpty();
            },
            connection);
        return message;
    }
    static bool IsRetryable(int serverCode);
    // The short random pause before run number `run` (2 and on), counted as a repeat.
    static void PauseBeforeRun(int run);
    // The runs repeated in this process so far, for the soak's figures.
    static long long Repeats();
};

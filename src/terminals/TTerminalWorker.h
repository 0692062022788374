#pragma once

#include <functional>

// Runs the database work of a terminal exchange (the export of a whole canteen, the merge of an
// answer, the price split) on a thread of its own, which has its own connection, while the
// user-interface thread keeps its event loop turning: the windows stay painted and the tick
// reports each whole second elapsed. Off the user-interface thread (or without an application)
// the work simply runs in place. The work must not touch windows or the caller's connection.
class TTerminalWorker
{
public:
    using TTick = std::function<void(int seconds)>;

    static void Run(const std::function<void()> &work, const TTick &tick = {});
};

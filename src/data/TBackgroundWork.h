#pragma once

#include <functional>

// Runs long database work (the export of a whole canteen, the merge of a terminal answer, a
// price split) on a thread of its own, which has its own connection, while the user-interface
// thread keeps its event loop turning: the windows stay painted and the tick reports each whole
// second elapsed. The caller disables what must not be used meanwhile. Off the user-interface
// thread (or without an application) the work simply runs in place. The work must not touch
// windows or the caller's connection, and no transaction of the caller's may be open.
class TBackgroundWork
{
public:
    using TTick = std::function<void(int seconds)>;

    static void Run(const std::function<void()> &work, const TTick &tick = {});

    // Calls `call` on the user-interface thread: at once when already there (or without an
    // application), else queued to it while the caller goes on. For what a worker must not do
    // itself: show a dialog, touch the status display.
    static void OnUserInterfaceThread(const std::function<void()> &call);
};

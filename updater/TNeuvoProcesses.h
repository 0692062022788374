#pragma once

#include <QList>
#include <QString>

// The running programs the updater waits for: processes whose executable (/proc/<pid>/exe) is one
// of the given files. Linux only.
class TNeuvoProcesses
{
public:
    struct TProcess
    {
        qint64 pid = 0;
        bool ownUser = false; // run by the updater's own user
    };

    // Every process running one of `executables` (absolute paths).
    static QList<TProcess> Running(const QStringList &executables);
    // SIGTERM, or SIGKILL with `kill`; false when the signal could not be sent.
    static bool Signal(qint64 pid, bool kill);
};

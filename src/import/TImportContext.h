#pragma once

#include <QString>

#include <functional>

class TGlobalStatus;

// What the import windows take from the program, handed in when they are created.
struct TImportContext
{
    QString mainSetFile; // empty: the seat's MainSet.dat
    std::function<int()> userId;
    // The seat's cash desk, for payments an import makes in cash.
    std::function<int()> deskId;
    TGlobalStatus *status = nullptr;
    // The register changed: the main window reloads its list.
    std::function<void()> listChanged;
    // A line for the program log (the migration's record of what it wrote); none: not logged.
    std::function<void(const QString &)> log;
};

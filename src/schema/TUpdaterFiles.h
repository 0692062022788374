#pragma once

#include <QString>

// What the program and its updater Neuvo share in the program folder: the lock Neuvo holds while
// it installs, the line it leaves about the outcome, the archive and the updater itself.
class TUpdaterFiles
{
public:
    static constexpr const char *LockName = ".neuvo.lock";
    static constexpr const char *ResultName = "Neuvo.result";
    static constexpr const char *ArchiveName = "str-linux.zip";
    static constexpr const char *UpdaterName = "Neuvo";
    static constexpr const char *UpdaterResource = ":/update/Neuvo";

    explicit TUpdaterFiles(QString programFolder);

    // True while Neuvo installs into the folder (its lock is held by a live process).
    bool Installing() const;

    struct TOutcome
    {
        bool present = false; // Neuvo left a line
        QString line;         // the whole line, for the program log
        QString failure;      // the reason when the update failed, else empty
    };
    // The line Neuvo left, the file deleted: it is told once.
    TOutcome TakeOutcome() const;

    // Deletes the archive a finished update leaves behind.
    void RemoveArchive() const;

    // Writes the updater the program carries as Neuvo (mode 0755) when it is missing; false when
    // it cannot be written or the program carries none.
    bool WriteUpdater() const;
    QString UpdaterPath() const;

private:
    QString m_folder;
};

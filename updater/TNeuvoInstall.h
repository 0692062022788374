#pragma once

#include "TNeuvoArchive.h"
#include "TUpdateTrust.h"

#include <QString>
#include <QStringList>

#include <functional>

// One run of the updater without its window: wait for the program of its folder to end, unpack
// and check the archive beside it, swap the files so that the old program stays whole when
// anything fails, note the outcome in Neuvo.result, delete the archive and start the program.
//
// The swap: the archive is unpacked into .neuvo-new/ in the program folder (the same file system)
// and checked there; then each current file moves into .neuvo-previous/ (emptied first) and the
// new one is renamed into place (a running binary is never opened for writing). Any failure moves
// the previous files back. .neuvo-previous/ stays until the next update; Rollback() puts it back.
// The lock is held for the whole run. A folder of the package manager is never written.
//
// Only a version newer than the installed program's is taken. Each install records its version
// in .neuvo-version (with the swapped files, so that a rollback takes the record back too); the
// installed version is the higher of that record and what the folder's Obrisk answers to
// --version, so neither a missing record nor an older updater lowers the floor.
class TNeuvoInstall
{
public:
    static constexpr const char *Program = "Obrisk";
    static constexpr const char *Sibling = "TorvikSQL";
    static constexpr const char *Updater = "Neuvo";
    static constexpr const char *NewFolder = ".neuvo-new";
    static constexpr const char *PreviousFolder = ".neuvo-previous";
    static constexpr const char *AddedList = ".neuvo-added";
    static constexpr const char *ResultFile = "Neuvo.result";
    static constexpr const char *LockFile = ".neuvo.lock";
    static constexpr const char *VersionFile = ".neuvo-version";

    struct TOptions
    {
        QString folder;               // the program folder (the updater's own)
        QString archive;              // the update archive
        QStringList programArguments; // for the restarted program (its --seat)
        int passMs = 1000;            // pause between two passes of waiting
        int termFromPass = 6;         // SIGTERM from this pass on
        int killFromPass = 11;        // SIGKILL from this pass on
        int giveUpAfterPass = 60;
        bool startProgram = true;
        TNeuvoArchive::TLimits limits;
        // The keys and the module the archive is checked against (the installed version is the
        // folder's own, see InstalledVersion()).
        QList<QByteArray> keys = TUpdateTrust::TrustedKeys();
        QString module = QStringLiteral("str-linux");
        // Test seam: called before each file is swapped; false makes that step fail.
        std::function<bool(const QString &name)> beforeSwap;
    };

    enum class TStage { Waiting, Extracting, Starting };
    using TStageEvent = std::function<void(TStage)>;

    explicit TNeuvoInstall(TOptions options);
    void SetOnStage(TStageEvent event) { m_onStage = std::move(event); }
    void SetOnProgress(TNeuvoArchive::TProgress progress) { m_progress = std::move(progress); }

    // The whole run; true when the update is installed. Error() tells why not.
    bool Run();
    // Puts .neuvo-previous/ back, removing the files the last update added.
    bool Rollback();
    QString Error() const { return m_error; }

    // The line Neuvo.result gets: the time, then "OK" or the reason.
    static QString ResultLine(const QString &error);
    // The trusted keys, "str-linux" and the installed version of the program folder.
    static TNeuvoArchive::TTrust TrustIn(const QString &folder);
    // The version installed in the program folder: the higher of the recorded one and the one its
    // Obrisk reports; empty with *why when neither is known.
    static QString InstalledVersion(const QString &folder, QString *why = nullptr);

private:
    bool WaitForProgram();
    bool Swap(const QStringList &files, const QString &version);
    bool MoveBack(const QStringList &moved, const QStringList &added);
    void WriteResult();
    void StartProgram();
    QString InFolder(const QString &name) const;

    TOptions m_options;
    TStageEvent m_onStage;
    TNeuvoArchive::TProgress m_progress;
    QString m_error;
};

#pragma once

#include "TNetVersion.h"

#include <QString>

#include <functional>

// The start-up's update step: the version service asked for a newer program and the archive
// store read. An archive is offered only after its signature, module and version are checked as
// Neuvo checks them; publishing needs the private key and is velimo's alone. At most one
// installer per run: once Neuvo has been started nothing more is done and the start-up ends. No
// download or install is offered when the operator may not write the program folder, nor for a
// program of the package manager.
class TUpdateChecks
{
public:
    struct TSwitches
    {
        bool noup = false;  // the whole step skipped
        bool nonet = false; // no version service
        bool donet = false; // the service's question asked whatever it said
        bool doup = false;  // kept for old shortcuts: publishing is velimo update publish
    };

    struct TContext
    {
        QString programFolder;
        QString seatFolder; // handed to the restarted program when it differs
        QString programVersion;
        QString serviceAddress = NetVersion::ServiceAddress;
        QString fileFolder = NetVersion::FileFolder;
        QString identifier;
        int timeoutMs = 5000;               // the version check
        int downloadTimeoutMs = 10 * 60 * 1000;
        // Why the archive may not be offered, or empty; by default Neuvo checks it
        // (Neuvo --check), since only Neuvo reads zip archives.
        std::function<QString(const QString &archive)> check;
        std::function<bool(int)> hasRight;                 // right 45: no questions
        std::function<void(const QString &)> splashLine;
        std::function<void(const QString &)> log;
        // Starts the updater with the archive; false when it could not be started.
        std::function<bool(const QString &archive)> startUpdater;
    };

    explicit TUpdateChecks(TContext context);

    // True when the updater was started: the program must end now.
    bool Run(const TSwitches &switches);

    // The service's offer (an empty one when it cannot be reached).
    NetVersion::TNetVer CheckNetVersion() const;

    // Writes the updater the program carries when missing and starts it on the archive.
    static bool StartUpdater(const QString &programFolder, const QString &seatFolder,
                             const QString &archive);

    // Neuvo's verdict on an archive: empty when signed by a trusted key for this module and
    // newer than the installed program, else the reason.
    static QString CheckWithUpdater(const QString &programFolder, const QString &archive);

private:
    bool Install(const QString &archive);
    // Empty when the archive may be offered, else why not.
    QString Refusal(const QString &archive) const;
    void Log(const QString &text) const;
    void Splash(const QString &text) const;

    TContext m_context;
};

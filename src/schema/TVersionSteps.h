#pragma once

#include "TDatabaseBackup.h"
#include "TStrukturaDB.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The start-up steps that stamp the program version into the database, bring the structure up
// to date when the database is older (or when asked), fill empty tables with the shipped default
// rows and apply two small data fixes. With the structure, web passwords that an older program
// stored as plain text become Argon2id hashes.
class TVersionSteps
{
public:
    // Runs after every successful structure upgrade, before the version is stamped: the data
    // steps of the layers above (the ledger gives older payments their source documents), set
    // by the program and the command tool at their start. False keeps the version unstamped.
    using TAfterStructure = std::function<bool(const QString &mainSetFile)>;
    static void SetAfterStructure(TAfterStructure step);

    struct TSwitches
    {
        bool dostr = false; // compare the structure even when the versions agree
        bool nostr = false; // never compare the structure
        bool nodef = false; // no default rows ...
        bool dodef = false; // ... unless this one is given too
    };

    TVersionSteps(const QString &mainSetFile, const QString &programVersion);

    void SetSwitches(const TSwitches &switches) { m_switches = switches; }
    void SetStatus(const TStrukturaDB::TStatus &status) { m_status = status; }
    // Told "UPDATE" when the structure is due (the splash window lists it).
    void SetSplashLine(std::function<void(const QString &)> splashLine)
    {
        m_splashLine = std::move(splashLine);
    }

    // How the backup before an upgrade that changes existing tables is taken; the seat's
    // settings (TDatabaseBackup::SeatSettings) unless set.
    void SetBackup(const TDatabaseBackup::TSettings &settings) { m_backup = settings; }

    // The version the database was last upgraded by; empty when it has none.
    static QString DatabaseVersion();
    bool StructureDue(const QString &databaseVersion) const;

    // Steps up to the update checks: read the versions, upgrade the structure when due and
    // stamp the version. True when the structure step ran and every statement succeeded. When a
    // statement failed the version stays unstamped, so the next start tries again; Failures()
    // says which tables and why. A backup that cannot be taken stops the upgrade before it
    // changes anything, the same way.
    bool RunStructureSteps();
    bool StructureFailed() const { return !m_failures.isEmpty(); }
    QStringList Failures() const { return m_failures; }

    // What is wrong with the settings file of table definitions: empty when it reads whole and
    // holds a definition of every program table; otherwise a message for the operator (it may
    // be damaged at its end, cut short or not a settings file at all).
    static QString MainSetProblem(const QString &mainSetFile);
    // Steps after the update checks: default rows and the data fixes.
    void RunDefaultSteps();

    // Hashes every web password stored as plain text; a stored hash is recognised and left. The
    // number hashed, -1 when the passwords could not be read.
    int HashPlainWebPasswords();

private:
    void RenameOldEmailColumn();
    void StampVersion();

    QString m_mainSetFile;
    QString m_programVersion;
    TSwitches m_switches;
    TStrukturaDB::TStatus m_status;
    std::optional<TDatabaseBackup::TSettings> m_backup;
    std::function<void(const QString &)> m_splashLine;
    QStringList m_failures;
};

#pragma once

#include "TStrukturaDB.h"

#include <QString>

#include <functional>

// The start-up steps that stamp the program version into the database, bring the structure up
// to date when the database is older (or when asked), fill empty tables with the shipped default
// rows and apply two small data fixes.
class TVersionSteps
{
public:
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

    // The version the database was last upgraded by; empty when it has none.
    static QString DatabaseVersion();
    bool StructureDue(const QString &databaseVersion) const;

    // Steps up to the update checks: read the versions, upgrade the structure when due and
    // stamp the version. True when the structure step ran.
    bool RunStructureSteps();
    // Steps after the update checks: default rows and the data fixes.
    void RunDefaultSteps();

private:
    void RenameOldEmailColumn();
    void StampVersion();

    QString m_mainSetFile;
    QString m_programVersion;
    TSwitches m_switches;
    TStrukturaDB::TStatus m_status;
    std::function<void(const QString &)> m_splashLine;
};

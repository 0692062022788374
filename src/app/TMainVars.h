#pragma once

#include "base/TGlobalStatus.h"
#include "TNastaveni.h"
#include "data/TLogger.h"
#include "data/TNastaveniX.h"
#include "data/TSQLFuncions.h"
#include "schema/TDatabaseBackup.h"
#include "schema/TStrukturaDB.h"
#include "boarders/TStravnik.h"
#include "orders/TOrderEvents.h"
#include "prices/TDotCeny.h"
#include "terminals/TAktualizaceStrav.h"
#include "TTerminalSetup.h"
#include "users/TRightsManager.h"

#include <QString>

#include <memory>

class TDbConnection;

// The program's first data module: the paths of the seat's files, the window title and the
// program-wide service objects, created in a fixed order and freed with it. One object exists
// while the program runs (tests build their own); Instance() reaches it.
class TMainVars
{
public:
    TMainVars();
    ~TMainVars();
    TMainVars(const TMainVars &) = delete;
    TMainVars &operator=(const TMainVars &) = delete;

    static TMainVars *Instance();

    QString ProgramFolder;
    QString MainSetFile;
    QString LocalSetFile;
    QString LogFolder;
    QString SetIniFile;
    QString WindowTitle;

    // The program code written into the event log.
    static QString ProgramCode() { return QStringLiteral("str"); }
    // Set.ini [System] idt, read once.
    QString InstallationId();

    // Declares the options on the program connection once it exists, and loads them.
    void AttachConnection(TDbConnection *connection);

    TNastaveniX Nastaveni;
    TRightsManager Rights;
    TStrukturaDB Struktura;
    TNastaveni Settings;
    TSQLFuncions SqlFunctions;
    // The subsidised-price preparation; its progress goes to the status display.
    TDotCeny Prices;
    TLogger Logger;
    // The boarder the boarder window works on.
    TStravnik Stravnik;
    TGlobalStatus Status;
    // What the orders announce; the terminal layer listens.
    TOrderEvents OrderEvents;
    // The terminal layer; its drivers are created by the settings' apply step.
    TAktualizaceStrav Terminals;
    // Its drivers, made from the seat's settings.
    TTerminalSetup TerminalDrivers;
    void ApplyTerminalSettings();
    // The status display's callbacks in the form the structure upgrade takes them.
    TStrukturaDB::TStatus StructureStatus();
    // How the seat backs up before a destructive step, its lines in the program log (from any
    // thread).
    TDatabaseBackup::TSettings BackupSettings();
    // The backup before a destructive step of the desk, on the calling thread (a worker's, so
    // the windows stay painted) and its connection, or `connection`'s. Empty when the step may
    // run, else why it must not.
    QString BackupBefore(const QString &step, TDbConnection *connection = nullptr);

private:
    QString m_installationId;
    bool m_installationIdRead = false;
};

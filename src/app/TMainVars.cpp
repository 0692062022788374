/*
 * Builds the program-wide service objects and joins them with lambdas that capture this object:
 * status texts, user id, installation id and log lines all flow through these lambdas. Some of the
 * lambdas are registered with static hooks of TMoneyLog, TLedger and TVersionSteps. The
 * constructor declares and loads the options with no connection, and AttachConnection repeats that
 * once a database connection exists. The destructor unhooks the static hooks so they never call
 * into a freed object.
 */
#include "TMainVars.h"

#include "OptionComponents.h"
#include "base/SeatFiles.h"
#include "base/SetIni.h"
#include "base/RegistryStore.h"
#include "base/TProgram.h"
#include "data/TMoneyLog.h"
#include "ledger/TLedger.h"
#include "schema/TVersionSteps.h"

namespace {

TMainVars *g_instance = nullptr;

} // namespace

TMainVars::TMainVars()
    : ProgramFolder(TProgram::Folder())
    , MainSetFile(MainSetFileName())
    , LocalSetFile(LocalSetFileName())
    , LogFolder(TLogger::Folder())
    , SetIniFile(SetIniFileName())
    , Struktura(MainSetFileName())
    , Prices(MainSetFileName())
{
    g_instance = this;
    Prices.SetOnProgress([this](const QString &text) { Status.SetStatus(text); });
    Logger.SetUserIdSource([this] { return int(Rights.UserId()); });
    Logger.SetIdentSource([this] { return InstallationId(); });
    TMoneyLog::SetSink([this](const QString &line) { Logger.Log(line); });
    TMoneyLog::SetOperatorSource([this] { return Rights.UserName(); });
    TLedger::SetOperatorSource([this] { return int(Rights.UserId()); });
    TVersionSteps::SetAfterStructure([](const QString &) { return TLedger::ClassifySources(); });
    Struktura.SetStatus(StructureStatus());
    Terminals.FollowOrders(OrderEvents);
    // Declared with no connection first; AttachConnection clears them and declares them again on
    // the database connection.
    DeclareMainVarsOptions(Nastaveni, nullptr);
    Nastaveni.LoadConf();
    // A seat whose Set.ini has no connection yet takes over the one of the older registry key.
    if (Nastaveni.AsString(QStringLiteral("ConnString")).isEmpty()) {
        // The value is stored both in memory and in Set.ini [Con], so later starts read it from
        // Set.ini and no longer reach the registry.
        const QString legacy = ReadRegistryString(TRegistryRoot::CurrentUser, TorvikRegistryKey(),
                                                  QStringLiteral("ConnString"));
        if (!legacy.isEmpty()) {
            Nastaveni.SetAsString(QStringLiteral("ConnString"), legacy);
            WriteSetIniString(QStringLiteral("Con"), QStringLiteral("ConnString"), legacy);
        }
    }
}

TMainVars::~TMainVars()
{
    // Only the registered object clears the pointer. When an earlier instance is destroyed after a
    // later one has registered, the later one stays reachable.
    if (g_instance == this)
        g_instance = nullptr;
    TMoneyLog::SetSink({});
    TMoneyLog::SetOperatorSource({});
    TLedger::SetOperatorSource({});
    TVersionSteps::SetAfterStructure({});
}

TMainVars *TMainVars::Instance()
{
    return g_instance;
}

QString TMainVars::InstallationId()
{
    // The separate flag makes an empty idt count as read too, so Set.ini is read only once even
    // then.
    if (!m_installationIdRead) {
        m_installationId = ReadSetIniString(QStringLiteral("System"), QStringLiteral("idt"));
        m_installationIdRead = true;
    }
    return m_installationId;
}

void TMainVars::AttachConnection(TDbConnection *connection)
{
    // The same steps as in the constructor, preceded by Clear, now with the connection.
    Nastaveni.Clear();
    DeclareMainVarsOptions(Nastaveni, connection);
    Nastaveni.LoadConf();
}

void TMainVars::ApplyTerminalSettings()
{
    // The terminal settings come from the seat's options and its main settings file; the drivers
    // report through the status display and the terminal log.
    TTerminalSetup::TSettings settings = TTerminalSetup::FromSeat(Settings, MainSetFile);
    TerminalDrivers.Apply(
        settings, Terminals,
        [this](const QString &text) { Status.SetStatus(text); },
        [this](const QString &text, int source) { Logger.LogTerminal(text, source); });
}

TDatabaseBackup::TSettings TMainVars::BackupSettings()
{
    return TDatabaseBackup::SeatSettings([this](const QString &line) { Logger.Log(line); });
}

QString TMainVars::BackupBefore(const QString &step, TDbConnection *connection)
{
    return TDatabaseBackup::Before(step, BackupSettings(), &Status, connection);
}

TStrukturaDB::TStatus TMainVars::StructureStatus()
{
    return {[this](const QString &text) { Status.SetStatus(text); },
            [this](int position, int count) { Status.SetProgressOf(position, count); },
            [this] {
                Status.SetProgress(-1);
                Status.ClearStatus();
            }};
}

/*
 * Holds what every command shares: the seat or data source, the program connection, the status
 * line and a dialog presenter that counts error boxes. The constructor points the program's folder
 * at the seat, installs the presenter and the status window and registers a hook for structure
 * upgrades; the destructor unregisters every callback this context installed. Connect opens either
 * its own connection from the data source or the seat's TTables, and hooks the money log and the
 * ledger to OperatorId, which looks the operator up lazily. MainSetFile prefers the seat's file
 * and otherwise copies the built-in one into a scratch folder removed with the context.
 */
#include "TToolContext.h"

#include "schema/TShippedMainSet.h"

#include "TTerminalStatus.h"
#include "app/TTables.h"
#include "base/TDialogs.h"
#include "base/TProgram.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TLogger.h"
#include "data/TMoneyLog.h"
#include "data/TCanteenZone.h"
#include "ledger/TLedger.h"
#include "schema/TVersionSteps.h"
#include "platform/SystemUser.h"

#include <QFile>
#include <QTextStream>

TDialogAnswer TToolContext::TDialogs::Message(const TDialogRequest &request)
{
    // Errors are counted before being passed on, so ErrorCount covers every error box even though
    // the console presenter only prints them.
    if (request.kind == TMsgDlgType::Error)
        ++m_errors;
    return TConsoleDialogPresenter::Message(request);
}

TToolContext::TToolContext(const QString &seatFolder, const QString &dataSource, bool terminal)
    : m_seatFolder(seatFolder)
    , m_dataSource(dataSource)
    , m_statusWindow(std::make_unique<TTerminalStatus>(terminal))
{
    // The trailing slash is needed because paths are built by plain concatenation, as in
    // TProgram::Folder() + "MainSet.dat"; "/srv/seat" becomes "/srv/seat/".
    if (!m_seatFolder.isEmpty()) {
        QString folder = m_seatFolder;
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        TProgram::SetFolder(folder);
    }
    // The presenter is process-wide and the destructor resets it to null, so nothing may show a
    // dialog after the context is gone.
    SetDialogPresenter(&m_dialogs);
    m_status.AttachWindow(m_statusWindow.get());
    // A structure upgrade (velimo setup) gives older payments their source documents.
    TVersionSteps::SetAfterStructure([](const QString &) { return TLedger::ClassifySources(); });
}

// Each cleared callback can capture this or its members; clearing them here, before the members
// are destroyed, keeps later log or ledger calls from reaching a dead context.
TToolContext::~TToolContext()
{
    TMoneyLog::SetSink({});
    TMoneyLog::SetOperatorSource({});
    TLedger::SetOperatorSource({});
    TVersionSteps::SetAfterStructure({});
    m_status.AttachWindow(nullptr);
    // The registered program connection may be m_ownConnection, which is destroyed only after this
    // body runs.
    TDbConnection::SetProgram(nullptr);
    SetDialogPresenter(nullptr);
}

void TToolContext::SetOperator(const QString &name)
{
    // A name that is empty or only whitespace falls back to the system user.
    m_operator = name.trimmed();
    if (m_operator.isEmpty())
        m_operator = SystemUserName();
    const QString shown = m_operator;
    TMoneyLog::SetOperatorSource([shown] { return shown; });
}

// The optional tells "not looked up yet" apart from 0. It is set to 0 before the lookup, so the
// first call fixes the result for the rest of the run, including 0 when there is no connection, no
// operator or no matching row.
int TToolContext::OperatorId()
{
    if (!m_operatorId) {
        m_operatorId = 0;
        if (Connection() && !m_operator.isEmpty()) {
            TADOQueryX query;
            // When several users share the name, ORDER BY id LIMIT 1 picks the lowest id.
            if (query.OpenFormat(QStringLiteral("SELECT id FROM users WHERE jmeno = '%0:s' "
                                                "ORDER BY id LIMIT 1"),
                                 {m_operator})
                && query.HasRecords())
                m_operatorId = query.AsInteger(QStringLiteral("id"));
        }
    }
    return *m_operatorId;
}

bool TToolContext::Connect()
{
    // A second call returns here, so the sink and the sources are installed only once.
    if (Connection())
        return true;
    // Money operations leave their line in ulog, as the program's do.
    TMoneyLog::SetSink([this](const QString &line) { TLogger::LogDirect(line, OperatorId()); });
    // A data source bypasses Set.ini entirely; the connection is owned here and registered as the
    // program's.
    if (!m_dataSource.isEmpty()) {
        auto connection = std::make_unique<TDbConnection>();
        if (!connection->Open(m_dataSource)) {
            PrintError(QStringLiteral("Připojení k databázi se nezdařilo: %1")
                           .arg(connection->LastError()));
            return false;
        }
        m_ownConnection = std::move(connection);
        TDbConnection::SetProgram(m_ownConnection.get());
        TLedger::SetOperatorSource([this] { return OperatorId(); });
        TCanteenZone::Load();
        return true;
    }
    auto tables = std::make_unique<TTables>();
    if (!tables->Connect()) {
        const QString why = tables->LastError();
        // An empty LastError is read as the seat lacking a connection string, so the message names
        // the seat folder.
        PrintError(why.isEmpty()
                       ? QStringLiteral("Připojení k databázi se nezdařilo: místo %1 nemá "
                                        "připojovací řetězec (Set.ini).")
                             .arg(TProgram::Folder())
                       : QStringLiteral("Připojení k databázi se nezdařilo: %1").arg(why));
        return false;
    }
    m_tables = std::move(tables);
    // Payments written by the command carry its operator; its "today" is the canteen's.
    TLedger::SetOperatorSource([this] { return OperatorId(); });
    TCanteenZone::Load();
    return true;
}

TDbConnection *TToolContext::Connection() const
{
    // Connect returns as soon as one of the two is set, so at most one of them ever exists.
    if (m_ownConnection)
        return m_ownConnection.get();
    if (m_tables)
        return &m_tables->ConnectionX;
    return nullptr;
}

QString TToolContext::MainSetFile()
{
    // Only a found path is cached; an empty result leaves m_mainSet empty, so a later call tries
    // again.
    if (!m_mainSet.isEmpty())
        return m_mainSet;
    const QString seatCopy = TProgram::Folder() + QStringLiteral("MainSet.dat");
    // The seat's file is used only without --dsn; Install may replace it with the shipped one, and
    // a replacement is reported on the error output.
    if (m_dataSource.isEmpty() && QFile::exists(seatCopy)) {
        const TShippedMainSet::TResult installed = TShippedMainSet::Install(seatCopy);
        if (installed.outcome == TShippedMainSet::TOutcome::Replaced)
            PrintError(TShippedMainSet::ReplacedText(seatCopy, installed));
        m_mainSet = seatCopy;
        return m_mainSet;
    }
    const QString built = m_scratch.filePath(QStringLiteral("MainSet.dat"));
    if (!QFile::exists(built) && !QFile::copy(QStringLiteral(":/MainSet.dat"), built))
        return {};
    // Files copied out of Qt resources come out read-only, so the owner gets write access back.
    QFile::setPermissions(built, QFile::ReadOwner | QFile::WriteOwner);
    m_mainSet = built;
    return m_mainSet;
}

void TToolContext::Log(const QString &line)
{
    if (Connection())
        TLogger::LogDirect(line, OperatorId());
    else
        PrintError(line);
}

TDatabaseBackup::TSettings TToolContext::BackupSettings(bool noBackup)
{
    TDatabaseBackup::TSettings settings
        = TDatabaseBackup::SeatSettings([this](const QString &line) { Log(line); });
    if (noBackup) {
        settings.skip = true;
        settings.skipReason = QStringLiteral("zadáno --no-backup");
    }
    return settings;
}

bool TToolContext::BackupBefore(const QString &step, bool noBackup)
{
    // Taken, skipped or failed, the log line says so on the error output.
    return TDatabaseBackup::Before(step, BackupSettings(noBackup), &m_status, Connection())
        .isEmpty();
}

void TToolContext::PrintError(const QString &text)
{
    // A fresh stream per call; Qt::endl flushes, so the line appears at once.
    QTextStream(stderr) << "velimo: " << text << Qt::endl;
}

void TToolContext::PrintLine(const QString &text)
{
    QTextStream(stdout) << text << Qt::endl;
}

#pragma once

#include "base/TConsoleDialogPresenter.h"
#include "base/TGlobalStatus.h"
#include "schema/TDatabaseBackup.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class TDbConnection;
class TTables;
class TTerminalStatus;

// What every command of the tool works with: the seat (its Set.ini and LocalSet.dat) or a bare
// data source, the program connection made from them, the status display on the error output
// and the dialog door, which prints messages and notes every error box.
class TToolContext
{
public:
    // `seatFolder` empty: the folder of the executable. `dataSource` non-empty: that data source
    // instead of the seat's connection string.
    TToolContext(const QString &seatFolder, const QString &dataSource, bool terminal);
    ~TToolContext();
    TToolContext(const TToolContext &) = delete;
    TToolContext &operator=(const TToolContext &) = delete;

    // Opens the program connection as the program does; on failure prints why and returns false.
    bool Connect();
    TDbConnection *Connection() const;

    // The settings file with the table definitions and stored statements: the seat's own, or
    // the copy built into the program when the seat has none (or only a data source is given).
    QString MainSetFile();
    // The folder given by --seat; empty with --dsn.
    QString SeatFolder() const { return m_seatFolder; }

    TGlobalStatus &Status() { return m_status; }

    // Who runs the command, for the money log and the rows that record an operator: the name
    // given (--operator), else the system user's.
    void SetOperator(const QString &name);
    QString Operator() const { return m_operator; }
    // The operator's users.id when a user of that name exists, else 0; read once connected.
    int OperatorId();
    // Error boxes shown since the start (the query component reports failures through them).
    int ErrorCount() const { return m_dialogs.ErrorCount(); }

    // A line of the seat's program log (and of ulog once connected); like every log line it is
    // echoed on the error output, which the journal keeps when a systemd unit runs velimo.
    void Log(const QString &line);

    // How this run backs up before a destructive step: the seat's settings (Set.ini [Zalohy]),
    // or no backup with --no-backup, which the log notes.
    TDatabaseBackup::TSettings BackupSettings(bool noBackup);
    // The backup before `step` (TDatabaseBackup::BeforeStep) with progress on the status line;
    // false, with the reason printed, when the step must not run.
    bool BackupBefore(const QString &step, bool noBackup);
    // Status lines of a backup or restore, from whichever thread they come.
    TDatabaseBackup::TProgress BackupProgress()
    {
        return TDatabaseBackup::StatusProgress(&m_status);
    }

    static void PrintError(const QString &text);
    static void PrintLine(const QString &text);

private:
    class TDialogs : public TConsoleDialogPresenter
    {
    public:
        TDialogAnswer Message(const TDialogRequest &request) override;
        int ErrorCount() const { return m_errors; }

    private:
        int m_errors = 0;
    };

    QString m_seatFolder;
    QString m_operator;
    std::optional<int> m_operatorId;
    QString m_dataSource;
    TDialogs m_dialogs;
    TGlobalStatus m_status;
    std::unique_ptr<TTerminalStatus> m_statusWindow;
    std::unique_ptr<TTables> m_tables;
    std::unique_ptr<TDbConnection> m_ownConnection;
    QTemporaryDir m_scratch;
    QString m_mainSet;
};

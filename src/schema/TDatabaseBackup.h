#pragma once

#include "TDumpReader.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class TDbConnection;
class TGlobalStatus;

// Backups of the canteen's database: a consistent dump (one transaction, with routines and
// triggers) compressed into "velimo-<database>-<date-time>.sql.gz", headed by the row count of
// every table and read back whole before it counts as written; the last N kept. A backup is
// restored into a database of its own and checked against those counts. The same class takes
// the backup every destructive step makes first (BeforeStep).
//
// The dump and the client get the server, account and database of the connection given (or the
// calling thread's), the password through a private option file. Database work runs on the
// calling thread; the programs run off the user-interface thread (TBackgroundWork), so a window
// stays painted meanwhile. No dialog: results come back as Czech texts.
class TDatabaseBackup
{
public:
    static constexpr int DefaultKeep = 30;

    // How a seat backs up before a destructive step (Set.ini [Zalohy]).
    struct TSettings
    {
        QString folder;
        int keep = DefaultKeep;
        // No backup before the steps: the operator chose so (the reason goes into the log).
        bool skip = false;
        QString skipReason;
        // Where the line about the backup (taken, skipped, failed) goes; called on the thread
        // that asked for the backup.
        std::function<void(const QString &)> log;
    };

    struct TResult
    {
        bool ok = false;
        bool skipped = false;
        QString file;
        QString message; // the failure; after BeforeStep also the line that was logged; after
                         // a replacing restore what went wrong after the swap, if anything
        QString kept;    // after a replacing restore: the database holding the former tables
        QMap<QString, qint64> rows;
    };

    struct TCheck
    {
        bool ok = false;
        QString problem;
        TDumpReader::THeader header;
    };

    // Called while the work runs with a line for the status display, possibly on a worker
    // thread (a window hands it over with TBackgroundWork::OnUserInterfaceThread).
    using TProgress = std::function<void(const QString &text)>;

    // `connection`: the database to back up and the server to restore to; none: the calling
    // thread's connection.
    explicit TDatabaseBackup(TDbConnection *connection = nullptr);

    void SetProgress(TProgress progress) { m_progress = std::move(progress); }

    // The seat's folder "Zalohy/".
    static QString DefaultFolder();
    // The seat's settings: Set.ini [Zalohy] Slozka (the folder), Pocet (how many to keep) and
    // Vynechat (1: no backups before the steps). `log` is handed to the user-interface thread.
    static TSettings SeatSettings(const std::function<void(const QString &)> &log = {});

    // Writes a backup into `folder` (made, private, when missing), checks it, then removes the
    // oldest of this database's backups there beyond `keep` (0: none removed).
    TResult Write(const QString &folder, int keep = DefaultKeep);
    // Reads the file to its end: whole, a dump of the program with its header, complete, its
    // rows agreeing with the header.
    static TCheck Check(const QString &file, const TProgress &progress = {});

    // Restores the file into the database `database` of the same server. A file that does not
    // check is refused before anything is made. After the load every table is counted against
    // the header. A new database that does not load whole or agree is dropped again.
    // An existing database is refused unless `replace` is given together with `confirmation`
    // equal to its name; it is then backed up first (by `beforeReplace`), the backup is loaded
    // and counted in a temporary database beside it, and only then one atomic RENAME TABLE
    // moves its tables into "<database>_stara_<yyyyMMdd_HHmmss>" (`kept`; dropped with
    // `dropOld`) and the restored ones in. Any failure before that leaves it untouched and the
    // temporary database removed. Only databases of base tables are replaced so: views,
    // triggers, routines and events, in either, are refused before the swap.
    TResult Restore(const QString &file, const QString &database, bool replace,
                    const QString &confirmation, const TSettings &beforeReplace,
                    bool dropOld = false);

    // The backup a destructive step takes first. `step` names it in the messages ("aktualizace
    // struktury databáze"). Skipped when the settings say so, with a log line; a failure means
    // the step must not run: the message says so.
    TResult BeforeStep(const QString &step, const TSettings &settings);

    // BeforeStep with its lines on the status display (handed to the user-interface thread),
    // on `connection` or the calling thread's: empty when the step may run, else why not.
    static QString Before(const QString &step, const TSettings &settings, TGlobalStatus *status,
                          TDbConnection *connection = nullptr);
    // Status lines of a backup on the status display, from any thread.
    static TProgress StatusProgress(TGlobalStatus *status);

    static QString FileName(const QString &database, const QDateTime &when);
    // This database's backups in the folder, oldest first.
    static QStringList Backups(const QString &folder, const QString &database);

private:
    TResult Replace(const QString &file, const QString &database,
                    const TDumpReader::THeader &header, const TSettings &beforeReplace,
                    bool dropOld);
    // Loads the file into the existing, empty `database` and counts its tables against the
    // header: empty when they agree, else what went wrong.
    QString LoadAndVerify(const QString &file, const QString &database,
                          const TDumpReader::THeader &header);
    TDbConnection *Connection() const;
    void Tell(const QString &text) const;

    TDbConnection *m_connection = nullptr;
    TProgress m_progress;
};

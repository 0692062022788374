#pragma once

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QString>

#include <memory>

// How texts travel to the server. Utf: the server converts between the connection and the
// columns (the normal case). Latin1: the database holds the CP1250 bytes older seats wrote
// through a latin1 connection; texts are converted so that the same bytes are stored and read.
enum class TTextEncoding { Utf, Latin1 };

// One ODBC connection to the database (a Qt SQL connection belongs to the thread that opened
// it). The program connection is the one every query falls back to on the user-interface
// thread; a query on another thread falls back to a connection of that thread to the same
// data source.
class TDbConnection
{
public:
    TDbConnection();
    ~TDbConnection();
    TDbConnection(const TDbConnection &) = delete;
    TDbConnection &operator=(const TDbConnection &) = delete;

    // Opens the data source: `source` is the data source name, optionally followed by
    // ";KEY=value" attributes ("velimo;DATABASE=jidelna"). Runs the session set-up.
    bool Open(const QString &source, const QString &user = {}, const QString &password = {});
    // The data source with the attributes every connection of the program opens with: UTF-8 on
    // the wire and several statements in one packet, unless the source names its own.
    static QString DriverConnectionString(const QString &source);
    void Close();
    bool IsOpen() const;
    QString LastError() const { return m_lastError; }
    // The server's error number of the last statement or commit that failed on this connection
    // (0 when none failed since ClearServerCode); a unit of work decides by it to run again.
    int LastServerCode() const { return m_lastServerCode; }
    void NoteServerCode(int code) { m_lastServerCode = code; }
    void ClearServerCode() { m_lastServerCode = 0; }
    // While set, a failure the unit of work will answer by running again shows no error box.
    void SetQuietRetry(bool quiet) { m_quietRetry = quiet; }
    bool QuietRetry() const { return m_quietRetry; }
    // An inner transaction guard rolled back: the open transaction can only be rolled back.
    bool RollbackOnly() const { return m_rollbackOnly; }
    QString Source() const { return m_source; }

    void SetTextEncoding(TTextEncoding encoding) { m_encoding = encoding; }
    TTextEncoding TextEncoding() const { return m_encoding; }
    // A statement text as it must be sent, and a text value as it came back.
    QString ToWire(const QString &text) const;
    // The text as a latin1 connection sends it: each CP1250 byte as the character the server's
    // latin1 stores for that byte (what a UTF-8 column shows when such a seat wrote into it).
    static QString Latin1Wire(const QString &text);
    QString FromWire(const QString &text) const;

    QSqlDatabase Database() const;
    QString ConnectionName() const { return m_name; }

    // Transactions nest: only the outermost begins and commits on the server; a rollback at any
    // depth makes the outermost commit roll back instead. Use TTransaction rather than these.
    bool Transaction();
    bool Commit();
    bool Rollback();
    int TransactionDepth() const { return m_transactionDepth; }

    // The server closes a connection left idle past its time-out, and a restart closes all.
    // Before a statement: a connection idle for a while is checked and, when it is gone,
    // opened again (never inside a transaction: its work went with the connection).
    void CheckAfterIdle();
    // Before an action: a connection an earlier failure left closed (the server was still away
    // when it was opened again after a restart) is opened again, never inside a transaction.
    // False, with LastError saying why, when it stays closed: the action is then refused with
    // that message, never failed without a word.
    bool EnsureOpen();
    // After a statement failed because the connection is gone (TServerErrors::IsLostConnection):
    // outside a transaction the connection is opened again and true is returned, so that a read
    // may run once more; inside one the transaction is marked cut (it ends rolled back, with
    // TServerErrors::LostText() as the error of its commit) and the connection is opened again
    // when it ends.
    bool RecoverLostConnection();
    // The connection answers a trivial statement.
    bool Answers();
    bool TransactionCut() const { return m_transactionCut; }
    // Named locks (TNamedLock) held by this connection's session. The lock lives in the
    // session: when a new one replaces it (the server restarted, a cluster's writer failed
    // over) the lock is gone, and another seat may hold it now. Until the last lock taken is
    // released nothing more runs on the connection (LostText), so that work which believes it
    // is alone never writes beside the seat that took the lock since.
    void LockTaken() { ++m_locksHeld; }
    void LockReleased();
    bool LocksLost() const { return m_locksLost; }
    // A statement ran: the idle time starts again.
    void Used() { m_idle.start(); }

    // A new connection to the same source, for the calling thread.
    std::unique_ptr<TDbConnection> CloneForThisThread() const;

    static TDbConnection *Program();
    static void SetProgram(TDbConnection *connection);
    // The program connection on its own thread; elsewhere a connection owned by the calling
    // thread (opened on first use, closed when the thread ends). nullptr when there is no
    // program connection. Inside a TReadRoute of the thread: the route's connection.
    static TDbConnection *ForCurrentThread();
    // Until called again with nullptr, ForCurrentThread() answers `connection` on the calling
    // thread: work that reads elsewhere (a report from a standby node of a cluster) runs its
    // queries unchanged on a connection of its own.
    static void UseOnThisThread(TDbConnection *connection);

private:
    bool SetUpSession();
    bool Reopen();
    bool EndCutTransaction();

    QString m_name;
    QString m_source;
    QString m_user;
    QString m_password;
    QString m_lastError;
    TTextEncoding m_encoding = TTextEncoding::Utf;
    int m_transactionDepth = 0;
    int m_lastServerCode = 0;
    bool m_quietRetry = false;
    bool m_rollbackOnly = false;
    bool m_transactionCut = false;
    int m_locksHeld = 0;
    bool m_locksLost = false;
    QElapsedTimer m_idle;
};

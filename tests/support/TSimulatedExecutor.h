#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <deque>

class TDbConnection;

// A stand-in for the remote executor of the command queue, for tests and a technician's dry
// run: on its own connection it picks up the rows of tpovelyio still at result 0, oldest first,
// and answers each as the test scripts it: the result, the answer columns (time for a clock
// read, the weeks for a status request) and the source's state for a send or a download.
class TSimulatedExecutor : public QObject
{
    Q_OBJECT

public:
    struct TAnswer
    {
        int result = 1;
        int delayMs = 0;
        QDateTime terminalTime; // type 6
        QDate week1;            // type 8
        QDate week2;
        bool silent = false; // take the row and never answer it
    };
    struct TCommand
    {
        qint64 id = 0;
        int type = 0;
        int boarderId = 0;
        int sourceId = 0;
        int priority = 0;
        QDate week1;
        QDate week2;
        QDate terminalDate;
        QString terminalTime;
        bool stamped = false; // DatumPozadavku and CasPozadavku set
    };

    static TAnswer Result(int result, int delayMs = 0)
    {
        return TAnswer{result, delayMs, {}, {}, {}, false};
    }

    // The connection is the executor's own (it is a separate program).
    explicit TSimulatedExecutor(TDbConnection *connection, QObject *parent = nullptr);

    // Answers in order, one per row; with none left rows stay waiting, as when it is down.
    void Script(const TAnswer &answer) { m_script.push_back(answer); }
    QList<TCommand> Taken() const { return m_taken; }

private:
    void Poll();
    void Answer(const TCommand &command, const TAnswer &answer);

    TDbConnection *m_connection;
    QTimer m_poll;
    std::deque<TAnswer> m_script;
    QList<TCommand> m_taken;
    QSet<qint64> m_seen;
    int m_pending = 0;
};

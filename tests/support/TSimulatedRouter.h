#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>

// A stand-in for the router program, for tests and a technician's dry run: it watches a folder
// and answers each Request.cfg it takes with RexCom.sta and Output.txt, as the test scripts it.
// It speaks only the file protocol: it takes the request away, waits the scripted delay, writes
// Output.txt and then RexCom.sta (each whole under a temporary name first, as the router must,
// since the driver reads the status file as soon as it appears).
class TSimulatedRouter : public QObject
{
    Q_OBJECT

public:
    struct TReply
    {
        QString status;      // the text of RexCom.sta, written as is ("1,0", garbage, ...)
        QStringList output;  // the lines of Output.txt; none means no file
        int delayMs = 0;     // from taking the request to writing the answer
        bool silent = false; // leave the request lying and answer nothing
    };

    static TReply Counts(int in, int out, const QStringList &output = {}, int delayMs = 0)
    {
        return TReply{QStringLiteral("%1,%2").arg(in).arg(out), output, delayMs, false};
    }
    static TReply Silence() { return TReply{QString(), {}, 0, true}; }
    static TReply Raw(const QString &status) { return TReply{status, {}, 0, false}; }

    explicit TSimulatedRouter(const QString &folder, QObject *parent = nullptr);

    // Replies in order, one per request; with none left the router takes nothing, as when down,
    // unless it plays the terminals. A scripted reply that counts lines out but names none
    // answers with as many of the records the terminals were sent (fewer when they hold fewer,
    // as a terminal would).
    void Script(const TReply &reply) { m_script.push_back(reply); }
    // With no scripted reply left, answers as terminals that keep what they are sent: "C"
    // empties them, record lines are kept and counted in, "Y" gives the kept records back and
    // counts them out, any other command is taken with nothing out.
    void PlayTerminals(bool on) { m_terminals = on; }
    // The requests taken, each as the text read from Request.cfg.
    QStringList Requests() const { return m_requests; }
    // Requests taken whose answer has not been written yet.
    int Pending() const { return m_pending; }

private:
    void Poll();
    void Answer(const TReply &reply);
    TReply PlayedReply(const QString &request);
    // What the terminals hold after the request: "C" empties them, record lines are kept.
    void Keep(const QString &request);
    bool WriteWhole(const QString &name, const QByteArray &bytes);

    QString m_folder;
    QTimer m_poll;
    std::deque<TReply> m_script;
    QStringList m_requests;
    int m_pending = 0;
    bool m_ignoring = false;
    bool m_terminals = false;
    QStringList m_records; // what the played terminals hold
};

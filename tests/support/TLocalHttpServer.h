#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QThread>

// A tiny HTTP/1.0 server on loopback, run on a thread of its own so that a synchronous client on
// the test's thread can reach it. Each path answers with a fixed status and body, optionally
// after a delay (to test time-outs); a route without a query answers its path whatever the query;
// other paths answer 404.
class TLocalHttpServer : public QThread
{
public:
    TLocalHttpServer() = default;
    ~TLocalHttpServer() override;

    void Route(const QString &path, const QByteArray &body, int status = 200, int delayMs = 0);
    // Starts listening on a free loopback port; false when that fails.
    bool Start();
    quint16 Port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by the path.
    QString Url(const QString &path) const;
    // The request paths served so far.
    QStringList Requests() const;

protected:
    void run() override;

private:
    struct Response
    {
        QByteArray body;
        int status = 200;
        int delayMs = 0;
    };

    Response ResponseFor(const QString &path);

    mutable QMutex m_mutex;
    QHash<QString, Response> m_routes;
    QStringList m_requests;
    quint16 m_port = 0;
    QAtomicInt m_ready = 0;
};

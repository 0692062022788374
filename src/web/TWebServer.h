#pragma once

#include "TTrustedProxies.h"
#include "TWebApp.h"
#include "TWebRequestReader.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QThreadPool>

#include <optional>

class QHostAddress;
class QTcpServer;
class TWebConnection;

// The HTTP side of the web ordering. Its own listener takes every connection: at most
// TLimits::connections are open at once (the next ones wait in the system's queue until one
// closes), each is read by TWebConnection within the bounds of TWebRequestReader and closed after
// its idle time, so no client can make the server hold more than a few requests' worth of bytes.
// Each request is parsed (cookies, the urlencoded form), handed to TWebApp on a worker thread and
// answered with the security headers; what it cannot take gets 400 and no detail.
//
// The workers are a fixed pool whose threads live as long as the server, each with its own
// database connection, so a slow save of one boarder does not hold up the others. The posts that
// check or set a password (log-in, its recovery, a password change) take an Argon2id hash, tens
// of milliseconds of a whole core each: they queue in a pool of their own, HashingWorkers
// threads, so that a crowd logging in at once never holds up an order behind it.
class TWebServer : public QObject
{
public:
    static constexpr int DefaultWorkers = 4;
    static constexpr int HashingWorkers = 1;

    struct TLimits
    {
        int connections = 256;
        int idleMs = 30 * 1000;
    };

    explicit TWebServer(TWebApp::TContext context, int workers = DefaultWorkers,
                        QObject *parent = nullptr);
    ~TWebServer() override;

    // Before Listen.
    void SetLimits(const TLimits &limits) { m_limits = limits; }
    // A reverse proxy whose X-Forwarded-For names the client (TTrustedProxies).
    void TrustProxy(const QHostAddress &proxy) { m_proxies.Add(proxy); }
    // Serves over TLS (1.2 or newer) with the certificate, the intermediate certificates that
    // lead to its authority, and its private key; before Listen.
    void UseTls(const QList<QSslCertificate> &chain, const QSslKey &key);
    // The same from PEM files: the certificate file as a CA issues it (fullchain.pem: the
    // server's certificate first, then the intermediates), the key RSA or ECDSA. False, with the
    // reason in Czech, when they cannot be read.
    bool UseTlsFiles(const QString &certificateFile, const QString &keyFile, QString *error);
    // Listens on the address; the port taken (0: none).
    quint16 Listen(const QHostAddress &address, quint16 port);

    // Stops taking connections and requests (a request that comes meanwhile gets 503, which a
    // balancer sends on to another process), waits at most `waitMs` for the requests in work,
    // and closes the connections once their answers are written. True when none was cut short.
    bool Drain(int waitMs);

    int OpenConnections() const { return int(m_connections.size()); }
    int RequestsInWork() const { return m_inWork; }
    // The bytes of answers written but not yet taken by the clients, over all connections.
    qint64 HeldAnswerBytes() const;

private:
    void Accept(qintptr descriptor);
    void Dispatch(TWebConnection *connection, quint64 number, TWebRequestReader::TRequest request);

    TWebApp m_app;
    TLimits m_limits;
    TTrustedProxies m_proxies;
    std::optional<QSslConfiguration> m_tls;
    QTcpServer *m_listener = nullptr;
    QSet<TWebConnection *> m_connections;
    int m_inWork = 0; // dispatched, answer not yet handed to its connection
    bool m_draining = false;
    QThreadPool m_workers;
    QThreadPool m_hashing;
};

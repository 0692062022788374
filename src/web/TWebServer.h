#pragma once

#include "TWebApp.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QMap>
#include <QSslConfiguration>
#include <QThreadPool>

#include <optional>

class QHostAddress;
class QSslCertificate;
class QSslKey;
class QTcpSocket;

// The HTTP side of the web ordering: each request parsed (cookies, the urlencoded form, at most
// TWebApp::BodyLimit bytes of body), handed to TWebApp on a worker thread and answered with the
// security headers; malformed or oversized requests get 400 and no detail.
//
// The workers are a fixed pool whose threads live as long as the server, each with its own
// database connection, so a slow save of one boarder does not hold up the others. The answers
// of one connection go out in the order its requests came, whichever worker ends first.
class TWebServer : public QAbstractHttpServer
{
public:
    static constexpr int DefaultWorkers = 4;

    explicit TWebServer(TWebApp::TContext context, int workers = DefaultWorkers,
                        QObject *parent = nullptr);
    ~TWebServer() override;

    // Serves over TLS with the certificate and its key (PEM); before Listen.
    void UseTls(const QSslCertificate &certificate, const QSslKey &key);
    // Listens on the address; the port taken (0: none). Each connection's first request is
    // checked before Qt's parser reads it: what is no HTTP request line, a header
    // block past its bound or a declared body past TWebApp::BodyLimit gets 400 at once and the
    // connection is closed, without the body being read.
    quint16 Listen(const QHostAddress &address, quint16 port);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    // The answers of one connection not yet written: numbered as the requests came.
    struct TQueue
    {
        const QHttpServerRequest *request = nullptr; // the connection's own, lives with it
        quint64 next = 0;                            // number of the next request
        quint64 written = 0;                         // number of the next answer to write
        QMap<quint64, TWebApp::TResponse> ready;
    };

    // A number for the request in its connection's queue.
    quint64 Enqueue(const QHttpServerRequest &request, QTcpSocket *socket);
    // Takes the answer and writes every answer of the connection that is now due.
    void Deliver(QTcpSocket *socket, quint64 number, TWebApp::TResponse response);
    void Write(const QHttpServerRequest &request, QTcpSocket *socket,
               const TWebApp::TResponse &response);

    TWebApp m_app;
    std::optional<QSslConfiguration> m_tls;
    QHash<QTcpSocket *, TQueue> m_queues;
    QThreadPool m_workers;
};

#pragma once

#include "TWebApp.h"

#include <QAbstractHttpServer>

// The HTTP side of the web ordering: each request parsed (cookies, the urlencoded form, at most
// TWebApp::BodyLimit bytes of body), handed to TWebApp and answered with the security headers;
// malformed or oversized requests get 400 and no detail.
class TWebServer : public QAbstractHttpServer
{
public:
    explicit TWebServer(TWebApp::TContext context, QObject *parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void Answer(const QHttpServerRequest &request, QTcpSocket *socket,
                const TWebApp::TResponse &response);

    TWebApp m_app;
};

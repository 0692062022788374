#include "TWebServer.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>

using namespace Qt::StringLiterals;

namespace {

QHash<QByteArray, QByteArray> Cookies(const QByteArray &header)
{
    QHash<QByteArray, QByteArray> cookies;
    for (const QByteArray &part : header.split(';')) {
        const qsizetype equals = part.indexOf('=');
        if (equals > 0)
            cookies.insert(part.left(equals).trimmed(), part.mid(equals + 1).trimmed());
    }
    return cookies;
}

} // namespace

TWebServer::TWebServer(TWebApp::TContext context, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_app(std::move(context))
{}

bool TWebServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    TWebApp::TRequest web;
    switch (request.method()) {
    case QHttpServerRequest::Method::Get:
        web.method = "GET";
        break;
    case QHttpServerRequest::Method::Post:
        web.method = "POST";
        break;
    default:
        Answer(request, socket, TWebApp::Error(400, u"Chybný požadavek."_s));
        return true;
    }
    const QByteArray body = request.body();
    const QByteArray type = request.value("Content-Type").toLower();
    if (body.size() > TWebApp::BodyLimit
        || (web.method == "POST" && !body.isEmpty()
            && !type.startsWith("application/x-www-form-urlencoded"))) {
        Answer(request, socket, TWebApp::Error(400, u"Chybný požadavek."_s));
        return true;
    }
    const QUrl url = request.url();
    web.path = url.path();
    web.query = QUrlQuery(url);
    // "+" is a blank in a form; QUrlQuery leaves it as it is.
    web.form = QUrlQuery(QString::fromUtf8(QByteArray(body).replace('+', ' ')));
    web.cookies = Cookies(request.value("Cookie"));
    web.address = request.remoteAddress().toString();
    Answer(request, socket, m_app.Handle(web));
    return true;
}

void TWebServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    Answer(request, socket, TWebApp::Error(404, u"Stránka nenalezena."_s));
}

void TWebServer::Answer(const QHttpServerRequest &request, QTcpSocket *socket,
                        const TWebApp::TResponse &response)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(QHttpServerResponder::StatusCode(response.status));
    responder.writeHeader("Content-Type", response.contentType);
    responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
    for (const auto &[name, value] : TWebApp::SecurityHeaders())
        responder.writeHeader(name, value);
    for (const auto &[name, value] : response.headers)
        responder.writeHeader(name, value);
    responder.writeBody(response.body);
}

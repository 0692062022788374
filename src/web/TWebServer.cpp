#include "TWebServer.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>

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

constexpr qsizetype HeaderLimit = 16 * 1024;
constexpr const char *Checked = "velimoChecked";

void Refuse(QTcpSocket *socket)
{
    socket->setProperty(Checked, true);
    socket->readAll();
    const QByteArray body = TWebApp::Error(400, u"Chybný požadavek."_s).body;
    QByteArray answer = "HTTP/1.1 400 Bad Request\r\nContent-Type: text/html; charset=utf-8\r\n"
                        "Content-Length: "
                        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n";
    for (const auto &[name, value] : TWebApp::SecurityHeaders())
        answer += name + ": " + value + "\r\n";
    socket->write(answer + "\r\n" + body);
    socket->disconnectFromHost();
}

// The first request of a connection, looked at before Qt's parser takes it.
void CheckFirstRequest(QTcpSocket *socket)
{
    if (socket->property(Checked).toBool())
        return;
    const QByteArray head = socket->peek(HeaderLimit + 1);
    const qsizetype lineEnd = head.indexOf("\r\n");
    if (lineEnd < 0) {
        if (head.size() > 8 * 1024)
            Refuse(socket);
        return; // the line is not complete yet
    }
    static const QRegularExpression requestLine(u"^[A-Z]{1,10} [^ ]+ HTTP/1\\.[01]$"_s);
    if (!requestLine.match(QString::fromLatin1(head.left(lineEnd))).hasMatch()) {
        Refuse(socket);
        return;
    }
    const qsizetype headersEnd = head.indexOf("\r\n\r\n");
    if (headersEnd < 0) {
        if (head.size() > HeaderLimit)
            Refuse(socket);
        return;
    }
    for (const QByteArray &line : head.left(headersEnd).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length"
            && line.mid(colon + 1).trimmed().toLongLong() > TWebApp::BodyLimit) {
            Refuse(socket);
            return;
        }
    }
    socket->setProperty(Checked, true);
}

// Connections, each checked before the server's own handler is connected to it.
template<typename TServer>
class TCheckedServer : public TServer
{
public:
    using TServer::TServer;

    QTcpSocket *nextPendingConnection() override
    {
        QTcpSocket *socket = TServer::nextPendingConnection();
        if (socket) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [socket] { CheckFirstRequest(socket); });
            if (socket->bytesAvailable() > 0)
                CheckFirstRequest(socket);
        }
        return socket;
    }
};

} // namespace

void TWebServer::UseTls(const QSslCertificate &certificate, const QSslKey &key)
{
    m_tls = QSslConfiguration::defaultConfiguration();
    m_tls->setLocalCertificate(certificate);
    m_tls->setPrivateKey(key);
}

quint16 TWebServer::Listen(const QHostAddress &address, quint16 port)
{
    QTcpServer *server = nullptr;
    if (m_tls) {
        auto *tls = new TCheckedServer<QSslServer>(this);
        tls->setSslConfiguration(*m_tls);
        server = tls;
    } else {
        server = new TCheckedServer<QTcpServer>(this);
    }
    if (!server->listen(address, port)) {
        delete server;
        return 0;
    }
    bind(server);
    return server->serverPort();
}

TWebServer::TWebServer(TWebApp::TContext context, int workers, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_app(std::move(context))
{
    m_workers.setMaxThreadCount(qMax(1, workers));
    // Threads that never expire keep their connections open between requests.
    m_workers.setExpiryTimeout(-1);
}

TWebServer::~TWebServer()
{
    // The workers use the application object: they end before it goes.
    m_workers.waitForDone();
}

quint64 TWebServer::Enqueue(const QHttpServerRequest &request, QTcpSocket *socket)
{
    auto it = m_queues.find(socket);
    if (it == m_queues.end()) {
        it = m_queues.insert(socket, {});
        connect(socket, &QObject::destroyed, this, [this, socket] { m_queues.remove(socket); });
    }
    it->request = &request;
    return it->next++;
}

void TWebServer::Deliver(QTcpSocket *socket, quint64 number, TWebApp::TResponse response)
{
    const auto it = m_queues.find(socket);
    if (it == m_queues.end())
        return; // the client has gone
    it->ready.insert(number, std::move(response));
    while (!it->ready.isEmpty() && it->ready.firstKey() == it->written) {
        Write(*it->request, socket, it->ready.take(it->written));
        ++it->written;
    }
}

bool TWebServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const quint64 number = Enqueue(request, socket);
    TWebApp::TRequest web;
    switch (request.method()) {
    case QHttpServerRequest::Method::Get:
        web.method = "GET";
        break;
    case QHttpServerRequest::Method::Post:
        web.method = "POST";
        break;
    default:
        Deliver(socket, number, TWebApp::Error(400, u"Chybný požadavek."_s));
        return true;
    }
    const QByteArray body = request.body();
    const QByteArray type = request.value("Content-Type").toLower();
    if (body.size() > TWebApp::BodyLimit
        || (web.method == "POST" && !body.isEmpty()
            && !type.startsWith("application/x-www-form-urlencoded"))) {
        Deliver(socket, number, TWebApp::Error(400, u"Chybný požadavek."_s));
        return true;
    }
    const QUrl url = request.url();
    web.path = url.path();
    web.query = QUrlQuery(url);
    // "+" is a blank in a form; QUrlQuery leaves it as it is.
    web.form = QUrlQuery(QString::fromUtf8(QByteArray(body).replace('+', ' ')));
    web.cookies = Cookies(request.value("Cookie"));
    web.address = request.remoteAddress().toString();
    const QPointer<QTcpSocket> guard(socket);
    m_workers.start([this, web = std::move(web), guard, socket, number] {
        TWebApp::TResponse response = m_app.Handle(web);
        QMetaObject::invokeMethod(
            this,
            [this, guard, socket, number, response = std::move(response)]() mutable {
                if (guard)
                    Deliver(socket, number, std::move(response));
            },
            Qt::QueuedConnection);
    });
    return true;
}

void TWebServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    Deliver(socket, Enqueue(request, socket), TWebApp::Error(404, u"Stránka nenalezena."_s));
}

void TWebServer::Write(const QHttpServerRequest &request, QTcpSocket *socket,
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

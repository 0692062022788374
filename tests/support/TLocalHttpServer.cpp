#include "TLocalHttpServer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

TLocalHttpServer::~TLocalHttpServer()
{
    // quit ends exec in run and wait joins the thread, so the QTcpServer on run's stack is gone
    // before the members it reads are destroyed.
    quit();
    wait();
}

void TLocalHttpServer::Route(const QString &path, const QByteArray &body, int status, int delayMs)
{
    QMutexLocker lock(&m_mutex);
    // The mutex is needed because the server thread reads routes. Routes may be added before or
    // after Start.
    m_routes.insert(path, {body, status, delayMs});
}

bool TLocalHttpServer::Start()
{
    start();
    QElapsedTimer timer;
    timer.start();
    // Polls every 5 ms, for up to 10 s, until run has tried to listen. The release/acquire pair
    // makes m_port visible here.
    while (!m_ready.loadAcquire() && timer.elapsed() < 10000)
        QThread::msleep(5);
    return m_port != 0;
}

QString TLocalHttpServer::Url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QStringList TLocalHttpServer::Requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

TLocalHttpServer::Response TLocalHttpServer::ResponseFor(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    m_requests.append(path);
    auto it = m_routes.constFind(path);
    // A route without a query answers the path whatever its query.
    if (it == m_routes.constEnd())
        it = m_routes.constFind(path.section(u'?', 0, 0));
    if (it == m_routes.constEnd())
        return {QByteArrayLiteral("not found"), 404, 0};
    return *it;
}

void TLocalHttpServer::run()
{
    QTcpServer server;
    if (server.listen(QHostAddress::LocalHost, 0))
        m_port = server.serverPort();
    // Ready is set even when listening failed, so Start returns at once with port 0.
    m_ready.storeRelease(1);
    if (!m_port)
        return;

    QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                // The request is answered only once the blank line ending the headers has arrived.
                // Any body is ignored.
                if (!buffer->contains("\r\n\r\n"))
                    return;
                // The path is the second token of the request line: "GET /x?y HTTP/1.0" gives
                // "/x?y".
                const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
                buffer->clear();
                const QString path = requestLine.size() > 1
                    ? QString::fromLatin1(requestLine.at(1))
                    : QString();
                const Response response = ResponseFor(path);
                auto reply = [socket, response] {
                    QByteArray head = "HTTP/1.0 " + QByteArray::number(response.status)
                        + (response.status == 200 ? " OK" : " Error")
                        + "\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                        + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
                    socket->write(head + response.body);
                    socket->disconnectFromHost();
                };
                // The socket is the timer's context, so a delayed reply is dropped if the socket
                // is deleted first.
                if (response.delayMs > 0)
                    QTimer::singleShot(response.delayMs, socket, reply);
                else
                    reply();
            });
        }
    });
    // Runs this thread's event loop, which serves the connections until quit.
    exec();
}

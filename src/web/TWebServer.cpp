/*
 * Accepts TCP or TLS connections through its own listener, caps how many are open at once, and
 * gives each to a TWebConnection, which calls Dispatch with every complete request. Dispatch
 * checks the method, target and form type, builds a TWebApp request, and runs TWebApp::Handle on
 * one of two thread pools. The answer is queued back to this object's thread and handed to the
 * connection only if that connection still exists. m_inWork counts requests between dispatch and
 * that hand-back, and Drain waits on it after closing the listener. TLS settings and limits must
 * be set before Listen, because Accept reads m_tls and m_limits for each new socket.
 */
#include "TWebServer.h"

#include "TWebConnection.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Parts without '=' or with an empty name are dropped, and a repeated name keeps its last value
// because insert replaces it. For example, "a=1; b=2;" gives {a: 1, b: 2}, and the empty part
// after the last ';' is skipped.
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

// The requests that hash a password: the log-in and the pages under it, a password change, a
// parent adding a child by the child's password.
bool HashesPassword(const TWebApp::TRequest &request)
{
    // Only POSTs match, so a GET of the log-in page goes to the ordinary workers.
    return request.method == "POST"
           && (request.path == u"/prihlaseni"_s || request.path.startsWith(u"/prihlaseni/"_s)
               || request.path == u"/heslo"_s || request.path == u"/deti"_s);
}

// Takes the system's connections itself, so that each is counted and bounded from its first
// byte (the TLS handshake included), before anything reads from it.
class TListener : public QTcpServer
{
public:
    TListener(std::function<void(qintptr)> accept, QObject *parent)
        : QTcpServer(parent)
        , m_accept(std::move(accept))
    {}

protected:
    // The descriptor goes straight to Accept; QTcpServer creates no socket of its own and queues
    // nothing for nextPendingConnection.
    void incomingConnection(qintptr descriptor) override { m_accept(descriptor); }

private:
    std::function<void(qintptr)> m_accept;
};

} // namespace

TWebServer::TWebServer(TWebApp::TContext context, int workers, QObject *parent)
    : QObject(parent)
    , m_app(std::move(context))
{
    // A worker count of zero or less still gives one thread.
    m_workers.setMaxThreadCount(qMax(1, workers));
    m_hashing.setMaxThreadCount(HashingWorkers);
    // Threads that never expire keep their connections open between requests.
    m_workers.setExpiryTimeout(-1);
    m_hashing.setExpiryTimeout(-1);
}

TWebServer::~TWebServer()
{
    // The workers use the application object: they end before it goes.
    m_hashing.waitForDone();
    // Both pools finish inside the destructor body, before m_app, a member, is destroyed after it.
    m_workers.waitForDone();
}

void TWebServer::UseTls(const QList<QSslCertificate> &chain, const QSslKey &key)
{
    // Starting from the default configuration keeps its other settings. Only the identity, the
    // protocol floor and the peer mode are replaced.
    m_tls = QSslConfiguration::defaultConfiguration();
    m_tls->setLocalCertificateChain(chain);
    m_tls->setPrivateKey(key);
    m_tls->setProtocol(QSsl::TlsV1_2OrLater);
    // Clients are not asked for a certificate.
    m_tls->setPeerVerifyMode(QSslSocket::VerifyNone);
}

bool TWebServer::UseTlsFiles(const QString &certificateFile, const QString &keyFile, QString *error)
{
    QFile certificates(certificateFile), keys(keyFile);
    if (!certificates.open(QIODevice::ReadOnly)) {
        *error = u"Soubor certifikátu %1 nelze přečíst."_s.arg(certificateFile);
        return false;
    }
    if (!keys.open(QIODevice::ReadOnly)) {
        *error = u"Soubor klíče %1 nelze přečíst."_s.arg(keyFile);
        return false;
    }
    const QList<QSslCertificate> chain
        = QSslCertificate::fromData(certificates.readAll(), QSsl::Pem);
    if (chain.isEmpty() || chain.first().isNull()) {
        *error = u"Soubor %1 neobsahuje certifikát ve formátu PEM."_s.arg(certificateFile);
        return false;
    }
    const QByteArray keyText = keys.readAll();
    // The key is tried as EC first, then as RSA. A mismatch leaves a null key. No passphrase is
    // given, so an encrypted key fails both tries.
    QSslKey key(keyText, QSsl::Ec, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(keyText, QSsl::Rsa, QSsl::Pem);
    if (key.isNull()) {
        *error
            = u"Soubor %1 neobsahuje nešifrovaný soukromý klíč RSA ani ECDSA ve formátu PEM."_s.arg(
                keyFile);
        return false;
    }
    UseTls(chain, key);
    return true;
}

quint16 TWebServer::Listen(const QHostAddress &address, quint16 port)
{
    auto *listener = new TListener([this](qintptr descriptor) { Accept(descriptor); }, this);
    if (!listener->listen(address, port)) {
        delete listener;
        // On failure m_listener is left as it was.
        return 0;
    }
    m_listener = listener;
    return listener->serverPort();
}

qint64 TWebServer::HeldAnswerBytes() const
{
    qint64 bytes = 0;
    for (const TWebConnection *connection : m_connections)
        bytes += connection->Socket()->bytesToWrite();
    return bytes;
}

void TWebServer::Accept(qintptr descriptor)
{
    // The descriptor is adopted even past the bound, so that abort and delete close it rather than
    // leave it open.
    QTcpSocket *socket = m_tls ? new QSslSocket : new QTcpSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // The system hands over every connection waiting at once, past the bound too.
    if (m_connections.size() >= m_limits.connections) {
        socket->abort();
        delete socket;
        return;
    }
    if (m_tls) {
        auto *tls = static_cast<QSslSocket *>(socket);
        tls->setSslConfiguration(*m_tls);
        tls->startServerEncryption();
    }
    auto *connection = new TWebConnection(
        socket, m_tls.has_value(), m_limits.idleMs,
        [this](TWebConnection *from, quint64 number, TWebRequestReader::TRequest request) {
            Dispatch(from, number, std::move(request));
        },
        this);
    m_connections.insert(connection);
    // At the bound the listener stops taking connections: the next ones wait in the system's
    // queue until one of these closes.
    if (m_connections.size() >= m_limits.connections)
        m_listener->pauseAccepting();
    connect(connection, &QObject::destroyed, this, [this, connection] {
        m_connections.remove(connection);
        // m_listener is null after Drain, so accepting never resumes once draining has begun.
        if (m_listener && m_connections.size() < m_limits.connections)
            m_listener->resumeAccepting();
    });
}

void TWebServer::Dispatch(TWebConnection *connection, quint64 number,
                          TWebRequestReader::TRequest request)
{
    TWebApp::TRequest web;
    // Any other method leaves web.method empty and is answered 400.
    if (request.method == "GET" || request.method == "POST")
        web.method = request.method;
    const QByteArray type = request.Header("content-type").toLower();
    const QUrl url = QUrl::fromEncoded(request.target, QUrl::StrictMode);
    // A POST with an empty body passes whatever its content type. Only a nonempty body must be
    // urlencoded.
    if (web.method.isEmpty() || !request.target.startsWith('/') || !url.isValid()
        || (web.method == "POST" && !request.body.isEmpty()
            && !type.startsWith("application/x-www-form-urlencoded"))) {
        connection->Answer(number, TWebApp::Error(400, u"Chybný požadavek."_s));
        return;
    }
    web.path = url.path();
    web.query = QUrlQuery(url);
    // "+" is a blank in a form; QUrlQuery leaves it as it is.
    web.form = QUrlQuery(QString::fromUtf8(request.body.replace('+', ' ')));
    QByteArray cookies;
    // Several Cookie header lines are joined with ';' into one string, then parsed together.
    for (const auto &[name, value] : std::as_const(request.headers)) {
        if (name == "cookie")
            cookies += value + ';';
    }
    web.cookies = Cookies(cookies);
    web.fetchSite = request.Header("sec-fetch-site").trimmed().toLower();
    web.origin = request.Header("origin").trimmed();
    web.host = request.Header("host").trimmed();
    web.address = m_proxies.ClientOf(connection->Socket()->peerAddress(),
                                     request.Header("x-forwarded-for"));
    if (m_draining) {
        // The health path answers "not healthy" so the balancer stops sending here. Every other
        // request gets 503, and the connection is finished.
        connection->Answer(number, web.path == u"/zdravi"_s
                                       ? TWebApp::HealthAnswer(false)
                                       : TWebApp::Error(503, u"Server se ukončuje."_s));
        connection->Finish();
        return;
    }
    // The connection may close while the handler runs. The guard turns null then, and the answer
    // is dropped.
    const QPointer<TWebConnection> guard(connection);
    ++m_inWork;
    QThreadPool &pool = HashesPassword(web) ? m_hashing : m_workers;
    pool.start([this, web = std::move(web), guard, number] {
        TWebApp::TResponse response = m_app.Handle(web);
        // Queued to this object's thread, so m_inWork and the connection are only ever touched
        // there, never from a pool thread.
        QMetaObject::invokeMethod(
            this,
            [this, guard, number, response = std::move(response)] {
                --m_inWork;
                if (guard) {
                    guard->Answer(number, response);
                    if (m_draining)
                        guard->Finish();
                }
            },
            Qt::QueuedConnection);
    });
}

bool TWebServer::Drain(int waitMs)
{
    m_draining = true;
    // New connections are refused at once: the balancer tries another process.
    if (m_listener) {
        m_listener->close();
        // m_listener is nulled before the delete, so destroyed handlers that run from now on do
        // not resume accepting.
        delete std::exchange(m_listener, nullptr);
    }
    // Connections with nothing in work close now; the others after their answers.
    for (TWebConnection *connection : QSet<TWebConnection *>(m_connections))
        connection->Finish();
    // Runs a nested event loop that checks `done` every 10 ms, so queued answers and socket writes
    // keep going while it waits. If `done` already holds, it returns at once.
    const auto waitFor = [](const std::function<bool()> &done, const QDeadlineTimer &deadline) {
        QEventLoop loop;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            if (done() || deadline.hasExpired())
                loop.quit();
        });
        tick.start(10);
        if (!done())
            loop.exec();
    };
    waitFor([this] { return m_inWork == 0; }, QDeadlineTimer(waitMs));
    // The result reflects only the first wait. The second wait has its own 2000 ms bound for
    // flushing the sockets.
    const bool finished = m_inWork == 0;
    // The last answers out of the sockets' buffers before the process ends.
    waitFor([this] { return m_connections.isEmpty(); }, QDeadlineTimer(2000));
    return finished;
}

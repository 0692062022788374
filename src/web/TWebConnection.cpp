#include "TWebConnection.h"

#include <QTcpSocket>

using namespace Qt::StringLiterals;

namespace {

// What the socket keeps of a client's bytes before it stops reading from the network: enough for
// one whole request of the reader's bounds.
constexpr qint64 SocketBuffer = 40 * 1024;
// A client that does not take its last answer is cut off after this.
constexpr int LingerMs = 5000;
// Answers not yet taken by the client: past this no further request is read, so a client that
// sends requests and never reads the answers cannot pile them up in the memory.
constexpr qint64 WriteBacklog = 256 * 1024;

QByteArray Reason(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 303:
        return "See Other";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Content Too Large";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    default:
        return "Unknown";
    }
}

} // namespace

TWebConnection::TWebConnection(QTcpSocket *socket, bool secure, int idleMs, TDispatch dispatch,
                               QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_secure(secure)
    , m_dispatch(std::move(dispatch))
{
    m_socket->setParent(this);
    m_socket->setReadBufferSize(SocketBuffer);
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleMs);
    connect(&m_idle, &QTimer::timeout, this, &TWebConnection::Idle);
    connect(m_socket, &QTcpSocket::readyRead, this, &TWebConnection::ReadRequests);
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_written == m_next && m_socket->bytesToWrite() < WriteBacklog
            && m_socket->bytesAvailable() > 0)
            ReadRequests();
    });
    connect(m_socket, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::UnconnectedState) {
            m_closing = true;
            m_idle.stop();
            deleteLater();
        }
    });
    m_idle.start();
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        deleteLater();
}

QByteArray TWebConnection::Bytes(const TWebApp::TResponse &response, bool secure, bool last)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
                     + Reason(response.status) + "\r\n";
    out += "Content-Type: " + response.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto &[name, value] : TWebApp::SecurityHeaders(secure))
        out += name + ": " + value + "\r\n";
    for (const auto &[name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    if (last)
        out += "Connection: close\r\n";
    return out + "\r\n" + response.body;
}

TWebApp::TResponse TWebConnection::Refusal(int status)
{
    switch (status) {
    case 413:
        return TWebApp::Error(413, u"Požadavek je příliš velký."_s);
    case 431:
        return TWebApp::Error(431, u"Hlavička požadavku je příliš velká."_s);
    case 501:
        return TWebApp::Error(501, u"Tento způsob přenosu server nepodporuje."_s);
    default:
        return TWebApp::Error(400, u"Chybný požadavek."_s);
    }
}

void TWebConnection::ReadRequests()
{
    if (m_reading)
        return;
    m_reading = true;
    while (!m_closing && !m_last && m_next - m_written < ReadAhead
           && m_socket->bytesToWrite() < WriteBacklog) {
        const QByteArray data = m_socket->peek(4096);
        if (data.isEmpty())
            break;
        qsizetype used = 0;
        const TWebRequestReader::TState state = m_reader.Feed(data, used);
        // Taken by reading, so the socket reads on from the network once it has room.
        m_socket->read(used);
        if (m_reader.TakeContinueWish() && m_next == m_written)
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        if (state == TWebRequestReader::TState::Refused) {
            m_last = m_next;
            m_ready.insert(m_next++, Refusal(m_reader.Refusal()));
            break;
        }
        if (state == TWebRequestReader::TState::Request) {
            TWebRequestReader::TRequest request = m_reader.TakeRequest();
            const quint64 number = m_next++;
            if (!request.keepAlive)
                m_last = number;
            m_idle.stop();
            m_dispatch(this, number, std::move(request));
        }
    }
    m_reading = false;
    WriteDue();
}

void TWebConnection::Answer(quint64 number, const TWebApp::TResponse &response)
{
    if (m_closing || number < m_written || number >= m_next)
        return;
    m_ready.insert(number, response);
    if (!m_reading)
        WriteDue();
}

void TWebConnection::WriteDue()
{
    bool wrote = false;
    while (!m_closing && !m_ready.isEmpty() && m_ready.firstKey() == m_written) {
        const bool last = m_last && *m_last == m_written;
        m_socket->write(Bytes(m_ready.take(m_written), m_secure, last));
        ++m_written;
        wrote = true;
        if (last) {
            Close();
            return;
        }
    }
    // Only an answer starts the idle time again: a request that trickles in byte by byte must
    // be whole within it.
    if (!wrote || m_closing || m_written != m_next)
        return;
    // Nothing owed: the idle time runs from here, and what the client sent meanwhile is read.
    m_idle.start();
    if (m_socket->bytesAvailable() > 0)
        ReadRequests();
}

void TWebConnection::Finish()
{
    if (m_written == m_next)
        Close();
    else if (!m_last)
        m_last = m_next - 1;
}

void TWebConnection::Idle()
{
    // A worker still owes an answer: the time runs again once it is written.
    if (m_written != m_next)
        return;
    Close();
}

void TWebConnection::Close()
{
    if (m_closing)
        return;
    m_closing = true;
    m_idle.stop();
    m_socket->disconnectFromHost();
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        QTimer::singleShot(LingerMs, this, [this] { m_socket->abort(); });
}

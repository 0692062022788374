#pragma once

#include "TWebApp.h"
#include "TWebRequestReader.h"

#include <QMap>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class QTcpSocket;

// One client connection of the web server. Its requests are read through TWebRequestReader, so
// no more of a request is kept than its bounds allow, and at most a few are read ahead of their
// answers, none while the client leaves too much of the answers untaken; the socket's own buffer
// is bounded too. The answers go out in the order the requests came, whichever is ready first.
// The connection closes after its idle time (no complete request and no answer owed, the TLS
// handshake and a request that comes too slowly included), after an answer that was to be the
// last, and after answering a request it refused. It deletes itself once its socket is closed.
class TWebConnection : public QObject
{
public:
    // Requests read ahead of their answers.
    static constexpr int ReadAhead = 8;

    using TDispatch
        = std::function<void(TWebConnection *, quint64 number, TWebRequestReader::TRequest)>;

    // Takes the socket over (connected, or handshaking over TLS).
    TWebConnection(QTcpSocket *socket, bool secure, int idleMs, TDispatch dispatch,
                   QObject *parent = nullptr);

    // The answer of request `number`, written when every earlier one is.
    void Answer(quint64 number, const TWebApp::TResponse &response);
    // Reads no further request; closes once the answers owed are written.
    void Finish();
    QTcpSocket *Socket() const { return m_socket; }
    bool Secure() const { return m_secure; }

    // An answer as it goes on the wire, with the security headers.
    static QByteArray Bytes(const TWebApp::TResponse &response, bool secure, bool last);
    // The answer to a request the reader refused.
    static TWebApp::TResponse Refusal(int status);

private:
    void ReadRequests();
    void WriteDue();
    void Close();
    void Idle();

    QTcpSocket *m_socket;
    bool m_secure;
    TDispatch m_dispatch;
    TWebRequestReader m_reader;
    QTimer m_idle;
    quint64 m_next = 0;    // number of the next request read
    quint64 m_written = 0; // number of the next answer to write
    QMap<quint64, TWebApp::TResponse> m_ready;
    std::optional<quint64> m_last; // the answer after which the connection closes
    bool m_reading = false;
    bool m_closing = false;
};

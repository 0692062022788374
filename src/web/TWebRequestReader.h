#pragma once

#include <QByteArray>
#include <QList>

#include <utility>

// Reads the HTTP/1.1 requests of one connection from its bytes as they arrive, and keeps no more
// of a request than its bounds allow: the request line, the header block, and the body of every
// request of the connection, whether its length is declared (refused at once when it is past the
// bound, before a byte of it is read) or it comes in chunks (counted as they arrive, refused at
// the chunk that would pass the bound, before its data is read). Whatever cannot be one request
// (two lengths, a length and chunks, folded or malformed header lines) is refused: a proxy in front
// might read it as something else.
class TWebRequestReader
{
public:
    static constexpr qsizetype RequestLineLimit = 8 * 1024;
    static constexpr qsizetype HeaderLimit = 16 * 1024; // request line, headers and trailers
    static constexpr qsizetype BodyLimit = 16 * 1024;

    struct TRequest
    {
        QByteArray method;
        QByteArray target;
        int minorVersion = 1;                             // HTTP/1.x
        QList<std::pair<QByteArray, QByteArray>> headers; // names in lower case, as they came
        QByteArray body;
        bool keepAlive = true;

        // The values of a header, joined by ", " as HTTP joins repeated fields.
        QByteArray Header(const QByteArray &lowerName) const;
    };

    enum class TState {
        NeedMore, // every byte taken, the request is not complete yet
        Request,  // a request is complete: TakeRequest
        Refused,  // the connection must be answered with Refusal() and closed
    };

    // Takes bytes from the start of `data` up to the end of one request at most, or up to the point
    // where it is refused; `used` says how many. The rest belongs to what follows.
    TState Feed(const QByteArray &data, qsizetype &used);
    TRequest TakeRequest();
    // 400, 413, 431 or 501 once refused.
    int Refusal() const { return m_refusal; }
    // Whether the header block of a request with a body asking for "100 Continue" has just been
    // read (once per request).
    bool TakeContinueWish();
    // Whether part of a request has been read.
    bool InRequest() const { return m_phase != TPhase::Idle || !m_head.isEmpty(); }

private:
    enum class TPhase { Idle, Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailers };

    TState Refuse(int status);
    // The complete header block (without its empty line): request line and fields.
    bool ParseHead(const QByteArray &head);
    // The lines of a chunked body's framing, bounded like the header block.
    bool TakeLine(const QByteArray &data, qsizetype &at, qsizetype limit, QByteArray &line);

    TPhase m_phase = TPhase::Idle;
    QByteArray m_head;
    QByteArray m_line;
    qsizetype m_headerBytes = 0;
    qint64 m_remaining = 0;
    bool m_continueWish = false;
    int m_refusal = 0;
    TRequest m_request;
    bool m_ready = false;
};

/*
 * Reads HTTP/1.0 and HTTP/1.1 requests from bytes arriving in pieces, keeping no more than the
 * header, line and body bounds allow. Feed takes the bytes at hand and reports in `used` how many
 * it consumed, so a caller can peek and drop only those. It moves through the phases Idle, Head,
 * then either Body or the chunk phases (size, data, end, trailers). It returns NeedMore, Request
 * or Refused. Once a request is whole, Feed consumes nothing and keeps returning Request until
 * TakeRequest hands the request out and resets to Idle. After a refusal the status stays in
 * m_refusal, and every later Feed returns Refused.
 */
#include "TWebRequestReader.h"

#include <utility>

namespace {

// The bound on a chunk-size line, extensions included.
constexpr qsizetype ChunkLineLimit = 1024;

// The characters HTTP allows in a token: method and header names.
bool IsTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || QByteArray("!#$%&'*+-.^_`|~").contains(c);
}

bool IsToken(const QByteArray &text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (!IsTokenChar(c))
            return false;
    }
    return true;
}

// Field values: visible characters, blanks and tabs, and the bytes of UTF-8 text.
bool IsFieldValue(const QByteArray &text)
{
    // Rejects control bytes other than tab, and DEL. Bytes from 0x80 up pass, so UTF-8 text is
    // kept.
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7f)
            return false;
    }
    return true;
}

// "GET /path HTTP/1.1": the method, the target and the minor version; false when it is none.
bool ParseRequestLine(const QByteArray &line, QByteArray &method, QByteArray &target, int &minor)
{
    // Split on single spaces, so "GET  / HTTP/1.1" gives four parts and is refused.
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 3 || !IsToken(parts.at(0)) || parts.at(0).size() > 16
        || parts.at(1).isEmpty())
        return false;
    // The target may hold no blank, control byte, DEL or non-ASCII byte.
    for (const char c : parts.at(1)) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f)
            return false;
    }
    if (parts.at(2) == "HTTP/1.1")
        minor = 1;
    else if (parts.at(2) == "HTTP/1.0")
        minor = 0;
    else
        return false;
    method = parts.at(0);
    target = parts.at(1);
    return true;
}

QByteArray WithoutCr(QByteArray line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// Case-insensitive membership in a comma list: "Keep-Alive, Upgrade" holds "keep-alive". The token
// passed must be lowercase.
bool HasToken(const QByteArray &list, const QByteArray &token)
{
    for (const QByteArray &part : list.toLower().split(',')) {
        if (part.trimmed() == token)
            return true;
    }
    return false;
}

} // namespace

// Repeated fields are joined with ", " in arrival order. An absent field gives an empty value.
// Names are stored lowercased, so lowerName must be lowercase too.
QByteArray TWebRequestReader::TRequest::Header(const QByteArray &lowerName) const
{
    QByteArray value;
    for (const auto &[name, text] : headers) {
        if (name != lowerName)
            continue;
        if (!value.isEmpty())
            value += ", ";
        value += text;
    }
    return value;
}

// Drops all partial state but keeps the status, so later Feed calls stop at once.
TWebRequestReader::TState TWebRequestReader::Refuse(int status)
{
    m_refusal = status;
    m_head.clear();
    m_line.clear();
    m_request = {};
    return TState::Refused;
}

TWebRequestReader::TRequest TWebRequestReader::TakeRequest()
{
    m_ready = false;
    m_phase = TPhase::Idle;
    // The phase returns to Idle, so the next Feed starts a new request.
    return std::exchange(m_request, {});
}

bool TWebRequestReader::TakeContinueWish()
{
    return std::exchange(m_continueWish, false);
}

bool TWebRequestReader::ParseHead(const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QByteArray requestLine = WithoutCr(lines.first());
    if (!ParseRequestLine(requestLine, m_request.method, m_request.target,
                          m_request.minorVersion)) {
        m_refusal = 400;
        return false;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = WithoutCr(lines.at(i));
        const qsizetype colon = line.indexOf(':');
        // A folded line, a blank before the colon or a lone CR: readers disagree on those.
        if (colon <= 0 || !IsToken(line.left(colon))) {
            m_refusal = 400;
            return false;
        }
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (!IsFieldValue(value)) {
            m_refusal = 400;
            return false;
        }
        // Names are lowercased and values trimmed. Repeats are kept, in order.
        m_request.headers.append({line.left(colon).toLower(), value});
    }
    const QByteArray connection = m_request.Header("connection");
    // HTTP/1.1 stays open unless "close" is listed; HTTP/1.0 stays open only with "keep-alive".
    m_request.keepAlive = m_request.minorVersion == 1 ? !HasToken(connection, "close")
                                                      : HasToken(connection, "keep-alive");
    return true;
}

bool TWebRequestReader::TakeLine(const QByteArray &data, qsizetype &at, qsizetype limit,
                                 QByteArray &line)
{
    // Collects a line across reads in m_line. `limit` bounds the line without its LF. It returns
    // false both when the line is unfinished and when it was refused, and callers tell these apart
    // by m_refusal.
    const qsizetype end = data.indexOf('\n', at);
    const qsizetype take = (end < 0 ? data.size() : end + 1) - at;
    // The +1 is the LF. For ChunkEnd the limit is 1, so exactly "\r\n" fits: two bytes, limit + 1.
    if (m_line.size() + take > limit + 1) {
        m_refusal = 400;
        return false;
    }
    m_line.append(data.constData() + at, take);
    at += take;
    if (end < 0)
        return false;
    line = WithoutCr(std::exchange(m_line, {}).chopped(1));
    return true;
}

TWebRequestReader::TState TWebRequestReader::Feed(const QByteArray &data, qsizetype &used)
{
    used = 0;
    if (m_refusal)
        return TState::Refused;
    if (m_ready)
        return TState::Request;
    qsizetype at = 0;
    // `used` stops at the request's end, so bytes of a following request stay unread for the next
    // Feed.
    const auto complete = [this, &at, &used] {
        m_ready = true;
        used = at;
        return TState::Request;
    };
    // What was taken up to the refusal counts as read: a refused body was not.
    const auto refuse = [this, &at, &used](int status) {
        used = at;
        return Refuse(status);
    };
    while (at < data.size()) {
        switch (m_phase) {
        case TPhase::Idle:
            // Empty lines before a request line are allowed.
            if (data.at(at) == '\r' || data.at(at) == '\n') {
                ++at;
                continue;
            }
            m_phase = TPhase::Head;
            m_request = {};
            m_headerBytes = 0;
            continue;
        case TPhase::Head: {
            const qsizetype before = m_head.size();
            // Room for up to four terminator bytes after a head of HeaderLimit bytes. A head that
            // still has no terminator then passes HeaderLimit and is refused.
            const qsizetype take = qMin(HeaderLimit + 4 - before, data.size() - at);
            m_head.append(data.constData() + at, take);
            // The empty line that ends the block: "\n\n" or "\n\r\n", maybe across two reads.
            qsizetype end = -1, blockEnd = -1;
            // The search starts two bytes before the new data, so a terminator split between two
            // reads is still found.
            for (qsizetype nl = m_head.indexOf('\n', qMax<qsizetype>(0, before - 2)); nl >= 0;
                 nl = m_head.indexOf('\n', nl + 1)) {
                if (nl + 1 < m_head.size() && m_head.at(nl + 1) == '\n') {
                    end = nl;
                    blockEnd = nl + 2;
                    break;
                }
                if (nl + 2 < m_head.size() && m_head.at(nl + 1) == '\r'
                    && m_head.at(nl + 2) == '\n') {
                    end = nl;
                    blockEnd = nl + 3;
                    break;
                }
            }
            // The request line is judged as soon as it is whole: what is no HTTP goes at once.
            const qsizetype lineEnd = m_head.indexOf('\n');
            // No line end yet, and already past the request line's bound.
            if (lineEnd < 0 && m_head.size() > RequestLineLimit)
                return refuse(400);
            // The request line is judged only on the read that brings its newline, never again.
            if (lineEnd >= 0 && before <= lineEnd) {
                QByteArray method, target;
                int minor = 0;
                if (lineEnd > RequestLineLimit
                    || !ParseRequestLine(WithoutCr(m_head.left(lineEnd)), method, target, minor))
                    return refuse(400);
            }
            if (end < 0) {
                at += take;
                if (m_head.size() > HeaderLimit)
                    return refuse(431);
                continue;
            }
            // Only this read's bytes up to the terminator are used. With 10 bytes held before and
            // the terminator ending at 14, 4 bytes are taken and any body bytes stay in data.
            at += blockEnd - before;
            const QByteArray head = std::exchange(m_head, {}).left(end);
            if (head.size() > HeaderLimit)
                return refuse(431);
            if (!ParseHead(head))
                return refuse(m_refusal);
            m_headerBytes = head.size();

            const QByteArray chunked = m_request.Header("transfer-encoding");
            QList<QByteArray> lengths;
            for (const auto &[name, value] : std::as_const(m_request.headers)) {
                // Every Content-Length field, each split on commas. "5, 5" is read as 5, while "5,
                // 6" is refused.
                if (name == "content-length")
                    lengths += value.split(',');
            }
            // Transfer-Encoding together with Content-Length, or in HTTP/1.0, makes the framing
            // ambiguous, so it gets 400. Any coding other than plain "chunked" gets 501.
            if (!chunked.isEmpty()) {
                if (m_request.minorVersion == 0 || !lengths.isEmpty())
                    return refuse(400);
                if (chunked.trimmed().toLower() != "chunked")
                    return refuse(501);
                m_phase = TPhase::ChunkSize;
            } else if (!lengths.isEmpty()) {
                const QByteArray first = lengths.first().trimmed();
                for (const QByteArray &length : std::as_const(lengths)) {
                    if (length.trimmed() != first)
                        return refuse(400);
                }
                // At most 18 digits, so toLongLong cannot overflow qint64.
                if (first.isEmpty() || first.size() > 18)
                    return refuse(first.isEmpty() ? 400 : 413);
                for (const char c : first) {
                    if (c < '0' || c > '9')
                        return refuse(400);
                }
                m_remaining = first.toLongLong();
                if (m_remaining > BodyLimit)
                    return refuse(413);
                // An empty body completes at once, without a body phase or the 100-continue wish.
                if (m_remaining == 0)
                    return complete();
                m_phase = TPhase::Body;
            } else {
                return complete();
            }
            // Set only when a body follows, for the connection to answer before the body is sent.
            m_continueWish = HasToken(m_request.Header("expect"), "100-continue");
            continue;
        }
        case TPhase::Body:
        case TPhase::ChunkData: {
            // Takes no more than the body still owed. The rest of data belongs to the next phase.
            const qsizetype take = qsizetype(qMin<qint64>(m_remaining, data.size() - at));
            m_request.body.append(data.constData() + at, take);
            at += take;
            m_remaining -= take;
            if (m_remaining > 0)
                continue;
            if (m_phase == TPhase::Body)
                return complete();
            // Chunk data must be followed by an empty line.
            m_phase = TPhase::ChunkEnd;
            continue;
        }
        case TPhase::ChunkEnd:
        case TPhase::ChunkSize: {
            QByteArray line;
            if (!TakeLine(data, at, m_phase == TPhase::ChunkEnd ? 1 : ChunkLineLimit, line)) {
                if (m_refusal)
                    return refuse(m_refusal);
                continue;
            }
            if (m_phase == TPhase::ChunkEnd) {
                if (!line.isEmpty())
                    return refuse(400);
                m_phase = TPhase::ChunkSize;
                continue;
            }
            // The size in hexadecimal, perhaps with extensions after ";", which mean nothing here.
            const qsizetype semicolon = line.indexOf(';');
            const QByteArray digits = (semicolon < 0 ? line : line.left(semicolon)).trimmed();
            if (digits.isEmpty())
                return refuse(400);
            qint64 size = 0;
            for (const char c : digits) {
                // `c | 0x20` lowercases letters, so A–F count like a–f.
                const int digit = QByteArray("0123456789abcdef").indexOf(char(c | 0x20));
                if (digit < 0)
                    return refuse(400);
                size = size * 16 + digit;
                // Checked after each digit, so a long size is refused as soon as it passes
                // BodyLimit.
                if (size > BodyLimit)
                    return refuse(413);
            }
            // The bound applies to the sum of all chunks.
            if (m_request.body.size() + size > BodyLimit)
                return refuse(413);
            // A zero-size chunk ends the data; trailer fields follow.
            if (size == 0) {
                m_phase = TPhase::Trailers;
                continue;
            }
            m_remaining = size;
            m_phase = TPhase::ChunkData;
            continue;
        }
        case TPhase::Trailers: {
            QByteArray line;
            // Trailers share the header bound: only what the head left is allowed.
            if (!TakeLine(data, at, HeaderLimit - m_headerBytes, line)) {
                if (m_refusal)
                    return refuse(431);
                continue;
            }
            if (line.isEmpty())
                return complete();
            // The +2 counts the line's CRLF.
            m_headerBytes += line.size() + 2;
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0 || !IsToken(line.left(colon)) || !IsFieldValue(line.mid(colon + 1)))
                return refuse(400);
            if (m_headerBytes > HeaderLimit)
                return refuse(431);
            // Trailer fields are read and dropped: nothing here needs them.
            continue;
        }
        }
    }
    // Every byte was consumed. The partial state stays for the next Feed.
    used = at;
    return TState::NeedMore;
}

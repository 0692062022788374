/*
 * Plays a browser against the web server over plain TCP on loopback. Get and Post build raw
 * HTTP/1.1 requests, and Send writes one on a fresh connection and parses the answer's status,
 * Location, Set-Cookie and body. CsrfOf and CourseOf cut values out of a returned page, and
 * LoginPost chains a GET of the form into the POST that must carry its token and cookie. StartWeb
 * learns a started server's port from its output.
 */
#include "bench_web_http.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>

#include <algorithm>

using namespace Qt::StringLiterals;

TReply Send(quint16 port, const QByteArray &raw, int waitMs)
{
    // One deadline covers connecting and reading, so the call stays within waitMs; a failed
    // connection gives status 0.
    const QDeadlineTimer deadline(waitMs);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(qMin(10000, waitMs)))
        return {};
    socket.write(raw);
    QByteArray data;
    TReply reply;
    while (!deadline.hasExpired() && socket.waitForReadyRead(int(deadline.remainingTime()))) {
        data += socket.readAll();
        const qsizetype end = data.indexOf("\r\n\r\n");
        if (end < 0)
            continue;
        const QList<QByteArray> lines = data.left(end).split('\n');
        qsizetype length = 0;
        // The status is the first line's second word, e.g. 303 from "HTTP/1.1 303 See Other".
        reply.status = lines.value(0).split(' ').value(1).toInt();
        for (const QByteArray &line : lines) {
            const QByteArray lower = line.toLower();
            if (lower.startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
            if (lower.startsWith("location:"))
                reply.location = line.mid(9).trimmed();
            if (lower.startsWith("set-cookie:")) {
                const QByteArray value = line.mid(11).trimmed();
                reply.cookie = value.left(value.indexOf(';'));
            }
        }
        // Without Content-Length the length stays 0, so the reply returns once the headers are in;
        // headers ending at 120 with Content-Length 500 need 624 bytes.
        if (data.size() >= end + 4 + length) {
            reply.body = data.mid(end + 4, length);
            return reply;
        }
    }
    // Reached when the deadline passes or the server stops sending; the status may then be set
    // with an empty body.
    return reply;
}

QByteArray Get(const QByteArray &path, const QByteArray &cookie)
{
    return "GET " + path + " HTTP/1.1\r\nHost: localhost\r\nCookie: " + cookie + "\r\n\r\n";
}

QByteArray Post(const QByteArray &path, const QByteArray &form, const QByteArray &cookie)
{
    return "POST " + path + " HTTP/1.1\r\nHost: localhost\r\nCookie: " + cookie
           + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: "
           + QByteArray::number(form.size()) + "\r\n\r\n" + form;
}

QByteArray CsrfOf(const QByteArray &page)
{
    const qsizetype at = page.indexOf("name=\"csrf\" value=\"");
    // 19 is the marker's length; the token is the next 64 bytes.
    return at < 0 ? QByteArray() : page.mid(at + 19, 64);
}

QByteArray LoginPost(quint16 port, const QByteArray &form)
{
    const TReply page = Send(port, Get("/prihlaseni", {}));
    return Post("/prihlaseni", "csrf=" + CsrfOf(page.body) + '&' + form, page.cookie);
}

QByteArray CourseOf(const QByteArray &page)
{
    const QByteArray mark = "name=\"z\" value=\"";
    const qsizetype at = page.indexOf(mark);
    if (at < 0)
        return {};
    const qsizetype from = at + mark.size();
    return page.mid(from, page.indexOf('"', from) - from).split(':').value(1);
}

quint16 StartWeb(QProcess &web, const QString &source, const QStringList &options)
{
    // Its log of every request, unread, would fill the pipe and stop the process.
    web.setStandardErrorFile(QProcess::nullDevice());
    web.start(QString::fromUtf8(VELIMO_TOOL),
              QStringList{u"--dsn"_s, source, u"web"_s, u"--port"_s, u"0"_s} + options);
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (!out.contains("/\n") && web.state() != QProcess::NotRunning && timer.elapsed() < 60000) {
        web.waitForReadyRead(200);
        out += web.readAllStandardOutput();
    }
    const QRegularExpressionMatch address
        = QRegularExpression(u"http://127.0.0.1:(\\d+)/"_s).match(QString::fromUtf8(out));
    return address.hasMatch() ? quint16(address.captured(1).toUInt()) : 0;
}

double Percentile(QList<double> values, double share)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    // The index is share × count truncated and capped at the last: of 10 values, 0.5 picks the
    // sixth smallest and 0.99 the tenth.
    return values.at(qMin(values.size() - 1, qsizetype(share * double(values.size()))));
}

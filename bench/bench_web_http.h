#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

class QProcess;

// The benchmark's side of HTTP: what a browser sends to the web pages, one request per
// connection, read back to the answer's length. Callable on any thread.

struct TReply
{
    int status = 0; // 0: no answer within the time
    QByteArray location;
    QByteArray cookie;
    QByteArray body;
};

// One request on a fresh connection, read to its Content-Length (or until the server closes),
// at most `waitMs` in all.
TReply Send(quint16 port, const QByteArray &raw, int waitMs = 120000);

QByteArray Get(const QByteArray &path, const QByteArray &cookie);
QByteArray Post(const QByteArray &path, const QByteArray &form, const QByteArray &cookie);

// The log-in of a boarder as a browser sends it after showing the form: the form's token and its
// cookie, fetched from the same server first.
QByteArray LoginPost(quint16 port, const QByteArray &form);

// The month page's form token; empty when the page has none.
QByteArray CsrfOf(const QByteArray &page);
// The course of the month page's first order button ("day:course:pieces"); empty when none.
QByteArray CourseOf(const QByteArray &page);

// A `velimo web` process of the build on the data source; its port, 0 when it did not start.
quint16 StartWeb(QProcess &web, const QString &source, const QStringList &options = {});

double Percentile(QList<double> values, double share);

/*
 * Fetches one HTTP address synchronously with Qt's network stack. AddressUrl normalises the
 * address, and Get waits in a local event loop while it hands each chunk of a 2xx body to a sink
 * callback. The two public calls differ only in their sink: HttpGetText collects a capped buffer
 * and decodes it, and DownloadFile streams into a QSaveFile, counting bytes against a limit. A
 * sink that returns false aborts the transfer and makes Get fail.
 */
#include "HttpClient.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace {

QUrl AddressUrl(const QString &address)
{
    QString text = address.trimmed();
    if (!text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        text.prepend(QLatin1String("http://"));
    return QUrl(text);
}

// Runs one GET to its end (or the time-out), handing the body over as it arrives; `sink`
// returning false aborts the transfer. False on any failure.
bool Get(const QString &address, int timeoutMs, const std::function<bool(const QByteArray &)> &sink)
{
    const QUrl url = AddressUrl(address);
    if (!url.isValid() || url.host().isEmpty())
        return false;

    QNetworkProxyFactory::setUseSystemConfiguration(true);
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    const QString agent = QCoreApplication::applicationName().isEmpty()
        ? QStringLiteral("Obrisk")
        : QCoreApplication::applicationName();
    request.setHeader(QNetworkRequest::UserAgentHeader, agent);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // The transfer time-out fires only when no data moves for timeoutMs; the single-shot timer
    // below bounds the whole exchange, and its abort also emits finished, which ends the loop.
    request.setTransferTimeout(timeoutMs);

    QNetworkReply *reply = manager.get(request);
    bool refused = false;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The body of a non-2xx answer never reaches the sink; status 0 means no status is known
        // yet and lets the data through.
        if (refused || (status != 0 && (status < 200 || status >= 300)))
            return;
        if (!sink(reply->readAll())) {
            refused = true;
            reply->abort();
        }
    });
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // The local loop keeps repaints and timers running but holds back clicks and keys until the
    // reply finishes or is aborted.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    bool ok = !refused && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    // Bytes that arrived after the last readyRead are still handed over, so the sink sees the
    // whole body.
    if (ok && reply->bytesAvailable() > 0)
        ok = sink(reply->readAll());
    reply->deleteLater();
    return ok;
}

} // namespace

namespace HttpClient {

QString HttpGetText(const QString &address, int timeoutMs)
{
    QByteArray body;
    const bool ok = Get(address, timeoutMs, [&body](const QByteArray &part) {
        // The buffer never grows past TextLimit: with 60 KiB kept, a 10 KiB part adds only 4 KiB,
        // and later parts add nothing.
        body += part.left(TextLimit - body.size());
        return true;
    });
    if (!ok)
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    // A body with any invalid UTF-8 sequence is decoded again, whole, as windows-1250.
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1250("windows-1250");
    return cp1250.decode(body);
}

bool DownloadFile(const QString &address, const QString &fileName, int timeoutMs,
                  qint64 maxBytes, qint64 expectedSize)
{
    // QSaveFile writes to a temporary file and only commit replaces fileName, so a failed download
    // leaves any earlier file untouched.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    qint64 received = 0;
    const bool ok = Get(address, timeoutMs, [&](const QByteArray &part) {
        received += part.size();
        // Bytes are counted before they are written: with maxBytes 100 and two parts of 60, the
        // second makes 120, is not written, and aborts the transfer.
        return received <= maxBytes && file.write(part) == part.size();
    });
    if (!ok || (expectedSize >= 0 && received != expectedSize)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace HttpClient

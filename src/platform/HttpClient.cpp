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

#include <optional>

namespace {

QUrl AddressUrl(const QString &address)
{
    QString text = address.trimmed();
    if (!text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        text.prepend(QLatin1String("http://"));
    return QUrl(text);
}

// Runs one GET to its end (or the time-out) and returns the body; nullopt on any failure.
std::optional<QByteArray> Get(const QString &address, int timeoutMs)
{
    const QUrl url = AddressUrl(address);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;

    QNetworkProxyFactory::setUseSystemConfiguration(true);
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    const QString agent = QCoreApplication::applicationName().isEmpty()
        ? QStringLiteral("Obrisk")
        : QCoreApplication::applicationName();
    request.setHeader(QNetworkRequest::UserAgentHeader, agent);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);

    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    std::optional<QByteArray> body;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300)
        body = reply->readAll();
    reply->deleteLater();
    return body;
}

} // namespace

namespace HttpClient {

QString HttpGetText(const QString &address, int timeoutMs)
{
    const std::optional<QByteArray> body = Get(address, timeoutMs);
    if (!body)
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(*body);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1250("windows-1250");
    return cp1250.decode(*body);
}

bool DownloadFile(const QString &address, const QString &fileName, int timeoutMs)
{
    const std::optional<QByteArray> body = Get(address, timeoutMs);
    if (!body)
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(*body);
    return file.commit();
}

} // namespace HttpClient

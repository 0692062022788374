/*
 * Sends one message, or checks the settings, through a single libcurl SMTP exchange. Send and
 * Check both call Exchange, which builds an easy handle for each call, sets TLS, log-in and
 * time-outs, and runs it to the end. It then turns libcurl's code and the server's last reply code
 * into a TResult. ReadMessage feeds the message from memory through a TUpload cursor, and Check
 * afterwards treats a few reply codes as success.
 */
#include "MailSender.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>

using namespace Qt::StringLiterals;

namespace MailSender {

namespace {

// A read cursor over the message: data must stay alive for the whole transfer, and offset counts
// the bytes already given to libcurl.
struct TUpload
{
    const QByteArray *data = nullptr;
    qsizetype offset = 0;
};

size_t ReadMessage(char *buffer, size_t size, size_t count, void *user)
{
    auto *upload = static_cast<TUpload *>(user);
    const qsizetype left = upload->data->size() - upload->offset;
    const qsizetype chunk = qMin<qsizetype>(left, qsizetype(size * count));
    // Returning 0 tells libcurl the message is complete; for example, 10000 bytes through a
    // 4096-byte buffer go as 4096, 4096, 1808, then 0.
    if (chunk <= 0)
        return 0;
    std::memcpy(buffer, upload->data->constData() + upload->offset, size_t(chunk));
    upload->offset += chunk;
    return size_t(chunk);
}

size_t IgnoreAnswer(char *, size_t size, size_t count, void *)
{
    // Claims every byte as taken, so the server's answers (such as VRFY's) are dropped instead of
    // going to libcurl's default output, standard output.
    return size * count;
}

void InitOnce()
{
    static std::once_flag once;
    // curl_global_init must run once per process before any handle is made; call_once keeps
    // concurrent first calls from running it twice.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The whole exchange; `message` null: a check by VRFY.
TResult Exchange(const TServer &server, const QString &from, const QString &to,
                 const QByteArray *message)
{
    InitOnce();
    TResult result;
    CURL *curl = curl_easy_init();
    if (!curl) {
        result.error = u"Knihovnu pro odesílání pošty nelze spustit."_s;
        return result;
    }
    const QByteArray url = "smtp://" + server.host.toUtf8() + ':' + QByteArray::number(server.port);
    const QByteArray user = server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();
    const QByteArray ca = server.caFile.toUtf8();
    const QByteArray sender = '<' + from.toUtf8() + '>';
    const QByteArray recipient = '<' + to.toUtf8() + '>';
    char problem[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, problem);
    // Never in plain text: a server that cannot start TLS is not given the password.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    // Allows at least one second to connect and twice that for the whole exchange: timeoutSeconds
    // 30 gives 30 and 60, and 0 gives 1 and 2.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(qMax(1, server.timeoutSeconds)));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(qMax(1, server.timeoutSeconds) * 2));
    // Makes libcurl keep its time-outs without signals, which matters when this runs outside the
    // main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, IgnoreAnswer);
    // libcurl does not copy the recipient list, so it is freed only after perform returns.
    curl_slist *recipients = curl_slist_append(nullptr, recipient.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    TUpload upload{message, 0};
    if (message) {
        curl_easy_setopt(curl, CURLOPT_MAIL_FROM, sender.constData());
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadMessage);
        curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    }
    const CURLcode code = curl_easy_perform(curl);
    long answer = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    result.serverCode = int(answer);
    if (code == CURLE_OK) {
        result.sent = true;
        return result;
    }
    // Uses libcurl's detailed text when it filled the buffer, and the generic text for the code
    // otherwise.
    const QString words = QString::fromUtf8(problem[0] ? problem : curl_easy_strerror(code));
    // A 5xx after the log-in is the server's final word on this message or address; a failed
    // log-in is a setting to mend, tried again once it is.
    result.refused = answer >= 500 && answer < 600 && code != CURLE_LOGIN_DENIED;
    // With a reply code the error quotes it; with none, it names the host and port instead.
    result.error = answer > 0 ? u"Poštovní server odpověděl %1: %2"_s.arg(answer).arg(words)
                              : u"Poštovní server %1:%2 nelze použít: %3"_s.arg(server.host)
                                    .arg(server.port)
                                    .arg(words);
    return result;
}

} // namespace

TResult Send(const TServer &server, const QString &from, const QString &to,
             const QByteArray &message)
{
    return Exchange(server, from, to, &message);
}

TResult Check(const TServer &server, const QString &address)
{
    TResult result = Exchange(server, {}, address, nullptr);
    // VRFY answered "cannot verify, will try" (252) or refused as a command (502) still proves
    // the connection, TLS and log-in.
    if (!result.sent && (result.serverCode == 252 || result.serverCode == 502
                         || result.serverCode == 550 || result.serverCode == 551)) {
        result.sent = true;
        result.refused = false;
        result.error.clear();
    }
    return result;
}

} // namespace MailSender

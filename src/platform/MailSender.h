#pragma once

#include <QByteArray>
#include <QString>

// Sending one e-mail through an SMTP server with libcurl: STARTTLS required, the server's
// certificate verified (against the system's authorities, or the file given), then the log-in
// when a user is given. No mail protocol of our own: libcurl speaks it.
namespace MailSender {

struct TServer
{
    QString host;
    int port = 587;
    QString user; // empty: no log-in
    QString password;
    QString caFile; // empty: the system's certificate authorities
    int timeoutSeconds = 30;
};

struct TResult
{
    bool sent = false;
    // The server refused the message or its recipient for good (a 5xx answer): sending it again
    // will not help. Otherwise a failure is passing (the server out of reach, busy, 4xx).
    bool refused = false;
    int serverCode = 0; // the server's last answer code, 0 when none came
    QString error;      // Czech, with the server's or libcurl's words
};

// Sends the whole message (headers and body, lines ending CR LF) from the sender to the
// recipient.
TResult Send(const TServer &server, const QString &from, const QString &to,
             const QByteArray &message);

// Connects, starts TLS and logs in, then asks the server about the address (VRFY) without
// sending anything: whether the settings work.
TResult Check(const TServer &server, const QString &address);

} // namespace MailSender

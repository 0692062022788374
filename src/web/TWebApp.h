#pragma once

#include "TWebSessions.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QTime>
#include <QUrlQuery>

#include <functional>
#include <utility>

class TOrderEvents;

// Ordering over the internet for boarders and parents, without the HTTP server: a request in, a
// page or a redirect out. The orders go through the order grid's own logic (TObjednavky) with the
// web as their source, then the boarder's price split; the boarder comes from the session, never
// from the request. Runs on the calling thread's program connection.
class TWebApp
{
public:
    struct TRequest
    {
        QByteArray method; // "GET", "POST"
        QString path;
        QUrlQuery query;
        QUrlQuery form; // a POST's urlencoded body
        QHash<QByteArray, QByteArray> cookies;
        QString address;
    };

    struct TResponse
    {
        int status = 200;
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers; // besides the security headers
    };

    // The last moment a meal can be changed: `time` on the day `daysBefore` days before it.
    struct TDeadline
    {
        QTime time = QTime(14, 0);
        int daysBefore = 1;
    };

    struct TContext
    {
        QString mainSetFile;
        int source = 0;      // tzdrojeobj of the web
        bool secure = false; // served over TLS: the cookie only goes back over it
        TDeadline deadline;
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
        std::function<void(const QString &)> log; // one line per request, no form values
        // The order events the terminal layer follows (it reads the boarder from the terminals
        // before his orders are shown and writes him after a save, when they hold the data).
        TOrderEvents *orderEvents = nullptr;
    };

    static constexpr qsizetype BodyLimit = 16 * 1024;
    static constexpr const char *CookieName = "velimo";

    explicit TWebApp(TContext context);

    TResponse Handle(const TRequest &request);

    // The order source of the web in tzdrojeobj ("Internet"), added when missing; 0 when it
    // cannot be read or written.
    static int EnsureSource();
    // Set.ini [Web] Uzaverka: "14:00;1" (the time, then the days before the meal).
    static TDeadline ReadDeadline();

    // The headers every answer carries.
    static QList<std::pair<QByteArray, QByteArray>> SecurityHeaders();
    static TResponse Error(int status, const QString &text);
    // Whether a meal of the day may still be changed at `now`.
    bool BeforeDeadline(const QDate &day, const QDateTime &now) const;

private:
    TResponse LoginPage(const QString &message, int status = 200);
    TResponse LogIn(const TRequest &request);
    TResponse Month(const TRequest &request, TWebSessions::TSession &session);
    // The save lets events run while the split works (more requests may come in): the session is
    // found again by its token afterwards, never held across it.
    TResponse Order(const TRequest &request, const QByteArray &token, int boarderId);
    TResponse Redirect(const QString &location) const;
    QString CsrfField(const TWebSessions::TSession &session) const;

    TContext m_context;
    TWebSessions m_sessions;
};

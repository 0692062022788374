#pragma once

#include "TWebMonth.h"
#include "TWebSessions.h"
#include "TWebThrottle.h"
#include "base/TCanteenClock.h"
#include "orders/TOrderDeadline.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThreadStorage>
#include <QTime>
#include <QUrlQuery>

#include <functional>
#include <optional>
#include <utility>

class TDbConnection;
class TOrderEvents;

// Ordering over the internet for boarders and parents, without the HTTP server: a request in, a
// page or a redirect out. The orders go through the order grid's own logic (TObjednavky) with the
// web as their source, then the boarder's price split; the boarder comes from the session, never
// from the request. Beside each button stands what pressing it costs by that split; a further
// piece of one course, or more pieces at a price the page did not show, wait for the parent's
// confirmation. Log-in names are compared folded (TWebCredentials::FoldName), passwords
// against their Argon2id hashes, failed log-ins are throttled per account and per client address
// (TWebThrottle) and logged; a boarder may change his password. Sessions and the throttle live in
// the database, so several processes serve one canteen; GET /zdravi tells a load balancer
// whether the database answers. Handle may run on several threads at once, each on its own
// connection, and the pages that only read may read through a second data source.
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
        // What the browser says of where the request comes from (empty when it says nothing).
        QByteArray fetchSite; // Sec-Fetch-Site
        QByteArray origin;    // Origin
        QByteArray host;      // Host
    };

    struct TResponse
    {
        int status = 200;
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers; // besides the security headers
    };

    struct TContext
    {
        QString mainSetFile;
        int source = 0;      // tzdrojeobj of the web
        bool secure = false; // served over TLS: the cookie only goes back over it
        // Fixed for the server's life when given; else the shared setting, read per request so
        // a change in the settings window holds at once.
        std::optional<TOrderDeadline> deadline;
        std::function<QDateTime()> clock = [] { return TCanteenClock::Now(); };
        // One line per request, no form values; failed log-ins as security events (name as
        // typed, address, time), never a password.
        std::function<void(const QString &)> log;
        TWebThrottle::TLimits throttle;
        // The order events the terminal layer follows (it reads the boarder from the terminals
        // before his orders are shown and writes him after a save, when they hold the data).
        TOrderEvents *orderEvents = nullptr;
        // A data source (another node of a cluster) the month's reads and the payment page may
        // read from; each thread opens its own connection, read-only. Empty: all on the main one.
        QString readSource;
    };

    static constexpr const char *CookieName = "velimo";
    // The log-in form's own token, before any session: the form's hidden field must match it,
    // and a page of another site can neither read nor send it.
    static constexpr const char *LoginCookieName = "velimo_prihlaseni";

    explicit TWebApp(TContext context);
    ~TWebApp();

    TResponse Handle(const TRequest &request);

    // The order source of the web in tzdrojeobj ("Internet"), added when missing; 0 when it
    // cannot be read or written.
    static int EnsureSource();
    // The headers every answer carries; over TLS also the one that keeps browsers on it.
    static QList<std::pair<QByteArray, QByteArray>> SecurityHeaders(bool secure);
    static TResponse Error(int status, const QString &text);
    // The answer of GET /zdravi: 200 while the database answers, 503 otherwise; plain text.
    static TResponse HealthAnswer(bool up);

private:
    // The request comes from another site by what the browser says of it.
    static bool CrossSite(const TRequest &request);
    TResponse Health();
    TResponse LoginPage(const QString &message, int status = 200);
    TResponse LogIn(const TRequest &request);
    TResponse Throttled(qint64 seconds);
    TResponse PasswordPage(const TWebSessions::TSession &session, const QString &message,
                           int status = 200);
    TResponse ChangePassword(const TRequest &request, const QByteArray &token,
                             const TWebSessions::TSession &session);
    void LogFailure(const QString &what, const QString &name, const QString &address,
                    const QDateTime &now);
    void Log(const QString &line);
    TResponse Month(const TRequest &request, const QByteArray &token,
                    const TWebSessions::TSession &session);
    // The save lets events run while the split works (more requests may come in): the session is
    // found again by its token afterwards, never held across it.
    TResponse Order(const TRequest &request, const QByteArray &token, int boarderId);
    // The page that asks before more pieces are ordered (a further piece of one course, or a
    // price other than the one shown), with the change, its cost and the form that confirms it.
    TResponse Confirmation(const TRequest &request, const TWebMonth &view, int column, int day,
                           int pieces, const TWebMonth::TChange &change, bool priceMoved,
                           const QString &back) const;
    // The canteen's account, the boarder's symbol and the amount missing for next month, with
    // the "QR Platba" code; the amount may be chosen.
    TResponse Payment(const TRequest &request, const TWebSessions::TSession &session);
    // A parent's children: the one shown is chosen on the month's page (ChildSwitcher, posted to
    // /dite), another is added with his access data from the access sheet (/deti). The boarder
    // posted is checked against the account's links, never trusted.
    QString ChildSwitcher(const TWebSessions::TSession &session) const;
    TResponse ShowChild(const TRequest &request, const QByteArray &token,
                        const TWebSessions::TSession &session);
    TResponse ChildrenPage(const TWebSessions::TSession &session, const QString &message,
                           int status = 200);
    TResponse LinkChild(const TRequest &request, const QByteArray &token,
                        const TWebSessions::TSession &session);
    // A forgotten password of a parent's account: a single-use link valid 30 minutes sent to
    // the address (TParentResets), the same answer whether the address has an account or not,
    // requests throttled per account and client; the link sets a new password and ends every
    // session of the account. Under /prihlaseni, so the forms carry the log-in form's token.
    TResponse ForgottenPage(const QString &message, int status = 200);
    TResponse Forgotten(const TRequest &request);
    TResponse ResetPage(const QString &token, const QString &message, int status = 200);
    TResponse Reset(const TRequest &request);
    // The link that verifies a new account's address (sent when the account is made): a page
    // whose button, posted from it, marks the account verified (mail scanners open links on
    // their own); an account made without a password chooses it there.
    TResponse VerifyPage(const QString &token, const QString &message, int status = 200);
    TResponse Verify(const TRequest &request);
    // The unsubscribe link of a notice (/odber: account, kind, the account's random key): asks,
    // and its button turns that kind of notice off for the account.
    TResponse Unsubscribe(const TRequest &request);
    // The token of a form shown before any session, set in the log-in form's cookie.
    QByteArray FormToken(TResponse &response) const;
    static bool FormFromThisSite(const TRequest &request);
    TResponse Redirect(const QString &location) const;
    QString CsrfField(const TWebSessions::TSession &session) const;
    TOrderDeadline Deadline() const;
    // The terminal layer reads the boarder before his orders are shown: on its own thread, and
    // this request waits for it.
    void AboutToRead(int boarderId) const;
    // This thread's connection to the read source; nullptr without one, or while it cannot be
    // reached (the main connection reads then).
    TDbConnection *Reads();

    TContext m_context;
    // Several requests at once write the log from their threads.
    mutable QMutex m_logMutex;
    TWebSessions m_sessions;
    TWebThrottle m_throttle;
    struct TReadSide;
    QThreadStorage<TReadSide *> m_reads;
};

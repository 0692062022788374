/*
 * Serves the canteen's web pages for ordering meals. Handle matches each request's path and method
 * to a page builder, and each builder returns a TResponse with a status, headers and a UTF-8 HTML
 * body. The pages behind the log-in need a session found by its cookie, and each POST to them must
 * carry that session's csrf value; the log-in, reset and verification forms instead carry a
 * per-form token that is also set in a cookie limited to /prihlaseni. Log-ins, password changes,
 * child linking and reset requests all count their tries in the shared throttle, keyed by account
 * and client address. An order save takes a named lock per boarder, reloads the month and checks
 * the deadline, the menu and the credit rule. It then either asks for confirmation, or saves and
 * redirects back with a session notice that the month page shows at the changed day.
 */
#include "TWebApp.h"

#include "TParentResets.h"
#include "TWebMonth.h"

#include "base/SetIni.h"
#include "base/TQrCode.h"
#include "base/TWebCredentials.h"
#include "data/TCanteenZone.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TNamedLock.h"
#include "data/TReadRoute.h"
#include "data/TSQLFuncions.h"
#include "orders/TObjednavky.h"
#include "orders/TCreditRule.h"
#include "orders/TObjednavkyList.h"
#include "orders/TOrderEvents.h"
#include "parents/TNoticeSpool.h"
#include "parents/TParentAccounts.h"
#include "banking/TPaymentRequest.h"
#include "prices/TKonto.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLocale>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Indexed by QDate::month() − 1, so January is 0 and December 11; the month page's heading uses
// this nominative form.
const QStringList kMonths
    = {u"leden"_s,    u"únor"_s,  u"březen"_s, u"duben"_s, u"květen"_s,   u"červen"_s,
       u"červenec"_s, u"srpen"_s, u"září"_s,   u"říjen"_s, u"listopad"_s, u"prosinec"_s};
// After "do konce měsíce" the month is in the genitive.
const QStringList kMonthsOf
    = {u"ledna"_s,     u"února"_s,  u"března"_s, u"dubna"_s, u"května"_s,   u"června"_s,
       u"července"_s, u"srpna"_s, u"září"_s,   u"října"_s, u"listopadu"_s, u"prosince"_s};

// Escapes the characters that markup uses, so a name, meal or message from the database or the
// request shows as text.
QString Html(const QString &text)
{
    return text.toHtmlEscaped();
}

// Amounts are formatted by TWebMonth::Money, which Order also calls directly for the credit
// refusal notice, so all pages write money alike.
QString Money(double amount)
{
    return TWebMonth::Money(amount);
}

// Wraps the content in the site's HTML skeleton: Czech language, UTF-8, a viewport for phones, and
// the stylesheet served at /styl.css. The title is escaped here, but the content is not, so each
// builder escapes its own texts.
QString Page(const QString &title, const QString &content)
{
    return u"<!DOCTYPE html>\n<html lang=\"cs\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>"_s
           + Html(title)
           + u"</title><link rel=\"stylesheet\" href=\"/styl.css\"></head><body><main>"_s + content
           + u"</main></body></html>\n"_s;
}

// A text typed by anybody, fit for one line of the log: control characters shown as codes, and
// not longer than a name can be.
QString LogText(const QString &text)
{
    QString shown;
    // Only the first 100 characters are looked at. Quotes and backslashes are coded as well as
    // control characters, so a typed name cannot close the quoted field of LogFailure's line or
    // pass for an escape.
    for (const QChar c : text.left(100)) {
        if (c.category() == QChar::Other_Control || c == u'"' || c == u'\\')
            shown += u"\\u%1"_s.arg(int(c.unicode()), 4, 16, QChar(u'0'));
        else
            shown += c;
    }
    // The ellipsis marks that characters past the 100th were dropped.
    return shown + (text.size() > 100 ? u"…"_s : QString());
}

// Response bodies are UTF-8, matching the charset that the page and the content types declare.
QByteArray Utf8(const QString &text)
{
    return text.toUtf8();
}

// "2026-12" → the month's first day; invalid otherwise.
QDate MonthOf(const QString &text)
{
    // Appending "-01" makes an ISO date, so a December month text gives the first of December of
    // its year. A thirteenth month, letters or an empty text give an invalid date, which Month and
    // Order answer with 400.
    const QDate day = QDate::fromString(text + u"-01"_s, Qt::ISODate);
    return day.isValid() ? day : QDate();
}

QString MonthKey(const QDate &month)
{
    // The inverse of MonthOf: the first of a month becomes "yyyy-MM", the form used by the m
    // parameter of the links and forms.
    return month.toString(u"yyyy-MM"_s);
}

// Served verbatim at /styl.css. The class names in it (zprava, chyba, den, zavreno, cena, obj and
// others) are the ones the builders below write into their markup. Below 520 px the day tables
// turn each row into a grid, so a phone shows the name, price and buttons without scrolling
// sideways.
const char *kStyle
    = R"css(body{font-family:"Liberation Sans",Arial,sans-serif;margin:0;background:#f4f1e8;color:#1d2b22}
main{max-width:1100px;margin:0 auto;padding:12px}
h1{font-size:1.3em;color:#2e7d4f;margin:.4em 0}
h2{font-size:1.1em;margin:1em 0 .4em}
nav{display:flex;justify-content:space-between;align-items:center;gap:8px;flex-wrap:wrap}
a{color:#1f5f3a}
.zprava{background:#fff3cd;border:1px solid #e0c36a;padding:8px;margin:8px 0}
.chyba{background:#f8d7da;border:1px solid #d9939b;padding:8px;margin:8px 0}
.tab{overflow-x:auto}
table{border-collapse:collapse;background:#fff;width:100%}
th,td{border:1px solid #c9c2ae;padding:4px 6px;text-align:center}
th{background:#e3efe6}
.kusy{font-weight:bold;display:inline-block;min-width:1.4em}
.vydano{display:block;font-size:.8em;color:#555}
form.b{display:inline}
button{font-size:1em;min-width:2.2em;min-height:2.2em;margin:1px;border:1px solid #2e7d4f;background:#fff;border-radius:4px}
button.hlavni{background:#2e7d4f;color:#fff;padding:0 1em}
label{display:block;margin:.6em 0 .2em}
input{font-size:1em;padding:.4em;width:100%;max-width:320px;box-sizing:border-box}
dl{display:grid;grid-template-columns:auto auto;gap:2px 16px;max-width:360px}
dd{margin:0;text-align:right}
section.den{margin:.6em 0}
section.den h2{font-size:1em;margin:.2em 0;color:#1f5f3a}
section.zavreno h2,section.zavreno p{color:#6b4f1d}
section.den table th{width:5em;text-align:left;background:#e3efe6}
td.jidlo{text-align:left}
td.cena{white-space:nowrap;width:7em}
td.cena .co{display:block;white-space:normal;font-size:.85em;color:#555}
td.obj{white-space:nowrap;width:8.5em}
abbr{text-decoration:underline dotted}
.pozn{font-size:.9em}
.qr svg{max-width:100%;height:auto}
@media(max-width:520px){section.den table,section.den tbody{display:block}
section.den tr{display:grid;grid-template-columns:auto 1fr auto;border:1px solid #c9c2ae;background:#fff;margin-bottom:2px}
section.den table th,section.den td{border:0;width:auto}
section.den td.jidlo{grid-column:2/4}
section.den td.cena{grid-column:1/3;text-align:left}}
)css";

} // namespace

// Returns the id of the order source row named Internet and adds that row when it is missing. The
// result is 0 when the lookup query fails, when the lock cannot be had, or when the insert fails.
int TWebApp::EnsureSource()
{
    // find returns −1 when the query failed, 0 when no row has the name, and the row's id
    // otherwise; with ORDER BY and LIMIT 1 the lowest id wins if there are several rows.
    const auto find = [] {
        TADOQueryX query(nullptr, u"WebZdroj"_s);
        if (!query.OpenText(u"SELECT ZdrojObj_Id FROM tzdrojeobj WHERE ZdrojObjTxt = 'Internet' "
                            "ORDER BY ZdrojObj_Id LIMIT 1"_s))
            return -1;
        return query.HasRecords() ? int(query.AsInteger(u"ZdrojObj_Id"_s)) : 0;
    };
    const int found = find();
    // Any non-zero answer ends the search without the lock. qMax turns the failure value −1 into
    // 0, so the caller sees a failure as "no source".
    if (found != 0)
        return qMax(found, 0);
    // Two starts at once add it once: the second finds it under the lock.
    TNamedLock lock(u"velimo_web_source"_s, 10);
    // Without the lock nothing is added, so two starts at once never insert two rows; the caller
    // gets 0.
    if (!lock.Held())
        return 0;
    // Looked up again under the lock, because another process may have added the row between the
    // first lookup and taking the lock.
    if (const int again = find(); again != 0)
        return qMax(again, 0);
    // A negative result of the insert is clamped to 0, so a failed insert reads as no source, like
    // the other failures.
    return int(qMax<qint64>(0, InsertGetIdFmt(u"INSERT INTO tzdrojeobj (ZdrojObjTxt, Poradi) "
                                              "VALUES ('%0:s', %1:d)"_s,
                                              {u"Internet"_s, 9})));
}

// This thread's state of the read-only connection. Reads keeps one per thread in m_reads, because
// the connection belongs to the thread that opened it.
struct TWebApp::TReadSide
{
    // Empty until the first successful open, and reset again after a failed one.
    std::unique_ptr<TDbConnection> connection;
    // Valid only after a failure. Reads skips reopening until kReadRetryMs has passed, and
    // invalidates it again on success.
    QElapsedTimer failed; // since the last failed try to open it
};

namespace {

// A read source out of reach is tried again after this long; meanwhile the main one reads.
constexpr qint64 kReadRetryMs = 10 * 1000;

} // namespace

TWebApp::TWebApp(TContext context)
    : m_context(std::move(context))
    , m_throttle(m_context.throttle)
{}

// Defaulted here, after TReadSide is complete in this file.
TWebApp::~TWebApp() = default;

// Returns this thread's read-only connection, or nullptr when no read source is configured, when
// the last failure is less than 10 s old, or when opening fails now. A nullptr route means the
// reads go to the main connection.
TDbConnection *TWebApp::Reads()
{
    // An empty readSource means there is no separate read source at all.
    if (m_context.readSource.isEmpty())
        return nullptr;
    // Each thread gets its own TReadSide on first use.
    if (!m_reads.hasLocalData())
        m_reads.setLocalData(new TReadSide);
    TReadSide *side = m_reads.localData();
    // An open connection is reused. One that has closed falls through and is opened anew.
    if (side->connection && side->connection->IsOpen())
        return side->connection.get();
    // Within kReadRetryMs of a failure no new open is tried, so an unreachable source does not
    // delay every request by a connection timeout.
    if (side->failed.isValid() && side->failed.elapsed() < kReadRetryMs)
        return nullptr;
    auto connection = std::make_unique<TDbConnection>();
    // The new connection takes the text encoding of this thread's main connection, when there is
    // one, so texts read through either are decoded alike.
    if (const TDbConnection *main = TDbConnection::ForCurrentThread())
        connection->SetTextEncoding(main->TextEncoding());
    const auto readOnly = [&connection] {
        // Read-only on the server too: a write that strayed onto this connection fails instead
        // of landing on a node that is not the one written to.
        TADOQueryX query(nullptr, u"WebCteni"_s);
        query.SetConnection(connection.get());
        query.SetShowErrors(false);
        return query.ExecText(u"SET SESSION TRANSACTION READ ONLY"_s) >= 0;
    };
    // Both the open and the read-only switch must succeed. A connection that opened but refused
    // READ ONLY is dropped just like one that never opened.
    if (!connection->Open(m_context.readSource) || !readOnly()) {
        // start() makes the timer valid, which begins the 10 s wait checked above.
        side->failed.start();
        side->connection.reset();
        // Only the text up to the first ';' of the source is logged, so the rest of the connection
        // text stays out of the log.
        Log(u"web: zdroj pro čtení %1 je nedostupný, čte se z hlavního"_s.arg(
            m_context.readSource.section(u';', 0, 0)));
        return nullptr;
    }
    // Success clears the failure mark, so a later failure starts a fresh wait.
    side->failed.invalidate();
    side->connection = std::move(connection);
    return side->connection.get();
}

// Answers /zdravi with a trivial query on the main connection. A failed open and an empty result
// both count as down.
TWebApp::TResponse TWebApp::Health()
{
    TADOQueryX query(nullptr, u"WebZdravi"_s);
    query.SetShowErrors(false);
    return HealthAnswer(query.OpenText(u"SELECT 1 AS n"_s) && query.HasRecords());
}

// The answer for a known state: 200 or 503, each with a one-line plain-text body.
TWebApp::TResponse TWebApp::HealthAnswer(bool up)
{
    TResponse response;
    response.status = up ? 200 : 503;
    response.contentType = "text/plain; charset=utf-8";
    response.body = Utf8(up ? u"v pořádku\n"_s : u"nedostupné\n"_s);
    return response;
}

// The security headers for a response. CSP default-src 'self' lets the page load only what the
// site itself serves, which is why the style is fetched from /styl.css rather than written into
// the page. no-store keeps balances and orders out of caches, and DENY stops the pages from being
// framed.
QList<std::pair<QByteArray, QByteArray>> TWebApp::SecurityHeaders(bool secure)
{
    QList<std::pair<QByteArray, QByteArray>> headers{
        {"Content-Security-Policy", "default-src 'self'"},
        {"X-Frame-Options", "DENY"},
        {"X-Content-Type-Options", "nosniff"},
        // Same-origin: the site's own forms carry their origin, which a cross-site post is told
        // apart by; other sites still learn nothing of its addresses.
        {"Referrer-Policy", "same-origin"},
        {"Cache-Control", "no-store"}};
    // Browsers that have seen the site over TLS never ask it over plain HTTP again for a year.
    if (secure)
        headers.append({QByteArray("Strict-Transport-Security"), QByteArray("max-age=31536000")});
    return headers;
}

// Lines from all serving threads pass through one mutex, so the log callback is never entered by
// two threads at once. Without a callback nothing is logged.
void TWebApp::Log(const QString &line)
{
    if (!m_context.log)
        return;
    const QMutexLocker lock(&m_logMutex);
    m_context.log(line);
}

// An error page with the given status. The text is escaped, and the page links back to /.
TWebApp::TResponse TWebApp::Error(int status, const QString &text)
{
    TResponse response;
    response.status = status;
    response.body
        = Utf8(Page(u"Velimo"_s, u"<h1>Objednávky jídel</h1><p class=\"chyba\">"_s + Html(text)
                                     + u"</p><p><a href=\"/\">Zpět</a></p>"_s));
    return response;
}

// 303 See Other makes the browser follow a POST's answer with a GET, so reloading the page it
// lands on does not send the form again.
TWebApp::TResponse TWebApp::Redirect(const QString &location) const
{
    TResponse response;
    response.status = 303;
    response.body.clear();
    response.headers.append({"Location", location.toUtf8()});
    return response;
}

// A deadline given in the context takes precedence. Otherwise the zone and the deadline are read
// from the database on every call, so each page and each save sees the current settings.
TOrderDeadline TWebApp::Deadline() const
{
    if (m_context.deadline)
        return *m_context.deadline;
    // The canteen's zone with it: a change in the settings window holds from the next request.
    TCanteenZone::Load();
    return TOrderDeadline::Read();
}

// Lets the terminal layer, through OrdersAboutToBeRead, bring a boarder's orders up to date before
// a page reads them. With no events object this is skipped.
void TWebApp::AboutToRead(int boarderId) const
{
    TOrderEvents *events = m_context.orderEvents;
    if (!events)
        return;
    // From another thread the emission is queued to the events object's thread, and this thread
    // waits until the slots have run, so the page reads only after they finish. A blocking queued
    // call from the events' own thread would deadlock, which is why that thread emits directly.
    if (QThread::currentThread() == events->thread())
        emit events->OrdersAboutToBeRead(boarderId);
    else
        QMetaObject::invokeMethod(
            events, [events, boarderId] { emit events->OrdersAboutToBeRead(boarderId); },
            Qt::BlockingQueuedConnection);
}

// The session's csrf value as a hidden field. Handle compares it with SameSecret on every POST to
// a page behind the log-in.
QString TWebApp::CsrfField(const TWebSessions::TSession &session) const
{
    return u"<input type=\"hidden\" name=\"csrf\" value=\""_s + QString::fromLatin1(session.csrf)
           + u"\">"_s;
}

// Routes one request and logs one line per request with its method, path, status and address. The
// health check returns before the log line.
TWebApp::TResponse TWebApp::Handle(const TRequest &request)
{
    // One time for the whole request, read from the context's clock, so every check in it sees the
    // same moment.
    const QDateTime now = m_context.clock();
    TResponse response;
    // The balancer asks every few seconds: not one line each in the log.
    if (request.path == u"/zdravi"_s && request.method == "GET")
        return Health();
    if (request.path == u"/styl.css"_s && request.method == "GET") {
        response.contentType = "text/css; charset=utf-8";
        // The whole stylesheet, copied up to its terminating null.
        response.body = QByteArray(kStyle);
    } else if (request.path == u"/prihlaseni"_s && request.method == "POST") {
        // The /prihlaseni pages and /odber are served without a session. Their forms are guarded
        // by the form token cookie, by CrossSite, or by the link's key instead.
        response = LogIn(request);
    } else if (request.path == u"/prihlaseni"_s && request.method == "GET") {
        response = LoginPage({});
    } else if (request.path == u"/odber"_s) {
        response = Unsubscribe(request);
    } else if (request.path == u"/prihlaseni/zapomenute"_s && request.method == "GET") {
        response = ForgottenPage({});
    } else if (request.path == u"/prihlaseni/zapomenute"_s && request.method == "POST") {
        response = Forgotten(request);
    } else if (request.path == u"/prihlaseni/obnova"_s && request.method == "GET") {
        // The reset and verification links carry their token in the query as t.
        response = ResetPage(request.query.queryItemValue(u"t"_s), {});
    } else if (request.path == u"/prihlaseni/obnova"_s && request.method == "POST") {
        response = Reset(request);
    } else if (request.path == u"/prihlaseni/overeni"_s && request.method == "GET") {
        response = VerifyPage(request.query.queryItemValue(u"t"_s), {});
    } else if (request.path == u"/prihlaseni/overeni"_s && request.method == "POST") {
        response = Verify(request);
    } else {
        // Every other path needs the session cookie. Without one, no lookup is made and session
        // stays empty.
        const QByteArray token = request.cookies.value(CookieName);
        bool failed = false;
        const std::optional<TWebSessions::TSession> session
            = token.isEmpty() ? std::nullopt : m_sessions.Find(token, now, &failed);
        // Only these paths exist behind the log-in. Any other path gets 404 before the session is
        // considered, so a missing page answers the same whether the user is logged in or not.
        const bool known = request.path == u"/"_s || request.path == u"/mesic"_s
                           || request.path == u"/objednavka"_s || request.path == u"/odhlasit"_s
                           || request.path == u"/heslo"_s || request.path == u"/platba"_s
                           || request.path == u"/deti"_s || request.path == u"/dite"_s;
        // A parent whose account shows no child (none linked yet, or the one shown unlinked)
        // chooses or adds one first; no page of a boarder is shown without one.
        const bool childless = session && session->parentId > 0 && session->boarderId == 0;
        const bool childPage = request.path == u"/mesic"_s || request.path == u"/objednavka"_s
                               || request.path == u"/platba"_s || request.path == u"/"_s;
        if (!known) {
            response = Error(404, u"Stránka nenalezena."_s);
        } else if (failed) {
            response = Error(503, u"Stránky jsou nyní nedostupné, databáze neodpovídá. Zkuste to "
                                  "za chvíli."_s);
        } else if (!session) {
            response = Redirect(u"/prihlaseni"_s);
        } else if (request.method == "POST"
                   && !TWebSessions::SameSecret(request.form.queryItemValue(u"csrf"_s).toLatin1(),
                                                session->csrf)) {
            // Every POST behind the log-in, the log-out included, must carry this session's csrf
            // value. A form shown under an older session fails here.
            response = Error(403, u"Platnost formuláře vypršela. Načtěte stránku znovu."_s);
        } else if (request.path == u"/odhlasit"_s && request.method == "POST") {
            // Close ends the session in the store. The Set-Cookie with Max-Age=0 also removes the
            // cookie from the browser.
            m_sessions.Close(token);
            response = Redirect(u"/prihlaseni"_s);
            response.headers.append(
                {"Set-Cookie",
                 QByteArray(CookieName) + "=; Path=/; Max-Age=0; HttpOnly; SameSite=Strict"});
        } else if ((request.path == u"/deti"_s || request.path == u"/dite"_s)
                   && session->parentId == 0) {
            // The children pages exist only for a parent's session; a boarder's own session gets
            // the same 404 as for an unknown path.
            response = Error(404, u"Stránka nenalezena."_s);
        } else if (request.path == u"/dite"_s && request.method == "POST") {
            // ShowChild and LinkChild are routed before the childless redirect, so a parent with
            // no child shown can still pick one or add one.
            response = ShowChild(request, token, *session);
        } else if (request.path == u"/deti"_s && request.method == "GET") {
            response = ChildrenPage(*session, {});
        } else if (request.path == u"/deti"_s && request.method == "POST") {
            response = LinkChild(request, token, *session);
        } else if (childless && childPage) {
            // A childless parent's session reaching a boarder's page is sent to /deti. /heslo,
            // /deti and /dite stay open to it.
            response = Redirect(u"/deti"_s);
        } else if (request.path == u"/objednavka"_s && request.method == "POST") {
            // Only the boarder shown in the session is passed on. For a parent that is the child
            // picked through /dite.
            response = Order(request, token, session->boarderId);
        } else if (request.path == u"/heslo"_s && request.method == "GET") {
            response = PasswordPage(*session, {});
        } else if (request.path == u"/heslo"_s && request.method == "POST") {
            response = ChangePassword(request, token, *session);
        } else if (request.method == "GET" && request.path == u"/"_s) {
            // / itself shows nothing; it sends the user to the current month.
            response = Redirect(u"/mesic"_s);
        } else if (request.method == "GET" && request.path == u"/mesic"_s) {
            response = Month(request, token, *session);
        } else if (request.method == "GET" && request.path == u"/platba"_s) {
            response = Payment(request, *session);
        } else {
            // A known path with a method it does not take, such as GET /objednavka or POST /mesic.
            response = Error(405, u"Tento požadavek stránka nepřijímá."_s);
        }
    }
    // The path goes through LogText because it is the client's own text.
    Log(u"web %1 %2 %3 %4"_s.arg(QString::fromLatin1(request.method), LogText(request.path))
            .arg(response.status)
            .arg(request.address));
    return response;
}

// Each showing sets a fresh form token cookie through FormToken and writes the same token into the
// hidden csrf field. LogIn's FormFromThisSite then compares the two.
TWebApp::TResponse TWebApp::LoginPage(const QString &message, int status)
{
    TResponse response;
    response.status = status;
    const QByteArray token = FormToken(response);
    QString content = u"<h1>Objednávky jídel – přihlášení</h1>"_s;
    if (!message.isEmpty())
        content += u"<p class=\"chyba\">"_s + Html(message) + u"</p>"_s;
    content += u"<form method=\"post\" action=\"/prihlaseni\">"
               "<input type=\"hidden\" name=\"csrf\" value=\""_s
               + QString::fromLatin1(token)
               + u"\"><label for=\"jmeno\">Přihlašovací jméno</label>"
                 "<input id=\"jmeno\" name=\"jmeno\" autocomplete=\"username\" required>"
                 "<label for=\"heslo\">Heslo</label>"
                 "<input id=\"heslo\" name=\"heslo\" type=\"password\" "
                 "autocomplete=\"current-password\" required>"
                 "<p><button class=\"hlavni\" type=\"submit\">Přihlásit</button></p></form>"
                 "<p><a href=\"/prihlaseni/zapomenute\">Zapomenuté heslo</a> (rodičovský účet)</p>"_s;
    response.body = Utf8(Page(u"Přihlášení"_s, content));
    return response;
}

QByteArray TWebApp::FormToken(TResponse &response) const
{
    // A fresh token for every form shown, in a cookie only this site's pages send back.
    const QByteArray token = TWebSessions::RandomToken();
    // Path=/prihlaseni sends the cookie only to the log-in, forgotten, reset and verification
    // URLs, all of which lie under that path. SameSite=Strict keeps it off posts that start on
    // other sites, and Secure is added only when the site runs over TLS.
    response.headers.append({"Set-Cookie", QByteArray(LoginCookieName) + '=' + token
                                               + "; Path=/prihlaseni; HttpOnly; SameSite=Strict"
                                               + (m_context.secure ? "; Secure" : "")});
    return token;
}

// The form's csrf must be non-empty and equal to the cookie's, and the request must not be
// cross-site. The isEmpty check refuses a post without a token, whatever SameSecret would say
// about two empty values.
bool TWebApp::FormFromThisSite(const TRequest &request)
{
    const QByteArray formToken = request.form.queryItemValue(u"csrf"_s).toLatin1();
    return !CrossSite(request) && !formToken.isEmpty()
           && TWebSessions::SameSecret(formToken, request.cookies.value(LoginCookieName));
}

// Checks two signals: first Sec-Fetch-Site when the browser sends it, then the Origin header
// against the Host header.
bool TWebApp::CrossSite(const TRequest &request)
{
    // Browsers that say where a request comes from: only the site itself (or the user typing)
    // may post.
    if (!request.fetchSite.isEmpty() && request.fetchSite != "same-origin"
        && request.fetchSite != "none")
        return true;
    // An origin of another host; "null" is what a page of the site sends under some policies.
    if (request.origin.isEmpty() || request.origin == "null")
        return false;
    const QUrl origin(QString::fromLatin1(request.origin));
    const QString host = QString::fromLatin1(request.host).toLower();
    const QString port = origin.port() > 0 ? u":"_s + QString::number(origin.port()) : QString();
    // An origin that does not parse counts as cross-site. The hosts are compared without regard to
    // case.
    return !origin.isValid() || origin.host().toLower() + port != host;
}

namespace {

// What a log-in name leads to. At most one of boarderId and parentId is set. When both are zero
// there is no usable account, and such a log-in still goes through the throttle and a verification
// that cannot match.
struct TAccount
{
    int boarderId = 0; // 0: no account has the name
    QString stored;    // the stored password hash
    int parentId = 0;  // a parent's account, logged in by his address
};

// The parent's account of the address; none (all zero) when there is none, nothing when the
// database failed.
std::optional<TAccount> ParentAccountOf(const QString &folded)
{
    // A nullopt from Find is a database failure and is passed on. An absent account (id 0), or one
    // without a hash, gives an all-zero TAccount, which fails like an unknown name.
    const std::optional<TParentAccounts::TAccount> account = TParentAccounts::Find(folded);
    if (!account)
        return std::nullopt;
    TAccount found;
    // An account made at the desk has no password until the parent sets one.
    if (account->id > 0 && !account->hash.isEmpty()) {
        found.parentId = account->id;
        found.stored = account->hash;
    }
    return found;
}

// The one account whose log-in name folds to `folded`. The database's collation finds the
// candidates; the folded comparison decides, so a name that the collation takes for another
// (an ignorable character, a variant of an accent) reaches no account. Two accounts with one
// folded name reach neither.
std::optional<TAccount> AccountOf(const QString &folded)
{
    // No stored name is longer than its column.
    if (folded.isEmpty() || folded.size() > 255)
        return TAccount{};
    // LIMIT 10 bounds how many candidates the collation can match. Each stored name is then folded
    // with FoldName, and only exact equality with the folded input counts.
    TADOQueryX query(nullptr, u"WebLogin"_s);
    if (!query.OpenFormat(u"SELECT Stravnik_Id, StravnikLoginName, StravnikPassword FROM "
                          "tstravnicistat WHERE StravnikLoginName = '%0:s' LIMIT 10"_s,
                          {folded}))
        return std::nullopt;
    TAccount found;
    int matches = 0;
    for (query.First(); !query.Eof(); query.Next()) {
        if (TWebCredentials::FoldName(query.AsString(u"StravnikLoginName"_s)) != folded)
            continue;
        ++matches;
        // found keeps the last match, but it is used only when there was exactly one.
        found = {int(query.AsInteger(u"Stravnik_Id"_s)), query.AsString(u"StravnikPassword"_s)};
    }
    // Two stored names that fold alike give matches == 2 and an empty result, so neither name can
    // log in.
    return matches == 1 ? found : TAccount{};
}

// The throttle's key of a log-in: the account, whichever spelling reached it; a name that
// reaches none by its folded form, a long one by its digest, so that ten thousand names of a
// whole body each cannot fill the memory.
QString ThrottleKey(const TAccount &account, const QString &folded)
{
    // The prefixes keep the kinds of key apart: '@' with a parent's id, '#' with a boarder's id,
    // and '=' with a name that reaches no account, so a typed name can never share an account's
    // key. Every spelling that reaches one account shares that account's key, so changing the
    // spelling does not reset the count.
    if (account.parentId > 0)
        return u"@"_s + QString::number(account.parentId);
    if (account.boarderId > 0)
        return u"#"_s + QString::number(account.boarderId);
    // Up to 64 characters the folded name itself is the key. A longer name is replaced by its
    // SHA-256 in hex, 64 characters, so no key is longer than 65.
    if (folded.size() <= 64)
        return u"="_s + folded;
    return u"="_s
           + QString::fromLatin1(
               QCryptographicHash::hash(folded.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Replaces the stored hash unless another writer (the desk's new password, another server of
// the canteen) replaced it since it was read; false then, or when the statement failed.
bool ReplaceHash(int boarderId, const QString &read, const QString &hash)
{
    // BINARY makes the comparison byte for byte, so a hash that is equal only under the collation
    // does not count as unchanged. Exactly one changed row means the swap happened. An empty new
    // hash is never written.
    return !hash.isEmpty()
           && ExecSQLFmt(u"UPDATE tstravnicistat SET StravnikPassword = '%0:s' WHERE "
                         "Stravnik_Id = %1:d AND BINARY StravnikPassword = '%2:s'"_s,
                         {hash, boarderId, read})
                  == 1;
}

// The same compare-and-swap on a parent's hash in webrodice.
bool ReplaceParentHash(int parentId, const QString &read, const QString &hash)
{
    return !hash.isEmpty()
           && ExecSQLFmt(u"UPDATE webrodice SET Heslo = '%0:s' WHERE Rodic_Id = %1:d AND "
                         "BINARY Heslo = '%2:s'"_s,
                         {hash, parentId, read})
                  == 1;
}

} // namespace

// 429 with the wait in Retry-After as whole seconds, shown on the log-in page so the form is at
// hand when the wait is over.
TWebApp::TResponse TWebApp::Throttled(qint64 seconds)
{
    TResponse response = LoginPage(
        u"Příliš mnoho nezdařených pokusů. Zkuste to znovu za %1 s."_s.arg(seconds), 429);
    response.headers.append({"Retry-After", QByteArray::number(seconds)});
    return response;
}

// The name is the one typed, passed through LogText inside quotes. The time is in ISO form with
// milliseconds.
void TWebApp::LogFailure(const QString &what, const QString &name, const QString &address,
                         const QDateTime &now)
{
    Log(u"web bezpečnost: %1, jméno \"%2\", adresa %3, čas %4"_s.arg(
        what, LogText(name), address, now.toString(Qt::ISODateWithMs)));
}

TWebApp::TResponse TWebApp::LogIn(const TRequest &request)
{
    // A single moment for the throttle, the session and the log of this log-in.
    const QDateTime now = m_context.clock();
    // A log-in another site's page makes the browser send would log the parent into the
    // attacker's account: refused before anything is counted or checked.
    if (!FormFromThisSite(request)) {
        LogFailure(u"odmítnuté přihlášení z cizí stránky"_s, {}, request.address, now);
        return LoginPage(u"Přihlašovací formulář vypršel nebo nepochází z této stránky. "
                         "Přihlaste se znovu."_s,
                         403);
    }
    // FullyDecoded returns the values with all percent-encoding undone, so the name and password
    // are compared as the user typed them.
    const QString name = request.form.queryItemValue(u"jmeno"_s, QUrl::FullyDecoded);
    const QString password = request.form.queryItemValue(u"heslo"_s, QUrl::FullyDecoded);
    // A name of blanks only, or an empty password, is refused before any throttle count or
    // database work.
    if (name.trimmed().isEmpty() || password.isEmpty())
        return LoginPage(u"Vyplňte přihlašovací jméno i heslo."_s, 400);
    // The address's own wait first, before the database is asked.
    if (const qint64 wait = m_throttle.Wait({}, request.address, now))
        return Throttled(wait);
    // Folding is also what AccountOf compares the stored names by, so spellings that fold alike
    // reach the same account.
    const QString folded = TWebCredentials::FoldName(name);
    // A parent logs in with his address; a boarder's own log-in name never holds an "@".
    const bool parent = folded.contains(u'@');
    const std::optional<TAccount> found = parent ? ParentAccountOf(folded) : AccountOf(folded);
    // The database out of reach says nothing about the password: no failure is counted.
    if (!found)
        return LoginPage(u"Přihlášení je nyní nedostupné, zkuste to za chvíli."_s, 503);
    const TAccount &account = *found;
    // The check runs inside Attempt, which reports whether the throttle answered, the seconds to
    // wait, and whether the check matched. A boarder's and a parent's stored hash are verified
    // alike.
    const TWebThrottle::TAttempt attempt
        = m_throttle.Attempt(ThrottleKey(account, folded), request.address, now, [&] {
              if (account.boarderId > 0 || account.parentId > 0)
                  return TWebCredentials::Verify(account.stored, password);
              TWebCredentials::VerifyNothing(password); // the time does not tell the name is unknown
              return false;
          });
    // answered is false when the throttle could not record or read the try. Nothing was decided,
    // so the answer is 503 rather than a failure.
    if (!attempt.answered)
        return LoginPage(u"Přihlášení je nyní nedostupné, zkuste to za chvíli."_s, 503);
    if (attempt.wait > 0)
        return Throttled(attempt.wait);
    // A wrong password and an unknown name get the same message and the same status, 401, so the
    // page does not tell which of the two was wrong.
    if (!attempt.matched) {
        LogFailure(u"nezdařené přihlášení"_s, name, request.address, now);
        return LoginPage(u"Přihlašovací jméno nebo heslo není správné."_s, 401);
    }
    // A hash of a lower cost than today's is replaced while the password is at hand.
    QString verified = account.stored;
    if (TWebCredentials::NeedsRehash(account.stored)) {
        const QString hash = TWebCredentials::Hash(password);
        if (parent ? ReplaceParentHash(account.parentId, account.stored, hash)
                   : ReplaceHash(account.boarderId, account.stored, hash))
            verified = hash;
    }
    bool failed = false;
    // Open and OpenParent tie the session to the hash they are given, which is why the hash just
    // written, or the one read, is passed to them.
    const QByteArray token = parent ? m_sessions.OpenParent(account.parentId, verified, now, &failed)
                                    : m_sessions.Open(account.boarderId, verified, now, &failed);
    // An empty token with failed set is a database failure (503). Without failed, Open refused the
    // hash it was given, which is answered with 409 as a password changed in between.
    if (token.isEmpty())
        return failed ? LoginPage(u"Přihlášení je nyní nedostupné, zkuste to za chvíli."_s, 503)
                      : LoginPage(u"Heslo se mezitím změnilo. Přihlaste se znovu."_s, 409);
    TResponse response = Redirect(u"/mesic"_s);
    // Path=/ sends the cookie to every page. HttpOnly keeps it from scripts, and SameSite=Strict
    // keeps it off requests that start on other sites.
    response.headers.append({"Set-Cookie", QByteArray(CookieName) + '=' + token
                                               + "; Path=/; HttpOnly; SameSite=Strict"
                                               + (m_context.secure ? "; Secure" : "")});
    return response;
}

// The minlength and maxlength come from TWebCredentials' limits. ChangePassword checks them again
// with PasswordRefusal, because a browser's own checks can be bypassed.
TWebApp::TResponse TWebApp::PasswordPage(const TWebSessions::TSession &session,
                                         const QString &message, int status)
{
    TResponse response;
    response.status = status;
    QString content = u"<nav><h1>Změna hesla</h1><a href=\"/mesic\">Zpět na objednávky</a></nav>"_s;
    if (!message.isEmpty())
        content += u"<p class=\"chyba\">"_s + Html(message) + u"</p>"_s;
    content += u"<form method=\"post\" action=\"/heslo\">"_s + CsrfField(session)
               + u"<label for=\"stare\">Dosavadní heslo</label>"
                 "<input id=\"stare\" name=\"stare\" type=\"password\" "
                 "autocomplete=\"current-password\" required>"
                 "<label for=\"nove\">Nové heslo (alespoň %1 znaků)</label>"
                 "<input id=\"nove\" name=\"nove\" type=\"password\" autocomplete=\"new-password\" "
                 "minlength=\"%1\" maxlength=\"%2\" required>"
                 "<label for=\"nove2\">Nové heslo znovu</label>"
                 "<input id=\"nove2\" name=\"nove2\" type=\"password\" "
                 "autocomplete=\"new-password\" minlength=\"%1\" maxlength=\"%2\" required>"
                 "<p><button class=\"hlavni\" type=\"submit\">Změnit heslo</button></p></form>"_s
                     .arg(TWebCredentials::MinimumLength)
                     .arg(TWebCredentials::MaximumLength);
    response.body = Utf8(Page(u"Změna hesla"_s, content));
    return response;
}

TWebApp::TResponse TWebApp::ChangePassword(const TRequest &request, const QByteArray &token,
                                           const TWebSessions::TSession &session)
{
    const QDateTime now = m_context.clock();
    const QString old = request.form.queryItemValue(u"stare"_s, QUrl::FullyDecoded);
    const QString chosen = request.form.queryItemValue(u"nove"_s, QUrl::FullyDecoded);
    const QString again = request.form.queryItemValue(u"nove2"_s, QUrl::FullyDecoded);
    // The checks that need no database come first and count no try: a mismatch, a refused
    // password, and a new password equal to the old one.
    if (chosen != again)
        return PasswordPage(session, u"Nová hesla se neshodují."_s, 400);
    if (const QString refusal = TWebCredentials::PasswordRefusal(chosen); !refusal.isEmpty())
        return PasswordPage(session, refusal, 400);
    if (chosen == old)
        return PasswordPage(session, u"Nové heslo musí být jiné než dosavadní."_s, 400);
    // A stolen session must not serve to guess the password: the account's own throttle.
    QString stored;
    const bool parent = session.parentId > 0;
    // The key is the account's own, '@' or '#' followed by its id, the same key ThrottleKey gives
    // at the log-in, so wrong guesses made here and there add up.
    const TWebThrottle::TAttempt attempt = m_throttle.Attempt(
        parent ? u"@"_s + QString::number(session.parentId)
               : u"#"_s + QString::number(session.boarderId),
        request.address, now, [&] {
            stored = TSQLFuncions().FirstText(
                parent ? FormatSql(u"SELECT Heslo FROM webrodice WHERE Rodic_Id = %0:d"_s,
                                   {session.parentId})
                       : FormatSql(u"SELECT StravnikPassword FROM tstravnicistat WHERE "
                                   "Stravnik_Id = %0:d"_s,
                                   {session.boarderId}));
            return TWebCredentials::Verify(stored, old);
        });
    if (!attempt.answered)
        return PasswordPage(session, u"Změna hesla je nyní nedostupná, zkuste to za chvíli."_s,
                            503);
    if (attempt.wait > 0) {
        TResponse response = PasswordPage(
            session,
            u"Příliš mnoho nezdařených pokusů. Zkuste to znovu za %1 s."_s.arg(attempt.wait), 429);
        response.headers.append({"Retry-After", QByteArray::number(attempt.wait)});
        return response;
    }
    if (!attempt.matched) {
        // The log names the account's key rather than any typed text.
        LogFailure(u"nezdařená změna hesla"_s,
                   parent ? u"@"_s + QString::number(session.parentId)
                          : u"#"_s + QString::number(session.boarderId),
                   request.address, now);
        return PasswordPage(session, u"Dosavadní heslo není správné."_s, 401);
    }
    // Whoever logged in with the old password is logged out; this session goes on.
    const QString hash = TWebCredentials::Hash(chosen);
    // Both calls return false when the stored hash differs from stored, for example because it was
    // set at the desk meanwhile; that is answered with 409.
    if (!(parent ? m_sessions.ChangeParentPassword(session.parentId, token, stored, hash)
                 : m_sessions.ChangePassword(session.boarderId, token, stored, hash)))
        return PasswordPage(session,
                            u"Heslo se mezitím změnilo jinde (například v kanceláři jídelny), "
                            "nové heslo nebylo uloženo."_s,
                            409);
    // The notice waits in the session until the month page after the redirect shows it.
    m_sessions.SetNotice(token, u"Heslo bylo změněno."_s);
    Log((parent ? u"web: rodič %1 si změnil heslo (adresa %2)"_s.arg(session.parentId)
                : u"web: strávník %1 si změnil heslo (adresa %2)"_s.arg(session.boarderId))
            .arg(request.address));
    return Redirect(u"/mesic"_s);
}

namespace {

// Empty when the boarder is not found or the query fails. The first and last names are joined by a
// space and trimmed, so a missing part leaves no stray space.
QString NameOf(int boarderId)
{
    TADOQueryX query(nullptr, u"WebJmeno"_s);
    if (!query.OpenFormat(u"SELECT StravnikJmeno, StravnikPrijmeni FROM tstravnicistat WHERE "
                          "Stravnik_Id = %0:d"_s,
                          {boarderId})
        || !query.HasRecords())
        return {};
    return (query.AsString(u"StravnikJmeno"_s) + u' ' + query.AsString(u"StravnikPrijmeni"_s))
        .trimmed();
}

// For example {1, 7} gives "1, 7", the short form in parentheses after a meal's name.
QString AllergenNumbers(const QList<int> &allergens)
{
    QStringList numbers;
    for (const int number : allergens)
        numbers.append(QString::number(number));
    return numbers.join(u", "_s);
}

// Each number followed by its allergen's name, used as the title of the abbr, so the short numbers
// can be read on hover.
QString AllergenNames(const QList<int> &allergens)
{
    QStringList names;
    for (const int number : allergens)
        names.append(QString::number(number) + u' ' + TJidelnicek::AllergenName(number));
    return names.join(u", "_s);
}

// An amount in hellers, as the save compares what a button said with what it costs now.
qint64 Hellers(double amount)
{
    // Rounded, not truncated: 19.99 * 100 is 1998.999… in a double, which rounds to 1999 hellers,
    // while a cast to an integer would give 1998.
    return qRound64(amount * 100);
}

// A difference of the account: "+5,00 Kč", "−5,00 Kč", "0,00 Kč"; the minus as wide as the plus.
QString SignedMoney(double amount)
{
    // For example −5 gives −500 hellers, the sign '−' (U+2212) and Money(5). An amount under half
    // a heller rounds to 0 and shows no sign.
    const qint64 hellers = Hellers(amount);
    const QString sign = hellers > 0 ? u"+"_s : hellers < 0 ? u"−"_s : QString();
    return sign + Money(double(qAbs(hellers)) / 100);
}

// The button of one change in the month's one form: day, course and the pieces wanted, and for
// more pieces what the page said they cost (hellers), which the save holds the price to.
QString ChangeButton(int day, int courseId, int pieces, std::optional<qint64> cost,
                     const QString &label, const QString &title)
{
    // The value is "day:course:pieces", with ":cost" appended when a cost is given. For example
    // "12:3:2:4550" means day 12, course 3, two pieces, shown at 4550 hellers. Order splits the
    // value on ':' and takes three or four parts. The title is escaped here but the label is not,
    // so labels must be plain text such as "+" or "−".
    return u"<button name=\"z\" value=\"%1:%2:%3%4\" title=\"%5\" aria-label=\"%5\">%6</button>"_s
        .arg(day)
        .arg(courseId)
        .arg(pieces)
        .arg(cost ? u":"_s + QString::number(*cost) : QString())
        .arg(Html(title), label);
}

QString DayText(const QDate &date)
{
    // Day and month without leading zeros, so the fifth of March is written 5.3. followed by the
    // year.
    return date.toString(u"d.M.yyyy"_s);
}

} // namespace

TWebApp::TResponse TWebApp::Month(const TRequest &request, const QByteArray &token,
                                  const TWebSessions::TSession &session)
{
    const QDateTime now = m_context.clock();
    const QString asked = request.query.queryItemValue(u"m"_s);
    // Without m the page shows the clock's current month. A given m must parse, or the answer is
    // 400.
    QDate month
        = asked.isEmpty() ? QDate(now.date().year(), now.date().month(), 1) : MonthOf(asked);
    if (!month.isValid())
        return Error(400, u"Chybný měsíc."_s);
    // The deadline is read once for the whole page.
    const TOrderDeadline deadline = Deadline();
    // The terminal layer gets its chance before anything of the boarder is read below.
    AboutToRead(session.boarderId);
    // The notice follows a change of this session: that page reads from the main connection,
    // so the boarder sees his change even while the read source lags behind.
    const bool told = m_sessions.TakeNotice(token, session.notice);
    // The route object lives until the function returns, so every read below is served by the
    // connection chosen here.
    const TReadRoute route(session.notice.isEmpty() ? Reads() : nullptr);
    TWebMonth view(m_context.mainSetFile, session.boarderId, month);
    // The orders, the menu and the prices all come from this one view. A failed load answers 500
    // before any markup is built.
    if (!view.Load())
        return Error(500, u"Objednávky se nepodařilo načíst."_s);
    const TObjednavky &orders = view.Orders();

    QString content = u"<nav><h1>Objednávky – "_s + kMonths.at(month.month() - 1) + u' '
                      + QString::number(month.year())
                      + u"</h1><form class=\"b\" method=\"post\" "
                        "action=\"/odhlasit\">"_s
                      + CsrfField(session)
                      + u"<a href=\"/platba\">Zaplatit</a> <a href=\"/heslo\">Změna hesla</a> "
                        "<button type=\"submit\">Odhlásit</button></form></nav>"_s;
    // Only a parent's session has children to switch between.
    if (session.parentId > 0)
        content += ChildSwitcher(session);
    content += u"<p>"_s + Html(NameOf(session.boarderId));
    TKonto account(m_context.mainSetFile);
    account.SetShowErrors(false);
    // The balance is left out when it cannot be computed; the page is still shown.
    if (const auto balance = account.AccountBalance(session.boarderId))
        content += u" · zůstatek na kontě <strong>"_s + Money(*balance) + u"</strong>"_s;
    content += u"</p>"_s;
    const QString notice
        = told ? u"<p class=\"zprava\" role=\"status\">"_s + Html(session.notice) + u"</p>"_s
               : QString();
    // The notice of a change goes to its day (the redirect names it); any other to the top.
    const int noticeDay
        = told && !orders.Columns().isEmpty() ? request.query.queryItemValue(u"den"_s).toInt() : 0;
    if (noticeDay < 1 || noticeDay > orders.Days())
        content += notice;
    content += u"<nav><a href=\"/mesic?m="_s + MonthKey(month.addMonths(-1))
               + u"\">‹ předchozí měsíc</a><a href=\"/mesic?m="_s + MonthKey(month.addMonths(1))
               + u"\">další měsíc ›</a></nav>"_s;
    QList<int> allergensUsed;
    bool byCount = false;
    // No columns means the boarder has no valid boarding in this month, so there is nothing to
    // order.
    if (orders.Columns().isEmpty()) {
        content += u"<p class=\"zprava\">V tomto měsíci nemáte platné stravování.</p>"_s;
    } else {
        // One form for the month: each button says its day, course and pieces, so the page
        // stays small however many days it has.
        content += u"<form method=\"post\" action=\"/objednavka\">"_s + CsrfField(session)
                   + u"<input type=\"hidden\" name=\"m\" value=\""_s + MonthKey(month) + u"\">"_s;
        for (int day = 1; day <= orders.Days(); ++day) {
            const QDate date = view.Day(day);
            const QString closed = view.ClosedReason(date);
            // Changes end at the deadline; on a closed day pieces may only be given back.
            const bool editable
                = TObjednavky::DayEditable(TObjednavky::Ordered, true, false, date, now.date())
                  && deadline.Allows(date, now);
            // The section's id, "d" followed by the day, is the anchor that the #d fragment of
            // Order's redirect jumps to.
            content += u"<section class=\"den%1\" id=\"d%2\"><h2>%3</h2>"_s
                           .arg(closed.isEmpty() ? QString() : u" zavreno"_s)
                           .arg(day)
                           .arg(Html(TObjednavky::RowHeader(date)));
            // The page opens at the day changed: its notice is read there, not at the top a
            // phone has scrolled away from.
            if (day == noticeDay)
                content += notice;
            if (!closed.isEmpty())
                content += u"<p>Nevaří se – "_s + Html(closed) + u"</p>"_s;
            QString rows;
            for (int column = 0; column < orders.Columns().size(); ++column) {
                const TObjednavky::TColumn &course = orders.Columns().at(column);
                const TObjednavky::TOrder *order = orders.OrderAt(column, day);
                const int pieces = view.Pieces(column, day);
                // A closed day offers nothing, whatever the menu says.
                const bool offered = closed.isEmpty() && view.Offered(column, day);
                // A course the day does not serve shows only what is ordered of it, to give back.
                if (!offered && pieces == 0)
                    continue;
                // "+" needs an editable and offered day, while "−" needs an editable day with
                // pieces ordered. On a closed day that is still editable, only "−" can appear.
                const bool more = editable && offered;
                const bool fewer = editable && pieces > 0;
                const QString name = view.CourseName(column);
                // meal may be null, and then the meal cell stays empty.
                const TJidelnicek::TMenuEntry *meal = view.Meal(date, course.courseId);
                rows += u"<tr><th scope=\"row\">"_s + Html(name) + u"</th><td class=\"jidlo\">"_s;
                if (meal) {
                    rows += Html(meal->name);
                    if (!meal->allergens.isEmpty()) {
                        rows += u" <abbr title=\""_s + Html(AllergenNames(meal->allergens))
                                + u"\">("_s + AllergenNumbers(meal->allergens) + u")</abbr>"_s;
                        // allergensUsed collects each number once, for the legend below the days.
                        for (const int number : meal->allergens)
                            if (!allergensUsed.contains(number))
                                allergensUsed.append(number);
                    }
                }
                // Beside the buttons stands what "+" costs, exactly as the split will charge it:
                // the next piece (a further one at the full price when the allowance is used),
                // or the difference when it replaces the other course of the slot.
                QString label;
                QString amount;
                bool priceByCount = false;
                std::optional<TWebMonth::TChange> up;
                std::optional<TWebMonth::TChange> down;
                // up and down are set only when their button is allowed. Change prices the month
                // with that many pieces of the course on that day.
                if (more)
                    up = view.Change(column, day, pieces + 1);
                if (fewer)
                    down = view.Change(column, day, pieces - 1);
                if (up) {
                    // Choosing one course of a slot in place of another that is ordered: the label
                    // names the courses it replaces, and the amount is the signed difference, such
                    // as +5,00 Kč or −5,00 Kč.
                    if (!up->replaced.isEmpty()) {
                        QStringList replaced;
                        for (const int other : std::as_const(up->replaced))
                            replaced.append(view.CourseName(other));
                        label = u"místo %1:"_s.arg(replaced.join(u", "_s));
                        amount = SignedMoney(up->cost);
                    } else {
                        // "další kus" labels only a piece beyond one already ordered; the first
                        // piece has no label.
                        if (pieces > 0)
                            label = u"další kus"_s;
                        // Rounding to hellers, and back, makes the text show exactly the cost that
                        // the button's value carries.
                        amount = Money(double(Hellers(up->cost)) / 100);
                    }
                    // An asterisk follows a price that depends on the month's count of subsidised
                    // meals.
                    priceByCount = view.Quote()
                                       .Next(date, course.courseId, view.ServingPoint())
                                       .byMonthCount;
                } else if (down) {
                    // Without "+", the text shows what giving back one piece returns. A
                    // cancellation's cost is negative, so −down->cost is the amount returned.
                    label = u"vrátí se"_s;
                    amount = Money(double(Hellers(-down->cost)) / 100);
                } else {
                    // With neither button, the cell shows the view's price text.
                    const TWebMonth::TPriceText price = view.Price(column, day);
                    amount = Html(price.text);
                    priceByCount = price.byCount;
                }
                // byCount stays true once any price on the page needed the asterisk, and that
                // turns on the footnote.
                byCount = byCount || priceByCount;
                rows += u"</td><td class=\"cena\">"_s
                        + (label.isEmpty() ? QString()
                                           : u"<span class=\"co\">"_s + Html(label) + u"</span>"_s)
                        + amount + (priceByCount ? u"*"_s : QString())
                        + u"</td><td class=\"obj\">"_s;
                rows += u"<span class=\"kusy\">"_s + QString::number(pieces) + u"</span>"_s;
                // The "−" button carries no cost part, because a cancellation is never held to a
                // shown price.
                if (down)
                    rows += ChangeButton(day, course.courseId, pieces - 1, std::nullopt, u"−"_s,
                                         u"Odhlásit jedno jídlo, vrátí se %1"_s.arg(
                                             Money(double(Hellers(-down->cost)) / 100)));
                if (up) {
                    // The "cancels the other choices" title is used only when the course has
                    // alternatives and none of it is ordered yet.
                    const bool alternative = !view.Alternatives(column).isEmpty();
                    rows
                        += ChangeButton(day, course.courseId, pieces + 1, Hellers(up->cost), u"+"_s,
                                        alternative && pieces == 0
                                            ? u"Zvolit %1 (ostatní volby dne se zruší)"_s.arg(name)
                                        : pieces > 0 ? u"Objednat další kus (s potvrzením)"_s
                                                     : u"Objednat jedno jídlo"_s);
                }
                // vydano > 0 shows how many pieces were already issued.
                if (order && order->vydano > 0)
                    rows += u"<span class=\"vydano\">vydáno "_s + QString::number(order->vydano)
                            + u"</span>"_s;
                rows += u"</td></tr>"_s;
            }
            // A day without rows shows only its heading, and the reason when it is closed.
            if (!rows.isEmpty())
                content += u"<table><tbody>"_s + rows + u"</tbody></table>"_s;
            content += u"</section>"_s;
        }
        content += u"</form>"_s;
    }
    if (byCount)
        content += u"<p class=\"pozn\">* cena dle počtu dotovaných jídel v měsíci</p>"_s;
    if (!allergensUsed.isEmpty()) {
        // The legend lists the allergens in ascending order, matching the li value numbers.
        std::sort(allergensUsed.begin(), allergensUsed.end());
        content += u"<h2>Alergeny</h2><ol class=\"alergeny\">"_s;
        for (const int number : std::as_const(allergensUsed))
            content += u"<li value=\"%1\">"_s.arg(number) + Html(TJidelnicek::AllergenName(number))
                       + u"</li>"_s;
        content += u"</ol>"_s;
    }

    // The account over the month's first to last day, left out when it cannot be computed.
    if (const auto stav
        = account.Account(session.boarderId, month, month.addDays(month.daysInMonth() - 1))) {
        content += u"<h2>Konto</h2><dl><dt>Převod</dt><dd>"_s + Money(stav->prevod)
                   + u"</dd><dt>Objednáno</dt><dd>"_s + Money(stav->objednano)
                   + u"</dd><dt>Zaplaceno</dt><dd>"_s + Money(stav->zaplaceno)
                   + u"</dd><dt>Zůstatek po objednávkách měsíce</dt><dd>"_s
                   + Money(stav->zustatek) + u"</dd></dl>"_s;
    }
    // The month's payments ordered by date, then by id. Nothing is shown when there are none or
    // when the query fails.
    TADOQueryX payments(nullptr, u"WebPlatby"_s);
    if (payments.OpenFormat(
            u"SELECT p.DatumPlatby, p.Castka, z.ZpusobPlatbyTxt FROM tplatby p "
            "LEFT JOIN tzpusobplatby z ON z.ZpusobPlatby_Id = p.ZpusobPlatby_Id "
            "WHERE p.Stravnik_Id = %0:d AND p.DatumPlatby BETWEEN '%1:s' AND '%2:s' "
            "ORDER BY p.DatumPlatby, p.Platba_Id"_s,
            {session.boarderId, month, month.addDays(month.daysInMonth() - 1)})
        && payments.HasRecords()) {
        content
            += u"<h2>Platby</h2><div class=\"tab\"><table><thead><tr><th>Datum</th><th>Částka</th>"
               "<th>Způsob</th></tr></thead><tbody>"_s;
        for (payments.First(); !payments.Eof(); payments.Next())
            content += u"<tr><td>"_s + payments.AsDate(u"DatumPlatby"_s).toString(u"d.M.yyyy"_s)
                       + u"</td><td>"_s + Money(payments.AsFloat(u"Castka"_s)) + u"</td><td>"_s
                       + Html(payments.AsString(u"ZpusobPlatbyTxt"_s)) + u"</td></tr>"_s;
        content += u"</tbody></table></div>"_s;
    }
    TResponse response;
    response.body = Utf8(Page(u"Objednávky"_s, content));
    return response;
}

TWebApp::TResponse TWebApp::Order(const TRequest &request, const QByteArray &token, int boarderId)
{
    // The notice is kept in the session and shown by the month page after the redirect.
    const auto tell = [this, &token](const QString &notice) {
        m_sessions.SetNotice(token, notice);
    };
    const QDateTime now = m_context.clock();
    // An invalid or missing m is answered with 400 in the check below.
    const QDate month = MonthOf(request.form.queryItemValue(u"m"_s));
    // The month's form sends "day:course:pieces" in the button pressed, for more pieces with what
    // the page said they cost; the three fields apart are read as well.
    QStringList parts = request.form.queryItemValue(u"z"_s, QUrl::FullyDecoded).split(u':');
    // A value with other than three or four parts, or no value at all, falls back to the separate
    // den, chod and kusy fields. For example "12:3:0" cancels day 12's course 3 and carries no
    // shown cost.
    if (parts.size() != 3 && parts.size() != 4)
        parts = {request.form.queryItemValue(u"den"_s), request.form.queryItemValue(u"chod"_s),
                 request.form.queryItemValue(u"kusy"_s)};
    // shownOk starts true because a missing cost part is allowed.
    bool dayOk = false, courseOk = false, piecesOk = false, shownOk = true;
    const int day = parts.at(0).toInt(&dayOk);
    const int course = parts.at(1).toInt(&courseOk);
    const int pieces = parts.at(2).toInt(&piecesOk);
    std::optional<qint64> shown;
    if (parts.size() == 4)
        shown = parts.at(3).toLongLong(&shownOk);
    // Pieces must lie within 0 to 99 and the day within the month. A cost part that does not parse
    // fails the whole request.
    if (!month.isValid() || !dayOk || !courseOk || !piecesOk || !shownOk || day < 1
        || day > month.daysInMonth() || pieces < 0 || pieces > 99)
        return Error(400, u"Chybný požadavek."_s);
    // Set only by the form that Confirmation shows.
    const bool confirmed = request.form.queryItemValue(u"potvrzeno"_s) == u"1"_s;
    const QDate date = month.addDays(day - 1);
    const TOrderDeadline deadline = Deadline();
    // Back to the month at the changed day, which shows the notice.
    const QString back = u"/mesic?m=%1&den=%2#d%2"_s.arg(MonthKey(month)).arg(day);

    AboutToRead(boarderId);
    // One change of a boarder's orders at a time, so that two pages open at once cannot both
    // pass the credit rule on the same money.
    TNamedLock lock(TObjednavky::BoarderLockName(boarderId), 10);
    // Busy tells a lock held by another save apart from a database that did not answer.
    if (!lock.Held())
        return Error(503, lock.Busy()
                              ? u"Objednávky se právě ukládají z jiného okna. Zkuste to znovu."_s
                              : u"Objednávky nyní nelze uložit, databáze je nedostupná. Zkuste to "
                                "za chvíli."_s);
    // The month is loaded only after the lock is taken, so the checks and the save both see the
    // orders as they stand.
    TWebMonth view(m_context.mainSetFile, boarderId, month);
    if (!view.Load())
        return Error(500, u"Objednávky se nepodařilo načíst."_s);
    TObjednavky &orders = view.Orders();
    int column = -1;
    // The column is found by the course's id. If no column has the id, the answer is 400.
    for (int i = 0; i < orders.Columns().size(); ++i) {
        if (orders.Columns().at(i).courseId == course)
            column = i;
    }
    if (column < 0)
        return Error(400, u"Toto jídlo si v tomto měsíci objednat nemůžete."_s);
    const int before = view.Pieces(column, day);
    // more compares with the pieces stored now, not with what the page showed.
    const bool more = pieces > before;
    // A closed day, or one whose menu does not serve the course, takes nothing new; what was
    // ordered may still be given back.
    if (const QString closed = view.ClosedReason(date); more && !closed.isEmpty()) {
        tell(u"Dne %1 se nevaří (%2), objednat nelze."_s.arg(DayText(date), closed));
        return Redirect(back);
    }
    // The deadline applies to both directions, so nothing changes after it.
    if (!TObjednavky::DayEditable(TObjednavky::Ordered, true, false, date, now.date())
        || !deadline.Allows(date, now)) {
        tell(u"Objednávku na %1 už nelze změnit: uzávěrka byla %2."_s.arg(
            DayText(date), deadline.For(date).toString(u"d.M.yyyy H:mm"_s)));
        return Redirect(back);
    }
    if (more && !view.Offered(column, day)) {
        tell(u"Dne %1 není %2 na jídelníčku, objednat nelze."_s.arg(DayText(date),
                                                                    view.CourseName(column)));
        return Redirect(back);
    }
    // The change is priced for the target count of pieces, including any courses of the slot it
    // replaces.
    const TWebMonth::TChange change = view.Change(column, day, pieces);
    TObjednavkyList changes;
    // Only the chosen column and the replaced ones are recorded for this day.
    changes.Resize(int(orders.Columns().size()));
    changes.Record(column, day, QString::number(pieces));
    // Lunch 1 and lunch 2 are alternatives of one slot: choosing one cancels the others of the
    // day in the same save.
    for (const int other : change.replaced) {
        // An issued alternative blocks the whole change; the function returns before anything is
        // saved.
        if (orders.OrderAt(other, day)->vydano > 0) {
            tell(u"Dne %1 už bylo vydáno jiné jídlo této volby, změnit je nelze."_s.arg(
                DayText(date)));
            return Redirect(back);
        }
        changes.Record(other, day, u"0"_s);
    }
    // Cancelling is always allowed; an order must leave the month's balance within the rule.
    if (more) {
        // The rule is read anew on every save that adds a piece; a failed read answers 500.
        const std::optional<TCreditRule> rule = TCreditRule::Read();
        if (!rule)
            return Error(500, u"Nastavení objednávek se nepodařilo načíst."_s);
        if (rule->positiveOnly) {
            TKonto account(m_context.mainSetFile);
            account.SetShowErrors(false);
            const auto stav = account.Account(boarderId, month,
                                              month.addDays(month.daysInMonth() - 1));
            if (!stav)
                return Error(500, u"Konto se nepodařilo spočítat."_s);
            // Missing is given the balance after this change. For example a balance of 30 and a
            // cost of 45 give 30 − 45 = −15; a positive result refuses the order and names the
            // amount to pay.
            if (const double missing = rule->Missing(stav->zustatek - change.cost); missing > 0) {
                tell(u"Objednávku na %1 nelze uložit: na kontě chybí %2. Zaplaťte prosím "
                     "(odkaz Zaplatit nahoře)."_s.arg(DayText(date), TWebMonth::Money(missing)));
                return Redirect(back);
            }
        }
    }
    // A further piece of one course is seldom meant (a double tap, a child's one meal): the
    // parent confirms it. And no more pieces are ordered at a price other than the one the
    // page said: when the month changed meanwhile (the desk, another window), the page asks
    // again with the price of now.
    const bool furtherPiece = more && pieces >= 2;
    // Only a button that carried a cost is held to it. The fallback fields carry none, so they
    // skip this check.
    const bool priceMoved = more && shown && *shown != Hellers(change.cost);
    if ((furtherPiece && !confirmed) || priceMoved)
        return Confirmation(request, view, column, day, pieces, change, priceMoved, back);
    // The context's source goes with the saved orders.
    orders.SetSource(m_context.source);
    // A positive result of Save is answered with 500; the events object is passed to it as well.
    if (orders.Save(changes, TObjednavky::Ordered, m_context.orderEvents) > 0)
        return Error(500, u"Objednávku se nepodařilo uložit."_s);
    if (pieces > 0 && !change.replaced.isEmpty())
        tell(u"Uloženo: %1 – %2, ostatní volby dne zrušeny."_s.arg(DayText(date),
                                                                   view.CourseName(column)));
    else
        tell(pieces > 0 ? u"Uloženo: %1 – %2 ks."_s.arg(DayText(date)).arg(pieces)
                        : u"Odhlášeno: %1."_s.arg(DayText(date)));
    return Redirect(back);
}

// Posts the same order again with potvrzeno=1 and the cost as it is now, so a second submit passes
// both of Order's checks unless the price moves once more.
TWebApp::TResponse TWebApp::Confirmation(const TRequest &request, const TWebMonth &view, int column,
                                         int day, int pieces, const TWebMonth::TChange &change,
                                         bool priceMoved, const QString &back) const
{
    const QDate date = view.Day(day);
    const QString name = view.CourseName(column);
    const int before = view.Pieces(column, day);
    QString content = u"<h1>Potvrzení objednávky</h1>"_s;
    // The warning appears only when Order saw the shown price differ from the price now.
    if (priceMoved)
        content += u"<p class=\"chyba\" role=\"alert\">Cena se mezitím změnila: objednávky "
                   "měsíce se změnily v jiném okně nebo v kanceláři jídelny. Zkontrolujte ji "
                   "prosím.</p>"_s;
    content += u"<p>"_s + Html(QLocale(QLocale::Czech).toString(date, u"dddd d.M.yyyy"_s))
               + u" – "_s + Html(name) + (before > 0 ? u": objednáno %1 ks."_s.arg(before) : u"."_s)
               + u"</p><p>"_s;
    // A further piece, a switch to another course of the slot, or an order of a given count each
    // get their own question.
    if (before > 0 && pieces > before)
        content += u"Objednat další kus? Celkem %1 ks."_s.arg(pieces);
    else if (!change.replaced.isEmpty()) {
        QStringList replaced;
        for (const int other : change.replaced)
            replaced.append(view.CourseName(other));
        content += Html(u"Zvolit %1 místo %2?"_s.arg(name, replaced.join(u", "_s)));
    } else
        content += Html(u"Objednat %1 ks?"_s.arg(pieces));
    content += u"</p>"_s;
    const int courseId = view.Orders().Columns().at(column).courseId;
    const TOrderQuote::TPrice next
        = view.Quote().Next(date, courseId, view.ServingPoint(), change.quoted.mid(1));
    // The full-price note is shown only when a piece is already ordered and the next one could be
    // subsidised but is not.
    if (before > 0 && next.subsidisable && !next.Fixed() && !next.nextSubsidised)
        content += u"<p>Další kus už není dotovaný, platí se za něj plná cena.</p>"_s;
    // A non-negative cost lowers the balance and a negative one raises it; the amount is shown
    // rounded to hellers.
    content += (change.cost >= 0 ? u"<p>Zůstatek konta se tím sníží o <strong>"_s
                                 : u"<p>Zůstatek konta se tím zvýší o <strong>"_s)
               + Money(double(qAbs(Hellers(change.cost))) / 100) + u"</strong>.</p>"_s;
    const auto hidden = [](const QString &field, const QString &value) {
        return u"<input type=\"hidden\" name=\"%1\" value=\"%2\">"_s.arg(field, Html(value));
    };
    // The csrf value is the one Handle has just accepted, echoed back escaped.
    content
        += u"<form method=\"post\" action=\"/objednavka\">"_s
           + hidden(u"csrf"_s, request.form.queryItemValue(u"csrf"_s))
           + hidden(u"m"_s, MonthKey(view.Day(1)))
           + hidden(u"z"_s,
                    u"%1:%2:%3:%4"_s.arg(day).arg(courseId).arg(pieces).arg(Hellers(change.cost)))
           + hidden(u"potvrzeno"_s, u"1"_s)
           + u"<p><button class=\"hlavni\" type=\"submit\">Ano, objednat</button> "
             "<a href=\""_s
           + Html(back) + u"\">Ne, zpět</a></p></form>"_s;
    TResponse response;
    response.body = Utf8(Page(u"Potvrzení objednávky"_s, content));
    return response;
}

TWebApp::TResponse TWebApp::Payment(const TRequest &request,
                                    const TWebSessions::TSession &session)
{
    // The payment covers the orders up to the end of the month that begins at next.
    const QDate today = m_context.clock().date();
    const QDate next = QDate(today.year(), today.month(), 1).addMonths(1);
    // The payment page reads through the read source whenever one is available.
    const TReadRoute route(Reads());
    QString content = u"<nav><h1>Platba převodem</h1><a href=\"/mesic\">Zpět na objednávky</a></nav>"_s;
    std::optional<qint64> hellers;
    // Blanks are removed and a decimal comma becomes a point, so "1 250,50" reads as 1250.50,
    // which is 125050 hellers.
    const QString asked = request.query.queryItemValue(u"castka"_s, QUrl::FullyDecoded).trimmed();
    if (!asked.isEmpty()) {
        bool ok = false;
        QString number = asked;
        number.remove(u' ').replace(u',', u'.');
        const double amount = number.toDouble(&ok);
        // An amount out of range or not a number leaves hellers empty. The page then shows the
        // error together with the computed amount.
        if (!ok || amount < 0 || amount > 999999)
            content += u"<p class=\"chyba\" role=\"alert\">Částka musí být číslo od 0 do 999 999 "
                       "Kč.</p>"_s;
        else
            hellers = qRound64(amount * 100);
    }
    QString problem;
    // Empty hellers asks For to compute the amount still missing for the orders to the end of the
    // month; a given amount is used as it stands.
    const auto payment
        = TPaymentRequest::For(session.boarderId, next, hellers, &problem, m_context.mainSetFile);
    // Without a payment the page shows only For's problem text.
    if (!payment) {
        content += u"<p class=\"chyba\" role=\"alert\">"_s + Html(problem) + u"</p>"_s;
        TResponse response;
        response.body = Utf8(Page(u"Platba"_s, content));
        return response;
    }
    const QLocale czech(QLocale::Czech, QLocale::CzechRepublic);
    content += u"<p>"_s
               + (hellers ? u"Zvolená částka."_s
                          : u"Částka chybějící na objednávky do konce měsíce %1 %2."_s.arg(
                                kMonthsOf.at(next.month() - 1))
                                .arg(next.year()))
               + u"</p><dl><dt>Příjemce</dt><dd>"_s + Html(payment->canteen)
               + u"</dd><dt>Číslo účtu</dt><dd>"_s + Html(payment->account)
               + u"</dd><dt>IBAN</dt><dd>"_s + Html(payment->iban)
               + u"</dd><dt>Variabilní symbol</dt><dd>"_s + Html(payment->varSymbol)
               + u"</dd><dt>Částka</dt><dd>"_s + Money(double(payment->hellers) / 100)
               + u"</dd></dl>"_s;
    // The QR code is shown only when Svg returns markup.
    if (const QString svg = TQrCode::Svg(payment->spayd, 240, u"QR Platba"_s); !svg.isEmpty())
        content += u"<figure class=\"qr\">"_s + svg
                   + u"<figcaption>Naskenujte kód v aplikaci své banky (QR Platba).</figcaption>"
                     "</figure>"_s;
    // The field is prefilled in Czech number form, such as 1250,50, which the parsing above
    // accepts again.
    content += u"<form method=\"get\" action=\"/platba\"><label for=\"castka\">Jiná částka (Kč)"
               "</label><input id=\"castka\" name=\"castka\" inputmode=\"decimal\" value=\""_s
               + czech.toString(double(payment->hellers) / 100, 'f', 2)
               + u"\"><p><button class=\"hlavni\" type=\"submit\">Změnit částku</button></p>"
                 "</form>"_s;
    TResponse response;
    response.body = Utf8(Page(u"Platba"_s, content));
    return response;
}

// The select posts to /dite, where ShowChild checks that the chosen boarder belongs to the parent.
QString TWebApp::ChildSwitcher(const TWebSessions::TSession &session) const
{
    const std::optional<QList<TParentAccounts::TChild>> children
        = TParentAccounts::Children(session.parentId);
    // When the children cannot be read, the month page is shown without the switcher.
    if (!children)
        return {};
    QString options;
    for (const TParentAccounts::TChild &child : *children)
        options += u"<option value=\"%1\"%2>"_s.arg(child.boarderId)
                       .arg(child.boarderId == session.boarderId ? u" selected"_s : QString())
                   + Html(child.name) + u"</option>"_s;
    return u"<form class=\"b deti\" method=\"post\" action=\"/dite\">"_s + CsrfField(session)
           + u"<label for=\"dite\">Dítě</label> <select id=\"dite\" name=\"s\">"_s + options
           + u"</select> <button type=\"submit\">Zobrazit</button> "
             "<a href=\"/deti\">Děti na účtu</a></form>"_s;
}

TWebApp::TResponse TWebApp::ShowChild(const TRequest &request, const QByteArray &token,
                                      const TWebSessions::TSession &session)
{
    bool ok = false;
    const int boarderId = request.form.queryItemValue(u"s"_s).toInt(&ok);
    // m_sessions.ShowChild decides whether the boarder belongs to this parent. A refusal is logged
    // with the raw field passed through LogText.
    if (!ok || boarderId <= 0 || !m_sessions.ShowChild(token, session.parentId, boarderId)) {
        Log(u"web bezpečnost: rodič %1 chtěl zobrazit strávníka \"%2\", který není jeho "
            "(adresa %3)"_s.arg(session.parentId)
                .arg(LogText(request.form.queryItemValue(u"s"_s)), request.address));
        return Error(403, u"Tohoto strávníka nemáte na svém účtu."_s);
    }
    return Redirect(u"/mesic"_s);
}

TWebApp::TResponse TWebApp::ChildrenPage(const TWebSessions::TSession &session,
                                         const QString &message, int status)
{
    TResponse response;
    response.status = status;
    // The link back to the orders appears only when the session already shows a child.
    QString content = u"<nav><h1>Děti na účtu</h1>"_s
                      + (session.boarderId > 0 ? u"<a href=\"/mesic\">Zpět na objednávky</a>"_s
                                               : QString())
                      + u"</nav>"_s;
    if (!message.isEmpty())
        content += u"<p class=\"chyba\" role=\"alert\">"_s + Html(message) + u"</p>"_s;
    const std::optional<QList<TParentAccounts::TChild>> children
        = TParentAccounts::Children(session.parentId);
    // A failed read of the children answers 503 instead of showing an empty list.
    if (!children)
        return Error(503, u"Stránky jsou nyní nedostupné, databáze neodpovídá. Zkuste to za "
                          "chvíli."_s);
    if (children->isEmpty()) {
        content += u"<p class=\"zprava\">Na účtu zatím nemáte žádné dítě. Přidejte ho "
                   "přihlašovacími údaji z jeho přístupového listu, nebo požádejte kancelář "
                   "jídelny.</p>"_s;
    } else {
        content += u"<ul class=\"deti\">"_s;
        for (const TParentAccounts::TChild &child : *children)
            content += u"<li><form class=\"b\" method=\"post\" action=\"/dite\">"_s
                       + CsrfField(session)
                       + u"<input type=\"hidden\" name=\"s\" value=\"%1\">"_s.arg(
                           child.boarderId)
                       + Html(child.name)
                       + u" <button type=\"submit\">Objednávky</button></form></li>"_s;
        content += u"</ul>"_s;
    }
    content += u"<h2>Přidat dítě</h2><form method=\"post\" action=\"/deti\">"_s
               + CsrfField(session)
               + u"<label for=\"jmeno\">Přihlašovací jméno dítěte</label>"
                 "<input id=\"jmeno\" name=\"jmeno\" autocomplete=\"off\" required>"
                 "<label for=\"heslo\">Heslo dítěte</label>"
                 "<input id=\"heslo\" name=\"heslo\" type=\"password\" autocomplete=\"off\" "
                 "required><p><button class=\"hlavni\" type=\"submit\">Přidat</button></p>"
                 "</form><p><a href=\"/heslo\">Změna hesla</a></p>"
                 "<form class=\"b\" method=\"post\" action=\"/odhlasit\">"_s
               + CsrfField(session) + u"<button type=\"submit\">Odhlásit</button></form>"_s;
    response.body = Utf8(Page(u"Děti na účtu"_s, content));
    return response;
}

TWebApp::TResponse TWebApp::LinkChild(const TRequest &request, const QByteArray &token,
                                      const TWebSessions::TSession &session)
{
    const QDateTime now = m_context.clock();
    const QString name = request.form.queryItemValue(u"jmeno"_s, QUrl::FullyDecoded);
    const QString password = request.form.queryItemValue(u"heslo"_s, QUrl::FullyDecoded);
    if (name.trimmed().isEmpty() || password.isEmpty())
        return ChildrenPage(session, u"Vyplňte přihlašovací jméno i heslo dítěte."_s, 400);
    const QString folded = TWebCredentials::FoldName(name);
    // Only boarders' accounts are looked up here, so a parent's address reaches none.
    const std::optional<TAccount> found = AccountOf(folded);
    if (!found)
        return ChildrenPage(session, u"Přidání dítěte je nyní nedostupné, zkuste to za chvíli."_s,
                            503);
    // The child's own throttle, as at the log-in: this form guesses no faster than that one.
    const TWebThrottle::TAttempt attempt
        = m_throttle.Attempt(ThrottleKey(*found, folded), request.address, now, [&] {
              if (found->boarderId > 0)
                  return TWebCredentials::Verify(found->stored, password);
              TWebCredentials::VerifyNothing(password);
              return false;
          });
    if (!attempt.answered)
        return ChildrenPage(session, u"Přidání dítěte je nyní nedostupné, zkuste to za chvíli."_s,
                            503);
    if (attempt.wait > 0) {
        TResponse response = ChildrenPage(
            session,
            u"Příliš mnoho nezdařených pokusů. Zkuste to znovu za %1 s."_s.arg(attempt.wait), 429);
        response.headers.append({"Retry-After", QByteArray::number(attempt.wait)});
        return response;
    }
    if (!attempt.matched) {
        LogFailure(u"nezdařené přidání dítěte rodičem %1"_s.arg(session.parentId), name,
                   request.address, now);
        return ChildrenPage(session, u"Přihlašovací jméno nebo heslo dítěte není správné."_s, 401);
    }
    QString problem;
    // The link is written first, and then the session is switched to the new child. Link's own
    // problem text is shown when it gives one.
    if (!TParentAccounts::Link(session.parentId, found->boarderId, &problem)
        || !m_sessions.ShowChild(token, session.parentId, found->boarderId))
        return ChildrenPage(session, problem.isEmpty() ? u"Dítě se nepodařilo přidat."_s : problem,
                            500);
    // The notice waits in the session for the month page after the redirect.
    m_sessions.SetNotice(token, u"Dítě %1 bylo přidáno na váš účet."_s.arg(NameOf(found->boarderId)));
    Log(u"web: rodič %1 přidal strávníka %2 (adresa %3)"_s.arg(session.parentId)
            .arg(found->boarderId)
            .arg(request.address));
    return Redirect(u"/mesic"_s);
}

TWebApp::TResponse TWebApp::ForgottenPage(const QString &message, int status)
{
    TResponse response;
    response.status = status;
    const QByteArray token = FormToken(response);
    QString content = u"<nav><h1>Zapomenuté heslo</h1><a href=\"/prihlaseni\">Přihlášení</a></nav>"_s;
    // A status of 200 shows the message as a notice; any other status shows it as an error.
    if (!message.isEmpty())
        content += u"<p class=\"%1\" role=\"status\">"_s.arg(status == 200 ? u"zprava"_s
                                                                          : u"chyba"_s)
                   + Html(message) + u"</p>"_s;
    content += u"<p>Rodičovský účet: zadejte svou e-mailovou adresu a pošleme na ni odkaz, kterým "
               "si nastavíte nové heslo. Odkaz platí 30 minut a jen jednou. Strávníkovi nové heslo "
               "vydá kancelář jídelny.</p><form method=\"post\" action=\"/prihlaseni/zapomenute\">"
               "<input type=\"hidden\" name=\"csrf\" value=\""_s
               + QString::fromLatin1(token)
               + u"\"><label for=\"email\">E-mail</label><input id=\"email\" name=\"email\" "
                 "type=\"email\" autocomplete=\"email\" required><p><button class=\"hlavni\" "
                 "type=\"submit\">Poslat odkaz</button></p></form>"_s;
    response.body = Utf8(Page(u"Zapomenuté heslo"_s, content));
    return response;
}

TWebApp::TResponse TWebApp::Forgotten(const TRequest &request)
{
    const QDateTime now = m_context.clock();
    if (!FormFromThisSite(request)) {
        LogFailure(u"odmítnutá žádost o obnovu hesla z cizí stránky"_s, {}, request.address, now);
        return ForgottenPage(u"Formulář vypršel nebo nepochází z této stránky. Zkuste to znovu."_s,
                             403);
    }
    const QString email = request.form.queryItemValue(u"email"_s, QUrl::FullyDecoded);
    // The address is folded before the lookup, and the folded form is also what the final answer
    // shows.
    const QString folded = TParentAccounts::FoldEmail(email);
    if (!TParentAccounts::EmailRefusal(email).isEmpty())
        return ForgottenPage(u"Zadejte platnou e-mailovou adresu."_s, 400);
    const std::optional<TParentAccounts::TAccount> account = TParentAccounts::Find(folded);
    if (!account)
        return ForgottenPage(u"Obnova hesla je nyní nedostupná, zkuste to za chvíli."_s, 503);
    // Every request counts as a try of its own key, kept apart from the log-in's, by the
    // account (or the address typed, when it has none: the answer is the same) and by the
    // client: a second request within the wait is refused, so no one fills a mailbox.
    const QString key = account->id > 0 ? u"?@"_s + QString::number(account->id)
                                        : u"?"_s + ThrottleKey(TAccount{}, folded);
    const TWebThrottle::TAttempt attempt
        = m_throttle.Attempt(key, request.address, now, [] { return false; });
    if (!attempt.answered)
        return ForgottenPage(u"Obnova hesla je nyní nedostupná, zkuste to za chvíli."_s, 503);
    if (attempt.wait > 0) {
        TResponse response = ForgottenPage(
            u"Odkaz byl právě vyžádán. Další žádost je možná za %1 s."_s.arg(attempt.wait), 429);
        response.headers.append({"Retry-After", QByteArray::number(attempt.wait)});
        return response;
    }
    // Only a real account gets a reset entry. An address without an account gets the same answer
    // below, without anything being written.
    if (account->id > 0 && !TParentResets::Ask(account->id, now)) {
        Log(u"web: odkaz k obnově hesla účtu %1 se nepodařilo zapsat"_s.arg(account->id));
        return ForgottenPage(u"Obnova hesla je nyní nedostupná, zkuste to za chvíli."_s, 503);
    }
    Log(u"web: žádost o obnovu hesla (adresa %1, účet %2)"_s.arg(request.address)
            .arg(account->id > 0 ? QString::number(account->id) : u"žádný"_s));
    // The answer is the same whether or not the address has an account, so the page does not tell
    // which addresses are registered.
    return ForgottenPage(u"Pokud k adrese %1 patří rodičovský účet, poslali jsme na ni odkaz k "
                         "nastavení nového hesla. Platí 30 minut."_s.arg(folded));
}

TWebApp::TResponse TWebApp::ResetPage(const QString &token, const QString &message, int status)
{
    const QDateTime now = m_context.clock();
    // value_or(0) treats a failed check (nullopt) like an invalid token, so both answer 410.
    if (!TParentResets::Valid(token.toLatin1(), now).value_or(0))
        return ForgottenPage(u"Odkaz k obnově hesla už neplatí (platí 30 minut a jen jednou). "
                             "Vyžádejte si nový."_s,
                             410);
    TResponse response;
    response.status = status;
    const QByteArray formToken = FormToken(response);
    QString content = u"<nav><h1>Nové heslo</h1></nav>"_s;
    if (!message.isEmpty())
        content += u"<p class=\"chyba\" role=\"alert\">"_s + Html(message) + u"</p>"_s;
    content += u"<form method=\"post\" action=\"/prihlaseni/obnova\">"
               "<input type=\"hidden\" name=\"csrf\" value=\""_s
               + QString::fromLatin1(formToken) + u"\"><input type=\"hidden\" name=\"t\" value=\""_s
               + Html(token)
               + u"\"><label for=\"nove\">Nové heslo (alespoň %1 znaků)</label>"
                 "<input id=\"nove\" name=\"nove\" type=\"password\" autocomplete=\"new-password\" "
                 "minlength=\"%1\" maxlength=\"%2\" required>"
                 "<label for=\"nove2\">Nové heslo znovu</label>"
                 "<input id=\"nove2\" name=\"nove2\" type=\"password\" "
                 "autocomplete=\"new-password\" minlength=\"%1\" maxlength=\"%2\" required>"
                 "<p><button class=\"hlavni\" type=\"submit\">Nastavit heslo</button></p></form>"_s
                     .arg(TWebCredentials::MinimumLength)
                     .arg(TWebCredentials::MaximumLength);
    response.body = Utf8(Page(u"Nové heslo"_s, content));
    return response;
}

TWebApp::TResponse TWebApp::Reset(const TRequest &request)
{
    const QDateTime now = m_context.clock();
    const QString token = request.form.queryItemValue(u"t"_s);
    // The reset token travels in the form, so a refused form can show the same link's page again.
    if (!FormFromThisSite(request))
        return ResetPage(token, u"Formulář vypršel nebo nepochází z této stránky. Zkuste to "
                                "znovu."_s,
                         403);
    const QString chosen = request.form.queryItemValue(u"nove"_s, QUrl::FullyDecoded);
    if (chosen != request.form.queryItemValue(u"nove2"_s, QUrl::FullyDecoded))
        return ResetPage(token, u"Nová hesla se neshodují."_s, 400);
    if (const QString refusal = TWebCredentials::PasswordRefusal(chosen); !refusal.isEmpty())
        return ResetPage(token, refusal, 400);
    // Use takes the token and the new hash together. A result of 0 or below means the link no
    // longer holds, and the answer is 410.
    const int parentId = TParentResets::Use(token.toLatin1(), TWebCredentials::Hash(chosen), now);
    if (parentId <= 0)
        return ForgottenPage(u"Odkaz k obnově hesla už neplatí (platí 30 minut a jen jednou). "
                             "Vyžádejte si nový."_s,
                             410);
    Log(u"web: rodič %1 si nastavil heslo odkazem (adresa %2)"_s.arg(parentId).arg(request.address));
    return LoginPage(u"Heslo bylo nastaveno. Přihlaste se jím."_s);
}

namespace {

const QString kVerifyGone = u"Odkaz k ověření adresy už neplatí (platí 7 dní a jen jednou). "
                            "Adresu ověříte i nastavením hesla odkazem, který si zde vyžádáte."_s;

} // namespace

TWebApp::TResponse TWebApp::VerifyPage(const QString &token, const QString &message, int status)
{
    const QDateTime now = m_context.clock();
    // A failed check, an invalid token and an account that no longer exists all lead to the same
    // 410 page.
    const int parentId = TParentResets::VerificationValid(token.toLatin1(), now).value_or(0);
    const std::optional<TParentAccounts::TAccount> account
        = parentId > 0 ? TParentAccounts::Get(parentId) : std::nullopt;
    if (!account || account->id == 0)
        return ForgottenPage(kVerifyGone, 410);
    TResponse response;
    response.status = status;
    const QByteArray formToken = FormToken(response);
    QString content = u"<nav><h1>Ověření adresy</h1></nav>"_s;
    if (!message.isEmpty())
        content += u"<p class=\"chyba\" role=\"alert\">"_s + Html(message) + u"</p>"_s;
    content += u"<p>Rodičovský účet %1.</p><form method=\"post\" action=\"/prihlaseni/overeni\">"
               "<input type=\"hidden\" name=\"csrf\" value=\"%2\"><input type=\"hidden\" "
               "name=\"t\" value=\"%3\">"_s.arg(Html(account->email),
                                               QString::fromLatin1(formToken), Html(token));
    // An account made at the desk has no password yet: the link is the parent's way in.
    if (account->hash.isEmpty())
        content += u"<label for=\"nove\">Heslo k účtu (alespoň %1 znaků)</label>"
                   "<input id=\"nove\" name=\"nove\" type=\"password\" "
                   "autocomplete=\"new-password\" minlength=\"%1\" maxlength=\"%2\" required>"
                   "<label for=\"nove2\">Heslo znovu</label>"
                   "<input id=\"nove2\" name=\"nove2\" type=\"password\" "
                   "autocomplete=\"new-password\" minlength=\"%1\" maxlength=\"%2\" required>"_s
                       .arg(TWebCredentials::MinimumLength)
                       .arg(TWebCredentials::MaximumLength);
    content += u"<p><button class=\"hlavni\" type=\"submit\">Ověřit adresu</button></p></form>"_s;
    response.body = Utf8(Page(u"Ověření adresy"_s, content));
    return response;
}

TWebApp::TResponse TWebApp::Verify(const TRequest &request)
{
    const QDateTime now = m_context.clock();
    const QString token = request.form.queryItemValue(u"t"_s);
    if (!FormFromThisSite(request))
        return VerifyPage(token, u"Formulář vypršel nebo nepochází z této stránky. Zkuste to "
                                 "znovu."_s,
                          403);
    // The token is checked again at the post, because it may have expired or been used since the
    // page was shown.
    const int shown = TParentResets::VerificationValid(token.toLatin1(), now).value_or(0);
    const std::optional<TParentAccounts::TAccount> account
        = shown > 0 ? TParentAccounts::Get(shown) : std::nullopt;
    if (!account || account->id == 0)
        return ForgottenPage(kVerifyGone, 410);
    QString hash;
    // A password is asked for only when the account has none. Otherwise hash stays empty and the
    // stored password is left alone.
    if (account->hash.isEmpty()) {
        const QString chosen = request.form.queryItemValue(u"nove"_s, QUrl::FullyDecoded);
        if (chosen != request.form.queryItemValue(u"nove2"_s, QUrl::FullyDecoded))
            return VerifyPage(token, u"Hesla se neshodují."_s, 400);
        if (const QString refusal = TWebCredentials::PasswordRefusal(chosen); !refusal.isEmpty())
            return VerifyPage(token, refusal, 400);
        hash = TWebCredentials::Hash(chosen);
        // An empty hash here would leave the account without a password, so it is answered with
        // 503.
        if (hash.isEmpty())
            return VerifyPage(token, u"Heslo se nyní nepodařilo uložit, zkuste to za chvíli."_s,
                              503);
    }
    // The result is the parent's id, and 0 or below means the link no longer holds.
    const int parentId = TParentResets::Verify(token.toLatin1(), hash, now);
    if (parentId <= 0)
        return ForgottenPage(kVerifyGone, 410);
    Log(u"web: rodič %1 ověřil adresu odkazem (adresa %2)"_s.arg(parentId).arg(request.address));
    return LoginPage(hash.isEmpty()
                         ? u"Adresa byla ověřena."_s
                         : u"Adresa byla ověřena a heslo nastaveno. Přihlaste se jím."_s);
}

TWebApp::TResponse TWebApp::Unsubscribe(const TRequest &request)
{
    // The link of the e-mail opens a question; only its button, posted from this page, ends
    // the notices (mail programs and scanners open links on their own).
    const QUrlQuery &fields = request.method == "POST" ? request.form : request.query;
    bool idOk = false, kindOk = false;
    const int parentId = fields.queryItemValue(u"u"_s).toInt(&idOk);
    const int kind = fields.queryItemValue(u"d"_s).toInt(&kindOk);
    const QByteArray key = fields.queryItemValue(u"k"_s).toLatin1();
    // An empty column means the kind is not known. The lookup is then skipped, and the answer is
    // 404.
    const QString column = TNoticeSpool::SubscriptionColumn(kind);
    const std::optional<TParentAccounts::TAccount> account
        = idOk && kindOk && !column.isEmpty() ? TParentAccounts::Get(parentId)
                                              : std::optional<TParentAccounts::TAccount>();
    // The link's key must equal the account's unsubscribe key, compared with SameSecret. Any
    // mismatch gets the same 404 as a missing account.
    if (!account || account->id == 0 || key.isEmpty()
        || !TWebSessions::SameSecret(key, account->unsubscribeKey.toLatin1()))
        return Error(404, u"Odkaz pro odhlášení oznámení neplatí."_s);
    const QString kindName = TNoticeSpool::KindName(kind);
    QString content = u"<h1>Oznámení e-mailem</h1>"_s;
    if (request.method == "POST") {
        // Only the post changes anything, so only the post is checked for its origin.
        if (CrossSite(request))
            return Error(403, u"Požadavek nepochází z této stránky."_s);
        // The column's name comes from SubscriptionColumn, never from the request itself, and the
        // parent's id is formatted as a number.
        if (ExecSQLFmt(u"UPDATE webrodice SET %1:s = 0 WHERE Rodic_Id = %0:d"_s,
                       {parentId, TSqlFragment{column}})
            < 0)
            return Error(503, u"Odhlášení se nepodařilo, zkuste to za chvíli."_s);
        Log(u"web: rodič %1 odhlásil oznámení %2"_s.arg(parentId).arg(kind));
        content += u"<p class=\"zprava\" role=\"status\">Oznámení „%1“ už na adresu %2 "
                   "posílat nebudeme.</p>"_s.arg(Html(kindName), Html(account->email));
    } else if (request.method == "GET") {
        // The question repeats the three values in hidden fields, so the button posts the same
        // link's data.
        content += u"<p>Přestat posílat oznámení „%1“ na adresu %2?</p>"
                   "<form method=\"post\" action=\"/odber\">"
                   "<input type=\"hidden\" name=\"u\" value=\"%3\">"
                   "<input type=\"hidden\" name=\"d\" value=\"%4\">"
                   "<input type=\"hidden\" name=\"k\" value=\"%5\">"
                   "<p><button class=\"hlavni\" type=\"submit\">Odhlásit oznámení</button></p>"
                   "</form>"_s.arg(Html(kindName), Html(account->email))
                       .arg(parentId)
                       .arg(kind)
                       .arg(QString::fromLatin1(key));
    } else {
        return Error(405, u"Tento požadavek stránka nepřijímá."_s);
    }
    TResponse response;
    response.body = Utf8(Page(u"Oznámení e-mailem"_s, content));
    return response;
}

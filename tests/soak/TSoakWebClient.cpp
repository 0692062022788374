/*
 * Plays parents on the web site: each operation either logs a boarder in or saves an order or a
 * cancellation for them, always over raw HTTP/1.1 on a fresh local socket per request. A log-in
 * keeps, per boarder index, the session cookie and the form token of the month page; Order posts
 * with both, reads the month page for the save's message and then reads the row straight from the
 * database. Every attempt goes into the model between two stamps as Acknowledged, Failed or
 * Uncertain, and each operation is counted in the ledger. Run takes the calling thread and paces
 * itself by the ledger's Hold and Step.
 */
#include "TSoakWebClient.h"

#include "TSoakLedger.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

const QString kLogIn = u"web přihlášení"_s;
const QString kOrder = u"web objednávka"_s;
const QString kCancel = u"web zrušení"_s;

// The year-month key the site's m= parameter takes, used both in the order form and in the month
// page's address.
QByteArray MonthKey(const QDate &day)
{
    return day.toString(u"yyyy-MM"_s).toLatin1();
}

} // namespace

TSoakWebClient::TSoakWebClient(TSetup setup, TSoakLedger &ledger, TSoakModel &model)
    : m_setup(std::move(setup))
    , m_ledger(ledger)
    , m_model(model)
    , m_random(m_setup.seed)
{}

QStringList TSoakWebClient::Kinds()
{
    return {kLogIn, kOrder, kCancel};
}

// Returns status 0 with m_error set when the socket does not connect or no full reply comes within
// two minutes; otherwise the status, headers with lower-cased names, and a body cut to
// Content-Length.
TSoakWebClient::TReply TSoakWebClient::Send(const QByteArray &raw)
{
    TReply reply;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_setup.port);
    if (!socket.waitForConnected(10000)) {
        m_error = u"spojení se serverem: "_s + socket.errorString();
        return reply;
    }
    socket.write(raw);
    QByteArray data;
    QElapsedTimer timer;
    timer.start();
    // A save waits for its split and, after the restart, for a worker's new connection.
    while (timer.elapsed() < 120000) {
        // A quiet second on a live socket keeps waiting; only a socket that has dropped ends the
        // wait early.
        if (!socket.waitForReadyRead(1000) && socket.state() != QAbstractSocket::ConnectedState)
            break;
        data += socket.readAll();
        const qsizetype end = data.indexOf("\r\n\r\n");
        if (end < 0)
            continue;
        const QList<QByteArray> lines = data.left(end).split('\n');
        // The second word of the status line, so "HTTP/1.1 303 See Other" gives 303; a missing
        // word gives 0.
        reply.status = lines.value(0).split(' ').value(1).toInt();
        reply.headers.clear();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            if (colon > 0)
                reply.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                     lines.at(i).mid(colon + 1).trimmed());
        }
        // Without Content-Length the body counts as empty; with header end at 100 and length 20,
        // the reply is complete once 124 bytes are in.
        const qsizetype length = reply.headers.value("content-length", "0").toLongLong();
        if (data.size() >= end + 4 + length) {
            reply.body = data.mid(end + 4, length);
            return reply;
        }
    }
    m_error = u"bez odpovědi serveru"_s;
    reply.status = 0;
    return reply;
}

TSoakWebClient::TReply TSoakWebClient::Get(const QString &path, const QByteArray &cookie)
{
    return Send("GET " + path.toUtf8() + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n"
                + (cookie.isEmpty() ? QByteArray() : "Cookie: " + cookie + "\r\n") + "\r\n");
}

TSoakWebClient::TReply TSoakWebClient::Post(const QString &path, const QByteArray &form,
                                            const QByteArray &cookie)
{
    return Send("POST " + path.toUtf8() + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n"
                + (cookie.isEmpty() ? QByteArray() : "Cookie: " + cookie + "\r\n")
                + "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                + QByteArray::number(form.size()) + "\r\n\r\n" + form);
}

bool TSoakWebClient::LogIn(int index)
{
    // Dropped first, so a failed log-in leaves no session behind and the boarder's next operation
    // logs in again.
    m_cookies.remove(index);
    // The form first, as a parent's browser shows it: its token and cookie go with the log-in.
    const TReply form = Get(u"/prihlaseni"_s, {});
    const QByteArray formCookie = form.headers.value("set-cookie");
    // The token is the 64 characters after this marker, whose own length is 19.
    const qsizetype field = form.body.indexOf("name=\"csrf\" value=\"");
    if (form.status != 200 || field < 0) {
        if (m_error.isEmpty())
            m_error = u"přihlašovací stránka: stav %1"_s.arg(form.status);
        return false;
    }
    // Only the name=value part of the form's cookie goes back, without its attributes.
    const TReply reply
        = Post(u"/prihlaseni"_s,
               "csrf=" + form.body.mid(field + 19, 64) + "&jmeno="
                   + QUrl::toPercentEncoding(m_setup.logins.at(index)) + "&heslo="
                   + QUrl::toPercentEncoding(m_setup.passwords.at(index)),
               formCookie.left(formCookie.indexOf(';')));
    const QByteArray cookie = reply.headers.value("set-cookie");
    // A good log-in answers with a redirect and sets the session cookie.
    if (reply.status != 303 || cookie.isEmpty()) {
        if (m_error.isEmpty())
            m_error = u"přihlášení: stav %1 %2"_s.arg(reply.status).arg(
                QString::fromUtf8(reply.body).simplified().left(200));
        return false;
    }
    const QByteArray session = cookie.left(cookie.indexOf(';'));
    // The token for orders comes from the month page seen under the new session, not from the
    // log-in form.
    const TReply page = Get(u"/mesic?m="_s + QString::fromLatin1(MonthKey(m_setup.first)), session);
    const qsizetype at = page.body.indexOf("name=\"csrf\" value=\"");
    if (page.status != 200 || at < 0) {
        m_error = u"stránka měsíce po přihlášení: stav %1"_s.arg(page.status);
        return false;
    }
    m_cookies.insert(index, session);
    m_tokens.insert(index, page.body.mid(at + 19, 64));
    return true;
}

// pieces 0 is a cancellation, kept in the model as -1, the value the read-back gives when no row
// exists.
bool TSoakWebClient::Order(int index, int pieces)
{
    const int boarderId = m_setup.boarders.at(index);
    const int days = int(m_setup.first.daysTo(m_setup.last));
    // Any day from first to last, both included, and course 1 or 2.
    const QDate day = m_setup.first.addDays(std::uniform_int_distribution<int>(0, days)(m_random));
    const int courseId = std::uniform_int_distribution<int>(1, 2)(m_random);
    const QByteArray cookie = m_cookies.value(index);
    const QString origin = u"web %1, operace %2"_s.arg(m_setup.client).arg(m_op);
    const TSoakModel::TCell cell{boarderId, day, courseId};
    const qint64 began = m_ledger.Now();
    const QByteArray form = "m=" + MonthKey(day) + "&z=" + QByteArray::number(day.day()) + ':'
                            + QByteArray::number(courseId) + ':' + QByteArray::number(pieces)
                            + "&potvrzeno=1&csrf=" + m_tokens.value(index);
    const int value = pieces == 0 ? -1 : pieces;
    // The stamps bracket the post, so the model knows the write may have landed anywhere between
    // them.
    qint64 start = m_model.Stamp();
    TReply reply = Post(u"/objednavka"_s, form, cookie);
    qint64 end = m_model.Stamp();
    // Told "Objednávku se nepodařilo uložit" while the server restarts, the parent tries again
    // once the site answers (a save may have gone in without its split, which the new save
    // then makes), for as long as a parent would.
    for (int tries = 0; (reply.status == 0 || reply.status >= 500) && tries < 60
                        && m_ledger.InRestartWindow(began, m_ledger.Now());
         ++tries) {
        m_model.Write(cell, value, start, end, TSoakModel::TOutcome::Uncertain, origin);
        QThread::msleep(500);
        start = m_model.Stamp();
        reply = Post(u"/objednavka"_s, form, cookie);
        end = m_model.Stamp();
    }
    // The failure counts as Failed only when the server answered outside the restart window; no
    // answer at all or a restart keeps it Uncertain.
    if (reply.status != 303) {
        // The page said it failed: nothing of it may stay, unless the restart cut it.
        m_model.Write(cell, value, start, end,
                      reply.status == 0 || m_ledger.InRestartWindow(began, m_ledger.Now())
                          ? TSoakModel::TOutcome::Uncertain
                          : TSoakModel::TOutcome::Failed,
                      origin);
        if (m_error.isEmpty())
            m_error = u"stav %1: %2"_s.arg(reply.status).arg(
                QString::fromUtf8(reply.body).simplified().left(200));
        return false;
    }
    // A redirect to the log-in page means the session ended: a refusal, not an error, and the next
    // operation logs in anew.
    if (reply.headers.value("location").startsWith("/prihlaseni")) {
        m_cookies.remove(index);
        m_refusal = u"sezení skončilo"_s;
        return false;
    }
    // What the save said is on the page it leads back to.
    const TReply page = Get(u"/mesic?m="_s + QString::fromLatin1(MonthKey(day)), cookie);
    const QString body = QString::fromUtf8(page.body);
    // The month page carries the save's message; without it the page is searched for a refusal.
    const bool saved = body.contains(u"Uloženo: "_s) || body.contains(u"Odhlášeno: "_s);
    if (!saved) {
        const qsizetype at = body.indexOf(u"nelze"_s);
        if (page.status == 200 && at >= 0) {
            // Refused: nothing of it may stay.
            m_model.Write(cell, value, start, end, TSoakModel::TOutcome::Failed, origin);
            // Up to 140 characters of the refusal, starting 60 before the word found, for the
            // ledger's record.
            m_refusal = body.mid(std::max<qsizetype>(0, at - 60), 140).simplified();
            return false;
        }
        // The save answered, its page did not say how it went.
        m_model.Write(cell, value, start, end, TSoakModel::TOutcome::Uncertain, origin);
        m_error = u"po uložení stránka bez zprávy (stav %1)"_s.arg(page.status);
        return false;
    }
    // Written as acknowledged before the read-back, whose own stamps the model checks it against.
    m_model.Write(cell, value, start, end, TSoakModel::TOutcome::Acknowledged, origin);
    const qint64 readStart = m_model.Stamp();
    TADOQueryX query(nullptr, u"SoakWebZpet"_s);
    // The highest pieces for the cell, or -1 when there is no row, always at serving point 1.
    const bool read = query.OpenFormat(
        u"SELECT COALESCE(MAX(Kusu), -1) AS N FROM tobjednavky WHERE Stravnik_Id = %0:d AND "
        "Datum = \"%1:s\" AND Chod_Id = %2:d AND Vydejna_Id = 1"_s,
        {boarderId, day, courseId});
    const qint64 readEnd = m_model.Stamp();
    if (!read) {
        m_error = u"čtení zpět: "_s + query.LastError();
        return false;
    }
    m_model.Read(cell, query.AsInteger(u"N"_s), readStart, readEnd,
                 u"%1, semínko %2"_s.arg(origin).arg(m_setup.seed));
    return true;
}

void TSoakWebClient::Run()
{
    TDbConnection::ForCurrentThread();
    for (m_op = 0; m_op < m_setup.operations; ++m_op) {
        m_ledger.Hold();
        m_error.clear();
        m_refusal.clear();
        // Any boarder of the setup, chosen uniformly; the same index may repeat across operations.
        const int index
            = std::uniform_int_distribution<int>(0, int(m_setup.boarders.size()) - 1)(m_random);
        const qint64 began = m_ledger.Now();
        QString kind = kLogIn;
        bool done = false;
        // Now and then a boarder logs in anew, as after closing the browser.
        if (!m_cookies.contains(index) || std::uniform_int_distribution<int>(0, 40)(m_random) == 0) {
            done = LogIn(index);
        } else {
            // About one operation in four cancels; an order asks for 1 to 3 pieces.
            kind = std::uniform_int_distribution<int>(0, 3)(m_random) == 0 ? kCancel : kOrder;
            done = Order(index,
                         kind == kCancel ? 0 : std::uniform_int_distribution<int>(1, 3)(m_random));
        }
        using TResult = TSoakLedger::TResult;
        // A false return with no m_error is a refusal, whose text LogIn or Order left in
        // m_refusal.
        const TResult result = done                    ? TResult::Done
                               : m_error.isEmpty() ? TResult::Refused
                                                       : TResult::Failed;
        if (result == TResult::Refused)
            m_ledger.Failure(kind + u" (odmítnuto)"_s, m_refusal);
        else if (result == TResult::Failed)
            m_ledger.Failure(kind, m_error);
        // The last argument marks a failure that fell within the restart window, so the ledger can
        // tell it apart from other failures.
        m_ledger.Count(kind, result,
                       result == TResult::Failed && m_ledger.InRestartWindow(began, m_ledger.Now()));
        if (result == TResult::Failed) {
            // The connection the read-back uses may be the one the restart took.
            if (TDbConnection *connection = TDbConnection::ForCurrentThread())
                connection->Close();
        }
        m_ledger.Step();
    }
    m_ledger.SeatEnded();
}

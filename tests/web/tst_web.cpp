#include "TDialogScript.h"
#include "TProgramDatabase.h"
#include "base/TWebCredentials.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "orders/TCreditRule.h"
#include "orders/TObjednavky.h"
#include "orders/TObjednavkyList.h"
#include "orders/TOrderDeadline.h"
#include "prices/TDotCeny.h"
#include "schema/TVersionSteps.h"
#include "web/TWebServer.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

// The ordering pages over real HTTP on a loopback port: log-in against the stored hashes (an old
// database's plain passwords hashed by the upgrade) and its throttle, the password change,
// sessions kept in the database (so a second server serves them), the token against cross-site
// requests, orders written through the grid's logic with the web source and split, the deadline,
// reads from a second data source, the health page and a stop that finishes the requests in
// work; requests that are malformed or too large on any request of a connection, the idle time,
// the bound on connections, and TLS with a whole chain.
class TstWeb : public QObject
{
    Q_OBJECT

private:
    struct TReply
    {
        int status = 0;
        QHash<QByteArray, QByteArray> headers; // lower-case names
        QByteArray body;
    };

    // The log-in form's cookie ("name=value") and token, as a browser has them after showing it.
    std::pair<QByteArray, QByteArray> LoginForm(quint16 port = 0)
    {
        const TReply page = SendAsIs("GET /prihlaseni HTTP/1.1\r\nHost: localhost\r\n\r\n", port);
        const QByteArray cookie = page.headers.value("set-cookie");
        const QRegularExpression field(u"name=\"csrf\" value=\"([0-9a-f]+)\""_s);
        return {cookie.left(cookie.indexOf(';')),
                field.match(QString::fromUtf8(page.body)).captured(1).toLatin1()};
    }

    // A log-in post as a browser sends it after showing the form: the form's token in the body
    // and its cookie, fetched from the same server. Posts that carry a token of their own, and
    // the reader's tests of bodies that are no simple form, go as written.
    QByteArray WithLoginForm(const QByteArray &raw, quint16 port)
    {
        const qsizetype end = raw.indexOf("\r\n\r\n");
        const QRegularExpression declared(u"Content-Length: (\\d+)"_s);
        const qsizetype length
            = declared.match(QString::fromLatin1(raw.left(qMax<qsizetype>(end, 0))))
                  .captured(1)
                  .toLongLong();
        if (!raw.startsWith("POST /prihlaseni ") || end < 0 || raw.contains("csrf=")
            || raw.contains("Transfer-Encoding") || length != raw.size() - end - 4)
            return raw;
        const auto [cookie, token] = LoginForm(port);
        const QByteArray body = "csrf=" + token + '&' + raw.mid(end + 4);
        QList<QByteArray> lines = raw.left(end).split('\n');
        bool cookieAdded = false;
        for (QByteArray &line : lines) {
            if (line.startsWith("Content-Length:"))
                line = "Content-Length: " + QByteArray::number(body.size()) + '\r';
            else if (line.startsWith("Cookie:")) {
                line = line.trimmed() + "; " + cookie + '\r';
                cookieAdded = true;
            }
        }
        if (!cookieAdded)
            lines.insert(1, "Cookie: " + cookie + '\r');
        return lines.join('\n') + "\r\n\r\n" + body;
    }

    TReply Send(const QByteArray &raw, quint16 port = 0)
    {
        return SendAsIs(WithLoginForm(raw, port), port);
    }

    TReply SendAsIs(const QByteArray &raw, quint16 port = 0)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port ? port : m_port);
        QByteArray data;
        bool sent = false;
        QElapsedTimer timer;
        timer.start();
        TReply reply;
        while (timer.elapsed() < 15000) {
            QTest::qWait(2);
            if (!sent && socket.state() == QAbstractSocket::ConnectedState) {
                socket.write(raw);
                sent = true;
            }
            data += socket.readAll();
            const qsizetype end = data.indexOf("\r\n\r\n");
            if (end >= 0) {
                const QList<QByteArray> lines = data.left(end).split('\n');
                reply.status = lines.value(0).split(' ').value(1).toInt();
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const qsizetype colon = lines.at(i).indexOf(':');
                    if (colon > 0)
                        reply.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                             lines.at(i).mid(colon + 1).trimmed());
                }
                const qsizetype length = reply.headers.value("content-length", "-1").toLongLong();
                if (length >= 0 && data.size() >= end + 4 + length) {
                    reply.body = data.mid(end + 4, length);
                    return reply;
                }
            }
            if (sent && socket.state() == QAbstractSocket::UnconnectedState)
                break;
        }
        return reply;
    }

    TReply Get(const QString &path, const QByteArray &cookie = {})
    {
        return Send("GET " + path.toUtf8() + " HTTP/1.1\r\nHost: localhost\r\n"
                    + (cookie.isEmpty() ? QByteArray() : "Cookie: " + cookie + "\r\n") + "\r\n");
    }

    static QByteArray PostText(const QString &path, const QByteArray &form,
                               const QByteArray &cookie = {}, const QByteArray &extra = {})
    {
        return "POST " + path.toUtf8() + " HTTP/1.1\r\nHost: localhost\r\n"
               + (cookie.isEmpty() ? QByteArray() : "Cookie: " + cookie + "\r\n") + extra
               + "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
               + QByteArray::number(form.size()) + "\r\n\r\n" + form;
    }

    TReply Post(const QString &path, const QByteArray &form, const QByteArray &cookie = {})
    {
        return Send(PostText(path, form, cookie));
    }

    // A log-in through a proxy that vouches for the client's address.
    TReply LogInFrom(quint16 port, const QByteArray &forwardedFor, const QByteArray &form)
    {
        return Send(
            PostText(u"/prihlaseni"_s, form, {}, "X-Forwarded-For: " + forwardedFor + "\r\n"),
            port);
    }

    TWebApp::TContext Context()
    {
        TWebApp::TContext context;
        context.mainSetFile = m_db.MainSetFile();
        context.source = m_source;
        context.clock = [this] { return m_now; };
        context.log = [this](const QString &line) { m_log << line; };
        return context;
    }

    // Everything one connection receives until the server closes it (or the time is up).
    static QByteArray UntilClosed(QTcpSocket &socket, int ms = 15000)
    {
        QByteArray data;
        QElapsedTimer timer;
        timer.start();
        while (socket.state() != QAbstractSocket::UnconnectedState && timer.elapsed() < ms) {
            QTest::qWait(5);
            data += socket.readAll();
        }
        return data + socket.readAll();
    }

    static bool Run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        const bool ok = process.waitForFinished(60000)
                        && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        if (!ok)
            qWarning("%s", process.readAll().constData());
        return ok;
    }

    // The session cookie of a log-in, empty when it failed.
    QByteArray LogIn(const QByteArray &name, const QByteArray &password)
    {
        const TReply reply = Post(u"/prihlaseni"_s, "jmeno=" + name + "&heslo=" + password);
        const QByteArray cookie = reply.headers.value("set-cookie");
        return reply.status == 303 ? cookie.left(cookie.indexOf(';')) : QByteArray();
    }

    // The session cookie of a log-in at the server of the port.
    QByteArray LogInAt(quint16 port, const QByteArray &name, const QByteArray &password)
    {
        const TReply reply
            = Send(PostText(u"/prihlaseni"_s, "jmeno=" + name + "&heslo=" + password), port);
        const QByteArray cookie = reply.headers.value("set-cookie");
        return reply.status == 303 ? cookie.left(cookie.indexOf(';')) : QByteArray();
    }

    TReply GetAt(quint16 port, const QString &path, const QByteArray &cookie)
    {
        return Send("GET " + path.toUtf8() + " HTTP/1.1\r\nHost: localhost\r\nCookie: " + cookie
                        + "\r\n\r\n",
                    port);
    }

    static QByteArray CsrfOf(const QByteArray &page)
    {
        const qsizetype at = page.indexOf("name=\"csrf\" value=\"");
        return at < 0 ? QByteArray() : page.mid(at + 19, 64);
    }

    // The throttle's failures are the canteen's, shared by every server: a test that counts
    // from none starts without them.
    static void ForgetFailures() { QVERIFY(ExecSQL(u"DELETE FROM webomezeni"_s) >= 0); }

    QByteArray Csrf(const QByteArray &cookie)
    {
        const QByteArray page = Get(u"/mesic?m=2026-12"_s, cookie).body;
        const qsizetype at = page.indexOf("name=\"csrf\" value=\"");
        return at < 0 ? QByteArray() : page.mid(at + 19, 64);
    }

    static QString Orders(int boarder)
    {
        return TSQLFuncions().FirstText(
            FormatSql(u"SELECT IFNULL(GROUP_CONCAT(CONCAT(DAY(Datum), ':', Kusu, '=', KusuC1, '+', "
                      "KusuC2, '@', ZdrojObj_Id) ORDER BY Datum), '') FROM tobjednavky WHERE "
                      "Stravnik_Id = %0:d"_s,
                      {boarder}));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        // The boarders' passwords as an older program kept them: plain, in a column of 30.
        QVERIFY(ExecSQL(u"ALTER TABLE tstravnicistat MODIFY StravnikPassword varchar(30)"_s) >= 0);
        // Lunch, two subsidised a day at 30, then 60. Jan (login jan/tajne), Eva (eva/heslo) and
        // Petr (petr/stare-heslo), who changes his.
        QVERIFY(
            ExecMulti(QStringList{
                u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu, TypChodu) "
                "VALUES (1, 'Oběd', 'Oběd', 1, 1)"_s,
                u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt, PocetDot, DM) VALUES "
                "(1, 'Zaměstnanci', 2, 0)"_s,
                u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, DotChod, "
                "PocetKusuDo, Cena1VcetneDPH, Cena2VcetneDPH) VALUES (1, 1, '2026-01-01', 1, 2, "
                "30, 60)"_s,
                u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno, "
                "StravnikLoginName, StravnikPassword, defaultVydejna) VALUES "
                "(1, 'Adam', 'Jan', 'jan', 'tajne', 1), (2, 'Bílá', 'Eva', 'eva', 'heslo', 1), "
                "(3, 'Černý', 'Petr', 'petr', 'stare-heslo', 1)"_s,
                u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, Kategorie_Id) VALUES "
                "(1, '2026-01-01', 1), (2, '2026-01-01', 1), (3, '2026-01-01', 1)"_s})
            >= 0);
        // The upgrade of the next version widens the column and hashes them; a second run finds
        // nothing left to hash.
        TVersionSteps upgrade(m_db.MainSetFile(), u"1.0.0.1"_s);
        QVERIFY(upgrade.RunStructureSteps());
        QCOMPARE(TSQLFuncions().FirstText(
                     u"SELECT COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                     "DATABASE() AND TABLE_NAME = 'tstravnicistat' AND COLUMN_NAME = "
                     "'StravnikPassword'"_s),
                 u"varchar(255)"_s);
        const QString janHash = TSQLFuncions().FirstText(
            u"SELECT StravnikPassword FROM tstravnicistat WHERE Stravnik_Id = 1"_s);
        QVERIFY2(TWebCredentials::IsHash(janHash), qPrintable(janHash));
        QCOMPARE(upgrade.HashPlainWebPasswords(), 0);
        QCOMPARE(TSQLFuncions().FirstText(
                     u"SELECT StravnikPassword FROM tstravnicistat WHERE Stravnik_Id = 1"_s),
                 janHash);
        m_source = TWebApp::EnsureSource();
        QVERIFY(m_source > 0);
        QCOMPARE(TWebApp::EnsureSource(), m_source);

        m_server = std::make_unique<TWebServer>(Context());
        m_port = m_server->Listen(QHostAddress::LocalHost, 0);
        QVERIFY(m_port != 0);
    }

    void cleanupTestCase()
    {
        m_server.reset();
        TDbConnection::SetProgram(nullptr);
    }

    void init() { m_now = QDateTime(QDate(2026, 12, 7), QTime(13, 50)); }

    // The password of the old database, now a hash, is still accepted; the failure is logged
    // with the name as typed, the address and the time, never the password.
    void logIn()
    {
        m_log.clear();
        TReply reply = Post(u"/prihlaseni"_s, "jmeno=jan%0A%22x&heslo=spatne");
        QCOMPARE(reply.status, 401);
        QVERIFY(QString::fromUtf8(reply.body).contains(u"není správné"_s));
        QCOMPARE(reply.headers.value("content-security-policy"), QByteArray("default-src 'self'"));
        QCOMPARE(reply.headers.value("x-frame-options"), QByteArray("DENY"));
        QVERIFY(!reply.headers.contains("strict-transport-security"));
        const QStringList events = m_log.filter(u"nezdařené přihlášení"_s);
        QCOMPARE(events.size(), 1);
        QVERIFY2(events.first().contains(u"jméno \"jan\\u000a\\u0022x\""_s)
                     && events.first().contains(u"adresa 127.0.0.1"_s)
                     && events.first().contains(u"2026-12-07T13:50:00"_s),
                 qPrintable(events.first()));

        reply = Post(u"/prihlaseni"_s, "jmeno=jan&heslo=tajne");
        QCOMPARE(reply.status, 303);
        const QByteArray cookie = reply.headers.value("set-cookie");
        QVERIFY2(cookie.contains("HttpOnly") && cookie.contains("SameSite=Strict"),
                 cookie.constData());
        QCOMPARE(cookie.left(cookie.indexOf(';')).size(), qsizetype(7 + 64));
        for (const QString &line : std::as_const(m_log))
            QVERIFY2(!line.contains(u"tajne"_s) && !line.contains(u"spatne"_s), qPrintable(line));

        // Without a session every page leads to the log-in.
        QCOMPARE(Get(u"/mesic"_s).status, 303);
        QCOMPARE(Get(u"/mesic"_s, "velimo=" + QByteArray(64, 'a')).headers.value("location"),
                 QByteArray("/prihlaseni"));
    }

    // The database out of reach is no failed log-in: the page says so and the account does not
    // wait afterwards.
    void logInWhileTheDatabaseFails()
    {
        QVERIFY(ExecSQL(u"RENAME TABLE tstravnicistat TO tstravnicistat_pryc"_s) >= 0);
        TReply reply;
        {
            TDialogScript script;
            script.Expect(u"tstravnicistat' doesn't exist"_s, u"Ok"_s);
            reply = Post(u"/prihlaseni"_s, "jmeno=eva&heslo=heslo");
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QVERIFY(ExecSQL(u"RENAME TABLE tstravnicistat_pryc TO tstravnicistat"_s) >= 0);
        QCOMPARE(reply.status, 503);
        QVERIFY(QString::fromUtf8(reply.body).contains(u"Přihlášení je nyní nedostupné"_s));
        QCOMPARE(Post(u"/prihlaseni"_s, "jmeno=eva&heslo=heslo").status, 303);
    }

    // Names are compared composed and case-folded; what the database's collation alone would
    // take for the name (an ignorable character, another accent) reaches no account.
    void loginNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("status");
        QTest::newRow("as given") << QByteArray("jan") << 303;
        QTest::newRow("capitals") << QByteArray("JAN") << 303;
        QTest::newRow("blanks around") << QByteArray("+jan+") << 303;
        QTest::newRow("zero-width space") << QByteArray("ja%E2%80%8Bn") << 401;
        QTest::newRow("accent") << QByteArray("j%C3%A1n") << 401;
        QTest::newRow("longer than any") << QByteArray(12000, 'j') << 401;
    }

    void loginNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, status);
        QCOMPARE(Post(u"/prihlaseni"_s, "jmeno=" + name + "&heslo=tajne").status, status);
        // The log takes a name as typed, but not more of it than a line holds.
        for (const QString &line : std::as_const(m_log))
            QVERIFY(line.size() < 400);
    }

    // A failure makes the account wait 1 s, the next 2 s …, whichever spelling of its name is
    // typed; another account logs in at once from the same address meanwhile, and a good log-in
    // forgives the account.
    void accountWaits()
    {
        ForgetFailures();
        TWebServer server(Context());
        const quint16 port = server.Listen(QHostAddress::LocalHost, 0);
        const auto logIn
            = [&](const QByteArray &form) { return Send(PostText(u"/prihlaseni"_s, form), port); };
        QCOMPARE(logIn("jmeno=eva&heslo=x").status, 401);
        TReply reply = logIn("jmeno=eva&heslo=heslo");
        QCOMPARE(reply.status, 429);
        QCOMPARE(reply.headers.value("retry-after"), QByteArray("1"));
        QVERIFY(QString::fromUtf8(reply.body).contains(u"Zkuste to znovu za 1 s."_s));
        QCOMPARE(logIn("jmeno=jan&heslo=tajne").status, 303);

        m_now = m_now.addSecs(1);
        QCOMPARE(logIn("jmeno=eva&heslo=y").status, 401);
        m_now = m_now.addSecs(1);
        reply = logIn("jmeno=EVA&heslo=heslo");
        QCOMPARE(reply.status, 429);
        QCOMPARE(reply.headers.value("retry-after"), QByteArray("1"));
        QCOMPARE(logIn("jmeno=jan&heslo=tajne").status, 303);
        m_now = m_now.addSecs(1);
        QCOMPARE(logIn("jmeno=eva&heslo=heslo").status, 303);
        QCOMPARE(logIn("jmeno=eva&heslo=z").status, 401);
        QCOMPARE(logIn("jmeno=eva&heslo=heslo").headers.value("retry-after"), QByteArray("1"));
    }

    // Behind a trusted proxy the address is the one the proxy vouches for: a client that fails
    // past its free failures waits, another behind the same proxy does not, and what a client
    // writes into the header itself counts for nothing.
    void clientsBehindAProxy()
    {
        ForgetFailures();
        TWebServer server(Context());
        server.TrustProxy(QHostAddress::LocalHost);
        const quint16 port = server.Listen(QHostAddress::LocalHost, 0);
        const int free = TWebThrottle::TLimits().addressFreeFailures;
        for (int i = 0; i <= free; ++i)
            QCOMPARE(LogInFrom(port, "10.0.0.1", "jmeno=nikdo" + QByteArray::number(i) + "&heslo=x")
                         .status,
                     401);
        QCOMPARE(LogInFrom(port, "10.0.0.1", "jmeno=jan&heslo=tajne").status, 429);
        const TReply waiting = LogInFrom(port, "10.0.0.2, 10.0.0.1", "jmeno=jan&heslo=tajne");
        QCOMPARE(waiting.status, 429);
        QCOMPARE(waiting.headers.value("retry-after"), QByteArray("1"));
        QCOMPARE(LogInFrom(port, "10.0.0.2", "jmeno=jan&heslo=tajne").status, 303);
        QVERIFY(!m_log.filter(u"adresa 10.0.0.1"_s).isEmpty());
    }

    // Old password, the new one twice, at least ten characters; the old password stops working
    // and the boarder's other sessions end.
    void passwordChange()
    {
        const QByteArray other = LogIn("petr", "stare-heslo");
        const QByteArray cookie = LogIn("petr", "stare-heslo");
        QVERIFY(!other.isEmpty() && !cookie.isEmpty());
        QVERIFY(
            QString::fromUtf8(Get(u"/mesic?m=2026-12"_s, cookie).body).contains(u"Změna hesla"_s));
        const TReply page = Get(u"/heslo"_s, cookie);
        QCOMPARE(page.status, 200);
        const qsizetype at = page.body.indexOf("name=\"csrf\" value=\"");
        const QByteArray csrf = page.body.mid(at + 19, 64);
        const auto change = [&](const QByteArray &old, const QByteArray &chosen,
                                const QByteArray &again) {
            return Post(u"/heslo"_s,
                        "csrf=" + csrf + "&stare=" + old + "&nove=" + chosen + "&nove2=" + again,
                        cookie);
        };
        QCOMPARE(Post(u"/heslo"_s, "stare=stare-heslo&nove=nove-heslo-1&nove2=nove-heslo-1", cookie)
                     .status,
                 403);
        TReply reply = change("stare-heslo", "nove-heslo-1", "nove-heslo-2");
        QCOMPARE(reply.status, 400);
        QVERIFY(QString::fromUtf8(reply.body).contains(u"Nová hesla se neshodují."_s));
        reply = change("stare-heslo", "kratke", "kratke");
        QVERIFY(QString::fromUtf8(reply.body).contains(u"Heslo musí mít alespoň 10 znaků."_s));
        reply = change("spatne-heslo", "nove-heslo-1", "nove-heslo-1");
        QCOMPARE(reply.status, 401);
        QVERIFY(QString::fromUtf8(reply.body).contains(u"Dosavadní heslo není správné."_s));
        QVERIFY(!m_log.filter(u"nezdařená změna hesla"_s).isEmpty());
        QCOMPARE(change("stare-heslo", "nove-heslo-1", "nove-heslo-1").status, 429);
        m_now = m_now.addSecs(2);

        const QString before = TSQLFuncions().FirstText(
            u"SELECT StravnikPassword FROM tstravnicistat WHERE Stravnik_Id = 3"_s);
        reply = change("stare-heslo", "%C5%BElu%C5%A5ou%C4%8Dk%C3%BD+k%C5%AF%C5%88",
                       "%C5%BElu%C5%A5ou%C4%8Dk%C3%BD+k%C5%AF%C5%88");
        QCOMPARE(reply.status, 303);
        const QString after = TSQLFuncions().FirstText(
            u"SELECT StravnikPassword FROM tstravnicistat WHERE Stravnik_Id = 3"_s);
        QVERIFY(after != before && TWebCredentials::Verify(after, u"žluťoučký kůň"_s));
        QVERIFY(QString::fromUtf8(Get(u"/mesic?m=2026-12"_s, cookie).body)
                    .contains(u"Heslo bylo změněno."_s));
        QCOMPARE(Get(u"/mesic?m=2026-12"_s, other).status, 303);
        QVERIFY(LogIn("petr", "stare-heslo").isEmpty());
        m_now = m_now.addSecs(2);
        QVERIFY(!LogIn("petr", "%C5%BElu%C5%A5ou%C4%8Dk%C3%BD+k%C5%AF%C5%88").isEmpty());
    }

    // A log-in another site's page makes the browser send is refused: without the form's own
    // token and cookie, or when the browser says it comes from elsewhere. The site's own page
    // logs in, also when its origin comes as "null".
    void loginForgeryRefused_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<bool>("token");
        QTest::addColumn<int>("status");
        QTest::newRow("own page") << QByteArray("Sec-Fetch-Site: same-origin\r\n") << true << 303;
        QTest::newRow("own page, origin null") << QByteArray("Origin: null\r\n") << true << 303;
        QTest::newRow("own origin") << QByteArray("Origin: http://localhost\r\n") << true << 303;
        QTest::newRow("no token") << QByteArray() << false << 403;
        QTest::newRow("cross-site") << QByteArray("Sec-Fetch-Site: cross-site\r\n") << true << 403;
        QTest::newRow("other origin")
            << QByteArray("Origin: https://utocnik.example\r\n") << true << 403;
    }
    void loginForgeryRefused()
    {
        QFETCH(QByteArray, extra);
        QFETCH(bool, token);
        QFETCH(int, status);
        ForgetFailures();
        QByteArray form = "jmeno=jan&heslo=tajne";
        QByteArray cookie;
        if (token) {
            const TReply page = Get(u"/prihlaseni"_s);
            const QByteArray set = page.headers.value("set-cookie");
            QVERIFY2(set.contains("HttpOnly") && set.contains("SameSite=Strict"), set.constData());
            cookie = set.left(set.indexOf(';'));
            const QString value = QRegularExpression(u"name=\"csrf\" value=\"([0-9a-f]+)\""_s)
                                      .match(QString::fromUtf8(page.body))
                                      .captured(1);
            QCOMPARE(value.size(), 64);
            form = "csrf=" + value.toLatin1() + '&' + form;
        } else {
            // Another form's token without its cookie, as a forged page could carry it.
            form = "csrf=" + QByteArray(64, 'a') + '&' + form;
        }
        const TReply reply = SendAsIs(PostText(u"/prihlaseni"_s, form, cookie, extra));
        QCOMPARE(reply.status, status);
        if (status == 403) {
            QVERIFY(!reply.headers.value("set-cookie").startsWith("velimo="));
            QVERIFY(QString::fromUtf8(reply.body).contains(u"nepochází z této stránky"_s));
        }
    }

    // A session lives only while the credential it was opened with stands: a password or name
    // changed by any writer, the desk's or a plain statement, ends it at once.
    void sessionEndsWithTheCredential_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("new password at the desk")
            << u"UPDATE tstravnicistat SET StravnikPassword = '%1' WHERE Stravnik_Id = 1"_s;
        QTest::newRow("log-in name") << u"UPDATE tstravnicistat SET StravnikLoginName = 'jan2' "
                                        "WHERE Stravnik_Id = 1"_s;
        QTest::newRow("log-in removed") << u"UPDATE tstravnicistat SET StravnikLoginName = '', "
                                           "StravnikPassword = '' WHERE Stravnik_Id = 1"_s;
    }
    void sessionEndsWithTheCredential()
    {
        QFETCH(QString, change);
        ForgetFailures();
        const QString stored = TSQLFuncions().FirstText(
            u"SELECT StravnikPassword FROM tstravnicistat WHERE Stravnik_Id = 1"_s);
        const QByteArray cookie = LogIn("jan", "tajne");
        QVERIFY(!cookie.isEmpty());
        QCOMPARE(Get(u"/mesic"_s, cookie).status, 200);
        QVERIFY(ExecSQL(change.arg(TWebCredentials::Hash(u"jine-heslo"_s))) == 1);
        const TReply after = Get(u"/mesic"_s, cookie);
        QVERIFY(ExecSQLFmt(u"UPDATE tstravnicistat SET StravnikLoginName = 'jan', "
                           "StravnikPassword = '%0:s' WHERE Stravnik_Id = 1"_s,
                           {stored})
                == 1);
        QCOMPARE(after.status, 303);
        QCOMPARE(after.headers.value("location"), QByteArray("/prihlaseni"));
        // The credential as it was does not bring the ended session back.
        QCOMPARE(Get(u"/mesic"_s, cookie).status, 303);
    }

    void sessionExpires()
    {
        const QByteArray cookie = LogIn("jan", "tajne");
        QCOMPARE(Get(u"/mesic?m=2026-12"_s, cookie).status, 200);
        m_now = m_now.addSecs(29 * 60);
        QCOMPARE(Get(u"/mesic?m=2026-12"_s, cookie).status, 200);
        m_now = m_now.addSecs(31 * 60);
        QCOMPARE(Get(u"/mesic?m=2026-12"_s, cookie).status, 303);
    }

    // Another server of the canteen (another process behind the balancer) serves the session:
    // the month, an order with the page's token, the notice of the order, the log-out. The
    // database holds the token's hash, never the cookie; two servers failing the same account at
    // once count both failures.
    void sessionsAreShared()
    {
        TWebServer other(Context());
        const quint16 port = other.Listen(QHostAddress::LocalHost, 0);
        const QByteArray cookie = LogIn("eva", "heslo");
        QVERIFY(!cookie.isEmpty());
        const QByteArray token = cookie.mid(cookie.indexOf('=') + 1);
        QCOMPARE(TSQLFuncions().FirstText(
                     FormatSql(u"SELECT COUNT(*) FROM websezeni WHERE Token = '%0:s'"_s,
                               {QString::fromLatin1(
                                   QCryptographicHash::hash(token, QCryptographicHash::Sha256)
                                       .toHex())})),
                 u"1"_s);
        QCOMPARE(TSQLFuncions().FirstText(
                     FormatSql(u"SELECT COUNT(*) FROM websezeni WHERE Token = '%0:s'"_s,
                               {QString::fromLatin1(token)})),
                 u"0"_s);

        const TReply page = GetAt(port, u"/mesic?m=2026-12"_s, cookie);
        QCOMPARE(page.status, 200);
        QVERIFY(QString::fromUtf8(page.body).contains(u"Eva Bílá"_s));
        QCOMPARE(Send(PostText(u"/objednavka"_s,
                               "m=2026-12&den=15&chod=1&kusy=1&csrf=" + CsrfOf(page.body), cookie),
                      port)
                     .status,
                 303);
        QCOMPARE(Orders(2), u"15:1=1+0@%1"_s.arg(m_source));
        // The notice is told once, by whichever server shows the next page.
        QVERIFY(QString::fromUtf8(Get(u"/mesic?m=2026-12"_s, cookie).body)
                    .contains(u"Uloženo: 15.12.2026 – 1 ks."_s));
        QVERIFY(!QString::fromUtf8(GetAt(port, u"/mesic?m=2026-12"_s, cookie).body)
                     .contains(u"Uloženo:"_s));
        QCOMPARE(Send(PostText(u"/odhlasit"_s, "csrf=" + CsrfOf(page.body), cookie), port).status,
                 303);
        QCOMPARE(Get(u"/mesic?m=2026-12"_s, cookie).status, 303);
        QVERIFY(ExecSQL(u"DELETE FROM tobjednavky"_s) >= 0);

        // Two servers at once, each failing the same account ten times on its own connection.
        ForgetFailures();
        TWebThrottle::TLimits limits;
        limits.addressFreeFailures = 1000;
        std::unique_ptr<QThread> first(QThread::create([&] {
            TWebThrottle throttle(limits);
            for (int i = 0; i < 10; ++i)
                throttle.Failed(u"#2"_s, u"10.1.1.1"_s, m_now);
        }));
        std::unique_ptr<QThread> second(QThread::create([&] {
            TWebThrottle throttle(limits);
            for (int i = 0; i < 10; ++i)
                throttle.Failed(u"#2"_s, u"10.1.1.2"_s, m_now);
        }));
        first->start();
        second->start();
        QVERIFY(first->wait(60000) && second->wait(60000));
        QCOMPARE(TSQLFuncions().FirstText(
                     u"SELECT Neuspechu FROM webomezeni WHERE Druh = 1 AND Klic = '#2'"_s),
                 u"20"_s);
        ForgetFailures();
    }

    // The balancer's health check: 200 while the database answers. A stop takes no new
    // connection, finishes the order in work (held up by another save of the boarder) and
    // answers it.
    void healthAndStop()
    {
        const TReply health = Get(u"/zdravi"_s);
        QCOMPARE(health.status, 200);
        QCOMPARE(health.body, QByteArray("v pořádku\n"));

        TWebServer server(Context());
        const quint16 port = server.Listen(QHostAddress::LocalHost, 0);
        const QByteArray cookie = LogInAt(port, "jan", "tajne");
        const QByteArray csrf = CsrfOf(GetAt(port, u"/mesic?m=2026-12"_s, cookie).body);
        QCOMPARE(TSQLFuncions().FirstText(u"SELECT GET_LOCK('velimo_web_order_1', 5)"_s), u"1"_s);
        QTcpSocket order;
        order.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(order.waitForConnected(5000));
        order.write(PostText(u"/objednavka"_s, "m=2026-12&den=16&chod=1&kusy=1&csrf=" + csrf,
                             cookie));
        QTRY_COMPARE(server.RequestsInWork(), 1);
        QTimer::singleShot(500, [] {
            TSQLFuncions().FirstText(u"SELECT RELEASE_LOCK('velimo_web_order_1')"_s);
        });
        QVERIFY(server.Drain(15000));
        QByteArray answer = order.readAll();
        QTRY_VERIFY((answer += order.readAll()).startsWith("HTTP/1.1 303"));
        QCOMPARE(Orders(1), u"16:1=1+0@%1"_s.arg(m_source));
        QTcpSocket late;
        late.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(!late.waitForConnected(2000));
        QVERIFY(ExecSQL(u"DELETE FROM tobjednavky"_s) >= 0);
    }

    // With a read source the month's reads and the payment page come from it (here a copy of
    // the database where Jan is called Janek); the order and the session go to the main one, and
    // the page right after the order reads the main one, so the boarder sees his change even
    // when the other node lags. A read source out of reach leaves the reading to the main one.
    void readSource()
    {
        const QString copy = m_db.DatabaseName() + u"_cteni"_s;
        QVERIFY(ExecSQL(u"CREATE DATABASE `"_s + copy + u"`"_s) >= 0);
        const auto drop = qScopeGuard([&copy] {
            ExecSQL(u"DROP DATABASE IF EXISTS `"_s + copy + u"`"_s);
            ExecSQL(u"DELETE FROM tobjednavky"_s);
        });
        TADOQueryX tables(nullptr, u"Tabulky"_s);
        QVERIFY(tables.OpenText(u"SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                                "TABLE_SCHEMA = DATABASE() AND TABLE_TYPE = 'BASE TABLE'"_s));
        for (tables.First(); !tables.Eof(); tables.Next()) {
            const QString table = tables.AsString(u"TABLE_NAME"_s);
            QVERIFY(ExecSQL(u"CREATE TABLE `%1`.`%2` LIKE `%2`"_s.arg(copy, table)) >= 0);
            QVERIFY(ExecSQL(u"INSERT INTO `%1`.`%2` SELECT * FROM `%2`"_s.arg(copy, table)) >= 0);
        }
        QVERIFY(ExecSQL(u"UPDATE `%1`.tstravnicistat SET StravnikJmeno = 'Janek' WHERE "
                        "Stravnik_Id = 1"_s.arg(copy))
                >= 0);
        TWebApp::TContext context = Context();
        context.readSource = m_db.DataSource() + u";DATABASE="_s + copy;
        TWebServer server(context);
        const quint16 port = server.Listen(QHostAddress::LocalHost, 0);
        const QByteArray cookie = LogInAt(port, "jan", "tajne");
        QVERIFY(!cookie.isEmpty());
        TReply page = GetAt(port, u"/mesic?m=2026-12"_s, cookie);
        QCOMPARE(page.status, 200);
        QVERIFY(QString::fromUtf8(page.body).contains(u"Janek Adam"_s));
        QCOMPARE(
            Send(PostText(u"/objednavka"_s,
                          "m=2026-12&den=17&chod=1&kusy=2&potvrzeno=1&csrf=" + CsrfOf(page.body),
                          cookie),
                 port)
                .status,
            303);
        QCOMPARE(Orders(1), u"17:2=2+0@%1"_s.arg(m_source));
        QCOMPARE(TSQLFuncions().FirstText(
                     u"SELECT COUNT(*) FROM `%1`.tobjednavky"_s.arg(copy)),
                 u"0"_s);
        QString after = QString::fromUtf8(GetAt(port, u"/mesic?m=2026-12"_s, cookie).body);
        QVERIFY(after.contains(u"Uloženo: 17.12.2026 – 2 ks."_s) && after.contains(u"Jan Adam"_s));
        after = QString::fromUtf8(GetAt(port, u"/mesic?m=2026-12"_s, cookie).body);
        QVERIFY(after.contains(u"Janek Adam"_s));
        QVERIFY(QString::fromUtf8(GetAt(port, u"/platba"_s, cookie).body)
                    .contains(u"Platba převodem"_s));

        m_log.clear();
        context.readSource = m_db.DataSource() + u";DATABASE="_s + copy + u"_neni"_s;
        TWebServer unreachable(context);
        const quint16 other = unreachable.Listen(QHostAddress::LocalHost, 0);
        page = GetAt(other, u"/mesic?m=2026-12"_s, cookie);
        QCOMPARE(page.status, 200);
        QVERIFY(QString::fromUtf8(page.body).contains(u"Jan Adam"_s));
        QVERIFY(!m_log.filter(u"zdroj pro čtení"_s).isEmpty());
    }

    // Ordered and cancelled through the grid's logic: the web source, the split of the day's
    // allowance; a POST without the form's token, or past the deadline, writes nothing; the
    // boarder is the session's whatever the request says.
    void orders()
    {
        const QByteArray cookie = LogIn("jan", "tajne");
        const QByteArray csrf = Csrf(cookie);
        QCOMPARE(csrf.size(), 64);
        const QByteArray order = "m=2026-12&den=10&chod=1&kusy=3&potvrzeno=1&stravnik=2";
        QCOMPARE(Post(u"/objednavka"_s, order, cookie).status, 403);
        QCOMPARE(Post(u"/objednavka"_s, order + "&csrf=" + QByteArray(64, '0'), cookie).status,
                 403);
        QCOMPARE(Orders(1), QString());

        QCOMPARE(Post(u"/objednavka"_s, order + "&csrf=" + csrf, cookie).status, 303);
        QTRY_COMPARE(Orders(1), u"10:3=2+1@%1"_s.arg(m_source));
        QCOMPARE(Orders(2), QString());
        const QString page = QString::fromUtf8(Get(u"/mesic?m=2026-12"_s, cookie).body);
        QVERIFY(page.contains(u"Uloženo: 10.12.2026 – 3 ks."_s));
        QVERIFY(page.contains(u"Objednávky – prosinec 2026"_s));
        QVERIFY(page.contains(u"Zůstatek"_s));

        QCOMPARE(
            Post(u"/objednavka"_s, "m=2026-12&den=10&chod=1&kusy=0&csrf=" + csrf, cookie).status,
            303);
        QCOMPARE(Orders(1), QString());

        // 14:00 the day before is the last moment for the 8th.
        m_now = QDateTime(QDate(2026, 12, 7), QTime(14, 1));
        QCOMPARE(
            Post(u"/objednavka"_s, "m=2026-12&den=8&chod=1&kusy=1&csrf=" + csrf, cookie).status,
            303);
        QCOMPARE(Orders(1), QString());
        QVERIFY(QString::fromUtf8(Get(u"/mesic?m=2026-12"_s, cookie).body)
                    .contains(u"už nelze změnit"_s));

        QCOMPARE(Post(u"/odhlasit"_s, "csrf=" + csrf, cookie).status, 303);
        QCOMPARE(Get(u"/mesic"_s, cookie).status, 303);
    }

    // The desk and the web on one boarder's month: both changes kept, and the split is what a
    // fresh run gives.
    void deskAndWeb()
    {
        const QByteArray cookie = LogIn("jan", "tajne");
        const QByteArray csrf = Csrf(cookie);
        TObjednavky desk(m_db.MainSetFile());
        QVERIFY(desk.Load(1, 1, QDate(2026, 12, 1), false));
        TObjednavkyList typed;
        typed.Resize(int(desk.Columns().size()));
        QVERIFY(typed.Record(0, 11, u"2"_s));
        QCOMPARE(
            Post(u"/objednavka"_s, "m=2026-12&den=11&chod=1&kusy=1&csrf=" + csrf, cookie).status,
            303);
        QCOMPARE(Post(u"/objednavka"_s, "m=2026-12&den=14&chod=1&kusy=3&potvrzeno=1&csrf=" + csrf,
                      cookie)
                     .status,
                 303);
        // The desk saves what it typed over the month it loaded before the web's change.
        QCOMPARE(desk.Save(typed, TObjednavky::Ordered, nullptr), 0);
        QTRY_COMPARE(Orders(1), u"11:2=2+0@%1,14:3=2+1@%1"_s.arg(m_source));
        TDotCeny fresh(m_db.MainSetFile());
        QVERIFY(fresh.Prepare(1, QDate(2026, 12, 1), QDate(2026, 12, 31)));
        QCOMPARE(fresh.LastStats().changed, 0);
        QVERIFY(ExecSQL(u"DELETE FROM tobjednavky"_s) >= 0);
    }

    // What a parent decides by: the meal's name and allergens (named in a legend and on hover),
    // and what the next piece costs by the split: subsidised while the day's allowance lasts,
    // then the full price; the balance now and after the month's orders; a month of four courses
    // with their menu stays a small page.
    void menuPricesAndBalance()
    {
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO jidlo (datum, cid, str, id_misto, schvaleno, poradi) VALUES "
                    "('2026-12-10', 1, 'Svíčková na smetaně, knedlík', 1, 1, 1)"_s,
                    u"INSERT INTO jidloalergeny (JidloId, Alergen) SELECT id, a.n FROM jidlo, "
                    "(SELECT 1 AS n UNION SELECT 7 UNION SELECT 9) a WHERE datum = '2026-12-10'"_s})
                >= 0);
        const QByteArray cookie = LogIn("jan", "tajne");
        const QByteArray csrf = Csrf(cookie);
        QString page = QString::fromUtf8(Get(u"/mesic?m=2026-12"_s, cookie).body);
        QVERIFY(page.contains(u"Svíčková na smetaně, knedlík"_s));
        QVERIFY(page.contains(u"<abbr title=\"1 Obiloviny obsahující lepek, 7 Mléko, 9 Celer\">(1, 7, 9)</abbr>"_s));
        QVERIFY(page.contains(u"<li value=\"7\">Mléko</li>"_s));
        QVERIFY(page.contains(u"<td class=\"cena\">30,00 Kč</td>"_s));
        QVERIFY(page.contains(u"zůstatek na kontě <strong>0,00 Kč</strong>"_s));

        // As a browser sends the button's value: the colons encoded.
        QCOMPARE(Post(u"/objednavka"_s, "m=2026-12&z=10%3A1%3A3&potvrzeno=1&csrf=" + csrf, cookie)
                     .status,
                 303);
        QTRY_COMPARE(Orders(1), u"10:3=2+1@%1"_s.arg(m_source));
        page = QString::fromUtf8(Get(u"/mesic?m=2026-12"_s, cookie).body);
        // The day's two subsidised pieces are taken: a fourth is a full one.
        const qsizetype day10 = page.indexOf(u"id=\"d10\""_s);
        QVERIFY(page.indexOf(
                    u"<td class=\"cena\"><span class=\"co\">další kus</span>60,00 Kč</td>"_s, day10)
                > day10);
        QVERIFY(page.contains(u"<dt>Zůstatek po objednávkách měsíce</dt><dd>−120,00 Kč</dd>"_s)
                || page.contains(u"<dt>Zůstatek po objednávkách měsíce</dt><dd>-120,00 Kč</dd>"_s));

        // A month of four courses, each named every day: still a small page.
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu, TypChodu) "
                    "VALUES (21, 'Polévka', 'PR', 0, 2), (22, 'Svačina', 'SV', 3, 3), "
                    "(23, 'Večeře', 'V', 4, 4)"_s,
                    u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, DotChod, "
                    "PocetKusuDo, Cena1VcetneDPH, Cena2VcetneDPH) VALUES (1, 21, '2026-01-01', 0, "
                    "0, 12, 12), (1, 22, '2026-01-01', 0, 0, 15, 15), (1, 23, '2026-01-01', 0, 0, "
                    "40, 40)"_s,
                    u"INSERT INTO jidlo (datum, cid, str, id_misto, schvaleno, poradi) SELECT "
                    "'2026-12-01' + INTERVAL s.n DAY, c.Chod_Id, CONCAT('Jídlo dne s přílohou a "
                    "zeleninovým salátem ', s.n), 1, 1, 1 FROM tchody c, (SELECT seq AS n FROM "
                    "seq_0_to_30) s WHERE c.Chod_Id IN (1, 21, 22, 23) AND NOT (c.Chod_Id = 1 AND "
                    "s.n = 9)"_s})
                >= 0);
        const QByteArray big = Get(u"/mesic?m=2026-12"_s, cookie).body;
        QVERIFY2(big.size() < 50 * 1024, QByteArray::number(big.size()).constData());
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM tchody WHERE Chod_Id > 20"_s,
                                      u"DELETE FROM tcenik WHERE Chod_Id > 20"_s,
                                      u"DELETE FROM jidlo"_s, u"DELETE FROM jidloalergeny"_s,
                                      u"DELETE FROM tobjednavky"_s})
                >= 0);
    }

    // Days the canteen does not serve (a closure, a Saturday, a public holiday) show as closed
    // and refuse an order whatever the request says.
    void closedDays_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("reason");
        QTest::newRow("closure") << 10 << u"Sanitární den"_s;
        QTest::newRow("saturday") << 12 << u"Sobota"_s;
        QTest::newRow("holiday") << 24 << u"Štědrý den"_s;
    }
    void closedDays()
    {
        QFETCH(int, day);
        QFETCH(QString, reason);
        QVERIFY(ExecSQL(u"INSERT INTO provozniuzavreni (Datum, Duvod) VALUES ('2026-12-10', "
                        "'Sanitární den')"_s)
                >= 0);
        const QByteArray cookie = LogIn("jan", "tajne");
        const QByteArray csrf = Csrf(cookie);
        QCOMPARE(Post(u"/objednavka"_s, "m=2026-12&z=" + QByteArray::number(day) + ":1:1&csrf=" + csrf,
                      cookie)
                     .status,
                 303);
        const QString page = QString::fromUtf8(Get(u"/mesic?m=2026-12"_s, cookie).body);
        QVERIFY2(page.contains(u"Dne %1.12.2026 se nevaří (%2), objednat nelze."_s.arg(day).arg(reason)),
                 qPrintable(page.left(3000)));
        QVERIFY(page.contains(u"<p>Nevaří se – "_s + reason + u"</p>"_s));
        QVERIFY(!page.contains(u"value=\"%1:1:1\""_s.arg(day)));
        QCOMPARE(Orders(1), QString());
        QVERIFY(ExecSQL(u"DELETE FROM provozniuzavreni"_s) >= 0);
    }

    // Lunch 1 and lunch 2 are one slot: choosing the other cancels the first in the same save;
    // the desk may still order both.
    void oneLunchPerSlot()
    {
        QVERIFY(ExecMulti(QStringList{
                    u"UPDATE tchody SET SymbolTerminalu = 'O', CisloChodu = 1 WHERE Chod_Id = 1"_s,
                    u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu, TypChodu, "
                    "SymbolTerminalu, CisloChodu) VALUES (31, 'Oběd 2', 'O2', 2, 1, 'O', 2)"_s,
                    u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, DotChod, "
                    "PocetKusuDo, Cena1VcetneDPH, Cena2VcetneDPH) VALUES (1, 31, '2026-01-01', 1, "
                    "2, 30, 60)"_s})
                >= 0);
        const QByteArray cookie = LogIn("jan", "tajne");
        const QByteArray csrf = Csrf(cookie);
        QVERIFY(QString::fromUtf8(Get(u"/mesic?m=2026-12"_s, cookie).body)
                    .contains(u"Zvolit Oběd 2 (ostatní volby dne se zruší)"_s));
        // Three of lunch 1 take the day's two subsidised pieces (30 + 30 + 60); lunch 2 chosen
        // instead would be the only lunch of the day, at the subsidised price: 90 less.
        QCOMPARE(
            Post(u"/objednavka"_s, "m=2026-12&z=10:1:3&potvrzeno=1&csrf=" + csrf, cookie).status,
            303);
        const QString page = QString::fromUtf8(Get(u"/mesic?m=2026-12"_s, cookie).body);
        const qsizetype day10 = page.indexOf(u"id=\"d10\""_s);
        const qsizetype lunch2 = page.indexOf(u"<th scope=\"row\">Oběd 2</th>"_s, day10);
        QVERIFY(lunch2 > day10);
        static const QRegularExpression difference(
            u"^<th scope=\"row\">Oběd 2</th><td class=\"jidlo\"></td><td class=\"cena\">"
            "<span class=\"co\">místo Oběd:</span>[−-]90,00 Kč</td>"_s);
        QVERIFY2(difference.match(page.mid(lunch2)).hasMatch(), qPrintable(page.mid(lunch2, 200)));
        QCOMPARE(Post(u"/objednavka"_s, "m=2026-12&z=10:31:1&csrf=" + csrf, cookie).status, 303);
        const auto courses = [] {
            return TSQLFuncions().FirstText(
                u"SELECT IFNULL(GROUP_CONCAT(CONCAT(DAY(Datum), ':', Chod_Id, 'x', Kusu) ORDER BY "
                "Datum, Chod_Id), '') FROM tobjednavky WHERE Stravnik_Id = 1"_s);
        };
        QCOMPARE(courses(), u"10:31x1"_s);
        QVERIFY(QString::fromUtf8(Get(u"/mesic?m=2026-12"_s, cookie).body)
                    .contains(u"Uloženo: 10.12.2026 – Oběd 2, ostatní volby dne zrušeny."_s));
        // The desk orders both for an adult who pays both.
        TObjednavky desk(m_db.MainSetFile());
        QVERIFY(desk.Load(1, 1, QDate(2026, 12, 1), false));
        TObjednavkyList typed;
        typed.Resize(int(desk.Columns().size()));
        for (int column = 0; column < desk.Columns().size(); ++column)
            QVERIFY(typed.Record(column, 11, u"1"_s));
        QCOMPARE(desk.Save(typed, TObjednavky::Ordered, nullptr), 0);
        QCOMPARE(courses(), u"10:31x1,11:1x1,11:31x1"_s);
        QVERIFY(ExecMulti(QStringList{u"UPDATE tchody SET SymbolTerminalu = NULL WHERE Chod_Id = 1"_s,
                                      u"DELETE FROM tchody WHERE Chod_Id = 31"_s,
                                      u"DELETE FROM tcenik WHERE Chod_Id = 31"_s,
                                      u"DELETE FROM tobjednavky"_s})
                >= 0);
    }

    // "Objednávat přes internet jen při kladném zůstatku": an order that would take the balance
    // after the month's orders below the tolerated debt is refused with the amount missing (the
    // split's prices: the third piece of a day is a full one), before any confirmation is asked;
    // a cancellation always passes.
    void creditRule()
    {
        const QByteArray cookie = LogIn("jan", "tajne");
        const QByteArray csrf = Csrf(cookie);
        const auto order = [&](const QByteArray &change) {
            return Post(u"/objednavka"_s, "m=2026-12&z=" + change + "&potvrzeno=1&csrf=" + csrf,
                        cookie)
                .status;
        };
        const auto notice = [&] {
            const QString page = QString::fromUtf8(Get(u"/mesic?m=2026-12"_s, cookie).body);
            const qsizetype at = page.indexOf(u"role=\"status\">"_s);
            return at < 0 ? QString() : page.mid(at + 14, page.indexOf(u"</p>"_s, at) - at - 14);
        };
        QVERIFY(TCreditRule::Write({true, 0}));
        QCOMPARE(order("10:1:1"), 303);
        QCOMPARE(notice(), u"Objednávku na 10.12.2026 nelze uložit: na kontě chybí 30,00 Kč. "
                           "Zaplaťte prosím (odkaz Zaplatit nahoře)."_s);
        QCOMPARE(Orders(1), QString());

        QVERIFY(TCreditRule::Write({true, 100}));
        QCOMPARE(order("10:1:2"), 303);
        QTRY_COMPARE(Orders(1), u"10:2=2+0@%1"_s.arg(m_source));
        // Two more: 60 each, so the balance would be -180, 80 past the tolerated 100.
        QCOMPARE(order("10:1:4"), 303);
        QVERIFY2(notice().contains(u"chybí 80,00 Kč"_s), qPrintable(notice()));
        QCOMPARE(Orders(1), u"10:2=2+0@%1"_s.arg(m_source));

        // A payment of 200 covers it.
        QVERIFY(ExecSQL(u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, Castka, DruhPlatby_Id, "
                        "ZpusobPlatby_Id) VALUES (1, '2026-12-01', 200, 1, 1)"_s)
                >= 0);
        QVERIFY(ExecSQL(u"INSERT IGNORE INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, "
                        "DruhPlatbyKonto) VALUES (1, 'Záloha', 1)"_s)
                >= 0);
        QCOMPARE(order("10:1:4"), 303);
        QTRY_COMPARE(Orders(1), u"10:4=2+2@%1"_s.arg(m_source));

        // Cancelling passes even when the rule would refuse any order.
        QVERIFY(ExecSQL(u"DELETE FROM tplatby"_s) >= 0);
        QVERIFY(TCreditRule::Write({true, 0}));
        QCOMPARE(order("10:1:3"), 303);
        QTRY_COMPARE(Orders(1), u"10:3=2+1@%1"_s.arg(m_source));
        QVERIFY(TCreditRule::Write({}));
        QVERIFY(ExecSQL(u"DELETE FROM tobjednavky"_s) >= 0);
    }

    // The payment page: the canteen's account and its IBAN, the boarder's symbol, the amount
    // missing for next month or one the payer chooses, and the code as an SVG.
    void paymentPage()
    {
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM dodavatel"_s,
                    u"INSERT INTO dodavatel (nazev, cislo_uctu, kod_banky, provozovna) VALUES "
                    "('Školní jídelna Lipová', '19-2000145399', '0800', 1)"_s,
                    u"UPDATE tstravnici SET StravnikVarSymbol = '2026001' WHERE Stravnik_Id = 1"_s})
                >= 0);
        const QByteArray cookie = LogIn("jan", "tajne");
        QString page = QString::fromUtf8(Get(u"/platba?castka=123%2C5"_s, cookie).body);
        for (const QString &text :
             {u"Školní jídelna Lipová"_s, u"19-2000145399/0800"_s, u"CZ6508000000192000145399"_s,
              u"2026001"_s, u"123,50 Kč"_s, u"<title>QR Platba</title>"_s})
            QVERIFY2(page.contains(text), qPrintable(text));
        page = QString::fromUtf8(Get(u"/platba?castka=abc"_s, cookie).body);
        QVERIFY(page.contains(u"Částka musí být číslo od 0 do 999 999 Kč."_s));
        QVERIFY(ExecSQL(u"UPDATE dodavatel SET cislo_uctu = '19-2000145398'"_s) >= 0);
        page = QString::fromUtf8(Get(u"/platba"_s, cookie).body);
        QVERIFY(page.contains(u"Jídelna nemá vyplněný platný účet"_s));
        QVERIFY(!page.contains(u"<svg"_s));
        QVERIFY(ExecSQL(u"DELETE FROM dodavatel"_s) >= 0);
    }

    void deadlineText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("days");
        QTest::newRow("default") << u"14:00;1"_s << QTime(14, 0) << 1;
        QTest::newRow("own") << u"9:30;2"_s << QTime(9, 30) << 2;
        QTest::newRow("same day") << u"7:00;0"_s << QTime(7, 0) << 0;
        QTest::newRow("empty") << QString() << QTime(14, 0) << 1;
        QTest::newRow("bad time") << u"25:00;3"_s << QTime(14, 0) << 3;
        QTest::newRow("negative days") << u"10:00;-1"_s << QTime(10, 0) << 1;
        QTest::newRow("too many days") << u"10:00;61"_s << QTime(10, 0) << 1;
    }

    void deadlineText()
    {
        QFETCH(QString, text);
        QFETCH(QTime, time);
        QFETCH(int, days);
        const TOrderDeadline deadline = TOrderDeadline::Parse(text);
        QCOMPARE(deadline.time, time);
        QCOMPARE(deadline.daysBefore, days);
        QCOMPARE(TOrderDeadline::Parse(deadline.Text()), deadline);
    }

    // The deadline is the shared setting, read per request: a change made at a desk holds at
    // once.
    void sharedDeadline()
    {
        const QByteArray cookie = LogIn("jan", "tajne");
        const QByteArray csrf = Csrf(cookie);
        QVERIFY(TOrderDeadline::Write({QTime(10, 0), 3}));
        QCOMPARE(TOrderDeadline::Read(), (TOrderDeadline{QTime(10, 0), 3}));
        // Now is the 7th 13:50: the 9th closed on the 6th, the 11th closes on the 8th at 10:00.
        QCOMPARE(
            Post(u"/objednavka"_s, "m=2026-12&den=9&chod=1&kusy=1&csrf=" + csrf, cookie).status,
            303);
        QVERIFY(QString::fromUtf8(Get(u"/mesic?m=2026-12"_s, cookie).body)
                    .contains(u"uzávěrka byla 6.12.2026 10:00"_s));
        QCOMPARE(Orders(1), QString());
        QCOMPARE(
            Post(u"/objednavka"_s, "m=2026-12&den=11&chod=1&kusy=1&csrf=" + csrf, cookie).status,
            303);
        QCOMPARE(Orders(1), u"11:1=1+0@%1"_s.arg(m_source));
        QVERIFY(TOrderDeadline::Write({}));
        QVERIFY(ExecSQL(u"DELETE FROM tobjednavky"_s) >= 0);
    }

    // Requests sent on one connection before the first is answered are answered in their order,
    // whichever worker ends first.
    void answersInOrder()
    {
        const QByteArray cookie = LogIn("jan", "tajne");
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        QVERIFY(socket.waitForConnected(5000));
        const QByteArray month
            = "GET /mesic?m=2026-12 HTTP/1.1\r\nHost: localhost\r\nCookie: " + cookie + "\r\n\r\n";
        const QByteArray style = "GET /styl.css HTTP/1.1\r\nHost: localhost\r\n\r\n";
        socket.write(month + style + month + style);
        QByteArray data;
        QTRY_VERIFY_WITH_TIMEOUT((data += socket.readAll()).count("HTTP/1.1 200") == 4, 15000);
        QList<qsizetype> at;
        for (qsizetype from = 0; (from = data.indexOf("Content-Type: ", from)) >= 0; ++from)
            at.append(from);
        QCOMPARE(at.size(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(data.mid(at.at(i) + 14, 8),
                     i % 2 ? QByteArray("text/css") : QByteArray("text/htm"));
    }

    // Log-ins hash on a thread of their own: a page asked for behind a queue of them is answered
    // before most of them, even by a server of one worker.
    void logInsQueueApart()
    {
        const QByteArray cookie = LogIn("jan", "tajne");
        QVERIFY(!cookie.isEmpty());
        TWebServer server(Context(), 1);
        const quint16 port = server.Listen(QHostAddress::LocalHost, 0);
        constexpr int kLogIns = 6;
        QList<QByteArray> posts;
        for (int i = 0; i < kLogIns; ++i)
            posts << WithLoginForm(PostText(u"/prihlaseni"_s, "jmeno=jan&heslo=tajne"), port);
        std::vector<std::unique_ptr<QTcpSocket>> logIns;
        for (const QByteArray &post : std::as_const(posts)) {
            logIns.push_back(std::make_unique<QTcpSocket>());
            logIns.back()->connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(logIns.back()->waitForConnected(5000));
            logIns.back()->write(post);
        }
        // All read and in work (the first may be done already) before the page is asked for.
        QTRY_VERIFY(server.RequestsInWork() >= kLogIns - 1);
        QTcpSocket page;
        page.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(page.waitForConnected(5000));
        page.write("GET /mesic?m=2026-12 HTTP/1.1\r\nHost: localhost\r\nCookie: " + cookie
                   + "\r\n\r\n");
        QByteArray answer;
        QTRY_VERIFY_WITH_TIMEOUT((answer += page.readAll()).contains("</html>"), 15000);
        QVERIFY(answer.startsWith("HTTP/1.1 200"));
        const auto answered = [&] {
            return int(std::count_if(logIns.cbegin(), logIns.cend(), [](const auto &socket) {
                return socket->bytesAvailable() > 0;
            }));
        };
        QVERIFY2(answered() <= kLogIns / 2, QByteArray::number(answered()).constData());
        QTRY_COMPARE_WITH_TIMEOUT(answered(), kLogIns, 15000);
        for (const auto &socket : logIns)
            QVERIFY(socket->readAll().startsWith("HTTP/1.1 303"));
    }

    // Over TLS the pages answer as over plain HTTP, the session cookie goes back only over TLS
    // and the answers tell the browser to stay on it. An RSA key of a certificate of its own.
    void tls()
    {
        QTemporaryDir dir;
        const QString cert = dir.filePath(u"cert.pem"_s), key = dir.filePath(u"key.pem"_s);
        QVERIFY(Run(u"openssl"_s,
                    {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-days"_s,
                     u"1"_s, u"-subj"_s, u"/CN=localhost"_s, u"-keyout"_s, key, u"-out"_s, cert}));
        TWebApp::TContext context = Context();
        context.secure = true;
        TWebServer server(context, 2);
        QString error;
        QVERIFY2(server.UseTlsFiles(cert, key, &error), qPrintable(error));
        const quint16 port = server.Listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);

        QSslSocket socket;
        socket.setPeerVerifyMode(QSslSocket::VerifyNone);
        socket.connectToHostEncrypted(u"localhost"_s, port);
        QTRY_VERIFY_WITH_TIMEOUT(socket.isEncrypted(), 15000);
        QVERIFY(socket.sessionProtocol() >= QSsl::TlsV1_2);
        // The form first, as a browser shows it: its token and cookie go with the log-in.
        socket.write("GET /prihlaseni HTTP/1.1\r\nHost: localhost\r\n\r\n");
        QByteArray form;
        QTRY_VERIFY_WITH_TIMEOUT((form += socket.readAll()).contains("</html>"), 15000);
        const qsizetype formCookie = form.indexOf("Set-Cookie: ") + 12;
        QVERIFY(form.mid(formCookie, form.indexOf("\r\n", formCookie) - formCookie).contains("; Secure"));
        const QByteArray loginCookie = form.mid(formCookie, form.indexOf(';', formCookie) - formCookie);
        const QString token = QRegularExpression(u"name=\"csrf\" value=\"([0-9a-f]+)\""_s)
                                  .match(QString::fromUtf8(form))
                                  .captured(1);
        socket.write(PostText(u"/prihlaseni"_s, "csrf=" + token.toLatin1() + "&jmeno=jan&heslo=tajne",
                              loginCookie));
        QByteArray data;
        QTRY_VERIFY_WITH_TIMEOUT((data += socket.readAll()).contains("\r\n\r\n"), 15000);
        QVERIFY2(data.startsWith("HTTP/1.1 303"), data.constData());
        const qsizetype cookie = data.indexOf("Set-Cookie: ");
        QVERIFY(cookie >= 0);
        QVERIFY(data.mid(cookie, data.indexOf("\r\n", cookie) - cookie).contains("; Secure"));
        QVERIFY(data.contains("\r\nStrict-Transport-Security: max-age=31536000\r\n"));

        // What is no HTTP is refused over TLS too.
        QSslSocket garbage;
        garbage.setPeerVerifyMode(QSslSocket::VerifyNone);
        garbage.connectToHostEncrypted(u"localhost"_s, port);
        QTRY_VERIFY_WITH_TIMEOUT(garbage.isEncrypted(), 15000);
        garbage.write("NONSENSE\r\n\r\n");
        QByteArray refused;
        QTRY_VERIFY_WITH_TIMEOUT((refused += garbage.readAll()).contains("\r\n\r\n"), 15000);
        QVERIFY2(refused.startsWith("HTTP/1.1 400"), refused.constData());

        QVERIFY(!server.UseTlsFiles(cert, dir.filePath(u"none.pem"_s), &error));
        QVERIFY(!server.UseTlsFiles(key, key, &error));
        QVERIFY2(error.contains(u"neobsahuje certifikát"_s), qPrintable(error));
    }

    // A certificate of an intermediate authority with an ECDSA key, served from the file a CA
    // hands out (the server's certificate, then the intermediate): openssl sees the whole chain
    // and verifies it against the root alone.
    void tlsChain()
    {
        QTemporaryDir dir;
        const auto path
            = [&dir](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
        const auto ecKey = [&](const char *name) {
            return Run(u"openssl"_s, {u"genpkey"_s, u"-algorithm"_s, u"EC"_s, u"-pkeyopt"_s,
                                      u"ec_paramgen_curve:P-256"_s, u"-out"_s, path(name)});
        };
        const auto write = [&](const char *name, const QByteArray &text) {
            QFile file(path(name));
            return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
        };
        QVERIFY(ecKey("ca.key") && ecKey("int.key") && ecKey("leaf.key"));
        QVERIFY(
            write("ca.ext",
                  "basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n"));
        QVERIFY(write("int.ext", "basicConstraints=critical,CA:TRUE,pathlen:0\n"
                                 "keyUsage=critical,keyCertSign,cRLSign\n"));
        QVERIFY(write("leaf.ext", "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
                                  "subjectAltName=DNS:localhost,IP:127.0.0.1\n"));
        QVERIFY(Run(u"openssl"_s, {u"req"_s, u"-x509"_s, u"-new"_s, u"-key"_s, path("ca.key"),
                                   u"-subj"_s, u"/CN=Velimo Test Root"_s, u"-days"_s, u"2"_s,
                                   u"-extensions"_s, u"v3_ca"_s, u"-out"_s, path("ca.pem")}));
        const auto sign = [&](const char *key, const char *subject, const char *issuer,
                              const char *issuerKey, const char *ext, const char *out) {
            return Run(u"openssl"_s,
                       {u"req"_s, u"-new"_s, u"-key"_s, path(key), u"-subj"_s,
                        QString::fromLatin1(subject), u"-out"_s, path(out) + u".csr"_s})
                   && Run(u"openssl"_s,
                          {u"x509"_s, u"-req"_s, u"-in"_s, path(out) + u".csr"_s, u"-CA"_s,
                           path(issuer), u"-CAkey"_s, path(issuerKey), u"-set_serial"_s, u"7"_s,
                           u"-days"_s, u"2"_s, u"-extfile"_s, path(ext), u"-out"_s, path(out)});
        };
        QVERIFY(sign("int.key", "/CN=Velimo Test Intermediate", "ca.pem", "ca.key", "int.ext",
                     "int.pem"));
        QVERIFY(sign("leaf.key", "/CN=localhost", "int.pem", "int.key", "leaf.ext", "leaf.pem"));
        QFile leaf(path("leaf.pem")), intermediate(path("int.pem"));
        QVERIFY(leaf.open(QIODevice::ReadOnly) && intermediate.open(QIODevice::ReadOnly));
        QVERIFY(write("fullchain.pem", leaf.readAll() + intermediate.readAll()));

        TWebApp::TContext context = Context();
        context.secure = true;
        TWebServer server(context, 1);
        QString error;
        QVERIFY2(server.UseTlsFiles(path("fullchain.pem"), path("leaf.key"), &error),
                 qPrintable(error));
        const quint16 port = server.Listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);

        const auto client = [&](const QStringList &extra) {
            auto *process = new QProcess(this);
            process->setProcessChannelMode(QProcess::MergedChannels);
            process->start(u"openssl"_s,
                           QStringList{u"s_client"_s, u"-connect"_s, u"127.0.0.1:%1"_s.arg(port),
                                       u"-servername"_s, u"localhost"_s, u"-CAfile"_s,
                                       path("ca.pem"), u"-verify_return_error"_s, u"-showcerts"_s}
                               + extra);
            process->closeWriteChannel();
            // The server answers on this thread: the wait turns its event loop.
            QSignalSpy finished(process, &QProcess::finished);
            finished.wait(30000);
            const QString output = QString::fromUtf8(process->readAll());
            delete process;
            return output;
        };
        const QString output = client({});
        QVERIFY2(output.contains(u"Verify return code: 0 (ok)"_s), qPrintable(output));
        QCOMPARE(output.count(u"-----BEGIN CERTIFICATE-----"_s), 2);
        QVERIFY2(output.contains(u"CN = Velimo Test Intermediate"_s), qPrintable(output));
        QVERIFY2(output.contains(u"Peer signature type: ECDSA"_s)
                     || output.contains(u"ecdsa"_s, Qt::CaseInsensitive),
                 qPrintable(output));
        // Nothing older than TLS 1.2 is spoken: the server answers with the alert.
        const QString old = client({u"-tls1_1"_s, u"-cipher"_s, u"DEFAULT:@SECLEVEL=0"_s});
        QVERIFY2(old.contains(u"alert protocol version"_s) && !old.contains(u"BEGIN CERTIFICATE"_s),
                 qPrintable(old));
    }

    // The server closed every connection of the web (a restart, its idle time-out): the next
    // pages and orders go on new ones.
    void serverClosedTheConnections()
    {
        const QByteArray cookie = LogIn("jan", "tajne");
        const QByteArray csrf = Csrf(cookie);
        QCOMPARE(csrf.size(), 64);
        QSqlQuery admin(m_db.Connection());
        QVERIFY(admin.exec(u"SELECT ID FROM information_schema.PROCESSLIST WHERE DB = DATABASE() "
                           "AND ID <> CONNECTION_ID()"_s));
        QStringList ids;
        while (admin.next())
            ids << admin.value(0).toString();
        QVERIFY(!ids.isEmpty());
        for (const QString &id : std::as_const(ids))
            QVERIFY(admin.exec(u"KILL "_s + id));
        // The next request comes a moment later: a write then finds its connection checked.
        QThread::msleep(1100);

        QCOMPARE(Get(u"/mesic?m=2026-12"_s, cookie).status, 200);
        QCOMPARE(Post(u"/objednavka"_s, "m=2026-12&den=11&chod=1&kusy=1&csrf=" + csrf, cookie).status,
                 303);
        QTRY_COMPARE(Orders(1), u"11:1=1+0@%1"_s.arg(m_source));
        QCOMPARE(Post(u"/objednavka"_s, "m=2026-12&den=11&chod=1&kusy=0&csrf=" + csrf, cookie).status,
                 303);
        QTRY_COMPARE(Orders(1), QString());
    }

    void badRequests()
    {
        // What is not HTTP at all is refused before it is read on; a method the pages do not
        // take is refused.
        QCOMPARE(Send("NONSENSE\r\n\r\n").status, 400);
        QCOMPARE(Send(QByteArray(9000, 'x')).status, 400);
        QCOMPARE(Send("GET / HTTP/1.1\r\nHost: localhost\r\n" + QByteArray(17 * 1024, 'x')).status,
                 431);
        const TReply huge = Send("POST /prihlaseni HTTP/1.1\r\nHost: localhost\r\nContent-Type: "
                                 "application/x-www-form-urlencoded\r\nContent-Length: 50000000\r\n"
                                 "\r\njmeno=jan");
        QCOMPARE(huge.status, 413);
        QVERIFY(!huge.body.contains("QHttp") && huge.body.contains("Požadavek je příliš velký"));
        QCOMPARE(Send("POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n")
                     .status,
                 400);
        QCOMPARE(Send("PUT /mesic HTTP/1.1\r\nHost: localhost\r\nContent-Length: 0\r\n\r\n").status,
                 400);
        const QByteArray cookie = LogIn("jan", "tajne");
        QCOMPARE(Post(u"/objednavka"_s, QByteArray(20 * 1024, 'x'), cookie).status, 413);
        QCOMPARE(
            Post(u"/objednavka"_s, "m=2026-13&den=1&chod=1&kusy=1&csrf=" + Csrf(cookie), cookie)
                .status,
            400);
        QCOMPARE(Get(u"/mesic?m=nesmysl"_s, cookie).status, 400);
        QCOMPARE(Get(u"/jinde"_s, cookie).status, 404);
        QCOMPARE(Get(u"/styl.css"_s).status, 200);
        // A line end in the address cannot forge a line of the log.
        QCOMPARE(Get(u"/jinde%0Aweb%20bezpe%C4%8Dnost"_s).status, 404);
        for (const QString &line : std::as_const(m_log))
            QVERIFY2(!line.contains(u'\n'), qPrintable(line));
        QVERIFY(!m_log.filter(u"/jinde\\u000aweb bezpečnost"_s).isEmpty());
    }

    // The second request of a connection is bounded as the first: a declared body of 2 GB gets
    // 413 as soon as its header is read, without a byte of the body sent, after the answer to
    // the first; then the connection closes.
    void secondRequestTooLarge()
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        QVERIFY(socket.waitForConnected(5000));
        socket.write("GET /styl.css HTTP/1.1\r\nHost: localhost\r\n\r\n"
                     "POST /prihlaseni HTTP/1.1\r\nHost: localhost\r\nContent-Type: "
                     "application/x-www-form-urlencoded\r\nContent-Length: 2147483648\r\n\r\n");
        const QByteArray data = UntilClosed(socket);
        QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
        QVERIFY2(data.startsWith("HTTP/1.1 200 OK\r\n"), data.left(200).constData());
        const qsizetype second = data.indexOf("HTTP/1.1 413 ");
        QVERIFY2(second > 0, data.right(300).constData());
        QVERIFY(data.mid(second).contains("Connection: close\r\n"));
    }

    // A chunked body is counted as it arrives: within the bound it is one form, and the chunk
    // that would pass the bound is refused before its data comes.
    void chunkedBodies()
    {
        const auto [loginCookie, loginToken] = LoginForm();
        const QByteArray form = "csrf=" + loginToken + "&jmeno=jan&heslo=tajne";
        TReply reply
            = Send("POST /prihlaseni HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked\r\n"
                   "Cookie: " + loginCookie + "\r\n"
                   "Content-Type: application/x-www-form-urlencoded\r\n\r\n"
                   "6;name=x\r\n"
                   + form.left(6) + "\r\n" + QByteArray::number(form.size() - 6, 16) + "\r\n"
                   + form.mid(6) + "\r\n0\r\nX-Trailer: 1\r\n\r\n");
        QCOMPARE(reply.status, 303);

        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        QVERIFY(socket.waitForConnected(5000));
        socket.write(
            "POST /objednavka HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\n\r\n2800\r\n"
            + QByteArray(10 * 1024, 'a') + "\r\n2000\r\n");
        const QByteArray data = UntilClosed(socket);
        QVERIFY2(data.startsWith("HTTP/1.1 413 "), data.left(200).constData());
    }

    // Many requests sent at once on one connection, more than the socket keeps: all answered in
    // their order as the server reads on.
    void manyRequestsOnOneConnection()
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        QVERIFY(socket.waitForConnected(5000));
        QByteArray requests;
        for (int i = 0; i < 1200; ++i)
            requests += "GET /styl.css?n=" + QByteArray::number(i)
                        + " HTTP/1.1\r\nHost: localhost\r\n\r\n";
        QVERIFY(requests.size() > 50 * 1024);
        socket.write(requests);
        QByteArray data;
        QTRY_VERIFY_WITH_TIMEOUT((data += socket.readAll()).count("HTTP/1.1 200 OK") == 1200,
                                 60000);
    }

    // A client that sends requests and never takes the answers: once the answers the server
    // holds for it reach their bound, the server reads no further request.
    void answersNotTakenStopTheReading()
    {
        TWebServer server(Context(), 2);
        const quint16 port = server.Listen(QHostAddress::LocalHost, 0);
        QTcpSocket socket;
        socket.setReadBufferSize(4096);
        socket.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(socket.waitForConnected(5000));
        QByteArray requests;
        for (int i = 0; i < 100000; ++i)
            requests += "GET /styl.css HTTP/1.1\r\n\r\n";
        for (int round = 0; round < 3; ++round) {
            socket.write(requests);
            QTest::qWait(1000);
            QVERIFY2(server.HeldAnswerBytes() < 1024 * 1024,
                     qPrintable(QString::number(server.HeldAnswerBytes())));
        }
        QVERIFY(socket.bytesToWrite() > 0);
        socket.abort();
    }

    // A connection that sends nothing, or a request too slowly, is closed after the idle time;
    // so is one idle after its answer.
    void idleConnectionsClose()
    {
        TWebServer server(Context(), 1);
        server.SetLimits({10, 1000});
        const quint16 port = server.Listen(QHostAddress::LocalHost, 0);
        QElapsedTimer timer;
        timer.start();
        QTcpSocket silent;
        silent.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(silent.waitForConnected(5000));
        UntilClosed(silent, 10000);
        QCOMPARE(silent.state(), QAbstractSocket::UnconnectedState);
        QVERIFY2(timer.elapsed() >= 900 && timer.elapsed() < 5000,
                 qPrintable(QString::number(timer.elapsed())));

        QTcpSocket slow;
        slow.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(slow.waitForConnected(5000));
        timer.restart();
        for (int i = 0; i < 40 && slow.state() == QAbstractSocket::ConnectedState; ++i) {
            slow.write("X");
            QTest::qWait(100);
        }
        QCOMPARE(slow.state(), QAbstractSocket::UnconnectedState);
        QVERIFY(timer.elapsed() < 3000);

        QTcpSocket answered;
        answered.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(answered.waitForConnected(5000));
        answered.write("GET /styl.css HTTP/1.1\r\nHost: localhost\r\n\r\n");
        const QByteArray data = UntilClosed(answered, 10000);
        QVERIFY(data.startsWith("HTTP/1.1 200 OK"));
        QCOMPARE(answered.state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(server.OpenConnections(), 0);
    }

    // At most the set number of connections are open; the next one waits until one closes.
    void connectionBound()
    {
        TWebServer server(Context(), 1);
        server.SetLimits({2, 30000});
        const quint16 port = server.Listen(QHostAddress::LocalHost, 0);
        QTcpSocket first, second, third;
        for (QTcpSocket *socket : {&first, &second}) {
            socket->connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(socket->waitForConnected(5000));
        }
        QTRY_COMPARE(server.OpenConnections(), 2);
        third.connectToHost(QHostAddress::LocalHost, port);
        third.write("GET /styl.css HTTP/1.1\r\nHost: localhost\r\n\r\n");
        QByteArray data;
        QTest::qWait(700);
        data += third.readAll();
        QCOMPARE(data, QByteArray());
        QCOMPARE(server.OpenConnections(), 2);
        first.disconnectFromHost();
        QTRY_VERIFY_WITH_TIMEOUT((data += third.readAll()).startsWith("HTTP/1.1 200 OK"), 10000);
        QCOMPARE(server.OpenConnections(), 2);
    }

private:
    TProgramDatabase m_db{u"web"_s};
    std::unique_ptr<TWebServer> m_server;
    quint16 m_port = 0;
    int m_source = 0;
    QDateTime m_now;
    QStringList m_log;
};

QTEST_MAIN(TstWeb)
#include "tst_web.moc"

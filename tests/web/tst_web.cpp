#include "TProgramDatabase.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "orders/TObjednavky.h"
#include "orders/TObjednavkyList.h"
#include "orders/TOrderDeadline.h"
#include "prices/TDotCeny.h"
#include "web/TWebServer.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QSqlQuery>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

// The ordering pages over real HTTP on a loopback port: log-in and its throttle, sessions, the
// token against cross-site requests, orders written through the grid's logic with the web source
// and split, the deadline, and requests that are malformed or too large.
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

    TReply Send(const QByteArray &raw)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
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

    TReply Post(const QString &path, const QByteArray &form, const QByteArray &cookie = {})
    {
        return Send("POST " + path.toUtf8() + " HTTP/1.1\r\nHost: localhost\r\n"
                    + (cookie.isEmpty() ? QByteArray() : "Cookie: " + cookie + "\r\n")
                    + "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                    + QByteArray::number(form.size()) + "\r\n\r\n" + form);
    }

    // The session cookie of a log-in, empty when it failed.
    QByteArray LogIn(const QByteArray &name, const QByteArray &password)
    {
        const TReply reply = Post(u"/prihlaseni"_s, "jmeno=" + name + "&heslo=" + password);
        const QByteArray cookie = reply.headers.value("set-cookie");
        return reply.status == 303 ? cookie.left(cookie.indexOf(';')) : QByteArray();
    }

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
        // Lunch, two subsidised a day at 30, then 60. Jan (login jan/tajne) and Eva (eva/heslo).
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
                "(1, 'Adam', 'Jan', 'jan', 'tajne', 1), (2, 'Bílá', 'Eva', 'eva', 'heslo', 1)"_s,
                u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, Kategorie_Id) VALUES "
                "(1, '2026-01-01', 1), (2, '2026-01-01', 1)"_s})
            >= 0);
        m_source = TWebApp::EnsureSource();
        QVERIFY(m_source > 0);
        QCOMPARE(TWebApp::EnsureSource(), m_source);

        TWebApp::TContext context;
        context.mainSetFile = m_db.MainSetFile();
        context.source = m_source;
        context.clock = [this] { return m_now; };
        context.log = [this](const QString &line) { m_log << line; };
        m_server = std::make_unique<TWebServer>(context);
        m_port = m_server->Listen(QHostAddress::LocalHost, 0);
        QVERIFY(m_port != 0);
    }

    void cleanupTestCase()
    {
        m_server.reset();
        TDbConnection::SetProgram(nullptr);
    }

    void init() { m_now = QDateTime(QDate(2026, 12, 7), QTime(13, 50)); }

    void logIn()
    {
        TReply reply = Post(u"/prihlaseni"_s, "jmeno=jan&heslo=spatne");
        QCOMPARE(reply.status, 401);
        QVERIFY(QString::fromUtf8(reply.body).contains(u"není správné"_s));
        QCOMPARE(reply.headers.value("content-security-policy"), QByteArray("default-src 'self'"));
        QCOMPARE(reply.headers.value("x-frame-options"), QByteArray("DENY"));

        reply = Post(u"/prihlaseni"_s, "jmeno=jan&heslo=tajne");
        QCOMPARE(reply.status, 303);
        const QByteArray cookie = reply.headers.value("set-cookie");
        QVERIFY2(cookie.contains("HttpOnly") && cookie.contains("SameSite=Strict"),
                 cookie.constData());
        QCOMPARE(cookie.left(cookie.indexOf(';')).size(), qsizetype(7 + 64));
        for (const QString &line : std::as_const(m_log))
            QVERIFY2(!line.contains(u"tajne"_s), qPrintable(line));

        // Without a session every page leads to the log-in.
        QCOMPARE(Get(u"/mesic"_s).status, 303);
        QCOMPARE(Get(u"/mesic"_s, "velimo=" + QByteArray(64, 'a')).headers.value("location"),
                 QByteArray("/prihlaseni"));
    }

    // Five failures for a name refuse it for 15 minutes, the right password too.
    void throttle()
    {
        for (int i = 0; i < 5; ++i)
            QCOMPARE(Post(u"/prihlaseni"_s, "jmeno=eva&heslo=x").status, 401);
        QCOMPARE(Post(u"/prihlaseni"_s, "jmeno=eva&heslo=heslo").status, 429);
        m_now = m_now.addSecs(16 * 60);
        QVERIFY(!LogIn("eva", "heslo").isEmpty());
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

    // Ordered and cancelled through the grid's logic: the web source, the split of the day's
    // allowance; a POST without the form's token, or past the deadline, writes nothing; the
    // boarder is the session's whatever the request says.
    void orders()
    {
        const QByteArray cookie = LogIn("jan", "tajne");
        const QByteArray csrf = Csrf(cookie);
        QCOMPARE(csrf.size(), 64);
        const QByteArray order = "m=2026-12&den=10&chod=1&kusy=3&stravnik=2";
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
        QCOMPARE(
            Post(u"/objednavka"_s, "m=2026-12&den=12&chod=1&kusy=3&csrf=" + csrf, cookie).status,
            303);
        // The desk saves what it typed over the month it loaded before the web's change.
        QCOMPARE(desk.Save(typed, TObjednavky::Ordered, nullptr), 0);
        QTRY_COMPARE(Orders(1), u"11:2=2+0@%1,12:3=2+1@%1"_s.arg(m_source));
        TDotCeny fresh(m_db.MainSetFile());
        QVERIFY(fresh.Prepare(1, QDate(2026, 12, 1), QDate(2026, 12, 31)));
        QCOMPARE(fresh.LastStats().changed, 0);
        QVERIFY(ExecSQL(u"DELETE FROM tobjednavky"_s) >= 0);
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

    // Over TLS the pages answer as over plain HTTP and the session cookie goes back only over
    // TLS.
    void tls()
    {
        QTemporaryDir dir;
        const QString cert = dir.filePath(u"cert.pem"_s), key = dir.filePath(u"key.pem"_s);
        QProcess openssl;
        openssl.start(u"openssl"_s,
                      {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-days"_s,
                       u"1"_s, u"-subj"_s, u"/CN=localhost"_s, u"-keyout"_s, key, u"-out"_s, cert});
        QVERIFY(openssl.waitForFinished(60000) && openssl.exitCode() == 0);
        QFile certFile(cert), keyFile(key);
        QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
        TWebApp::TContext context;
        context.mainSetFile = m_db.MainSetFile();
        context.source = m_source;
        context.secure = true;
        TWebServer server(context, 2);
        server.UseTls(QSslCertificate(&certFile, QSsl::Pem),
                      QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem));
        const quint16 port = server.Listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);

        QSslSocket socket;
        socket.setPeerVerifyMode(QSslSocket::VerifyNone);
        socket.connectToHostEncrypted(u"localhost"_s, port);
        QTRY_VERIFY_WITH_TIMEOUT(socket.isEncrypted(), 15000);
        const QByteArray form = "jmeno=jan&heslo=tajne";
        socket.write("POST /prihlaseni HTTP/1.1\r\nHost: localhost\r\nContent-Type: "
                     "application/x-www-form-urlencoded\r\nContent-Length: "
                     + QByteArray::number(form.size()) + "\r\n\r\n" + form);
        QByteArray data;
        QTRY_VERIFY_WITH_TIMEOUT((data += socket.readAll()).contains("\r\n\r\n"), 15000);
        QVERIFY2(data.startsWith("HTTP/1.1 303"), data.constData());
        const qsizetype cookie = data.indexOf("Set-Cookie: ");
        QVERIFY(cookie >= 0);
        QVERIFY(data.mid(cookie, data.indexOf("\r\n", cookie) - cookie).contains("; Secure"));

        // What is no HTTP is refused over TLS too.
        QSslSocket garbage;
        garbage.setPeerVerifyMode(QSslSocket::VerifyNone);
        garbage.connectToHostEncrypted(u"localhost"_s, port);
        QTRY_VERIFY_WITH_TIMEOUT(garbage.isEncrypted(), 15000);
        garbage.write("NONSENSE\r\n\r\n");
        QByteArray refused;
        QTRY_VERIFY_WITH_TIMEOUT((refused += garbage.readAll()).contains("\r\n\r\n"), 15000);
        QVERIFY2(refused.startsWith("HTTP/1.1 400"), refused.constData());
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
        // What is not HTTP at all, and a body declared past the bound, are refused before they
        // are read; a method the pages do not take is refused.
        QCOMPARE(Send("NONSENSE\r\n\r\n").status, 400);
        QCOMPARE(Send(QByteArray(9000, 'x')).status, 400);
        const TReply huge = Send("POST /prihlaseni HTTP/1.1\r\nHost: localhost\r\nContent-Type: "
                                 "application/x-www-form-urlencoded\r\nContent-Length: 50000000\r\n"
                                 "\r\njmeno=jan");
        QCOMPARE(huge.status, 400);
        QVERIFY(!huge.body.contains("QHttp") && huge.body.contains("Chybný požadavek"));
        QCOMPARE(Send("PUT /mesic HTTP/1.1\r\nHost: localhost\r\nContent-Length: 0\r\n\r\n").status,
                 400);
        const QByteArray cookie = LogIn("jan", "tajne");
        QCOMPARE(Post(u"/objednavka"_s, QByteArray(20 * 1024, 'x'), cookie).status, 400);
        QCOMPARE(
            Post(u"/objednavka"_s, "m=2026-13&den=1&chod=1&kusy=1&csrf=" + Csrf(cookie), cookie)
                .status,
            400);
        QCOMPARE(Get(u"/mesic?m=nesmysl"_s, cookie).status, 400);
        QCOMPARE(Get(u"/jinde"_s, cookie).status, 404);
        QCOMPARE(Get(u"/styl.css"_s).status, 200);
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

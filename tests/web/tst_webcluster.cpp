/*
 * Checks that two web processes of one canteen, both behind HAProxy, share their sessions and keep
 * serving through a failover. Requests are raw HTTP/1.1 on a fresh socket each, built by Get, Post
 * and LoginPost and read by Send, so worker threads can use them without an event loop. StartWeb
 * launches a process and reads its port from stdout. Configuration turns the shipped HAProxy
 * example into one on loopback ports. The single test slot first logs in at one process and goes
 * on at the other directly. It then runs kBoarders client threads through the balancer, kills the
 * first process partway, and compares every boarder's stored orders with the last values set.
 */
#include "THaproxyExample.h"
#include "TProgramDatabase.h"
#include "TestPaths.h"
#include "base/TWebCredentials.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"

#include <QAtomicInteger>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;

// Two `velimo web` processes of one canteen behind HAProxy, configured by the shipped example,
// all on loopback: a boarder logs in at one process and goes on at the other; then boarders
// order through the balancer while one process is killed mid-run, and every one of them goes on
// with his session, his orders all saved as last set. The process left stops on SIGTERM.
class TstWebCluster : public QObject
{
    Q_OBJECT

private:
    // Eight client threads of twelve rounds, two requests each, make 192 requests in total.
    static constexpr int kBoarders = 8;
    static constexpr int kRounds = 12;

    // A reply with status 0 and empty fields means no complete answer arrived.
    struct TReply
    {
        int status = 0;
        QByteArray location;
        QByteArray cookie;
        QByteArray body;
    };

    // One request on its own connection, read to its Content-Length; callable on any thread.
    static TReply Send(quint16 port, const QByteArray &raw)
    {
        // A failed connect within 10 s returns the empty reply.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(10000))
            return {};
        socket.write(raw);
        QByteArray data;
        TReply reply;
        // The buffer is re-parsed from the start after every read until the headers and a body of
        // Content-Length bytes have arrived. A silence of 30 s, or a close before that point,
        // gives the empty reply.
        while (socket.waitForReadyRead(30000)) {
            data += socket.readAll();
            const qsizetype end = data.indexOf("\r\n\r\n");
            if (end < 0)
                continue;
            qsizetype length = 0;
            const QList<QByteArray> lines = data.left(end).split('\n');
            // The status is the second word of the first line, e.g. 303 from "HTTP/1.1 303 See
            // Other".
            reply.status = lines.value(0).split(' ').value(1).toInt();
            for (const QByteArray &line : lines) {
                const QByteArray lower = line.toLower();
                // Header names are matched case-insensitively. Only the last Set-Cookie is kept,
                // cut to its name=value before the first ';'.
                if (lower.startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
                else if (lower.startsWith("location:"))
                    reply.location = line.mid(9).trimmed();
                else if (lower.startsWith("set-cookie:"))
                    reply.cookie = line.mid(11).trimmed().split(';').value(0);
            }
            // With no Content-Length header, length stays 0. For example, headers ending at offset
            // 100 with a length of 20 need 124 bytes in the buffer.
            if (data.size() >= end + 4 + length) {
                reply.body = data.mid(end + 4, length);
                return reply;
            }
        }
        return {};
    }

    static QByteArray Get(const QByteArray &path, const QByteArray &cookie)
    {
        // Connection: close makes every request stand alone, matching Send's one socket per
        // request.
        return "GET " + path + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\nCookie: "
               + cookie + "\r\n\r\n";
    }

    // The log-in as a browser sends it after showing the form: the form's token and its cookie
    // (nothing kept on the server, so any process of the canteen takes it).
    static QByteArray LoginPost(quint16 port, const QByteArray &form)
    {
        // The form page's body holds the token: it is the 64 characters after the 19-character
        // marker. The cookie set with that page must be sent back with the login post. The
        // returned bytes are a request only; the caller sends them.
        const TReply page = Send(port, Get("/prihlaseni", {}));
        const qsizetype at = page.body.indexOf("name=\"csrf\" value=\"");
        return Post("/prihlaseni", "csrf=" + page.body.mid(at + 19, 64) + '&' + form, page.cookie);
    }

    static QByteArray Post(const QByteArray &path, const QByteArray &form,
                           const QByteArray &cookie = {})
    {
        return "POST " + path + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\nCookie: "
               + cookie + "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
               + "Content-Length: " + QByteArray::number(form.size()) + "\r\n\r\n" + form;
    }

    static QByteArray CsrfOf(const QByteArray &page)
    {
        const qsizetype at = page.indexOf("name=\"csrf\" value=\"");
        // Returns an empty token when the page has no csrf field.
        return at < 0 ? QByteArray() : page.mid(at + 19, 64);
    }

    // A web process on a port of its own; its port, 0 when it did not start.
    quint16 StartWeb(QProcess &web)
    {
        // Its log of every request goes to a file: unread, it would fill the pipe.
        web.setStandardErrorFile(m_dir.filePath(u"web-%1.log"_s).arg(++m_webs));
        web.start(TestPath(VELIMO_TOOL),
                  {u"--dsn"_s, m_db.ConnectionString(), u"web"_s, u"--port"_s, u"0"_s,
                   u"--workers"_s, u"2"_s, u"--trusted-proxy"_s, u"127.0.0.1"_s});
        QByteArray out;
        QElapsedTimer timer;
        timer.start();
        // Reads stdout until the announced address ending in "/" and a newline appears, the
        // process exits, or 60 s pass.
        while (!out.contains("/\n") && web.state() != QProcess::NotRunning
               && timer.elapsed() < 60000) {
            web.waitForReadyRead(200);
            out += web.readAllStandardOutput();
        }
        const QRegularExpressionMatch address
            = QRegularExpression(u"http://127.0.0.1:(\\d+)/"_s).match(QString::fromUtf8(out));
        if (!address.hasMatch())
            qWarning("%s", out.constData());
        // The port is taken from the announced URL; when no URL appears, the output read so far is
        // logged and 0 is returned.
        return address.hasMatch() ? quint16(address.captured(1).toUInt()) : 0;
    }

    // The shipped example on loopback ports, in the foreground.
    static QByteArray Configuration(quint16 front, quint16 first, quint16 second)
    {
        // Returns an empty configuration when the example cannot be read; the slot then fails at
        // its isEmpty check.
        QFile file(TestPath(HAPROXY_EXAMPLE));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return THaproxyExample::OnLoopback(file.readAll(), front, {first, second});
    }

    static quint16 FreePort()
    {
        // The probe's port is released when probe is destroyed on return; 0 means listening
        // failed.
        QTcpServer probe;
        return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
    }

    // Returns the boarder's orders as day:pieces sorted by date, e.g. "3:3,4:1", or an empty
    // string when there are none.
    QString Orders(int boarder)
    {
        return TSQLFuncions().FirstText(FormatSql(
            u"SELECT IFNULL(GROUP_CONCAT(CONCAT(DAY(Datum), ':', Kusu) ORDER BY Datum), '') "
            "FROM tobjednavky WHERE Stravnik_Id = %0:d"_s,
            {boarder}));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        QStringList statements{
            u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu, TypChodu) VALUES "
            "(1, 'Oběd', 'Oběd', 1, 1)"_s,
            u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt, PocetDot, DM) VALUES (1, "
            "'Žáci', 5, 0)"_s,
            u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, DotChod, PocetKusuDo, "
            "Cena1VcetneDPH, Cena2VcetneDPH) VALUES (1, 1, '2020-01-01', 1, 5, 30, 60)"_s};
        // One hash serves all boarders: logins s1 to s8 share the password "heslo-rodice".
        const QString hash = TWebCredentials::Hash(u"heslo-rodice"_s);
        for (int i = 1; i <= kBoarders; ++i) {
            statements << FormatSql(
                u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno, "
                "StravnikLoginName, StravnikPassword, defaultVydejna) VALUES (%0:d, 'Žák', "
                "'Dítě%0:d', 's%0:d', '%1:s', 1)"_s,
                {i, hash})
                       << FormatSql(u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, "
                                    "Kategorie_Id) VALUES (%0:d, '2020-01-01', 1)"_s,
                                    {i});
        }
        QVERIFY(ExecMulti(statements) >= 0);
        // The temporary directory holds the web logs and haproxy.cfg for the rest of the run.
        QVERIFY(m_dir.isValid());
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void twoProcessesBehindTheBalancer()
    {
        QProcess first, second, haproxy;
        // The guard kills any process still running on every way out of the slot, including a
        // failed QVERIFY returning early.
        const auto stop = qScopeGuard([&] {
            for (QProcess *process : {&first, &second, &haproxy}) {
                if (process->state() != QProcess::NotRunning) {
                    process->kill();
                    process->waitForFinished(10000);
                }
            }
        });
        const quint16 portA = StartWeb(first);
        const quint16 portB = StartWeb(second);
        QVERIFY(portA != 0 && portB != 0);

        // Next month's days are the ones the test orders; the day buttons are read from that
        // month's page.
        const QDate next = QDate::currentDate().addMonths(1);
        const QByteArray month = "/mesic?m=" + next.toString(u"yyyy-MM"_s).toLatin1();

        // Logged in at one, on at the other.
        TReply reply = Send(portA, LoginPost(portA, "jmeno=s1&heslo=heslo-rodice"));
        // A login answers with a 303 redirect and the session cookie, and that cookie is all the
        // other process gets.
        QCOMPARE(reply.status, 303);
        const QByteArray cookie = reply.cookie;
        // The same cookie is accepted at process B, so the session does not belong to the process
        // that created it.
        reply = Send(portB, Get(month, cookie));
        QCOMPARE(reply.status, 200);
        QVERIFY(QString::fromUtf8(reply.body).contains(u"Dítě1 Žák"_s));
        // The days the page lets change (not a weekend, a holiday or past the deadline).
        QList<int> days;
        // Each course-1 button starts with its day; the distinct days are collected in page order.
        const QRegularExpression button(u"name=\"z\" value=\"(\\d+):1:"_s);
        for (const QRegularExpressionMatch &match :
             button.globalMatch(QString::fromUtf8(reply.body))) {
            if (const int day = match.captured(1).toInt(); !days.contains(day))
                days.append(day);
        }
        // Five days are needed: the threads use days 0 to 3, and boarder 1's direct order uses the
        // last day, apart from those four.
        QVERIFY(days.size() >= 5);
        // Posted to B with the token from B's page; the answer must be a 303.
        reply = Send(portB, Post("/objednavka",
                                 "m=" + next.toString(u"yyyy-MM"_s).toLatin1()
                                     + "&den=" + QByteArray::number(days.last())
                                     + "&chod=1&kusy=1&csrf=" + CsrfOf(reply.body),
                                 cookie));
        QCOMPARE(reply.status, 303);
        QCOMPARE(Orders(1), u"%1:1"_s.arg(days.last()));
        // The notice of the order saved through B appears on A's page for the same cookie.
        QVERIFY(QString::fromUtf8(Send(portA, Get(month, cookie)).body).contains(u"Uloženo"_s));

        // The balancer on the shipped example.
        const quint16 front = FreePort();
        const QByteArray configuration = Configuration(front, portA, portB);
        QVERIFY(!configuration.isEmpty());
        QFile file(m_dir.filePath(u"haproxy.cfg"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(configuration);
        file.close();
        haproxy.setProcessChannelMode(QProcess::MergedChannels);
        // -db keeps HAProxy in the foreground, so QProcess can kill it; -f names the configuration
        // written above.
        haproxy.start(u"haproxy"_s, {u"-db"_s, u"-f"_s, file.fileName()});
        QVERIFY2(haproxy.waitForStarted(10000), "haproxy (scripts/setup installs it)");
        // Retries until the health path answers 200 through the front port, or 20 s pass;
        // HAProxy's output goes into the failure message.
        QTRY_VERIFY2_WITH_TIMEOUT(Send(front, Get("/zdravi", {})).status == 200,
                                  haproxy.readAll().constData(), 20000);

        // Boarders order through the balancer; a third of the way the first process is killed.
        QAtomicInteger<int> done = 0;
        // The mutex guards failures, which all client threads append to.
        QMutex mutex;
        QStringList failures;
        QList<QThread *> clients;
        for (int b = 1; b <= kBoarders; ++b) {
            // Each thread logs in through the balancer, then in round r sets day r%4 to 1+r%3
            // pieces. potvrzeno=1 lets a piece count of 2 or more go through without the
            // confirmation page. done counts every request sent, successful or not. A failure
            // records a message and ends that thread early, so the total check below catches it
            // too.
            clients << QThread::create([&, b] {
                const auto fail = [&](const QString &what) {
                    const QMutexLocker lock(&mutex);
                    failures << u"strávník %1: %2"_s.arg(b).arg(what);
                };
                const QByteArray id = QByteArray::number(b);
                TReply login
                    = Send(front, LoginPost(front, "jmeno=s" + id + "&heslo=heslo-rodice"));
                if (login.status != 303 || login.cookie.isEmpty())
                    return fail(u"přihlášení %1"_s.arg(login.status));
                for (int round = 0; round < kRounds; ++round) {
                    const TReply page = Send(front, Get(month, login.cookie));
                    // Every page must still name this boarder: a lost session would redirect
                    // elsewhere instead.
                    ++done;
                    if (page.status != 200 || !page.body.contains("Dítě" + id))
                        return fail(u"kolo %1, stránka %2 %3"_s.arg(round)
                                        .arg(page.status)
                                        .arg(QString::fromLatin1(page.location)));
                    const TReply order
                        = Send(front, Post("/objednavka",
                                           "m=" + next.toString(u"yyyy-MM"_s).toLatin1()
                                               + "&den=" + QByteArray::number(days.at(round % 4))
                                               + "&chod=1&kusy=" + QByteArray::number(1 + round % 3)
                                               + "&potvrzeno=1&csrf=" + CsrfOf(page.body),
                                           login.cookie));
                    ++done;
                    // A saved order answers with a 303 back to the month page.
                    if (order.status != 303 || !order.location.startsWith("/mesic"))
                        return fail(u"kolo %1, objednávka %2 %3"_s.arg(round)
                                        .arg(order.status)
                                        .arg(QString::fromLatin1(order.location)));
                }
            });
            clients.last()->start();
        }
        // Two thirds of one request count: 8 × 12 × 2 / 3 = 64 requests, a third of the 192. After
        // that the first process is killed while the threads keep going.
        QTRY_VERIFY_WITH_TIMEOUT(done.loadRelaxed() >= kBoarders * kRounds * 2 / 3, 120000);
        first.kill();
        QVERIFY(first.waitForFinished(10000));
        for (QThread *client : std::as_const(clients))
            QVERIFY(client->wait(180000));
        qDeleteAll(clients);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        // All 192 requests were sent, so no thread stopped early.
        QCOMPARE(done.loadRelaxed(), kBoarders * kRounds * 2);
        // Rounds 8 to 11 set the last pieces of the four days: 3, 1, 2, 3.
        for (int b = 2; b <= kBoarders; ++b)
            QCOMPARE(Orders(b), u"%1:3,%2:1,%3:2,%4:3"_s.arg(days.at(0))
                                    .arg(days.at(1))
                                    .arg(days.at(2))
                                    .arg(days.at(3)));
        // The balancer still answers the health path with only the second process left.
        QCOMPARE(Send(front, Get("/zdravi", {})).status, 200);

        // SIGTERM must end the remaining process normally with exit code 0 within 30 s.
        second.terminate();
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
    }

private:
    // The test database's name, "webcluster"; both web processes reach it through
    // ConnectionString.
    TProgramDatabase m_db{u"webcluster"_s};
    QTemporaryDir m_dir;
    // m_webs counts the StartWeb calls and numbers the log files.
    int m_webs = 0;
};

QTEST_GUILESS_MAIN(TstWebCluster)
#include "tst_webcluster.moc"

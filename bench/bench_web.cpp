// Ordering over the internet under load: 200 boarders log in and each changes 10 orders of next
// month against one web server, from 20 client threads. Printed: requests per second, the median
// and 99th-percentile latency of an order change under that load, and the ratio of an order
// change's median with one client at a time (what the web adds to the save) to the desk's own
// save path (the order grid's logic) called directly for one order. The server answers one
// request at a time on one connection, so under load the latency is mostly the queue.
//
// Then the scale-out: `velimo web` processes of their own on the same database (sessions and the
// throttle in its tables), 200 client threads at once, each a boarder who logs in, opens the
// month and changes 10 orders, the clients spread over the processes in turn as a balancer
// spreads them. Printed: requests per second and the 99th percentile of all requests with one
// process and with two, and a line beginning "ratio": two processes' throughput against one's,
// the bound measured in the same run. On a machine of two cores that also runs the database
// and the clients, a second process has no core of its own: expect about 1.
//
// With --rush only the deadline rush instead (bench_web_rush.h).
#include "TBenchDatabase.h"
#include "TCanteenGenerator.h"
#include "bench_web_http.h"
#include "bench_web_rush.h"
#include "data/SqlRoutines.h"
#include "orders/TObjednavky.h"
#include "orders/TObjednavkyList.h"
#include "schema/TVersionSteps.h"
#include "web/TWebServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QTextStream>
#include <QThread>

#include <algorithm>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QStringList args = QCoreApplication::arguments();
    const bool rush = args.removeAll(u"--rush"_s) > 0;
    double rushSeconds = 300;
    if (const qsizetype at = args.indexOf(u"--rush-seconds"_s); at > 0) {
        bool ok = false;
        rushSeconds = args.value(at + 1).toDouble(&ok);
        if (!ok || rushSeconds <= 0 || rushSeconds > 300) {
            out << "--rush-seconds takes a number of seconds up to 300\n";
            return 2;
        }
        args.remove(at, 2);
    }
    if (args.size() < 2) {
        out << "usage: bench_web DSN [BOARDERS]\n"
               "       bench_web DSN --rush [--rush-seconds N]\n";
        return 2;
    }
    if (rush)
        return RunRushBench(args.at(1), rushSeconds, out) ? 0 : 1;
    const int boarders = args.size() > 2 ? args.at(2).toInt() : 200;
    constexpr int kOrders = 10;
    constexpr int kClients = 20;
    constexpr int kScaleClients = 200;
    TBenchDatabase database(u"velimo_bench_web"_s);
    if (!database.Open(args.at(1), out))
        return 1;
    const QDate today = QDate::currentDate();
    const QDate month = QDate(today.year(), today.month(), 1).addMonths(1);
    if (!database.Reused() && !TCanteenGenerator::Fill({boarders, month.addMonths(-1), 2, true})) {
        out << "the canteen could not be generated\n";
        return 1;
    }
    // Plain passwords, hashed as an upgrade hashes those of an older program.
    ExecSQL(u"UPDATE tstravnicistat SET StravnikLoginName = CONCAT('s', Stravnik_Id), "
            "StravnikPassword = CONCAT('h', Stravnik_Id)"_s);
    TVersionSteps(database.MainSetFile(), QString()).HashPlainWebPasswords();
    ExecSQLFmt(u"DELETE FROM tobjednavky WHERE Datum >= '%0:s'"_s, {month});

    TWebApp::TContext context;
    context.mainSetFile = database.MainSetFile();
    context.source = TWebApp::EnsureSource();
    TWebServer server(context);
    const quint16 port = server.Listen(QHostAddress::LocalHost, 0);

    // The desk's own path for one order, measured first on the same canteen.
    QList<double> direct;
    for (int i = 0; i < 30; ++i) {
        TObjednavky orders(context.mainSetFile);
        QElapsedTimer timer;
        timer.start();
        orders.Load(1 + i % boarders, 1, month, false);
        if (orders.Columns().isEmpty())
            continue;
        TObjednavkyList changes;
        changes.Resize(int(orders.Columns().size()));
        changes.Record(0, 1 + i % 28, u"1"_s);
        orders.Save(changes, TObjednavky::Ordered, nullptr);
        direct << double(timer.nsecsElapsed()) / 1e6;
    }
    ExecSQLFmt(u"DELETE FROM tobjednavky WHERE Datum >= '%0:s'"_s, {month});

    QMutex mutex;
    QList<double> changes;
    int requests = 0;
    int failures = 0;
    const auto run = [&](int clientCount, int boarderCount) {
        QList<QThread *> clients;
        for (int c = 0; c < clientCount; ++c) {
            clients << QThread::create([&, c] {
                for (int b = c + 1; b <= boarderCount; b += clientCount) {
                    const QByteArray id = QByteArray::number(b);
                    TReply login = Send(port, LoginPost(port, "jmeno=s" + id + "&heslo=h" + id));
                    const TReply page
                        = Send(port, "GET /mesic?m=" + month.toString(u"yyyy-MM"_s).toLatin1()
                                         + " HTTP/1.1\r\nHost: localhost\r\nCookie: " + login.cookie
                                         + "\r\n\r\n");
                    const qsizetype at = page.body.indexOf("name=\"csrf\" value=\"");
                    const QByteArray chod = CourseOf(page.body);
                    const QByteArray csrf = page.body.mid(at + 19, 64);
                    QList<double> mine;
                    int bad
                        = login.status == 303 && page.status == 200 && at >= 0 && !chod.isEmpty()
                              ? 0
                              : 1;
                    for (int o = 0; o < kOrders && bad == 0; ++o) {
                        QElapsedTimer timer;
                        timer.start();
                        const TReply reply
                            = Send(port, Post("/objednavka",
                                              "m=" + month.toString(u"yyyy-MM"_s).toLatin1()
                                                  + "&den=" + QByteArray::number(2 + o)
                                                  + "&chod=" + chod + "&kusy=1&csrf=" + csrf,
                                              login.cookie));
                        mine << double(timer.nsecsElapsed()) / 1e6;
                        if (reply.status != 303)
                            ++bad;
                    }
                    QMutexLocker lock(&mutex);
                    changes += mine;
                    requests += 2 + int(mine.size());
                    failures += bad;
                }
            });
            clients.last()->start();
        }
        // The server answers on this thread.
        while (std::any_of(clients.cbegin(), clients.cend(),
                           [](QThread *t) { return t->isRunning(); }))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        qDeleteAll(clients);
    };

    // One client at a time: what the web adds to a save.
    run(1, qMin(20, boarders));
    const double alone = Percentile(changes, 0.5);
    ExecSQLFmt(u"DELETE FROM tobjednavky WHERE Datum >= '%0:s'"_s, {month});
    changes.clear();
    requests = 0;
    QElapsedTimer wall;
    wall.start();
    run(kClients, boarders);
    const double seconds = double(wall.elapsed()) / 1000.0;

    const double median = Percentile(changes, 0.5);
    const double bound = Percentile(direct, 0.5);
    out << "boarders:          " << boarders << ", " << kOrders << " order changes each, "
        << kClients << " client threads\n"
        << "requests:          " << requests << " in " << QString::number(seconds, 'f', 1) << " s, "
        << QString::number(double(requests) / seconds, 'f', 1) << " per second; failures "
        << failures << '\n'
        << "order change:      under load median " << QString::number(median, 'f', 1)
        << " ms, 99th percentile " << QString::number(Percentile(changes, 0.99), 'f', 1)
        << " ms; one client at a time median " << QString::number(alone, 'f', 1) << " ms\n"
        << "bound:             the desk's save of one order, median "
        << QString::number(bound, 'f', 1) << " ms\n"
        << "ratio " << QString::number(bound > 0 ? alone / bound : 0.0, 'f', 2)
        << " (one client's order change to the desk's save; target at most 3.0); under load "
        << QString::number(bound > 0 ? median / bound : 0.0, 'f', 2) << "\n";
    out.flush();

    // Processes of their own, 200 clients spread over them.
    struct TFigures
    {
        double perSecond = 0;
        double p99 = 0;
        int failed = 0;
    };
    const QString source = args.at(1) + u";DATABASE="_s + u"velimo_bench_web"_s;
    const auto scaleOut = [&](int processes) {
        QList<QProcess *> webs;
        QList<quint16> ports;
        for (int i = 0; i < processes; ++i) {
            webs << new QProcess;
            ports << StartWeb(*webs.last(), source);
        }
        TFigures figures;
        if (ports.contains(0)) {
            out << "velimo web did not start\n";
            figures.failed = 1;
        } else {
            ExecSQLFmt(u"DELETE FROM tobjednavky WHERE Datum >= '%0:s'"_s, {month});
            ExecSQL(u"DELETE FROM websezeni"_s);
            QList<double> all;
            int bad = 0;
            QList<QThread *> clients;
            QElapsedTimer timer;
            timer.start();
            for (int c = 0; c < kScaleClients; ++c) {
                clients << QThread::create([&, c] {
                    const quint16 at = ports.at(c % ports.size());
                    const QByteArray id = QByteArray::number(1 + c % boarders);
                    QList<double> mine;
                    int wrong = 0;
                    const auto timed = [&](const QByteArray &raw) {
                        QElapsedTimer one;
                        one.start();
                        TReply reply = Send(at, raw);
                        mine << double(one.nsecsElapsed()) / 1e6;
                        return reply;
                    };
                    const TReply login = timed(LoginPost(at, "jmeno=s" + id + "&heslo=h" + id));
                    const TReply page = timed(
                        "GET /mesic?m=" + month.toString(u"yyyy-MM"_s).toLatin1()
                        + " HTTP/1.1\r\nHost: localhost\r\nCookie: " + login.cookie + "\r\n\r\n");
                    const qsizetype csrfAt = page.body.indexOf("name=\"csrf\" value=\"");
                    const QByteArray chod = CourseOf(page.body);
                    wrong += login.status == 303 && page.status == 200 && csrfAt >= 0
                                     && !chod.isEmpty()
                                 ? 0
                                 : 1;
                    const QByteArray csrf = page.body.mid(csrfAt + 19, 64);
                    for (int o = 0; o < kOrders && wrong == 0; ++o) {
                        const TReply reply
                            = timed(Post("/objednavka",
                                         "m=" + month.toString(u"yyyy-MM"_s).toLatin1()
                                             + "&den=" + QByteArray::number(2 + o) + "&chod=" + chod
                                             + "&kusy=1&csrf=" + csrf,
                                         login.cookie));
                        if (reply.status != 303)
                            ++wrong;
                    }
                    QMutexLocker lock(&mutex);
                    all += mine;
                    bad += wrong;
                });
                clients.last()->start();
            }
            for (QThread *client : std::as_const(clients))
                client->wait();
            qDeleteAll(clients);
            figures.perSecond
                = double(all.size()) * 1000.0 / double(qMax<qint64>(1, timer.elapsed()));
            figures.p99 = Percentile(all, 0.99);
            figures.failed = bad;
        }
        for (QProcess *web : std::as_const(webs)) {
            web->terminate();
            if (!web->waitForFinished(30000))
                web->kill();
            delete web;
        }
        return figures;
    };
    // Once untimed: the processes' first connections and the server's caches warm.
    scaleOut(1);
    const TFigures one = scaleOut(1);
    const TFigures two = scaleOut(2);
    out << "scale-out:         " << kScaleClients
        << " clients at once, each a log-in, the month and " << kOrders << " order changes\n"
        << "one process:       " << QString::number(one.perSecond, 'f', 1)
        << " requests per second, 99th percentile " << QString::number(one.p99, 'f', 1)
        << " ms; failures " << one.failed << '\n'
        << "two processes:     " << QString::number(two.perSecond, 'f', 1)
        << " requests per second, 99th percentile " << QString::number(two.p99, 'f', 1)
        << " ms; failures " << two.failed << '\n'
        << "ratio "
        << QString::number(one.perSecond > 0 ? two.perSecond / one.perSecond : 0.0, 'f', 2)
        << " (two processes' throughput to one's, the bound; 99th percentile "
        << QString::number(one.p99 > 0 ? two.p99 / one.p99 : 0.0, 'f', 2)
        << " of one's; on two cores shared with the database and the clients expect about 1)\n";
    return failures == 0 && one.failed == 0 && two.failed == 0 ? 0 : 1;
}

// Ordering over the internet under load: 200 boarders log in and each changes 10 orders of next
// month against one web server, from 20 client threads. Printed: requests per second, the median
// and 99th-percentile latency of an order change under that load, and the ratio of an order
// change's median with one client at a time (what the web adds to the save) to the desk's own
// save path (the order grid's logic) called directly for one order. The server answers one
// request at a time on one connection, so under load the latency is mostly the queue.
#include "TBenchDatabase.h"
#include "TCanteenGenerator.h"
#include "data/SqlRoutines.h"
#include "orders/TObjednavky.h"
#include "orders/TObjednavkyList.h"
#include "schema/TVersionSteps.h"
#include "web/TWebServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMutex>
#include <QTcpSocket>
#include <QTextStream>
#include <QThread>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct TReply
{
    int status = 0;
    QByteArray cookie;
    QByteArray body;
};

// One request on a fresh connection, read to its Content-Length.
TReply Send(quint16 port, const QByteArray &raw)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(10000))
        return {};
    socket.write(raw);
    QByteArray data;
    TReply reply;
    while (socket.waitForReadyRead(30000)) {
        data += socket.readAll();
        const qsizetype end = data.indexOf("\r\n\r\n");
        if (end < 0)
            continue;
        const QList<QByteArray> lines = data.left(end).split('\n');
        qsizetype length = 0;
        reply.status = lines.value(0).split(' ').value(1).toInt();
        for (const QByteArray &line : lines) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
            if (line.toLower().startsWith("set-cookie:")) {
                const QByteArray value = line.mid(11).trimmed();
                reply.cookie = value.left(value.indexOf(';'));
            }
        }
        if (data.size() >= end + 4 + length) {
            reply.body = data.mid(end + 4, length);
            return reply;
        }
    }
    return reply;
}

QByteArray Post(const QByteArray &path, const QByteArray &form, const QByteArray &cookie)
{
    return "POST " + path + " HTTP/1.1\r\nHost: localhost\r\nCookie: " + cookie
           + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: "
           + QByteArray::number(form.size()) + "\r\n\r\n" + form;
}

double Percentile(QList<double> values, double share)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(qMin(values.size() - 1, qsizetype(share * double(values.size()))));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        out << "usage: bench_web DSN [BOARDERS]\n";
        return 2;
    }
    const int boarders = args.size() > 2 ? args.at(2).toInt() : 200;
    constexpr int kOrders = 10;
    constexpr int kClients = 20;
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
                    TReply login
                        = Send(port, Post("/prihlaseni", "jmeno=s" + id + "&heslo=h" + id, {}));
                    const TReply page
                        = Send(port, "GET /mesic?m=" + month.toString(u"yyyy-MM"_s).toLatin1()
                                         + " HTTP/1.1\r\nHost: localhost\r\nCookie: " + login.cookie
                                         + "\r\n\r\n");
                    const qsizetype at = page.body.indexOf("name=\"csrf\" value=\"");
                    const qsizetype course = page.body.indexOf("name=\"chod\" value=\"");
                    const QByteArray csrf = page.body.mid(at + 19, 64);
                    const QByteArray chod = page.body.mid(
                        course + 19, page.body.indexOf('"', course + 19) - course - 19);
                    QList<double> mine;
                    int bad = login.status == 303 && page.status == 200 && at >= 0 && course >= 0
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
    return failures == 0 ? 0 : 1;
}

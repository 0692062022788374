#include "bench_web_rush.h"

#include "TBenchDatabase.h"
#include "TCanteenGenerator.h"
#include "THaproxyExample.h"
#include "base/TWebCredentials.h"
#include "bench_web_http.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TSQLFuncions.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QMutex>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBoarders = 2000;
constexpr double kSpanSeconds = 300;
constexpr int kOrders = 10;
constexpr int kProcesses = 2;
// Client threads at most: a boarder who arrives while all are busy starts late, and the lag is
// printed, so a server that falls behind cannot hide in the clients' queue.
constexpr int kClientThreads = 200;
constexpr quint32 kSeed = 20260131;
// One request's wait; HAProxy's own server time-out (60 s) answers 504 before it.
constexpr int kRequestMs = 90000;
constexpr char kPassword[] = "heslo-stravnika";

enum TKind { Form, Login, MonthPage, Change, Kinds };

struct TTimed
{
    TKind kind;
    int status;
    double ms;
};

quint16 FreePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// The buttons of a month page that order one piece of a course on a day without one: the
// button's value ("day:course:1:hellers"), the day and the course; one per day and course, in
// the page's order.
QList<QStringList> OrderButtons(const QByteArray &page)
{
    static const QRegularExpression button(u"name=\"z\" value=\"((\\d+):(\\d+):1(:\\d+)?)\""_s);
    QList<QStringList> found;
    for (const QRegularExpressionMatch &match : button.globalMatch(QString::fromUtf8(page))) {
        const QStringList one{match.captured(1), match.captured(2), match.captured(3)};
        if (!found.contains(one))
            found << one;
    }
    return found;
}

// The processor time a process of this machine has used so far, in seconds; 0 when it cannot
// be read.
double CpuSeconds(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return 0;
    // After the command's name in parentheses, which may hold blanks: the state is the third
    // field, user and system time the 14th and 15th.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return double(fields.value(11).toLongLong() + fields.value(12).toLongLong())
           / double(sysconf(_SC_CLK_TCK));
}

// The processor time all processes of the machine have used so far, in seconds.
double MachineCpuSeconds()
{
    QFile stat(u"/proc/stat"_s);
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // "cpu  user nice system idle iowait irq softirq steal …": all but idle and iowait.
    const QList<QByteArray> fields = stat.readLine().simplified().split(' ');
    qint64 busy = 0;
    for (qsizetype i = 1; i < fields.size() && i <= 8; ++i) {
        if (i != 4 && i != 5)
            busy += fields.at(i).toLongLong();
    }
    return double(busy) / double(sysconf(_SC_CLK_TCK));
}

QString Ms(double ms)
{
    return QString::number(ms, 'f', ms < 100 ? 1 : 0) + u" ms"_s;
}

} // namespace

bool RunRushBench(const QString &dataSource, double seconds, QTextStream &out)
{
    const QString name = u"velimo_bench_rush"_s;
    TBenchDatabase database(name);
    if (!database.Open(dataSource, out))
        return false;
    const QDate today = QDate::currentDate();
    const QDate month = QDate(today.year(), today.month(), 1).addMonths(1);
    const QByteArray monthKey = month.toString(u"yyyy-MM"_s).toLatin1();
    if (!database.Reused()) {
        if (!TCanteenGenerator::Fill({kBoarders, month.addMonths(-1), 2, true})) {
            out << "the canteen could not be generated\n";
            return false;
        }
        // One hash for everybody: checking a password costs the same whichever it is, and 2,000
        // hashes of their own would add minutes to the set-up.
        ExecSQLFmt(u"UPDATE tstravnicistat SET StravnikLoginName = CONCAT('s', Stravnik_Id), "
                   "StravnikPassword = '%0:s'"_s,
                   {TWebCredentials::Hash(QString::fromLatin1(kPassword))});
    }
    QList<QByteArray> names;
    {
        TADOQueryX query;
        query.OpenFormat(u"SELECT StravnikLoginName FROM tstravnicistat ORDER BY Stravnik_Id "
                         "LIMIT %0:d"_s,
                         {kBoarders});
        for (query.First(); !query.Eof(); query.Next())
            names << query.AsString(u"StravnikLoginName"_s).toUtf8();
    }
    const auto clean = [&] {
        ExecSQLFmt(u"DELETE FROM tobjednavky WHERE Datum >= '%0:s'"_s, {month});
        ExecSQL(u"DELETE FROM websezeni"_s);
        ExecSQL(u"DELETE FROM webomezeni"_s);
    };
    clean();

    // The processes and the balancer.
    QTemporaryDir dir;
    QList<QProcess *> webs;
    QList<quint16> ports;
    QProcess haproxy;
    const auto stop = [&] {
        if (haproxy.state() != QProcess::NotRunning) {
            haproxy.terminate();
            if (!haproxy.waitForFinished(10000))
                haproxy.kill();
        }
        for (QProcess *web : std::as_const(webs)) {
            web->terminate();
            if (!web->waitForFinished(30000))
                web->kill();
            delete web;
        }
        webs.clear();
    };
    const QString source = dataSource + u";DATABASE="_s + name;
    for (int i = 0; i < kProcesses; ++i) {
        webs << new QProcess;
        ports << StartWeb(*webs.last(), source, {u"--trusted-proxy"_s, u"127.0.0.1"_s});
    }
    QFile example(QString::fromUtf8(HAPROXY_EXAMPLE));
    const quint16 front = FreePort();
    const QByteArray configuration
        = example.open(QIODevice::ReadOnly)
              ? THaproxyExample::OnLoopback(example.readAll(), front, ports)
              : QByteArray();
    QFile file(dir.filePath(u"haproxy.cfg"_s));
    if (ports.contains(0) || configuration.isEmpty() || front == 0
        || !file.open(QIODevice::WriteOnly) || file.write(configuration) < 0) {
        out << "velimo web or the balancer's configuration did not start\n";
        stop();
        return false;
    }
    file.close();
    haproxy.setProcessChannelMode(QProcess::MergedChannels);
    haproxy.setStandardOutputFile(dir.filePath(u"haproxy.log"_s));
    haproxy.start(u"haproxy"_s, {u"-db"_s, u"-f"_s, file.fileName()});
    bool up = false;
    for (int i = 0; i < 100 && !up && haproxy.waitForStarted(10000); ++i) {
        up = Send(front, Get("/zdravi", {}), 2000).status == 200;
        if (!up)
            QThread::msleep(200);
    }
    if (!up) {
        out << "HAProxy did not start or does not reach the processes\n";
        stop();
        return false;
    }

    // Every kind of request's times and answers, gathered from the client threads.
    QMutex mutex;
    QList<TTimed> timed;
    std::atomic<bool> late = false;
    // One boarder's visit; its times and answers; false when a step did not give what the next
    // one needs.
    const auto visit = [&](const QByteArray &login, QList<TTimed> &mine) {
        const auto send = [&](TKind kind, const QByteArray &raw) {
            QElapsedTimer timer;
            timer.start();
            const TReply reply = Send(front, raw, kRequestMs);
            mine.append({kind, reply.status, double(timer.nsecsElapsed()) / 1e6});
            return reply;
        };
        const TReply form = send(Form, Get("/prihlaseni", {}));
        const TReply session = send(
            Login, Post("/prihlaseni",
                        "csrf=" + CsrfOf(form.body) + "&jmeno=" + login + "&heslo=" + kPassword,
                        form.cookie));
        if (session.status != 303 || late)
            return false;
        const TReply page = send(MonthPage, Get("/mesic?m=" + monthKey, session.cookie));
        const QByteArray csrf = CsrfOf(page.body);
        // Ten days of the page's first course that take a piece. The changes go as the form's
        // three fields, without the price each button shows: that price is the one before the
        // changes that come first, so pressed in turn without reloading the page, the later
        // buttons would ask to confirm the price of now.
        const QList<QStringList> buttons = OrderButtons(page.body);
        QList<QStringList> days;
        for (const QStringList &button : buttons) {
            if (button.at(2) == buttons.first().at(2) && days.size() < kOrders)
                days << button;
        }
        if (page.status != 200 || csrf.isEmpty() || days.size() < kOrders)
            return false;
        for (const QStringList &day : std::as_const(days)) {
            if (late)
                return false;
            const TReply reply
                = send(Change, Post("/objednavka",
                                    "m=" + monthKey + "&den=" + day.at(1).toLatin1()
                                        + "&chod=" + day.at(2).toLatin1() + "&kusy=1&csrf=" + csrf,
                                    session.cookie));
            if (reply.status != 303 || !reply.location.startsWith("/mesic"))
                return false;
        }
        return true;
    };

    // The processes' connections and the server's caches warm on a few visits first, untimed.
    {
        QList<TTimed> ignored;
        for (int i = 0; i < 4 * kProcesses; ++i)
            visit(names.value(i), ignored);
        clean();
    }

    const int count = qMin(int(names.size()), qMax(1, qRound(kBoarders * seconds / kSpanSeconds)));
    QRandomGenerator random(kSeed);
    QList<qint64> arrivals;
    for (int i = 0; i < count; ++i)
        arrivals << qint64(random.bounded(seconds * 1000.0));
    std::sort(arrivals.begin(), arrivals.end());

    // What the run costs the machine: the web processes, the database server (when it runs
    // here) and the clients with HAProxy.
    QList<qint64> pids{haproxy.processId()};
    for (const QProcess *web : std::as_const(webs))
        pids << web->processId();
    QFile pidFile(TSQLFuncions().FirstText(u"SELECT @@pid_file"_s));
    const qint64 server
        = pidFile.open(QIODevice::ReadOnly) ? pidFile.readAll().trimmed().toLongLong() : 0;
    pids << server << QCoreApplication::applicationPid();
    const auto cpu = [&] {
        QList<double> times;
        for (const qint64 pid : std::as_const(pids))
            times << CpuSeconds(pid);
        return times;
    };
    const QList<double> cpuBefore = cpu();
    const double machineBefore = MachineCpuSeconds();

    QThreadPool clients;
    clients.setMaxThreadCount(kClientThreads);
    QAtomicInteger<int> visiting = 0;
    int mostVisiting = 0;
    qint64 latestStart = 0;
    int incomplete = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        const qint64 wait = arrivals.at(i) - clock.elapsed();
        if (wait > 0)
            QThread::msleep(quint64(wait));
        clients.start([&, i] {
            const qint64 lag = clock.elapsed() - arrivals.at(i);
            const int now = ++visiting;
            QList<TTimed> mine;
            const bool whole = visit(names.at(i), mine);
            --visiting;
            const QMutexLocker lock(&mutex);
            timed += mine;
            mostVisiting = qMax(mostVisiting, now);
            latestStart = qMax(latestStart, lag);
            incomplete += whole ? 0 : 1;
        });
    }
    // Every visit ends by itself (each request within its wait); past this the ones still at
    // work give up before their next request.
    if (!clients.waitForDone(int(seconds * 1000) + 600000)) {
        late = true;
        clients.waitForDone();
    }
    const double wall = double(clock.elapsed()) / 1000.0;
    const QList<double> cpuAfter = cpu();
    const double machine = MachineCpuSeconds() - machineBefore;
    const auto usedSeconds = [&](qsizetype from, qsizetype to) {
        double sum = 0;
        for (qsizetype i = from; i < to; ++i)
            sum += cpuAfter.at(i) - cpuBefore.at(i);
        return sum;
    };
    const auto used = [&](qsizetype from, qsizetype to) {
        return QString::number(usedSeconds(from, to), 'f', 0) + u" s"_s;
    };
    // What else the machine did meanwhile (other users' builds and servers): the figures above
    // are this run's only on a machine of its own.
    const double others = machine - usedSeconds(0, cpuAfter.size());
    stop();

    QList<double> times[Kinds];
    int other = 0, failing = 0, unanswered = 0;
    for (const TTimed &one : std::as_const(timed)) {
        times[one.kind] << one.ms;
        if (one.status == 0)
            ++unanswered;
        else if (one.status >= 500)
            ++failing;
        if (one.status < 200 || one.status >= 400)
            ++other;
    }
    const qint64 saved = OpenFmtInteger(u"SELECT COUNT(*) AS n FROM tobjednavky WHERE Datum >= "
                                        "'%0:s' AND Kusu > 0"_s,
                                        u"n"_s, {month});
    const auto line = [&](TKind kind, const QString &target) {
        return u"median "_s + Ms(Percentile(times[kind], 0.5)) + u", 99th percentile "_s
               + Ms(Percentile(times[kind], 0.99)) + u" (target "_s + target + u"), of "_s
               + QString::number(times[kind].size()) + u'\n';
    };
    out << "rush:              " << count << " boarders arriving over "
        << QString::number(seconds, 'f', 0) << " s (seed " << kSeed
        << "), each the log-in form, the log-in, the month and " << kOrders << " order changes; "
        << kProcesses
        << " velimo web processes behind HAProxy (the shipped example) on loopback, at most "
        << kClientThreads << " client threads\n"
        << "requests:          " << timed.size() << " in " << QString::number(wall, 'f', 1)
        << " s; answers other than 2xx/3xx " << other << " ("
        << QString::number(timed.isEmpty() ? 0.0 : 100.0 * other / double(timed.size()), 'f', 2)
        << " %), of them 5xx " << failing << " and no answer " << unanswered << '\n'
        << "order change:      " << line(Change, u"at most 300 ms"_s)
        << "log-in:            " << line(Login, u"at most 1.5 s"_s)
        << "month page:        " << line(MonthPage, u"none"_s)
        << "log-in form:       " << line(Form, u"none"_s) << "boarders:          at most "
        << mostVisiting << " at once, the latest started " << Ms(double(latestStart))
        << " after arriving; " << incomplete << " did not finish their visit\n"
        << "orders saved:      " << saved << " of " << qint64(count) * kOrders << '\n'
        << "processor time:    web processes " << used(1, 1 + kProcesses) << ", database "
        << (server > 0 ? used(1 + kProcesses, 2 + kProcesses) : u"not here"_s)
        << ", clients and HAProxy " << used(0, 1) + u" + "_s + used(2 + kProcesses, 3 + kProcesses)
        << " in " << QString::number(wall, 'f', 0) << " s on " << QThread::idealThreadCount()
        << " cores; the machine's other processes " << QString::number(qMax(0.0, others), 'f', 0)
        << " s\n";
    out.flush();
    return failing == 0 && unanswered == 0;
}

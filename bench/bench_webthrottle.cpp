// The web's log-in throttle, kept in the database, under a flood of failed log-ins with names and
// addresses never seen before (30,000 by default), each recorded as the log-in records it: the
// wait asked, then the failure counted, for the account key of a name that reaches no account
// and the client's address. The bound is the time of one failure while the table is still far
// from its bound (the first 1,000), measured in this run. Printed: the entries kept (the bound of
// each kind, and at most a hundredth more between two trims), the time of one failure at the
// start and once the table is full, and a line beginning "ratio" with the second against the
// first (target at most 2: keeping the table at its bound must not make each failure dearer as
// the flood goes on).
#include "TBenchDatabase.h"
#include "web/TWebThrottle.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

QString Name(qint64 i)
{
    return u"=nikdo-%1-%2"_s.arg(i).arg(i * 7919 % 100003);
}

QString Address(qint64 i)
{
    return u"10.%1.%2.%3"_s.arg((i >> 16) & 255).arg((i >> 8) & 255).arg(i & 255);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = QCoreApplication::arguments();
    const TWebThrottle::TLimits limits;
    const qint64 failures = args.size() > 2 ? args.at(2).toLongLong() : 30000;
    if (args.size() < 2 || failures < 2 * limits.entries) {
        out << "usage: bench_webthrottle DSN [FAILURES], at least " << 2 * limits.entries << "\n";
        return 2;
    }
    TBenchDatabase database(u"velimo_bench_webthrottle"_s);
    if (!database.Open(args.at(1), out))
        return 1;
    // A quarter of an hour of failures: nothing is forgotten for being old, only for the bound.
    const QDateTime start(QDate(2026, 12, 7), QTime(13, 50));
    const auto at = [&](qint64 i) { return start.addMSecs(i * 14 * 60000 / failures); };
    TWebThrottle throttle(limits);
    const auto flood = [&](qint64 from, qint64 to) {
        QElapsedTimer timer;
        timer.start();
        for (qint64 i = from; i < to; ++i) {
            throttle.Wait(Name(i), Address(i), at(i));
            throttle.Failed(Name(i), Address(i), at(i));
        }
        return double(timer.nsecsElapsed()) / 1e6 / double(to - from);
    };
    const double first = flood(0, 1000);
    flood(1000, failures - 1000);
    const double last = flood(failures - 1000, failures);
    const qsizetype accounts = TWebThrottle::AccountEntries();
    const qsizetype addresses = TWebThrottle::AddressEntries();

    out << "failed log-ins:    " << failures << " with new names and addresses, bounded at "
        << limits.entries << " entries of each kind\n"
        << "entries kept:      " << accounts << " accounts, " << addresses << " addresses\n"
        << "one failure:       the first 1,000 " << QString::number(first, 'f', 2)
        << " ms each, the last 1,000 " << QString::number(last, 'f', 2) << " ms each\n"
        << "ratio " << QString::number(first > 0 ? last / first : 0.0, 'f', 2)
        << " (a failure with the table at its bound to one with it nearly empty; target at most "
           "2.0)\n";
    // Held to the bound every hundredth of it.
    const qsizetype most = limits.entries + limits.entries / 100;
    return accounts <= most && addresses <= most ? 0 : 1;
}

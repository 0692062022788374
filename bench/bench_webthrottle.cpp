// The web's log-in throttle under a flood of failed log-ins with names and addresses never seen
// before (100,000 by default), each recorded as the log-in records it: the account key of a name
// that reaches no account and the client's address. The bound is what the same throttle takes
// once filled to its bound (both tables full), measured in this run. Printed: the resident memory
// at the start, with the tables full and after the flood; a line beginning "ratio" with what the
// tables take after the flood against the bound (resident memory above the start, target at
// most 1.5: the allocator keeps some of what the dropped entries freed, and a hash table never
// shrinks); the whole process after the flood against the whole process with the tables full;
// and the time of one failure. With ten times the failures the figures stay.
#include "web/TWebThrottle.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

// The resident set of this process in KiB, as the kernel counts it.
qint64 ResidentKiB()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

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
    const qint64 failures = args.size() > 1 ? args.at(1).toLongLong() : 100000;
    const TWebThrottle::TLimits limits;
    if (failures < 2 * limits.entries) {
        out << "usage: bench_webthrottle [FAILURES], at least " << 2 * limits.entries << "\n";
        return 2;
    }
    // A minute of failures: nothing is forgotten for being old, only for the bound.
    const QDateTime start(QDate(2026, 12, 7), QTime(13, 50));
    const auto at = [&](qint64 i) { return start.addMSecs(i * 60000 / failures); };

    const qint64 baseline = ResidentKiB();
    TWebThrottle throttle(limits);
    qint64 i = 0;
    for (; i < limits.entries; ++i)
        throttle.Failed(Name(i), Address(i), at(i));
    const qint64 full = ResidentKiB();

    QElapsedTimer timer;
    timer.start();
    for (; i < failures; ++i) {
        throttle.Wait(Name(i), Address(i), at(i));
        throttle.Failed(Name(i), Address(i), at(i));
    }
    const double perFailure
        = double(timer.nsecsElapsed()) / 1000.0 / double(failures - limits.entries);
    const qint64 flooded = ResidentKiB();

    out << "failed log-ins:    " << failures << " with new names and addresses, tables bounded at "
        << limits.entries << " entries each\n";
    out << "entries kept:      " << throttle.AccountEntries() << " accounts, "
        << throttle.AddressEntries() << " addresses\n";
    out << "resident memory:   start " << baseline / 1024.0 << " MB, tables full " << full / 1024.0
        << " MB, after the flood " << flooded / 1024.0 << " MB\n";
    out << "ratio tables:      "
        << QString::number(double(flooded - baseline) / double(full - baseline), 'f', 2)
        << " after the flood / full (target at most 1.5)\n";
    out << "process:           " << QString::number(double(flooded) / double(full), 'f', 3)
        << " after the flood / full\n";
    out << "one failure:       " << QString::number(perFailure, 'f', 2) << " µs\n";
    return throttle.AccountEntries() <= limits.entries
                   && throttle.AddressEntries() <= limits.entries
               ? 0
               : 1;
}

#include "data/TMoneyLog.h"

#include "data/TBackgroundWork.h"
#include "platform/SystemUser.h"

#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

using namespace Qt::StringLiterals;

namespace {

QMutex g_mutex;
TMoneyLog::TSink g_sink;
TMoneyLog::TOperatorSource g_operator;

} // namespace

void TMoneyLog::SetSink(TSink sink)
{
    const QMutexLocker locker(&g_mutex);
    g_sink = std::move(sink);
}

void TMoneyLog::SetOperatorSource(TOperatorSource source)
{
    const QMutexLocker locker(&g_mutex);
    g_operator = std::move(source);
}

QString TMoneyLog::Operator()
{
    TOperatorSource source;
    {
        const QMutexLocker locker(&g_mutex);
        source = g_operator;
    }
    const QString name = source ? source().trimmed() : QString();
    // Nobody logged in (a job, a tool without --operator): the system user it runs as.
    return name.isEmpty() ? SystemUserName() : name;
}

void TMoneyLog::Record(const QString &what)
{
    // The operator is read where the log-in lives, with the sink.
    TBackgroundWork::OnUserInterfaceThread([what] {
        TSink sink;
        {
            const QMutexLocker locker(&g_mutex);
            sink = g_sink;
        }
        if (sink)
            sink(u"Operátor %1: %2"_s.arg(Operator(), what));
    });
}

QString TMoneyLog::Amount(double amount)
{
    QLocale czech(QLocale::Czech);
    // One word for a reader of the log and for grep.
    czech.setNumberOptions(QLocale::OmitGroupSeparator);
    return czech.toString(amount, 'f', 2) + u" Kč"_s;
}

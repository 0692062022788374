#include "TUnitOfWork.h"

#include "TDbConnection.h"

#include <QRandomGenerator>
#include <QThread>

#include <atomic>

namespace {

std::atomic<long long> g_repeats = 0;

constexpr int kDeadlock = 1213;
constexpr int kLockWaitTimeout = 1205;

} // namespace

bool TUnitOfWork::IsRetryable(int serverCode)
{
    return serverCode == kDeadlock || serverCode == kLockWaitTimeout;
}

long long TUnitOfWork::Repeats()
{
    return g_repeats.load();
}

bool TUnitOfWork::Run(const std::function<bool()> &work, TDbConnection *connection)
{
    if (!connection)
        connection = TDbConnection::ForCurrentThread();
    // A unit inside an open transaction cannot roll back alone: it runs once, as part of it.
    if (!connection || connection->TransactionDepth() > 0)
        return work();
    for (int run = 1;; ++run) {
        connection->ClearServerCode();
        connection->SetQuietRetry(run < kRuns);
        const bool done = work();
        connection->SetQuietRetry(false);
        if (done)
            return true;
        if (run == kRuns || !IsRetryable(connection->LastServerCode()))
            return false;
        PauseBeforeRun(run + 1);
    }
}

void TUnitOfWork::PauseBeforeRun(int run)
{
    ++g_repeats;
    // Apart again, so that the two seats that met do not meet at once once more.
    QThread::msleep(10 + QRandomGenerator::global()->bounded(40 * (run - 1)));
}

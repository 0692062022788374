#include "terminals/TTerminalLock.h"

#include "data/TDbConnection.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

using namespace Qt::StringLiterals;

TTerminalLock::TTerminalLock(int sourceId)
{
    // Without a database there is no other seat to share the source with (a technician's
    // check of the router alone).
    if (!TDbConnection::ForCurrentThread()) {
        m_free = true;
        return;
    }
    m_lock.emplace(Name(sourceId), 0);
}

TTerminalLock::TTerminalLock(int sourceId, int waitSeconds)
    : TTerminalLock(sourceId)
{
    QElapsedTimer waited;
    waited.start();
    while (!Taken() && waited.elapsed() < qint64(waitSeconds) * 1000) {
        QEventLoop loop;
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
        m_lock.reset();
        m_lock.emplace(Name(sourceId), 0);
    }
}

bool TTerminalLock::Taken() const
{
    return m_free || (m_lock && m_lock->Held());
}

TTerminalLock::~TTerminalLock() = default;

QString TTerminalLock::Name(int sourceId)
{
    return u"velimo_terminal_"_s + QString::number(sourceId);
}

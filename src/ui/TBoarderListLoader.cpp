/*
 * Request stores the statement, bumps a generation counter and restarts a 100 ms single-shot
 * timer. When the timer fires, Start hands a copy of the statement and generation to a worker
 * task, which opens its own query and posts a closure back to the application's thread. That
 * closure lowers the running count and passes the rows to the list only if no later Request or the
 * destructor has changed the generation since. Busy reports a pending timer or any worker still
 * out.
 */
#include "TBoarderListLoader.h"

#include "data/TADOQueryX.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

TBoarderListLoader::TBoarderListLoader(TADOQueryX *list, QObject *parent)
    : QObject(parent)
    , m_list(list)
{
    m_delay.setSingleShot(true);
    m_delay.setInterval(100);
    connect(&m_delay, &QTimer::timeout, this, &TBoarderListLoader::Start);
}

TBoarderListLoader::~TBoarderListLoader()
{
    // Results still on their way find no loader; the workers end on their own.
    ++m_generation;
}

void TBoarderListLoader::Request(const QString &statement)
{
    m_statement = statement;
    ++m_generation;
    // Each call restarts the timer, so three calls 50 ms apart start a single load, 100 ms after
    // the last call.
    m_delay.start();
}

bool TBoarderListLoader::Busy() const
{
    return m_delay.isActive() || m_running > 0;
}

void TBoarderListLoader::Start()
{
    const quint64 generation = m_generation;
    const QString statement = m_statement;
    // The guarded pointer turns null if the loader is destroyed, so the posted closure can tell it
    // has no loader left.
    QPointer<TBoarderListLoader> self(this);
    ++m_running;
    (void)QtConcurrent::run([self, generation, statement] {
        // The worker's query runs on the worker thread's own connection.
        auto result = std::make_shared<TADOQueryX>(nullptr, QStringLiteral("qStravnici"));
        const bool ok = result->OpenText(statement);
        const QString error = result->LastError();
        result->moveToThread(QCoreApplication::instance()->thread());
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, generation, ok, error, result] {
            if (!self)
                return;
            --self->m_running;
            if (generation != self->m_generation)
                return; // a newer request is on its way
            if (ok)
                self->m_list->TakeResult(*result);
            emit self->Loaded(ok, error);
        }, Qt::QueuedConnection);
    });
}

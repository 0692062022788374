/*
 * Runs the owner-list statement of a template kind on a worker thread and brings the rows back to
 * the application's thread by a queued call. Each Request raises a generation counter, and Deliver
 * hands on only an answer whose generation is still the newest. m_running counts every request
 * still out, stale ones included, so Busy stays true until all of them have come back.
 */
#include "TVlastniciLoader.h"

#include "data/TADOQueryX.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

TVlastniciLoader::TVlastniciLoader(QObject *parent) : QObject(parent) {}

TVlastniciLoader::~TVlastniciLoader() = default;

void TVlastniciLoader::Request(int kind)
{
    const quint64 generation = ++m_generation;
    const QString statement = TCiselniky::OwnerStatement(kind);
    if (statement.isEmpty()) {
        emit Loaded(kind, {}, true);
        return;
    }
    ++m_running;
    // The queued call checks this guard, so an answer arriving after the loader is gone is dropped
    // instead of reaching a deleted object.
    QPointer<TVlastniciLoader> self(this);
    (void)QtConcurrent::run([self, generation, kind, statement] {
        // The worker's query falls back to a connection of its own thread.
        TADOQueryX query;
        query.SetShowErrors(false);
        TCiselniky::TCodeList owners;
        const bool ok = query.OpenText(statement);
        for (const QVariantList &row : query.Rows())
            owners.append({row.value(0).toInt(), TADOQueryX::ValueText(row.value(1))});
        QMetaObject::invokeMethod(
            qApp, [self, generation, kind, owners, ok] {
                if (self)
                    self->Deliver(generation, kind, owners, ok);
            },
            Qt::QueuedConnection);
    });
}

void TVlastniciLoader::Deliver(quint64 generation, int kind, const TCiselniky::TCodeList &owners,
                               bool ok)
{
    --m_running;
    // The count is lowered before the generation test so that a dropped, stale answer still ends
    // its request.
    if (generation != m_generation)
        return;
    emit Loaded(kind, owners, ok);
}

#include "moc_TVlastniciLoader.cpp"

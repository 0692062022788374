/*
 * Lists the query components found under given root objects for an inspector, and raises Changed
 * 50 ms after the last of a burst of open, close or create notifications from the shared query
 * notifier. Collect and LineText are static; an instance is needed only for the signal.
 */
#include "TLiveQueries.h"

#include "TADOQueryX.h"
#include "TQueryNotifier.h"

using namespace Qt::StringLiterals;

TLiveQueries::TLiveQueries(QObject *parent)
    : QObject(parent)
{
    // A window full of queries opening at once is listed again once, not once per query.
    m_coalesce.setSingleShot(true);
    // start() on a running single-shot timer restarts it, so a steady stream of notifications
    // keeps postponing Changed until 50 ms pass without one.
    m_coalesce.setInterval(50);
    connect(&m_coalesce, &QTimer::timeout, this, &TLiveQueries::Changed);
    connect(&TQueryNotifier::Instance(), &TQueryNotifier::Notified, this,
            [this](int message, TADOQueryX *, qint64) {
                if (message == TQueryNotifier::AfterOpen || message == TQueryNotifier::AfterClose
                    || message == TQueryNotifier::Created)
                    m_coalesce.start();
            });
}

QList<TLiveQueries::TEntry> TLiveQueries::Collect(const QList<QObject *> &roots)
{
    QList<TEntry> entries;
    QList<TADOQueryX *> seen;
    for (QObject *root : roots) {
        if (!root)
            continue;
        QList<TADOQueryX *> queries = root->findChildren<TADOQueryX *>();
        // The root comes before its children; seen drops a query reached again through a later
        // root that contains it.
        if (auto *self = qobject_cast<TADOQueryX *>(root))
            queries.prepend(self);
        for (TADOQueryX *query : std::as_const(queries)) {
            if (seen.contains(query))
                continue;
            seen.append(query);
            entries.append({query, query->objectName(), query->Active(), query->RecordCount(),
                            query->ElapsedMs()});
        }
    }
    return entries;
}

QString TLiveQueries::LineText(const TEntry &entry)
{
    QString line = entry.name + u"  "_s;
    if (entry.open)
        line += QString::number(entry.recordCount) + u" - "_s + QString::number(entry.elapsedMs)
            + u" ms"_s;
    return line;
}

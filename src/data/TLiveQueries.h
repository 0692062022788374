#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class TADOQueryX;

// The query components living among the program's objects, for the service editor's inspector:
// each with its name, whether it is open, its record count and its last elapsed time. It tells
// Changed() after queries opened, closed or were created, once per burst of such notifications.
class TLiveQueries : public QObject
{
    Q_OBJECT

public:
    struct TEntry
    {
        QPointer<TADOQueryX> query;
        QString name;
        bool open = false;
        int recordCount = 0;
        int elapsedMs = 0;
    };

    explicit TLiveQueries(QObject *parent = nullptr);

    // Every query owned by the roots or their children, roots in order, each query once.
    static QList<TEntry> Collect(const QList<QObject *> &roots);
    // "name  count - ms ms" for an open query, "name  " for a closed one.
    static QString LineText(const TEntry &entry);

signals:
    void Changed();

private:
    QTimer m_coalesce;
};

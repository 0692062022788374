#pragma once

#include <QObject>

class TADOQueryX;

// The program-wide notifications of the query component, for windows that watch the database
// work (the service editor): a query is about to open (1024), has opened or failed (1025, with
// its record count), is about to close (1026), has closed (1027); a query component was created
// (1028).
class TQueryNotifier : public QObject
{
    Q_OBJECT

public:
    enum Message : int {
        BeforeOpen = 1024,
        AfterOpen = 1025,
        BeforeClose = 1026,
        AfterClose = 1027,
        Created = 1028,
    };

    static TQueryNotifier &Instance();
    void Post(int message, TADOQueryX *query, qint64 param);

signals:
    // `query` is only an identity: it may be gone when a queued receiver sees the signal.
    void Notified(int message, TADOQueryX *query, qint64 param);
};

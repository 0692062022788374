#pragma once

#include <QObject>
#include <QTimer>

#include <memory>

class TADOQueryX;

// Loads the boarder list in the background: a request waits 100 ms so that quick changes
// collapse into one load, runs on a worker thread with that thread's own connection, and hands
// the rows to the list query on the user-interface thread. A newer request makes the result of
// a running one be dropped.
class TBoarderListLoader : public QObject
{
    Q_OBJECT

public:
    explicit TBoarderListLoader(TADOQueryX *list, QObject *parent = nullptr);
    ~TBoarderListLoader() override;

    // Loads the statement after the wait.
    void Request(const QString &statement);
    bool Busy() const;

signals:
    // The list holds the new rows (or, when `ok` is false, stayed closed).
    void Loaded(bool ok, const QString &error);

private:
    void Start();

    TADOQueryX *m_list;
    QTimer m_delay;
    QString m_statement;
    quint64 m_generation = 0;
    int m_running = 0;
};

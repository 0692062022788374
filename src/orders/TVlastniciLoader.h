#pragma once

#include "TCiselniky.h"

#include <QObject>

// Rebuilds the owner list of a template ("Vlastník :") in the background on the worker's own
// connection. Requests may follow each other faster than the server answers: only the answer to
// the newest request is handed on, an older one is dropped.
class TVlastniciLoader : public QObject
{
    Q_OBJECT

public:
    explicit TVlastniciLoader(QObject *parent = nullptr);
    ~TVlastniciLoader() override;

    // Kind 0 (and an unknown kind) gives an empty list at once.
    void Request(int kind);
    bool Busy() const { return m_running > 0; }

signals:
    // On the user-interface thread; ok false when the statement failed.
    void Loaded(int kind, const TCiselniky::TCodeList &owners, bool ok);

private:
    void Deliver(quint64 generation, int kind, const TCiselniky::TCodeList &owners, bool ok);

    quint64 m_generation = 0;
    int m_running = 0;
};

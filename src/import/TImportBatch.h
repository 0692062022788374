#pragma once

#include "TImportRunner.h"
#include "data/TNamedLock.h"
#include "data/TTransaction.h"

#include <QString>

#include <optional>

// The write of one boarder list import on the calling thread's connection: the server lock the
// boarder imports take turns on (so a second seat's import, or the window "Importy", waits and
// then stops without writing), one transaction and the runner of its statements.
class TImportBatch
{
public:
    explicit TImportBatch(int lockWait);

    // False when the lock was not had in time or no transaction began; Failure() says why.
    bool Started() const { return m_transaction.has_value() && m_transaction->Active(); }
    TImportRunner &Runner() { return m_runner; }
    // Commits the work, or rolls it back when `keep` is false (a trial run). False with the
    // runner's error set when the commit failed.
    bool Finish(bool keep);
    // The operator's message for a write that stopped: nothing written, then the cause.
    QString Failure() const;

    static QString Interrupted();

private:
    TNamedLock m_lock;
    std::optional<TTransaction> m_transaction;
    TImportRunner m_runner;
};

#pragma once

#include "TImportKeyCheck.h"
#include "TImportRunner.h"
#include "TListImportResult.h"

#include <QList>
#include <QString>

#include <functional>

// The write of one boarder list import on the calling thread's connection, the frame every list
// import shares: the file's refusals stop it before anything is written, and so do rows that
// cannot say who they are (no key, or a key two rows share) unless the operator leaves them
// out; then the server lock
// the boarder imports take turns on (so a second seat's import, or the window "Importy", waits
// and then stops without writing), one transaction, the rows one by one with progress and the
// operator's stop, and the commit (or, in a trial run, the rollback). The import gives only its
// own statements: what it does before the first row and for each row.
class TImportBatch
{
public:
    struct TJob
    {
        QString error;                  // the source could not be read at all: nothing is tried
        QList<TImportRefusal> refusals; // lines the parse refused: nothing is written
        QString refusedText;            // the message for them
        int tableRows = 0;              // the rows or lines read, for the result
        QList<int> lines;               // the line of each row the writer is called for
        TImportKeyCheck keys;           // every row's key
        bool skipBadKeys = false;       // rows with a bad key are left out (listed), not refused
        bool dryRun = false;            // write, count, then roll back
    };
    // Before the first row (the code lists read); false with the runner's error set.
    using TPrepare = std::function<bool(TImportRunner &)>;
    // One row by its index; false with the runner's error set, which undoes the whole import.
    using TWriteRow = std::function<bool(int row, TImportRunner &, TListImportResult &)>;

    static TListImportResult Write(const TJob &job, int lockWait,
                                   const TListImportResult::TProgress &progress,
                                   const TListImportResult::TCancelled &cancelled,
                                   const TWriteRow &writeRow, const TPrepare &prepare = {});

    static QString Interrupted();
};

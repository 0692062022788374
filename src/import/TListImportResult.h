#pragma once

#include "TImportRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// What a boarder list import of the service page reports: written all or nothing, the counts,
// the lines left out with their reason and, for the bank data, the symbols not found.
struct TListImportResult
{
    using TProgress = std::function<void(int done, int total)>;
    using TCancelled = std::function<bool()>;

    bool done = false;              // written (or, in a trial run, checked) whole
    bool cancelled = false;         // stopped by the operator: nothing written
    QString message;                // the failure or the interruption, ready for the operator
    QList<TImportRefusal> refusals; // the file's lines refused: nothing was written
    bool keysRefused = false;       // refused only for rows without a key or with a shared one
    int tableRows = 0;              // the rows or lines read
    int boarders = 0;               // persons added
    int chips = 0;                  // chips added or whose code changed
    int payments = 0;               // opening payments written
    int updated = 0;                // boarders whose data changed
    QStringList leftOut;            // what was not written, and why
    QStringList notFound;           // variable symbols no boarder has

    // The closing message: the counts, what was left out and not found, then "Ok."; or the
    // refusals and the failure.
    QStringList Summary() const;
};

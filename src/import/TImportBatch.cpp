/*
 * Runs the shared write sequence: refusals and bad keys are settled first without touching the
 * database, then under the import lock one unit of work opens a transaction, calls the import's
 * prepare step and its writer for each row, and commits or, in a trial run, rolls back. Every
 * failure replaces the result with a message saying nothing was written.
 */
#include "TImportBatch.h"

#include "TBoarderImport.h"
#include "data/TNamedLock.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"

#include <algorithm>

using namespace Qt::StringLiterals;

TListImportResult TImportBatch::Write(const TJob &job, int lockWait,
                                      const TListImportResult::TProgress &progress,
                                      const TListImportResult::TCancelled &cancelled,
                                      const TWriteRow &writeRow, const TPrepare &prepare)
{
    TListImportResult result;
    result.tableRows = job.tableRows;
    result.refusals = job.refusals;
    if (!job.error.isEmpty()) {
        result.message = job.error;
        return result;
    }
    // A bad key is named with the other refusals: the operator mends the file once.
    const QList<TImportRefusal> badKeys = job.keys.Refusals();
    if (!job.refusals.isEmpty()) {
        if (!job.skipBadKeys) {
            // Stable sorting by line keeps, within one line, the parse's refusals ahead of its key
            // refusals.
            result.refusals += badKeys;
            std::stable_sort(
                result.refusals.begin(), result.refusals.end(),
                [](const TImportRefusal &a, const TImportRefusal &b) { return a.line < b.line; });
        }
        result.message = job.refusedText;
        return result;
    }
    if (!badKeys.isEmpty()) {
        if (!job.skipBadKeys) {
            result.refusals = badKeys;
            result.keysRefused = true;
            result.message = job.keys.RefusedText(u"nic nebylo zapsáno"_s);
            return result;
        }
        // Reached only when skipping: these rows stay out of the write below and are listed in
        // leftOut.
        for (const TImportRefusal &refusal : badKeys)
            result.leftOut.append(refusal.Message() + u" Vynecháno."_s);
    }
    const TNamedLock lock(TBoarderImport::LockName(), lockWait);
    if (!lock.Held()) {
        // A fresh result, so the counts and refusals gathered above are not reported when the lock
        // is busy.
        TListImportResult busy;
        busy.message = u"Import se nezdařil, nic nebylo zapsáno.\n"_s
                       + u"Jiné pracoviště právě importuje strávníky; spusťte import za chvíli znovu."_s;
        return busy;
    }
    // A deadlock with a desk writing meanwhile runs the whole import again: the code lists are
    // read anew (prepare) and every row written again; the lock keeps other imports out.
    const TListImportResult prepared = result;
    TUnitOfWork::Run([&] {
        result = prepared;
        TImportRunner runner;
        auto failed = [&runner] {
            TListImportResult failure;
            failure.message = u"Import se nezdařil, nic nebylo zapsáno.\n"_s + runner.Error();
            return failure;
        };
        // Declared inside the lock: the rollback of a failed run comes before the lock is freed.
        TTransaction transaction;
        if (!transaction.Active()) {
            runner.Fail(u"Transakci nelze zahájit."_s);
            result = failed();
            return false;
        }
        if (prepare && !prepare(runner)) {
            result = failed();
            return false;
        }
        const int rows = int(job.lines.size());
        for (int i = 0; i < rows; ++i) {
            if (progress)
                progress(i, rows);
            // A stop returns before Commit, and the result then carries only the cancel flag and
            // the message.
            if (cancelled && cancelled()) {
                TListImportResult stopped;
                stopped.cancelled = true;
                stopped.message = Interrupted();
                result = stopped;
                return true;
            }
            // Indexes keep counting past skipped rows, so writeRow gets the same index the job's
            // lists use.
            if (job.keys.IsBad(job.lines.at(i)))
                continue;
            if (!writeRow(i, runner, result)) {
                result = failed();
                return false;
            }
        }
        // A trial run still ends with done set and with whatever counts writeRow put into result.
        if (job.dryRun) {
            transaction.Rollback();
        } else if (!transaction.Commit()) {
            runner.Fail(u"Potvrzení transakce se nezdařilo."_s);
            result = failed();
            return false;
        }
        if (progress)
            progress(rows, rows);
        result.done = true;
        return true;
    });
    return result;
}

QString TImportBatch::Interrupted()
{
    return u"Import byl přerušen, nic nebylo zapsáno."_s;
}

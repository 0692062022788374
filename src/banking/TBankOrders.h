#pragma once

#include "banking/TExportPlateb.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class TDbConnection;

// The bank order files around TExportPlateb: the canteen's account and the boarders' rows read
// from the database, the files written whole (a temporary file renamed over the target), the
// boarders without a symbol or bank code moved to class 50 in one transaction. Shared by the
// pages "Inkaso" and "Úhrada" and `velimo bank orders`; any thread, on the given connection.
class TBankOrders
{
public:
    struct TContext
    {
        QString mainSetFile; // empty: the seat's
        std::function<bool()> bezDotace; // "UhradaBK_C1" when on
        QString programFolder; // where the collection copy and ChybneUcty.txt go
        TDbConnection *connection = nullptr; // nullptr: the thread's program connection
    };

    // The fixed selection of the boarders to pay back.
    static const QString TransferClause;
    // The amount paid back: the balance less the meals ordered after the day less what is kept
    // on the account, never more than the balance.
    static const QString TransferBranches;

    enum TBatchType { Inkaso = 1, Uhrada = 2 };
    enum TBatchState { Waiting = 0, Paired = 1, Cancelled = 2 };

    struct TBatch
    {
        int davkaId = 0;
        int typ = 0;
        QDate datum;
        QString soubor;
        int count = 0;
        qint64 hellers = 0;
        int stav = Waiting;
    };

    explicit TBankOrders(TContext context);

    // The canteen's row of `dodavatel` (provozovna = 1); empty fields without one. None when the
    // statement failed.
    std::optional<TExportPlateb::TCanteen> Canteen() const;

    // The collection file of the canteen's account and "Inkaso"'s rows; a refusal when a
    // statement failed.
    TExportPlateb::TFile Collection(const QString &constantSymbol, const QDate &due,
                                    const QDateTime &now) const;
    // The copy of the collection file in the program folder ("Inkaso" made when missing); empty
    // on success, else the message. `path` receives the copy's path.
    QString SaveCollectionCopy(const TExportPlateb::TFile &file, const QDateTime &now,
                               QString *path = nullptr) const;

    // The payment-order file of "UhradaBK" (as of `asOf`, the fixed selection, no amount
    // branches) for the canteen's fields as the page or the command has them.
    TExportPlateb::TFile Transfer(const TExportPlateb::TTransferInput &input,
                                  const QDate &asOf) const;
    // After the operator's "Ano" to a run with problems: ChybneUcty.txt in the program folder,
    // the boarders without symbol or bank code moved to class 50, and an empty payment-order
    // file at `target` only where none exists (a good file of the same day is never replaced).
    // Empty on success, else the message.
    QString SettleProblems(const TExportPlateb::TFile &file, const QString &target) const;
    QString ProblemFilePath() const;

    // Writes the file to `target` and records it as a batch with its rows, in one transaction:
    // the file is written before the commit and removed when the commit fails. An existing
    // file is refused unless `replace`. Empty on success, else the message; `davkaId` receives
    // the batch.
    QString WriteBatch(TBatchType typ, const TExportPlateb::TFile &file, const QDate &due,
                       const QString &target, bool replace, int userId, int *davkaId = nullptr) const;
    // Cancels a batch not yet paired: its boarders go into the next batch again.
    QString CancelBatch(int davkaId) const;
    // The batches, newest first; none when the statement failed.
    std::optional<QList<TBatch>> Batches() const;
    static QString ExistingFileRefusal(const QString &target);
private:
    // One run of each write, run again whole by the unit of work after a deadlock.
    QString WriteBatchOnce(TBatchType typ, const TExportPlateb::TFile &file, const QDate &due,
                           const QString &target, bool replace, int userId, int *davkaId) const;
    QString CancelBatchOnce(int davkaId) const;
    // Drops the rows of boarders in a batch not yet paired; the notice lines name each batch.
    bool LeaveOutPending(QVector<TExportPlateb::TRow> &rows, QStringList &pending) const;

    TContext m_context;
};

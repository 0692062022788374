#pragma once

#include "TStatementParser.h"

#include "base/TCanteenClock.h"
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class TADOQueryX;
class TDbConnection;

// The import of bank statement files into `timportplatby` and the pairing of their items with
// the boarders, which turns them into payments. No window: the page "Bankovní výpisy" and
// `velimo bank` both call it, on a connection of their own.
class TImportPlatby
{
public:
    struct TImportResult
    {
        bool ok = false;
        QString message; // Czech, for the operator; empty on success
        QString detail;  // the server's words on a failure
        // Where the statements disagree with themselves, the canteen's account or the statement
        // imported before them, and items imported before: the refusal's reasons, or what a
        // forced import let through.
        QStringList discrepancies;
        TParsedStatement statement;
    };

    struct TPairResult
    {
        bool ok = false;
        QString message;
        QString detail;
        int count = 0;
        qint64 hellers = 0;
        QStringList lines; // one per item undone, for the money log
    };

    // `mainSetFile`: the settings file with the stored statements (empty: the seat's);
    // `connection`: nullptr for the calling thread's connection.
    explicit TImportPlatby(QString mainSetFile = {}, TDbConnection *connection = nullptr);

    // The format of the file: kBankaNeznamy also when it cannot be read.
    static int DetectStatementFormat(const QString &fileName);
    // The file chooser's filter of the statements this import reads: every format together
    // first, then each alone, then every file (the format is told by the content, not the name).
    static QString StatementFileFilter();
    // The operator's sentence after a pairing: "Spárovány 3 platby.", "Nebyla spárována žádná
    // platba."
    static QString PairedText(int count);
    // Reads and parses the file without writing anything.
    static TImportResult ReadStatement(const QString &fileName, const QDate &today);

    // The largest statement file read at all.
    static constexpr qint64 kMaxFileBytes = 50LL * 1024 * 1024;

    // Writes every line of the file, or nothing: refused when the format is not `bankaId`, when
    // the file does not parse, when any of its statement dates was imported in its format (but
    // an import cut short and not paid is replaced by the complete statement), when a statement
    // does not reconcile or holds an item imported before; `force` imports the last ones anyway,
    // marked unreconciled.
    TImportResult ImportStatement(int bankaId, const QString &fileName,
                                  const QDate &today = TCanteenClock::Today(), bool force = false);
    TImportResult ImportParsed(TParsedStatement statement, bool force = false);

    // The mark in `SysInfo` of the non-item lines of a statement imported unreconciled.
    static QString UnreconciledMark();

    // Pays the waiting items of the statement to their boarders, booked with the seat's cash desk
    // and the operator: credits by the boarder's symbol, debits only as the refund batch row of
    // their account and amount. `retry` first returns the statement's unpaired items to the
    // waiting ones. All or nothing; afterwards no item of the statement waits, and other
    // statements are untouched.
    TPairResult PairStatement(const QDate &vypisDatum, bool retry, int pokladnaId, int userId);

    // Removes every line of the statement with the line `statementId` (any line of it), when none
    // of its items was ever paid.
    TPairResult RemoveStatement(qint64 statementId);
    // Undoes the pairing of the item, or of every paired item of the statement with the line
    // `statementId`: a payment in an open day is deleted, one in a day closed by a printed
    // hand-over is reversed by a negative payment today on the seat's desk; the item becomes
    // unpaired and a refund or collection row it settled waits again. All or nothing.
    // The desks' hand-overs are read on the calling thread's connection.
    TPairResult UnpairItem(qint64 itemId, int pokladnaId, int userId);
    TPairResult UnpairStatement(qint64 statementId, int pokladnaId, int userId);
    // An item as the lists show it.
    struct TItem
    {
        qint64 itemId = 0;
        qint64 statementId = 0; // its statement's first line
        QDate vypisDatum;
        QDate datum;
        qint64 hellers = 0;
        QString symbol;
        QString account;
        QString bankCode;
        int state = 0; // StavImportu
        bool unreconciled = false;
    };
    // The items of every statement, by statement and line; `open`: those not paired only.
    // Nothing when the statement failed.
    std::optional<QList<TItem>> Items(bool open) const;

    // Pays one unpaired item to the boarder chosen by the operator: a credit as his payment, a
    // debit as a refund paid out to him (settling his waiting refund row of that amount).
    TPairResult AssignItem(qint64 itemId, qint64 boarderId, int pokladnaId, int userId);

    // The name of the server lock that keeps the imports and pairings of two seats apart.
    static QString LockName();

private:
    // A payment to be written from an item.
    struct TPaymentRow
    {
        qint64 itemId;
        qint64 boarderId;
        QDate datum;
        qint64 hellers;
        qint64 refundRowId = 0; // the refund batch row a debit pays out
    };

    QString StoredStatement(const QString &key) const;
    TPairResult PairStatementOnce(const QDate &vypisDatum, bool retry, int pokladnaId, int userId);
    TPairResult RemoveStatementOnce(qint64 statementId);
    TPairResult UnpairItemOnce(qint64 itemId, int pokladnaId, int userId);
    TPairResult UnpairStatementOnce(qint64 statementId, int pokladnaId, int userId);
    TPairResult AssignItemOnce(qint64 itemId, qint64 boarderId, int pokladnaId, int userId);
    // The end of an undo: on failure the reason and nothing counted, else the log lines.
    static TPairResult FinishUndo(bool ok, const TADOQueryX &query, TPairResult &result);
    // Undoes the pairing of the items in the caller's transaction; adds to `result`.
    bool UnpairItems(TADOQueryX &query, const QList<qint64> &itemIds, int pokladnaId, int userId,
                     TPairResult &result) const;
    // Marks the batch rows the payments of `rows` settle, and the batches now all settled, in
    // the caller's transaction.
    bool SettleBatches(TADOQueryX &query, const QList<TPaymentRow> &rows) const;
    // Inserts the payments with the bank method's next numbers, in the caller's transaction.
    bool WritePayments(TADOQueryX &query, const QList<TPaymentRow> &rows, int methodId, int kindId,
                       int pokladnaId, int userId, QString &detail) const;
    // The reasons as in TImportResult::discrepancies; false when the database could not answer.
    bool Reconcile(const TParsedStatement &parsed, TADOQueryX &query,
                   QStringList &discrepancies) const;
    // Adds the items of the file that were imported before, from whatever file.
    bool FindDuplicates(const TParsedStatement &parsed, TADOQueryX &query,
                        QStringList &discrepancies) const;

    QString m_mainSetFile;
    TDbConnection *m_connection = nullptr;
};

#pragma once

#include <QStringList>

#include <optional>

class TDbConnection;

// The accountant's proof of the ledger over the whole database, read only: every paired bank
// item's entries equal its amount, every settled bank order row points to an entry, every
// payroll booking's rows equal its entries, every posted invoice's entries equal its stored
// lines, every printed hand-over's desk still holds the state printed on it, every reversal
// answers one entry of its boarder with the opposite amount, and every entry names its source.
class TLedgerCheck
{
public:
    explicit TLedgerCheck(TDbConnection *connection = nullptr);

    // One Czech line with the ids for each finding; empty when the ledger is sound; nothing
    // when a statement failed (Error() says why).
    std::optional<QStringList> Run();
    QString Error() const { return m_error; }

private:
    struct TRule
    {
        QString statement;
        // Makes the line of one result row from its columns, in the statement's order.
        QString line;
        QStringList columns;
    };
    bool Apply(const TRule &rule, QStringList &findings);

    TDbConnection *m_connection = nullptr;
    QString m_error;
};

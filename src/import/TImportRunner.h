#pragma once

#include "data/TADOQueryX.h"
#include "ledger/TLedger.h"

#include <QString>

// Runs the statements of one import step on the calling thread's connection without the query
// component's error box: the imports show no dialog, their caller says what failed. The first
// failure is kept.
class TImportRunner
{
public:
    // Rows per multi-row insert and codes per look-up (well inside the server's packet), and
    // what an import says when it wrote nothing.
    static constexpr int PacketRows = 500;
    static QString FailedText()
    {
        return QStringLiteral("Import se nezdařil, nic nebylo zapsáno.");
    }

    // The rows the statement affected, or -1 when it failed.
    int Rows(const QString &sql)
    {
        TADOQueryX query(nullptr, QStringLiteral("Import"));
        query.SetShowErrors(false);
        const int rows = query.ExecText(sql);
        if (rows < 0)
            Fail(query.LastError());
        return rows;
    }
    bool Exec(const QString &sql) { return Rows(sql) >= 0; }
    bool Open(TADOQueryX &query, const QString &sql)
    {
        query.SetShowErrors(false);
        if (query.OpenText(sql))
            return true;
        Fail(query.LastError());
        return false;
    }
    // The first column of the first row as a number; 0 when there is none or the read failed.
    qint64 Integer(const QString &sql)
    {
        TADOQueryX query(nullptr, QStringLiteral("Import"));
        if (!Open(query, sql) || !query.HasRecords())
            return 0;
        return query.Value(0).toLongLong();
    }
    // The new key of a one-row insert; 0 when it failed or wrote another number of rows.
    qint64 Insert(const QString &sql)
    {
        if (Rows(sql) != 1) {
            Fail(QStringLiteral("Vložení řádku se nezdařilo."));
            return 0;
        }
        return Integer(QStringLiteral("select last_insert_id()"));
    }
    // Writes a payment through the ledger (a cash one into a closed day is refused); its id, 0
    // when it was refused or failed.
    qint64 Post(const TLedgerEntry &entry)
    {
        const qint64 id = m_ledger.Post(entry);
        if (id <= 0)
            Fail(m_ledger.Refusal().isEmpty() ? m_ledger.Error() : m_ledger.Refusal());
        return id;
    }
    void Fail(const QString &message)
    {
        if (m_error.isEmpty())
            m_error = message.isEmpty() ? QStringLiteral("Příkaz se nezdařil.") : message;
    }
    bool Failed() const { return !m_error.isEmpty(); }
    QString Error() const { return m_error; }

private:
    QString m_error;
    TLedger m_ledger = Quiet();
    static TLedger Quiet()
    {
        TLedger ledger;
        ledger.SetShowErrors(false);
        return ledger;
    }
};

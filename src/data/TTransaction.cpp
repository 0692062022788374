#include "TTransaction.h"

#include "TADOQueryX.h"
#include "TDbConnection.h"
#include "TServerErrors.h"

TTransaction::TTransaction(TDbConnection *connection)
    : m_connection(connection ? connection : TDbConnection::ForCurrentThread())
{
    m_active = m_connection && m_connection->Transaction();
    // Whatever kept it from starting is said: a write that silently did nothing would be taken
    // for done.
    if (!m_active)
        ShowErrorFromAnyThread(
            QStringLiteral("Zápis do databáze nelze zahájit, nic nebylo zapsáno.\n%1")
                .arg(m_connection ? m_connection->LastError()
                                  : QStringLiteral("Databáze není připojena.")));
}

TTransaction::~TTransaction()
{
    Rollback();
}

bool TTransaction::Commit()
{
    if (!m_active)
        return false;
    m_active = false;
    // A statement that failed inside has been reported already; a refused commit has not.
    const bool statementFailed = m_connection->RollbackOnly();
    if (m_connection->Commit())
        return true;
    m_commitLost = m_connection->LastError() == TServerErrors::CommitLostText();
    if (!statementFailed && m_connection->TransactionDepth() == 0) {
        // A commit whose answer was lost may have been written: the operator is told so alone.
        if (m_connection->LastError() == TServerErrors::CommitLostText())
            ShowErrorFromAnyThread(m_connection->LastError());
        else
            ShowErrorFromAnyThread(QStringLiteral("Zápis do databáze se nepodařilo potvrdit, nic "
                                                  "nebylo zapsáno.\n%1")
                                       .arg(m_connection->LastError()));
    }
    return false;
}

void TTransaction::Rollback()
{
    if (!m_active)
        return;
    m_active = false;
    m_connection->Rollback();
}

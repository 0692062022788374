#include "TTransaction.h"

#include "TDbConnection.h"

TTransaction::TTransaction(TDbConnection *connection)
    : m_connection(connection ? connection : TDbConnection::ForCurrentThread())
{
    m_active = m_connection && m_connection->IsOpen() && m_connection->Transaction();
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
    return m_connection->Commit();
}

void TTransaction::Rollback()
{
    if (!m_active)
        return;
    m_active = false;
    m_connection->Rollback();
}

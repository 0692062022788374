/*
 * Keeps a connection of its own: setting a data source closes it, and Open turns the stored string
 * into an ODBC source.
 */
#include "TADOConnectionX.h"

#include "TConnectionSetup.h"

void TADOConnectionX::SetDataSource(const QString &dataSource)
{
    m_connection.Close();
    m_dataSource = dataSource;
    m_connectionString = QStringLiteral("Data Source=") + dataSource;
}

bool TADOConnectionX::Open()
{
    return m_connection.Open(TConnectionSetup::OdbcSourceOf(m_connectionString));
}

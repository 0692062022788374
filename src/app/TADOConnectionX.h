#pragma once

#include "data/TDbConnection.h"

#include <QString>

// A connection of its own beside the program's (the boarder import reads another database
// through it): given a data source name, it keeps "Data Source=<name>" as its connection string.
class TADOConnectionX
{
public:
    // Closes the connection and remembers the data source.
    void SetDataSource(const QString &dataSource);
    QString DataSource() const { return m_dataSource; }
    QString ConnectionString() const { return m_connectionString; }

    bool Open();
    void Close() { m_connection.Close(); }
    bool IsOpen() const { return m_connection.IsOpen(); }
    QString LastError() const { return m_connection.LastError(); }
    TDbConnection *Connection() { return &m_connection; }

private:
    TDbConnection m_connection;
    QString m_dataSource;
    QString m_connectionString;
};

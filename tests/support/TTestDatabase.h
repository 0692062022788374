#pragma once

#include <QSqlDatabase>
#include <QString>

#include <memory>

class TDbConnection;

// A database of its own on the test server for one test binary: created empty when opened,
// dropped when the object goes. The server's data source name comes from VELIMO_TEST_DSN
// (scripts/test sets it, together with ODBCINI).
class TTestDatabase
{
public:
    explicit TTestDatabase(const QString &purpose);
    ~TTestDatabase();
    TTestDatabase(const TTestDatabase &) = delete;
    TTestDatabase &operator=(const TTestDatabase &) = delete;

    // Creates the database; false (and ErrorText()) when the server cannot be reached.
    bool Open();
    QString ErrorText() const { return m_error; }

    QString DataSource() const;
    QString DatabaseName() const { return m_name; }
    // The database name for a QODBC connection to the test database: "<dsn>;DATABASE=<name>"
    // (QODBC puts "DSN=" in front itself).
    QString ConnectionString() const;
    // A Qt connection, opened on the test database, named after the purpose.
    QSqlDatabase Connection() const;

    // A program connection on the test database (not yet made the program's one).
    std::unique_ptr<TDbConnection> Connect() const;
    // Open(), then a connection on the test database made the program's connection until the
    // object goes; false (and ErrorText()) when either fails.
    bool OpenAsProgram();
    TDbConnection *Program() const { return m_program.get(); }

    static QString DataSourceFromEnvironment();

private:
    bool RunAdmin(const QString &statement);

    QString m_name;
    QString m_connectionName;
    QString m_adminConnectionName;
    QString m_error;
    bool m_created = false;
    std::unique_ptr<TDbConnection> m_program;
};

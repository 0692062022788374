#include "TTestDatabase.h"

#include "data/TDbConnection.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

TTestDatabase::TTestDatabase(const QString &purpose)
{
    QString base = purpose.toLower();
    base.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    m_name = QStringLiteral("vt_%1_%2").arg(base.left(40)).arg(QCoreApplication::applicationPid());
    m_connectionName = QStringLiteral("test_") + m_name;
    m_adminConnectionName = QStringLiteral("admin_") + m_name;
}

TTestDatabase::~TTestDatabase()
{
    if (m_program && TDbConnection::Program() == m_program.get())
        TDbConnection::SetProgram(nullptr);
    m_program.reset();
    if (m_created)
        RunAdmin(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_name));
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase::database(m_connectionName, false).close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    if (QSqlDatabase::contains(m_adminConnectionName)) {
        QSqlDatabase::database(m_adminConnectionName, false).close();
        QSqlDatabase::removeDatabase(m_adminConnectionName);
    }
}

QString TTestDatabase::DataSourceFromEnvironment()
{
    const QString dsn = qEnvironmentVariable("VELIMO_TEST_DSN");
    return dsn.isEmpty() ? QStringLiteral("velimo_test") : dsn;
}

QString TTestDatabase::DataSource() const
{
    return DataSourceFromEnvironment();
}

QString TTestDatabase::ConnectionString() const
{
    return QStringLiteral("%1;DATABASE=%2").arg(DataSource(), m_name);
}

bool TTestDatabase::RunAdmin(const QString &statement)
{
    QSqlDatabase admin = QSqlDatabase::contains(m_adminConnectionName)
        ? QSqlDatabase::database(m_adminConnectionName, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_adminConnectionName);
    if (!admin.isOpen()) {
        admin.setDatabaseName(TDbConnection::DriverConnectionString(DataSource()));
        if (!admin.open()) {
            m_error = QStringLiteral("The test server (data source \"%1\", ODBCINI=%2) cannot be "
                                     "reached: %3")
                          .arg(DataSource(), qEnvironmentVariable("ODBCINI"),
                               admin.lastError().text());
            return false;
        }
    }
    QSqlQuery query(admin);
    if (!query.exec(statement)) {
        m_error = query.lastError().text();
        return false;
    }
    return true;
}

bool TTestDatabase::Open()
{
    if (!RunAdmin(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_name)))
        return false;
    if (!RunAdmin(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 "
                                 "COLLATE utf8mb4_czech_ci")
                      .arg(m_name)))
        return false;
    m_created = true;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_connectionName);
    db.setDatabaseName(TDbConnection::DriverConnectionString(ConnectionString()));
    if (!db.open()) {
        m_error = db.lastError().text();
        return false;
    }
    return true;
}

QSqlDatabase TTestDatabase::Connection() const
{
    return QSqlDatabase::database(m_connectionName);
}

std::unique_ptr<TDbConnection> TTestDatabase::Connect() const
{
    auto connection = std::make_unique<TDbConnection>();
    connection->Open(ConnectionString());
    return connection;
}

bool TTestDatabase::OpenAsProgram()
{
    if (!Open())
        return false;
    m_program = Connect();
    if (!m_program->IsOpen()) {
        m_error = m_program->LastError();
        return false;
    }
    TDbConnection::SetProgram(m_program.get());
    return true;
}

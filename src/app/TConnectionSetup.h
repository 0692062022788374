#pragma once

#include <QString>
#include <QStringList>

class TGlobalStatus;

// The settings of one ODBC data source as the connection window shows them.
struct TDataSourceSettings
{
    QString server;
    QString port = QStringLiteral("3306");
    QString user = QStringLiteral("root");
    QString password;
    QString database;
    QString driver;
};

// The connection string the program keeps, its test, and the data sources behind it: listed,
// added, configured and removed through the machine's ODBC set-up, and databases listed and
// created on a data source's server.
class TConnectionSetup
{
public:
    static constexpr QLatin1StringView Description{"Stravovaci system Velimo"};
    static constexpr QLatin1StringView CreateDataSource{"_TorvikCreate"};

    // "Provider=MSDASQL.1;Persist Security Info=False;Data Source=<name>".
    static QString ConnectionStringOf(const QString &dataSource);
    // The text after "Data Source=" up to the next ";"; empty when there is none.
    static QString DataSourceOf(const QString &connectionString);
    // What the program's connection opens for a connection string: the data source name with
    // the user and password the string carries.
    static QString OdbcSourceOf(const QString &connectionString);

    // Opens a separate connection with the string and closes it again; a failure shows the
    // driver's message in an error box. The status display says "Test připojení" meanwhile.
    static bool TestConnectionString(const QString &connectionString,
                                     TGlobalStatus *status = nullptr);

    static QStringList DataSourceNames();
    static QStringList DriverNames();
    // The stored settings of a data source; an empty port reads as "3306".
    static TDataSourceSettings Settings(const QString &dataSource);
    // A new data source with the defaults of a new connection.
    static bool AddDataSource(const QString &dataSource);
    static bool ConfigureDataSource(const QString &dataSource, const TDataSourceSettings &settings);
    static bool RemoveDataSource(const QString &dataSource);

    // The databases of the data source's server ("SHOW DATABASES"); nothing and false on failure.
    static bool ListDatabases(const QString &dataSource, QStringList &databases);
    // Creates the database on the server of the settings, through a temporary data source that
    // is removed again whatever happens. False when the data source or the statement fails.
    static bool CreateDatabase(const TDataSourceSettings &settings, const QString &database);
};

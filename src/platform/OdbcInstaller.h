#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The ODBC data sources and drivers of this machine, through unixODBC's installer library:
// system data sources in the system odbc.ini, user data sources in the file ODBCINI names (or
// ~/.odbc.ini). A new data source goes to the system file when it is writable, else to the
// user's.
class OdbcInstaller
{
public:
    enum class TScope { SystemFirst, UserOnly };

    // Tests and single-seat runs keep everything in the user's file.
    static void SetScope(TScope scope);

    // The names of all data sources, sorted, and the driver each one uses.
    static QMap<QString, QString> DataSources();
    static QStringList Drivers();
    // The driver new data sources get: "MySQL ODBC 3.51 Driver" when installed, else the
    // installed MariaDB or MySQL driver, else the first driver.
    static QString DefaultDriver();

    // A setting of a data source (SERVER, UID, PWD, DATABASE, PORT; the MariaDB spellings USER
    // and PASSWORD are read too); empty when it has none.
    static QString Setting(const QString &dataSource, const QString &key);

    // Adds or replaces the data source with the driver and the attributes ("Server" → value,
    // in order). False with LastError() when the installer refuses.
    static bool WriteDataSource(const QString &dataSource, const QString &driver,
                                const QList<std::pair<QString, QString>> &attributes);
    static bool RemoveDataSource(const QString &dataSource);
    static QString LastError();
};

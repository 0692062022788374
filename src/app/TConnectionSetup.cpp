/*
 * Builds and reads the connection string the program keeps, tests it by opening a throw-away
 * TDbConnection, and manages ODBC data sources through OdbcInstaller. A connection string only
 * names a data source; OdbcSourceOf turns it into that name plus UID and PWD, which is what
 * TDbConnection opens. Every data source is written as a list of attribute pairs from one helper,
 * so adding, configuring and the temporary source of CreateDatabase share the same keys and the
 * 3306 port default. Failures to open reach the user through ShowError, and callers get only true
 * or false.
 */
#include "TConnectionSetup.h"

#include "base/TDialogs.h"
#include "base/TGlobalStatus.h"
#include "data/TADOQueryX.h"
#include "data/TFormat.h"
#include "data/TDbConnection.h"
#include "platform/OdbcInstaller.h"

#include <QHostInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The value of one "Key=value" of a connection string; empty when absent.
QString Attribute(const QString &connectionString, const QString &key)
{
    // Splits on every ';' and takes the first part whose key, trimmed and compared without regard
    // to case, matches; the value is kept untrimmed. Example: "Data Source=x; User ID=admin" with
    // key "User ID" gives "admin".
    for (const QString &part : connectionString.split(u';')) {
        const qsizetype eq = part.indexOf(u'=');
        // eq > 0 skips parts with no '=' and parts that start with '=', whose key would be empty.
        if (eq > 0 && part.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1);
    }
    return {};
}

QList<std::pair<QString, QString>> Attributes(const TDataSourceSettings &settings,
                                              const QString &description, bool withDatabase)
{
    // Fixed keys in a fixed order. Database is left out when the caller asks for that or when none
    // is set, and an empty port falls back to 3306.
    QList<std::pair<QString, QString>> attributes{{u"Description"_s, description},
                                                  {u"Server"_s, settings.server}};
    if (withDatabase && !settings.database.isEmpty())
        attributes.append({u"Database"_s, settings.database});
    attributes.append({u"User"_s, settings.user});
    attributes.append({u"Password"_s, settings.password});
    attributes.append({u"Option"_s, u"3"_s});
    attributes.append({u"Port"_s, settings.port.isEmpty() ? u"3306"_s : settings.port});
    return attributes;
}

} // namespace

QString TConnectionSetup::ConnectionStringOf(const QString &dataSource)
{
    return FormatText(u"Provider=MSDASQL.1;Persist Security Info=False;Data Source=%0:s"_s,
                      {dataSource});
}

QString TConnectionSetup::DataSourceOf(const QString &connectionString)
{
    // The search ignores case, so "data source=" matches too; 12 is the length of "Data Source=".
    // Example: "...;Data Source=velimo;User ID=a" gives "velimo", and with no later ';' the rest
    // of the string is taken.
    const qsizetype at = connectionString.indexOf(u"Data Source="_s, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    const qsizetype start = at + 12;
    const qsizetype end = connectionString.indexOf(u';', start);
    return connectionString.mid(start, end < 0 ? -1 : end - start);
}

QString TConnectionSetup::OdbcSourceOf(const QString &connectionString)
{
    // Example: "Data Source=velimo;User ID=root;Password=x" gives "velimo;UID=root;PWD=x". A
    // missing user or password adds nothing.
    QString source = DataSourceOf(connectionString);
    const QString user = Attribute(connectionString, u"User ID"_s);
    const QString password = Attribute(connectionString, u"Password"_s);
    if (!user.isEmpty())
        source += u";UID="_s + user;
    if (!password.isEmpty())
        source += u";PWD="_s + password;
    return source;
}

bool TConnectionSetup::TestConnectionString(const QString &connectionString, TGlobalStatus *status)
{
    if (status)
        status->SetStatus(u"Test připojení"_s);
    bool ok = false;
    QString error;
    {
        TDbConnection connection;
        const QString source = OdbcSourceOf(connectionString);
        // Without a data source no open is attempted at all.
        if (source.isEmpty())
            error = u"Připojovací řetězec neobsahuje zdroj dat."_s;
        else if (connection.Open(source))
            ok = true;
        else
            error = connection.LastError();
        connection.Close();
    }
    if (status)
        status->ClearStatus();
    if (!ok)
        ShowError(error);
    return ok;
}

QStringList TConnectionSetup::DataSourceNames()
{
    // The names are the keys of the installer's name-to-driver map, sorted without regard to case.
    QStringList names = OdbcInstaller::DataSources().keys();
    names.sort(Qt::CaseInsensitive);
    return names;
}

QStringList TConnectionSetup::DriverNames()
{
    return OdbcInstaller::Drivers();
}

TDataSourceSettings TConnectionSetup::Settings(const QString &dataSource)
{
    TDataSourceSettings settings;
    settings.server = OdbcInstaller::Setting(dataSource, u"SERVER"_s);
    settings.user = OdbcInstaller::Setting(dataSource, u"UID"_s);
    settings.password = OdbcInstaller::Setting(dataSource, u"PWD"_s);
    settings.database = OdbcInstaller::Setting(dataSource, u"DATABASE"_s);
    settings.port = OdbcInstaller::Setting(dataSource, u"PORT"_s);
    if (settings.port.isEmpty())
        settings.port = u"3306"_s;
    // The driver comes from the same map; an unknown name gives an empty driver.
    settings.driver = OdbcInstaller::DataSources().value(dataSource);
    return settings;
}

bool TConnectionSetup::AddDataSource(const QString &dataSource)
{
    // The struct's own defaults also apply: user root, port 3306 and an empty password.
    TDataSourceSettings defaults;
    defaults.server = QHostInfo::localHostName();
    defaults.database = u"velimo"_s;
    defaults.driver = OdbcInstaller::DefaultDriver();
    return OdbcInstaller::WriteDataSource(dataSource, defaults.driver,
                                          Attributes(defaults, QString(Description), true));
}

bool TConnectionSetup::ConfigureDataSource(const QString &dataSource,
                                           const TDataSourceSettings &settings)
{
    const QString driver = settings.driver.isEmpty() ? OdbcInstaller::DefaultDriver()
                                                     : settings.driver;
    return OdbcInstaller::WriteDataSource(dataSource, driver,
                                          Attributes(settings, QString(Description), true));
}

bool TConnectionSetup::RemoveDataSource(const QString &dataSource)
{
    return OdbcInstaller::RemoveDataSource(dataSource);
}

bool TConnectionSetup::ListDatabases(const QString &dataSource, QStringList &databases)
{
    // Cleared first, so every false return leaves the list empty.
    databases.clear();
    TDbConnection connection;
    if (!connection.Open(dataSource)) {
        ShowError(connection.LastError());
        return false;
    }
    TADOQueryX query(nullptr, u"ShowDatabases"_s);
    query.SetConnection(&connection);
    if (!query.OpenText(u"SHOW DATABASES"_s))
        return false;
    databases = query.ColumnValues(u"Database"_s);
    return true;
}

bool TConnectionSetup::CreateDatabase(const TDataSourceSettings &settings, const QString &database)
{
    const QString temporary(CreateDataSource);
    const QString driver = settings.driver.isEmpty() ? OdbcInstaller::DefaultDriver()
                                                     : settings.driver;
    // Written without the Database attribute, so the connection reaches the server without needing
    // the database it is about to create.
    if (!OdbcInstaller::WriteDataSource(temporary, driver,
                                        Attributes(settings, u"CreateDB"_s, false)))
        return false;
    // The temporary data source never stays behind, whatever the statement does.
    struct TRemoveTemporary
    {
        QString name;
        ~TRemoveTemporary() { OdbcInstaller::RemoveDataSource(name); }
    } removeTemporary{temporary};

    // Declared after the remover, so it is destroyed first, and the data source is removed only
    // once this connection is gone.
    TDbConnection connection;
    if (!connection.Open(temporary)) {
        ShowError(connection.LastError());
        return false;
    }
    // Backticks are stripped from the name so that it cannot end the quoted identifier. An
    // ExecFormat result of 0 or more counts as success.
    TADOQueryX query(nullptr, u"CreateDatabase"_s);
    query.SetConnection(&connection);
    // The server's default collation sorts names the English way: the database says its own.
    return query.ExecFormat(u"CREATE DATABASE `%0:s` CHARACTER SET utf8mb4 COLLATE utf8mb4_czech_ci"_s,
                            {TSqlFragment{QString(database).remove(u'`')}})
        >= 0;
}

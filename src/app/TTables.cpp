#include "TTables.h"

#include "OptionComponents.h"
#include "TConnectionSetup.h"

TTables::TTables()
{
    DeclareTablesOptions(Nastaveni);
}

TTables::~TTables()
{
    if (TDbConnection::Program() == &ConnectionX)
        TDbConnection::SetProgram(nullptr);
}

bool TTables::Connect()
{
    Nastaveni.LoadConf();
    const QString connectionString = Nastaveni.AsString(QStringLiteral("ConnString"));
    // Ticked, the server converts between the connection and the columns; unticked, the
    // database holds the single-byte texts older seats wrote through a latin1 connection.
    ConnectionX.SetTextEncoding(Nastaveni.AsBoolean(QStringLiteral("KodovaniTextu"))
                                    ? TTextEncoding::Utf
                                    : TTextEncoding::Latin1);
    // Without a data source the driver manager would pick its default one: a wrong database.
    if (TConnectionSetup::DataSourceOf(connectionString).isEmpty())
        return false;
    if (!ConnectionX.Open(TConnectionSetup::OdbcSourceOf(connectionString)))
        return false;
    Nastaveni.LoadConf();
    TDbConnection::SetProgram(&ConnectionX);
    return true;
}

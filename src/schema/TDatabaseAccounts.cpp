#include "TDatabaseAccounts.h"

#include "data/TADOQueryX.h"
#include "data/TFormat.h"

#include <QRandomGenerator>

using namespace Qt::StringLiterals;

std::optional<TDatabaseAccounts::TRole> TDatabaseAccounts::RoleOf(const QString &name)
{
    if (name == u"desk")
        return TRole::Desk;
    if (name == u"jobs")
        return TRole::Jobs;
    return std::nullopt;
}

QStringList TDatabaseAccounts::Privileges(TRole role)
{
    // What mariadb-dump needs for a consistent backup of tables, views and triggers; the
    // transaction takes no table locks, LOCK TABLES is there for a dump without one.
    const QStringList backup{u"SELECT"_s, u"SHOW VIEW"_s, u"TRIGGER"_s, u"LOCK TABLES"_s};
    QStringList privileges = backup;
    privileges << u"INSERT"_s << u"UPDATE"_s << u"DELETE"_s << u"CREATE TEMPORARY TABLES"_s;
    // The desk upgrades the structure at its start and in the settings window, compares through
    // a scratch table and empties tables in the service functions (TRUNCATE is DROP's right).
    if (role == TRole::Desk)
        privileges << u"CREATE"_s << u"ALTER"_s << u"INDEX"_s << u"DROP"_s;
    return privileges;
}

QString TDatabaseAccounts::GeneratePassword()
{
    static const QString letters
        = u"ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789"_s;
    QString password;
    for (int i = 0; i < 20; ++i)
        password += letters.at(QRandomGenerator::system()->bounded(int(letters.size())));
    return password;
}

TDatabaseAccounts::TResult TDatabaseAccounts::Create(const QString &user, const QString &host,
                                                     const QString &password, TRole role)
{
    TResult result;
    if (user.trimmed().isEmpty() || user.size() > 80 || host.trimmed().isEmpty()) {
        result.message = u"Chybí jméno účtu nebo hostitel."_s;
        return result;
    }
    TADOQueryX query(nullptr, u"Ucty"_s);
    query.SetShowErrors(false);
    if (!query.OpenText(u"SELECT DATABASE() AS db"_s) || !query.HasRecords()
        || query.AsString(u"db"_s).isEmpty()) {
        result.message = u"Připojení nemá zvolenou databázi."_s;
        return result;
    }
    const QString database = query.AsString(u"db"_s);
    if (!query.OpenFormat(u"SELECT COUNT(*) AS n FROM mysql.user WHERE User = '%0:s' "
                          "AND Host = '%1:s'"_s,
                          {user, host})) {
        result.message = u"Účty serveru nelze číst (chybí právo správce?): %1"_s.arg(
            query.LastError().trimmed());
        return result;
    }
    if (query.AsInteger(u"n"_s) > 0) {
        result.message = u"Účet '%1'@'%2' už existuje; nic nebylo změněno."_s.arg(user, host);
        return result;
    }
    // In GRANT the database name is a pattern: "_" and "%" stand for themselves only escaped.
    QString pattern = database;
    pattern.replace(u'\\', u"\\\\"_s).replace(u'_', u"\\_"_s).replace(u'%', u"\\%"_s)
        .replace(u'`', u"``"_s);
    if (query.ExecFormat(u"CREATE USER '%0:s'@'%1:s' IDENTIFIED BY '%2:s'"_s,
                         {user, host, password})
        < 0) {
        result.message = u"Účet '%1'@'%2' nelze vytvořit: %3"_s.arg(user, host,
                                                                    query.LastError().trimmed());
        return result;
    }
    if (query.ExecFormat(u"GRANT %0:s ON `%1:s`.* TO '%2:s'@'%3:s'"_s,
                         {TSqlFragment{Privileges(role).join(u", "_s)}, TSqlFragment{pattern},
                          user, host})
        < 0) {
        const QString why = query.LastError().trimmed();
        // An account without its privileges would only puzzle whoever finds it.
        query.ExecFormat(u"DROP USER '%0:s'@'%1:s'"_s, {user, host});
        result.message = u"Účtu '%1'@'%2' nelze přidělit práva: %3"_s.arg(user, host, why);
        return result;
    }
    result.ok = true;
    result.message = u"Účet '%1'@'%2' vytvořen s právy na databázi %3: %4."_s.arg(
        user, host, database, Privileges(role).join(u", "_s));
    return result;
}

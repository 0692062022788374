#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The database accounts an administrator gives each kind of user of the canteen's database,
// each with the privileges on that one database its work needs and nothing on the server:
//   desk  the program at the desk: its data, the structure upgrade (with its scratch table),
//         the temporary tables of its batches and the backup before a destructive step;
//   jobs  velimo's nightly work: data, temporary tables and the backup (mariadb-dump in one
//         transaction reads tables, views and triggers), no structure changes.
// The ordering pages get their account from "velimo setup --web-user"; when that role is added
// here it is one more entry of Privileges().
class TDatabaseAccounts
{
public:
    enum class TRole { Desk, Jobs };

    // "desk" or "jobs"; nothing for another name.
    static std::optional<TRole> RoleOf(const QString &name);
    // The privileges granted on the database, in GRANT's words.
    static QStringList Privileges(TRole role);
    // A password of 20 letters and digits from the system's random source.
    static QString GeneratePassword();

    struct TResult
    {
        bool ok = false;
        QString message;
    };

    // Creates the account `user`@`host` with the password and grants the role's privileges on
    // the database of the calling thread's connection, in that order; an account that exists is
    // refused, nothing changed. The connection's account needs the right to create accounts
    // and to grant (an administrator's).
    static TResult Create(const QString &user, const QString &host, const QString &password,
                          TRole role);
};

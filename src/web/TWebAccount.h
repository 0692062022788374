#pragma once

#include <QString>
#include <QStringList>

// The database account that `velimo web` runs under, with only what the web pages and the
// terminal layer that follows their orders read and write: the boarders' rows, the code lists
// and prices the orders and the account need, the orders themselves, the boarder's own password
// hash, the terminals' exchange tables, temporary tables for the price split, and the web's own
// sessions and log-in throttle. Nothing of the
// operators, payments or settings can be written with it, and the operators' table cannot be
// read. Made by the administrator's connection (`velimo setup --web-user`).
class TWebAccount
{
public:
    struct TResult
    {
        bool ok = false;
        bool created = false; // false: the account was there, its password stays
        QString password;     // a new account's password, told once
        QString error;
    };

    // The privileges as GRANT statements for the account on the database.
    static QStringList Grants(const QString &database, const QString &user, const QString &host);

    // Creates the account with a new random password, or keeps an existing one's password, and
    // gives it exactly the privileges of Grants (revoking any others). The statements cannot run
    // in one transaction (the server commits each); a run cut short is made whole by the next.
    static TResult Set(const QString &user, const QString &host);

    // What may be an account's name and host here; empty when fine, else why not.
    static QString NameRefusal(const QString &user, const QString &host);
};

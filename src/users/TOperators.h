#pragma once

#include <QList>
#include <QString>

#include <optional>

class TADOQueryX;

class TRightsManager;

// The operators' rows in table users: the log-in check and the statements of the operator
// dialog. Names and passwords are escaped into the statements; the password stays plain text,
// as the other programs sharing the table read it.
class TOperators
{
public:
    enum class TLogIn { Accepted, WrongPassword, Cancelled };

    struct TOperator
    {
        int id = 0;
        QString name;
        QString password;
    };

    // Every operator by name, for the log-in list (passwords not read).
    static QList<TOperator> List();
    // One operator with his password; nothing when the row is missing or cannot be read.
    static std::optional<TOperator> Read(int id);
    // Opens the operators with their rights texts, ordered by name, into the query of the rights
    // dialog's grid (columns id, jmeno, heslo, stravne).
    static bool OpenWithRights(TADOQueryX &query);

    // Logs the operator in: asks for the password when he has one ("Heslo..." input box) and,
    // when accepted, gives the rights manager his rights and identity. A wrong password shows
    // "Nesprávné heslo !".
    static TLogIn LogIn(TRightsManager &rights, int id, const QString &name);

    static bool Add(const QString &name, const QString &password);
    static bool Edit(int id, const QString &name, const QString &password);
    static bool ChangePassword(int id, const QString &password);
    static bool Delete(int id);
    // The operator's stored rights text (NULL and missing rows give an empty text).
    static QString StoredRights(int id);
    static bool SaveRights(int id, const QString &rights);
};

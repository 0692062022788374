/*
 * Reads and writes the users table: operator names, passwords and the stravne rights text. Each
 * reader opens its own short-lived TADOQueryX and returns an empty or missing result when the
 * query cannot open or finds no row. Each writer runs one formatted statement through ExecSQLFmt
 * and reports success when the result is not negative. LogIn joins the two sides: it checks the
 * typed password against the stored one and, on success, hands the rights text and the operator to
 * TRightsManager.
 */
#include "TOperators.h"

#include "TRightsManager.h"
#include "base/TDialogs.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TLogger.h"

using namespace Qt::StringLiterals;

QList<TOperators::TOperator> TOperators::List()
{
    QList<TOperator> operators;
    TADOQueryX query(nullptr, u"Uzivatele"_s);
    if (!query.OpenText(u"SELECT jmeno, id FROM users ORDER BY jmeno"_s))
        return operators;
    // Names come in name order; the password field is left empty in this list.
    for (query.First(); !query.Eof(); query.Next())
        operators.append({query.AsInteger(u"id"_s), query.AsString(u"jmeno"_s), {}});
    return operators;
}

std::optional<TOperators::TOperator> TOperators::Read(int id)
{
    TADOQueryX query(nullptr, u"Uzivatel"_s);
    if (!query.OpenFormat(u"SELECT id, jmeno, heslo FROM users WHERE id = %0:d"_s, {id})
        || !query.HasRecords())
        return std::nullopt;
    // The returned id is the one asked for, not one read back from the row.
    return TOperator{id, query.AsString(u"jmeno"_s), query.AsString(u"heslo"_s)};
}

bool TOperators::OpenWithRights(TADOQueryX &query)
{
    return query.OpenText(u"SELECT id, jmeno, heslo, stravne FROM users ORDER BY jmeno"_s);
}

TOperators::TLogIn TOperators::LogIn(TRightsManager &rights, int id, const QString &name)
{
    TADOQueryX query(nullptr, u"Prihlaseni"_s);
    // An unknown id gives Cancelled, the same as an abandoned password prompt.
    if (!query.OpenFormat(u"SELECT heslo, stravne FROM users WHERE id = %0:d"_s, {id})
        || !query.HasRecords())
        return TLogIn::Cancelled;
    const QString password = query.AsString(u"heslo"_s);
    // An empty stored password skips the prompt entirely.
    if (!password.isEmpty()) {
        QString typed;
        // The prompt masks input with '*'; abandoning it gives Cancelled rather than
        // WrongPassword.
        if (!InputBox(u"Heslo..."_s, u"Zadejte vaše uživatelské heslo :"_s, u'*', typed))
            return TLogIn::Cancelled;
        if (typed != password) {
            // The logged name is the one the caller passed, not one read from the table.
            TLogger::LogSecurity(u"Nesprávné heslo při přihlášení operátora %1"_s.arg(name));
            ShowWarning(u"Nesprávné heslo !"_s);
            return TLogIn::WrongPassword;
        }
    }
    const QString stored = query.AsString(u"stravne"_s);
    // An operator with no stored rights gets RightCount zeros, the same text Add stores for a new
    // operator.
    rights.SetRights(stored.isEmpty() ? QString(TRightsManager::RightCount, u'0') : stored);
    // The id is narrowed to quint16 for SetUser.
    rights.SetUser(quint16(id), name);
    return TLogIn::Accepted;
}

bool TOperators::Add(const QString &name, const QString &password)
{
    // A new operator starts with RightCount zeros as his rights text.
    return ExecSQLFmt(u"INSERT INTO users (jmeno, heslo, stravne) VALUES (\"%0:s\", \"%1:s\", \"%2:s\")"_s,
                      {name, password, QString(TRightsManager::RightCount, u'0')})
        >= 0;
}

bool TOperators::Edit(int id, const QString &name, const QString &password)
{
    return ExecSQLFmt(u"UPDATE users SET jmeno = \"%0:s\", heslo = \"%1:s\" WHERE id = %2:d"_s,
                      {name, password, id})
        >= 0;
}

bool TOperators::ChangePassword(int id, const QString &password)
{
    return ExecSQLFmt(u"UPDATE users SET heslo = \"%0:s\" WHERE id = %1:d"_s, {password, id}) >= 0;
}

bool TOperators::Delete(int id)
{
    return ExecSQLFmt(u"DELETE FROM users WHERE id = %0:d"_s, {id}) >= 0;
}

QString TOperators::StoredRights(int id)
{
    TADOQueryX query(nullptr, u"Prava"_s);
    // An unreadable or unknown id gives an empty text.
    if (!query.OpenFormat(u"SELECT stravne FROM users WHERE id = %0:d"_s, {id}) || !query.HasRecords())
        return {};
    return query.AsString(u"stravne"_s);
}

bool TOperators::SaveRights(int id, const QString &rights)
{
    // The text passes through NormalizeRights before it is stored, so the stored text can differ
    // from what the caller handed in.
    return ExecSQLFmt(u"UPDATE users SET stravne = \"%0:s\" WHERE id = %1:d"_s,
                      {TRightsManager::NormalizeRights(rights), id})
        >= 0;
}

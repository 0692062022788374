#pragma once

#include <QSqlDatabase>
#include <QString>

class QSqlError;

// The server's refusals the operator can act on, said in his words: a value too long or too
// large for its column (the program's sessions are strict, so nothing is cut and nothing
// written), a number that is none, a field left empty; and the errors of a connection the server
// has closed.
class TServerErrors
{
public:
    // The server's error number of a failed statement; 0 when the driver gave none.
    static int Code(const QSqlError &error);
    // The same from the driver's text alone: a failure met in a later result of a packet of
    // statements comes without its number.
    static int CodeOfText(const QString &driverText);
    // The connection is gone: closed after its idle time, the server restarted, the network cut.
    static bool IsLostConnection(int code);
    // No refusal of the server's own (none at all, or the client library's): the connection
    // may be gone with no word for it ("Broken pipe", a handle no longer allocated), and is
    // worth a check.
    static bool MayBeLost(int code);
    // What an action cut by a lost connection tells the operator.
    static QString LostText();
    // The connection went while the server was committing: the work may be written or not (a
    // cluster's writer may have passed it on before it stopped), so it must not be taken as
    // undone and entered again blindly.
    static QString CommitLostText();
    // The operator's text for a refused value, naming the field and its limit (read from the
    // column's definition on `db`); else the driver's text as it is.
    static QString Text(int code, const QString &driverText, const QString &statement,
                        const QSqlDatabase &db);
    // The table an INSERT, REPLACE or UPDATE writes (the first one of a multi-table UPDATE);
    // empty for other statements.
    static QString WrittenTable(const QString &statement);
};

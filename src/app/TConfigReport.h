#pragma once

#include <QList>
#include <QString>

class TDbConnection;

// The seat's configuration as an administrator reads it: every stored setting with the place it
// comes from (Set.ini, LocalSet.dat, the ODBC data source, the shared settings row tnastaveni,
// or the program's default), secrets masked; and the check of what the program needs from the
// seat, the server and the database, each finding named.
class TConfigReport
{
public:
    struct TEntry
    {
        QString source;
        QString key;
        QString value;
    };

    // The settings of the seat in TProgram::Folder(); `connection` (may be null) for the data
    // source it uses and the shared settings row.
    static QList<TEntry> Settings(TDbConnection *connection);

    // Passwords and the like: the key names one, or a connection string in the value holds one.
    static bool IsSecret(const QString &key);
    static QString Masked(const QString &key, const QString &value);

    enum class TLevel { Ok, Warning, Problem };
    struct TFinding
    {
        TLevel level = TLevel::Ok;
        QString subject;
        QString text;
    };

    struct TCheckInput
    {
        TDbConnection *connection = nullptr; // null: it could not be opened
        QString connectError;
        QString mainSetFile;
    };
    // Every check in a fixed order; the database ones only with a connection.
    static QList<TFinding> Check(const TCheckInput &input);
    static QString LevelText(TLevel level);
    // The server's packet limit the program needs, given the largest update archive it stores.
    static qint64 NeededPacket(qint64 largestArchive);
    // The buffer pool a canteen needs for the size of its orders and payments (bytes, with
    // their indexes), and whether a pool is far below them (less than half).
    static qint64 NeededBufferPool(qint64 ordersAndPayments);
    static bool BufferPoolShort(qint64 pool, qint64 ordersAndPayments);
};

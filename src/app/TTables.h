#pragma once

#include "data/TDbConnection.h"
#include "data/TNastaveniX.h"

// The program's second data module: the one database connection and its two options, the text
// encoding (KodovaniTextu) and the connection string (ConnString).
class TTables
{
public:
    TTables();
    ~TTables();
    TTables(const TTables &) = delete;
    TTables &operator=(const TTables &) = delete;

    // Opens the connection from the stored connection string, with the text encoding the seat
    // chose, and makes it the program connection. The driver's message stays in LastError();
    // a connection string without a data source fails with no message.
    bool Connect();
    QString LastError() const { return ConnectionX.LastError(); }

    TDbConnection ConnectionX;
    TNastaveniX Nastaveni;
};

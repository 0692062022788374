#pragma once

#include <QByteArray>

class TDbConnection;

// The canteen's time zone as the seats share it (tnastaveni.CasovePasmo): read into the
// canteen's clock at every connection, written from the settings window.
class TCanteenZone
{
public:
    // The stored zone's name; empty when the row or the column is missing or the read failed.
    static QByteArray Read(TDbConnection *connection = nullptr);
    // Reads the stored zone into the canteen's clock (the default when none is stored or this
    // computer does not know it). False when the stored name is unknown here.
    static bool Load(TDbConnection *connection = nullptr);
    // Stores the zone in the one shared settings row and sets the clock. False when the name is
    // unknown or a statement failed.
    static bool Write(const QByteArray &ianaId);
};

#pragma once

#include <QDate>
#include <QString>

// The boarder the boarder window works on: filled when it opens, cleared when it closes. One
// object for the program.
struct TStravnik
{
    int boarderId = 0;      // Stravnik_Id
    int periodId = 0;       // Stravnici_Id of the list row
    QDate periodDate;       // the 1st of the month chosen, or a new boarder's first day
    int servingPoint = 1;   // defaultVydejna of the list row, 1 for a new boarder
    QString chipCode;       // CipKod of the list row

    void Clear() { *this = TStravnik(); }
    bool IsSet() const { return boarderId > 0; }
};

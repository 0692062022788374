#pragma once

#include <QDate>
#include <QString>

#include <functional>

class TGlobalStatus;

// What the invoice windows take from the program, handed in when they are created.
struct TFakturyContext
{
    QString mainSetFile;  // empty: the seat's MainSet.dat
    QString localSetFile; // empty: the seat's LocalSet.dat
    std::function<bool(int right)> hasRight;
    std::function<int()> userId;
    std::function<QString()> userName;
    // Payments of a posting are dated the day the program was started.
    QDate postingDate;
    TGlobalStatus *status = nullptr;

    bool HasRight(int right) const { return hasRight && hasRight(right); }
};

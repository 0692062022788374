#pragma once

#include <QString>

#include <functional>

class TGlobalStatus;

// What the bank window takes from the program, handed in when it is created: the settings file
// with the stored statements, the seat's cash desk and the operator the payments are booked
// with, and the program's status display the report builder reports to.
struct TBankyContext
{
    QString mainSetFile; // empty: the seat's MainSet.dat
    std::function<int()> pokladnaId;
    std::function<int()> userId;
    std::function<bool()> bezDotace; // payment orders price every piece at price 1
    QString programFolder; // empty: the program's; the collection copies and ChybneUcty.txt
    TGlobalStatus *status = nullptr;

    int Number(const std::function<int()> &option) const { return option ? option() : 0; }
};

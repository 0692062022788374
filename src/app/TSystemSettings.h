#pragma once

#include "base/TNumberPattern.h"
#include "orders/TCreditRule.h"
#include "orders/TOrderDeadline.h"

#include <QList>
#include <QString>

// A cash desk of the list the operator picks the seat's own one from.
struct TPokladnaVyber
{
    int id = 0;
    QString nazev;
};

// Every setting the system settings window edits, as read from and written to their stores in
// one go, so that the window only copies fields.
struct TSystemSettings
{
    // Set.ini
    QString connString;
    int klavCtecka = 0;
    // [Zalohy]: the backup before a destructive step (folder empty: Zalohy/ of the seat)
    QString backupFolder;
    int backupKeep = 30;
    bool backupSkip = false;
    // [Protokol]: days of log files kept (0: all)
    int logDays = 90;
    // LocalSet.dat
    bool kodovaniTextu = false;
    int timeOut = 0;
    int timeOutData = 0;
    // Seconds a one-boarder write or read waits for a source another seat is using.
    int lockWait = 10;
    QString grouterPath;
    int komunikace = 0;
    TNumberPattern faktura;
    TNumberPattern varSymbol;
    bool pouzitGenVS = false;
    bool neblokovatCip = false;
    int pokladnaId = 0;
    bool nenabizetZpPl = false;
    bool bezDotace = false;
    int paragonTisk = 0;
    bool paragonTiskEnabled = false;
    bool paragonPodporaDiak = false;
    bool centralUcet = false;
    QString textIO;
    // tnastaveni
    bool openPlatbaCip = false;
    bool openZadaniPoradCisla = false;
    QString uctenkaText;
    TOrderDeadline webDeadline; // "Uzávěrka objednávek přes internet"
    TCreditRule webCredit;      // "Objednávat přes internet jen při kladném zůstatku"
    bool weekendService = false; // "Výdej o sobotách a nedělích"
    QString timeZone;            // "Časové pásmo jídelny", an IANA name
    // bufpokladny, for the choice of pokladnaId
    QList<TPokladnaVyber> pokladny;
};

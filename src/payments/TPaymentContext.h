#pragma once

#include <QString>

#include <functional>

class TGlobalStatus;
class TLogger;

// What the payment windows take from the program, handed in when they are created: the settings
// file with the statements, the local options, the seat and the operator, the event log, and the
// hooks of the receipts and the dispensing terminals (which do nothing until those parts exist).
struct TPaymentContext
{
    QString mainSetFile; // empty: the seat's MainSet.dat
    std::function<bool()> bezDotace;
    std::function<int()> pokladnaId;
    std::function<int()> userId;
    std::function<QString()> userName;
    std::function<bool()> nenabizetZpPl;
    std::function<bool()> autoUctenka;
    std::function<void(bool)> setAutoUctenka;
    TLogger *logger = nullptr;
    // Prints the receipt of the payment; false when nothing was printed.
    std::function<bool(qint64 paymentId)> printReceipt;
    // Reads the boarder from the dispensing terminals / writes him to them.
    std::function<void(int boarderId)> readTerminals;
    std::function<void(int boarderId)> writeTerminals;
    // The receipts: on the receipt printer (its index in the sorted printer list) instead of the
    // report, by the operator's template, with Czech letters kept; the status display of reports.
    std::function<bool()> paragonTiskEnabled;
    std::function<int()> paragonTisk;
    std::function<bool()> centralUcet;
    std::function<bool()> paragonPodporaDiak;
    std::function<QString()> uctenkaText;
    TGlobalStatus *status = nullptr;

    bool Flag(const std::function<bool()> &option) const { return option && option(); }
    int Number(const std::function<int()> &option) const { return option ? option() : 0; }
};

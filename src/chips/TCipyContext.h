#pragma once

#include <QString>

#include <functional>

class TAktualizaceStrav;
class TGlobalStatus;
class TLogger;

// What the chip commands take from the program, handed in when they are created: the settings
// file with the stored statements, the terminal layer, the status display, the options they
// follow and the hooks into the windows around them.
struct TCipyContext
{
    QString mainSetFile; // empty: the seat's MainSet.dat
    TAktualizaceStrav *terminals = nullptr;
    TGlobalStatus *status = nullptr;
    // LocalSet.dat [Options] NeblokovatCip: a chip taken back is not blocked first.
    std::function<bool()> neblokovatCip;
    // tnastaveni.openzadaniporadcisla: the operator may change a new chip's ordinal number.
    std::function<bool()> openZadaniPoradCisla;
    // tnastaveni.openplatbacip: an assignment opens the payment dialog for the chip deposit.
    std::function<bool()> openPlatbaCip;
    // The payment dialog with the chip-deposit kind for the boarder.
    std::function<void(int boarderId)> chipDeposit;
    // The chips of the main list changed: it is read again, on the same row.
    std::function<void()> listChanged;
    // The event log that records who assigned, blocked, unblocked or took back which chip.
    TLogger *logger = nullptr;
    // The operator's rights (none: every right, as in the tools without a log-in).
    std::function<bool(int right)> hasRight;

    bool Flag(const std::function<bool()> &option) const { return option && option(); }
    bool HasRight(int right) const { return !hasRight || hasRight(right); }
};

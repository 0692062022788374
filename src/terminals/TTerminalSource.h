#pragma once

#include <QDate>

// The exchange state of one ordering source, kept in its row of tzdrojeobj so that every seat
// sees the same: whether the terminals hold the orders, the two weeks they hold and the time-outs.
struct TTerminalSource
{
    int sourceId = 0;
    bool dataInTerminal = false;
    QDate week1;
    QDate week2;
    int dataTimeout = 180;
    int commandTimeout = 15;
    int queueDataTimeout = 180;
    int queueCommandTimeout = 15;

    // False when the source has no row (or the read failed): no operation may go on then.
    static bool Load(int sourceId, TTerminalSource &source);
    // Writes the router's part of the state (DataVT, Datum1, Datum2, TOData, TOCom).
    bool Save() const;
    // DataVT read afresh; false also when the row is missing.
    static bool IsDataInTerminal(int sourceId);
    // The first row that stands for terminals (id 4 or above 100), or 0 when there is none.
    static int FirstTerminalSource();
    static bool IsTerminalSourceId(int sourceId) { return sourceId == 4 || sourceId > 100; }
};

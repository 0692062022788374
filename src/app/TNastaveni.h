#pragma once

#include "base/TNumberPattern.h"
#include "TSystemSettings.h"

#include <QString>

// The typed getters and setters of the per-seat options in LocalSet.dat and of the shared row of
// tnastaveni, with the operations built on them (invoice numbers, variable symbols, the receipt
// text, the settings window's values). One object serves the program; every call opens the file
// or runs the statement it needs, so two seats or windows never see stale values. A missing
// file or entry gives the default; a damaged LocalSet.dat raises TDataFileFormatError, and a
// failing statement shows the query component's error box and gives the default.
class TNastaveni
{
public:
    // LocalSet.dat, section "Options".
    bool KodovaniTextu() const;
    void SetKodovaniTextu(bool value);
    bool BezDotace() const;
    void SetBezDotace(bool value);
    bool CentralUcet() const;
    void SetCentralUcet(bool value);
    bool AutoUctenka() const;
    void SetAutoUctenka(bool value);
    QString TextIO() const;
    void SetTextIO(const QString &value);
    bool NeblokovatCip() const;
    void SetNeblokovatCip(bool value);
    bool NenabizetZpPl() const;
    void SetNenabizetZpPl(bool value);
    bool ParagonPodporaDiak() const;
    void SetParagonPodporaDiak(bool value);
    bool ParagonTiskEnabled() const;
    void SetParagonTiskEnabled(bool value);
    int ParagonTisk() const;
    void SetParagonTisk(int value);
    int PokladnaID() const;
    void SetPokladnaID(int value);
    int Komunikace() const;
    void SetKomunikace(int value);
    bool PouzitGenVS() const;
    void SetPouzitGenVS(bool value);
    QString PredponaVS() const;
    void SetPredponaVS(const QString &value);
    QString PriponaVS() const;
    void SetPriponaVS(const QString &value);
    int CounterVS() const;
    void SetCounterVS(int value);
    QString ZnakVS() const;
    void SetZnakVS(const QString &value);
    int DelkaVS() const;
    void SetDelkaVS(int value);
    int UdajePanel7Width() const;
    void SetUdajePanel7Width(int value);
    int UdajeGroup3Height() const;
    void SetUdajeGroup3Height(int value);
    int UdajeGroup6Height() const;
    void SetUdajeGroup6Height(int value);

    // LocalSet.dat, section "Terminal".
    QString GrouterPath1() const;
    void SetGrouterPath1(const QString &value);
    int TimeOut() const;
    void SetTimeOut(int value);
    int TimeOutData() const;
    void SetTimeOutData(int value);
    // Seconds a one-boarder write or read waits for the source another seat is using before
    // the boarder goes to the pending list.
    int TerminalLockWait() const;
    void SetTerminalLockWait(int value);
    // The ordering source (tzdrojeobj) this seat's terminal drivers serve; 0: the first one that
    // stands for terminals.
    int TerminalZdroj() const;
    void SetTerminalZdroj(int value);

    // LocalSet.dat, section "Faktury".
    QString FakturaPredpona() const;
    void SetFakturaPredpona(const QString &value);
    QString FakturaPripona() const;
    void SetFakturaPripona(const QString &value);
    int FakturaCounter() const;
    void SetFakturaCounter(int value);
    QString FakturaZnak() const;
    void SetFakturaZnak(const QString &value);
    int FakturaDelka() const;
    void SetFakturaDelka(int value);

    // The invoice number pattern as stored; counter and length default to 1 for a new invoice.
    // Its counter is the one shared by the seats (tnastaveni.FakturaCounter) once an invoice
    // was numbered, else the seat's own Counter.
    TNumberPattern FakturaPattern() const;
    // Writes every part, the fill character as given (an empty one reads back as "0"); the
    // counter both to the shared value and to the seat's own.
    void SetFakturaPattern(const TNumberPattern &pattern);
    // The number of the next invoice; the invoice store advances the counter.
    QString NextFakturaNumber() const;

    TNumberPattern VarSymbolPattern() const;
    // Writes every part; an empty fill character keeps the stored one.
    void SetVarSymbolPattern(const TNumberPattern &pattern);
    QString NextVarSymbol() const;
    // Adds 1 to CounterVS once a generated variable symbol has been used.
    void AdvanceCounterVS();
    // True when a boarder period already has this variable symbol.
    bool VarSymbolExists(const QString &varSymbol) const;

    // The key of a statement with a variant for work without subsidies (BezDotace).
    QString SqlVariantName(const QString &name) const;

    // tnastaveni: the receipt template, kept in three columns of 250 characters; a longer text
    // is cut at 750.
    QString UctenkaText() const;
    void SetUctenkaText(const QString &text);
    // The two chip options; reading them creates the settings row when the table has none.
    bool OpenZadaniPoradCisla() const;
    void SetOpenZadaniPoradCisla(bool value);
    bool OpenPlatbaCip() const;
    void SetOpenPlatbaCip(bool value);

    // The cash desks of bufpokladny.
    QList<TPokladnaVyber> Pokladny() const;
    // Everything the system settings window shows.
    TSystemSettings ReadSystemSettings() const;
    // Writes the window's values in the order the seats always have: the connection string,
    // the two number patterns, the chip, cash-desk, printer and receipt options, the router
    // folder (with a trailing "/"), the communication, the chip reader and the text encoding.
    void SaveSystemSettings(const TSystemSettings &settings);

private:
    bool FlagOfTnastaveni(const QString &column) const;
    void SetFlagOfTnastaveni(const QString &column, bool value);
};

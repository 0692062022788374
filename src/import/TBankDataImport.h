#pragma once

#include "TListImportResult.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Bank data and chip codes of the boarders from a list printed by a DOS program (fixed columns,
// CP852), found by variable symbol. A field left empty changes nothing: the boarder keeps his
// account and his chip code. The parser needs no database; the writer changes everything in one
// transaction and lists the symbols that no boarder has.
class TBankDataImport
{
public:
    struct TRow
    {
        int line = 0; // in the file, from 1
        QString varSymbol;
        bool hasBank = false; // the bank fields are written
        QString account;
        QString bankCode;
        QString specSymbol;
        QString chipCode; // the stored notation; empty: the chip is left as it is
    };

    struct TParsed
    {
        QList<TRow> rows;
        QList<TImportRefusal> refusals;
        int fileLines = 0;
        int takenLines = 0;
    };

    static TParsed Parse(const QByteArray &bytes);

    void SetLockWait(int seconds) { m_lockWait = seconds; }
    // `dryRun`: write, count, then roll back. Nothing is written when the parse has refusals.
    TListImportResult Write(const TParsed &parsed, bool dryRun = false,
                            const TListImportResult::TProgress &progress = {},
                            const TListImportResult::TCancelled &cancelled = {}) const;

private:
    int m_lockWait = 30;
};

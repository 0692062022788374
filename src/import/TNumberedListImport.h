#pragma once

#include "TListImportResult.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// A list of boarders with their personal numbers as another system writes it: tab-separated
// "surname, first name, number" (Tarmo) or "number; surname; first name; -; group" (semicolons).
// The number is the boarder's personal number and variable symbol. The parser needs no
// database; the writer adds the persons and their open periods in one transaction.
class TNumberedListImport
{
public:
    enum class TFormat { Tarmo, Strednik };

    struct TRow
    {
        int line = 0; // in the file, from 1
        QString number;
        QString prijmeni;
        QString jmeno;
        QString skupina; // semicolon lists only; empty: no group
    };

    struct TParsed
    {
        TFormat format = TFormat::Tarmo;
        QList<TRow> rows;
        QList<TImportRefusal> refusals;
        int fileLines = 0;
    };

    // The periods' start: 1 September 2005 for Tarmo, 1 October 2005 for the semicolon lists.
    static QDate ValidFrom(TFormat format);
    static TParsed Parse(const QByteArray &bytes, TFormat format);

    void SetLockWait(int seconds) { m_lockWait = seconds; }
    // `dryRun`: write, count, then roll back. Nothing is written when the parse has refusals.
    TListImportResult Write(const TParsed &parsed, bool dryRun = false,
                            const TListImportResult::TProgress &progress = {},
                            const TListImportResult::TCancelled &cancelled = {}) const;

private:
    int m_lockWait = 30;
};

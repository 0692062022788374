#pragma once

#include "TImportKeyCheck.h"
#include "TListImportResult.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// A list of boarders with their personal numbers as another system writes it: tab-separated
// "surname, first name, number" (Tarmo) or "number; surname; first name; -; group" (semicolons).
// The number is the boarder's personal number and variable symbol, so it is his key: a line
// without one, or a number two lines share, is refused (or left out when asked). The parser
// needs no database; the writer adds the persons and their open periods in one transaction,
// leaving out (and naming) each person whose number is already in the register, so a list
// imported again adds nothing.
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
        TImportKeyCheck keys{QStringLiteral("osobní číslo")};
        int fileLines = 0;
    };

    // The periods' start: 1 September 2005 for Tarmo, 1 October 2005 for the semicolon lists.
    static QDate ValidFrom(TFormat format);
    static TParsed Parse(const QByteArray &bytes, TFormat format);

    void SetLockWait(int seconds) { m_lockWait = seconds; }
    // Lines without a number or with a shared one are left out and listed instead of refusing
    // the whole list.
    void SetSkipBadKeys(bool skip) { m_skipBadKeys = skip; }
    // `dryRun`: write, count, then roll back. Nothing is written when the parse has refusals.
    TListImportResult Write(const TParsed &parsed, bool dryRun = false,
                            const TListImportResult::TProgress &progress = {},
                            const TListImportResult::TCancelled &cancelled = {}) const;

private:
    int m_lockWait = 30;
    bool m_skipBadKeys = false;
};

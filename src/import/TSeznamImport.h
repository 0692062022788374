#pragma once

#include "TImportKeyCheck.h"
#include "base/TCanteenClock.h"
#include "TListImportResult.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// The list of boarders printed by a DOS program (fixed columns, CP852): each table line whose
// third character is not a blank is a boarder with group, category, class, chip number, name,
// variable symbol and opening amount. The variable symbol is the boarder's key: the bank data
// find him by it later, so a line without one, or a symbol two lines share, is refused (or left
// out when asked). The parser and the totals need no database; the writer adds the code-list
// items, chips, persons, open periods and payments in one transaction.
class TSeznamImport
{
public:
    struct TRow
    {
        int line = 0; // in the file, from 1
        QString skupina;
        QString kategorie;
        QString trida;
        QString poradoveCislo; // the chip's ordinal number; empty: no chip
        QString prijmeni;
        QString jmeno;
        QString varSymbol;
        double amount = 0; // an opening payment when not zero
    };

    struct TParsed
    {
        QList<TRow> rows;
        QList<TImportRefusal> refusals;
        TImportKeyCheck keys{QStringLiteral("variabilní symbol")};
        int fileLines = 0;
        int takenLines = 0;
    };

    // The sum of the amounts, the file's lines and the lines taken.
    struct TTotals
    {
        double sum = 0;
        int fileLines = 0;
        int takenLines = 0;
        QList<TImportRefusal> refusals; // amounts that are no number (counted as 0)

        // The three figures separated by blanks, as the operator reads them: "1250,50 14 9".
        QString Text() const;
    };

    struct TSettings
    {
        QDate validFrom = QDate(2005, 1, 1); // the periods start here and stay open
        QDate paymentDate = TCanteenClock::Today();
        bool dryRun = false; // write, count, then roll back
        // The opening payments' desk and operator, from the seat; the method and kind are the
        // first cash method and the first kind of meal payments of the code lists.
        int deskId = 0;
        int operatorId = 0;
    };

    static TParsed Parse(const QByteArray &bytes);
    static TTotals Totals(const QByteArray &bytes);

    void SetLockWait(int seconds) { m_lockWait = seconds; }
    // Lines without a symbol or with a shared one are left out and listed instead of refusing
    // the whole list.
    void SetSkipBadKeys(bool skip) { m_skipBadKeys = skip; }
    // Nothing is written when the parse has refusals.
    TListImportResult Write(const TParsed &parsed, const TSettings &settings,
                            const TListImportResult::TProgress &progress = {},
                            const TListImportResult::TCancelled &cancelled = {}) const;

private:
    int m_lockWait = 30;
    bool m_skipBadKeys = false;
};

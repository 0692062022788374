#pragma once

#include "TDbfTable.h"
#include "TImportKeyCheck.h"
#include "TListImportResult.h"

#include <QDate>
#include <QList>
#include <QString>

// The predecessor program's list of boarders alone (the table sezstrav.dbf of a folder the
// operator chooses): each row a person whose id is the predecessor's personal number, with an
// open period, its category, class, chip and variable symbol. A personal number that is already
// a person of the register is left out and named, so no period goes to another person; a row
// without a personal number, or a number two rows share, is refused (or left out when asked).
// The parser needs no database; the writer adds everything in one transaction.
class TSezStravImport
{
public:
    struct TRow
    {
        int line = 0; // the record, from 1
        qint64 oscis = 0;
        QString prijmeni;
        QString jmeno;
        QString kategorie;
        QString trida; // the predecessor's group is this register's class
        QString cipKod;
        QString varSymbol;
    };

    struct TParsed
    {
        QList<TRow> rows;
        QList<TImportRefusal> refusals;
        TImportKeyCheck keys{QStringLiteral("osobní číslo")};
        QString error; // the table could not be read at all
        int tableRows = 0;
    };

    static QString TableName() { return QStringLiteral("sezstrav.dbf"); }
    // Reads the table of the folder (names compared ignoring case), its texts in CP852.
    static TParsed Read(const QString &folder);
    static TParsed Parse(const TDbfTable &table);

    void SetLockWait(int seconds) { m_lockWait = seconds; }
    // Rows without a personal number or with a shared one are left out and listed instead of
    // refusing the whole table.
    void SetSkipBadKeys(bool skip) { m_skipBadKeys = skip; }
    // `dryRun`: write, count, then roll back. Nothing is written when the parse has refusals.
    TListImportResult Write(const TParsed &parsed, bool dryRun = false,
                            const TListImportResult::TProgress &progress = {},
                            const TListImportResult::TCancelled &cancelled = {}) const;

    static QDate ValidFrom() { return QDate(2005, 1, 1); }

private:
    int m_lockWait = 30;
    bool m_skipBadKeys = false;
};

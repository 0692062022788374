#pragma once

#include "TImportRecords.h"

#include <QByteArray>
#include <QStringList>

// The parser of the chip-and-boarder file (page "Soubor TXT"): a header (INF01, INF02, INF03),
// one ADDS1 record per boarder with his chip and an optional trailer INF99 proving the line and
// byte counts. Lines in, the boarders and the failing lines out; no database, no dialog.
class TChipBoarderFile
{
public:
    struct TBoarder
    {
        int line = 0; // zero-based, as the list holds it
        QString firstName;
        QString surname;
        QString code;
        int categoryId = 0;
        int methodId = 0;
        QDate from;
    };

    struct TCheck
    {
        QList<TBoarder> boarders;
        QList<int> errorLines; // zero-based
        QList<TImportRefusal> refusals; // lines counted from 1

        bool Passed() const { return errorLines.isEmpty(); }
    };

    // The file's lines as the list loads them (decoded as every import file is, a final line
    // break starting no empty line).
    static QStringList Lines(const QByteArray &bytes);

    // Checks every line of the list as it now stands. `loadedLines` and `fileSize` are the
    // line count and size of the file when it was loaded: what the trailer proves.
    static TCheck Check(const QStringList &lines, int loadedLines, qint64 fileSize);
};

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The employer's list of meal entitlements: a heading line, then "symbol,count" per boarder
// (";" ignored), CP1250 or UTF-8 with its mark. Read whole and checked before anything is
// written, so a bad line refuses the file.
class TNarokyCsv
{
public:
    struct TNarok
    {
        QString varSymbol;
        int pocet = 0;
    };

    struct TResult
    {
        QList<TNarok> naroky;
        QString refusal; // "Řádek N: …", empty when the file is good
    };

    // The widest symbol the entitlement table holds.
    static constexpr int SymbolWidth = 10;

    static TResult Read(const QByteArray &bytes);
};

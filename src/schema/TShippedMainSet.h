#pragma once

#include <QString>
#include <QStringList>

// The MainSet.dat the program carries and a seat's copy of it. The copy is written where it is
// missing and replaced where it is older than the program's (the old one kept beside it as
// MainSet.dat.bak), since a seat with an older file lacks statements the program reads.
class TShippedMainSet
{
public:
    enum class TOutcome { Kept, Written, Replaced, Failed };

    struct TResult
    {
        TOutcome outcome = TOutcome::Kept;
        QString oldVersion; // the replaced copy's version ("" when it carried none)
    };

    static TResult Install(const QString &seatFile);
    // The program version a settings file was shipped with; empty when it carries none.
    static QString VersionOf(const QString &file);
    static QString ShippedVersion();
    // "Section/Key" of every stored statement of the program's copy that the file lacks.
    static QStringList MissingStatements(const QString &file);
    // The log line of a replacement.
    static QString ReplacedText(const QString &seatFile, const TResult &result);

    // The shipped copy: the installed program's data folder (share/velimo) when it has one, else
    // the copy the program carries.
    static QString ResourceName();
};

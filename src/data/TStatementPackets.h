#pragma once

#include <QString>
#include <QStringList>

// Packs a batch of statements into the round trips of the multi-statement connection: from a
// given statement on, as many as fit one packet (at most 200 statements and about 512 KiB of
// text, always at least one), joined by ";" with their own final semicolons removed. After a
// statement fails, the batch goes on with the next packet from the statement after it.
class TStatementPackets
{
public:
    static constexpr int MaxStatements = 200;
    static constexpr qsizetype MaxChars = 512 * 1024;

    struct TPacket
    {
        int count = 0;   // statements taken, from `first` on
        QString text;    // what goes to the server in one round trip
    };

    static TPacket Next(const QStringList &statements, int first,
                        int maxStatements = MaxStatements, qsizetype maxChars = MaxChars);
    // The statement without blanks around it and without final semicolons.
    static QString WithoutFinalSemicolons(QString statement);
};

/*
 * Fills one packet greedily from `first` up to the statement limit or the character budget. Each
 * statement's own final semicolons are stripped, so only the joining ";\n" separates statements.
 */
#include "TStatementPackets.h"

TStatementPackets::TPacket TStatementPackets::Next(const QStringList &statements, int first,
                                                   int maxStatements, qsizetype maxChars)
{
    QStringList packet;
    qsizetype chars = 0;
    for (qsizetype i = first; i < statements.size() && packet.size() < maxStatements; ++i) {
        const QString statement = WithoutFinalSemicolons(statements.at(i));
        // The first statement goes in even past maxChars. With maxChars 10 and sizes 8 and 5,
        // chars reaches 10 after the first, and 10+5 > 10 stops the packet.
        if (!packet.isEmpty() && chars + statement.size() > maxChars)
            break;
        packet.append(statement);
        chars += statement.size() + 2;
    }
    return {int(packet.size()), packet.join(QStringLiteral(";\n"))};
}

QString TStatementPackets::WithoutFinalSemicolons(QString statement)
{
    statement = statement.trimmed();
    while (statement.endsWith(u';'))
        statement = statement.chopped(1).trimmed();
    return statement;
}

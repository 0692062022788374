#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

// Boarders whose orders changed while the terminals hold the data but could not be written to
// them then (another seat had the source, the router did not answer): the next exchange of
// the source, or `velimo terminal flush`, writes them. The three-way merge keeps their orders
// right meanwhile. Runs on the calling thread's connection, inside the caller's transaction when
// there is one.
class TPendingBoarders
{
public:
    static bool Add(int sourceId, const QList<int> &boarders);
    // The statement that makes the boarders `boarderSelect` gives (a SELECT of one column of
    // boarder ids) wait for every source whose terminals hold a week of the days from `from` to
    // `to`: a writer of orders runs it on its own connection, in its own transaction.
    static QString HeldWeeksStatement(const QString &boarderSelect, const QDate &from,
                                      const QDate &to);
    // The boarders the terminals can know (those with a chip), for a writer that changed
    // everybody's orders.
    static QString ChipHolders();
    // The server's moment, to be taken before the boarders' records are read for a write.
    static QString Now();
    // The boarders were written with what they had at `writtenFrom` (Now()); one changed since
    // waits on.
    static bool Remove(int sourceId, const QList<int> &boarders, const QString &writtenFrom);
    // A send or a download leaves nothing to write.
    static bool Clear(int sourceId);
    static QList<int> Of(int sourceId);
    // Every source with boarders waiting, and how many.
    static QList<QPair<int, int>> Counts();
};

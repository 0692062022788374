#pragma once

#include <QChar>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// What the terminals of one source were last given, per boarder and record line ("Q", "R"): the
// base of the three-way merge of their answer. Whatever the base says and the terminal still
// shows, the terminal did not change; the database's cell then stands, whatever the desk did
// meanwhile. Each write runs on the calling thread's connection, inside the caller's transaction
// when there is one (the one that marks the data as in the terminals).
class TSentRecords
{
public:
    // The data part of each record line (the fourteen days of its three slots), by boarder and
    // line kind.
    using TData = QHash<int, QHash<QChar, QString>>;

    // The record lines parsed; lines that are no whole record are left out.
    static TData Parse(const QStringList &lines);
    // The boarders the lines are records of, in order.
    static QList<int> Boarders(const QStringList &lines);

    static bool Load(int sourceId, TData &data);
    // The terminals were given these lines and nothing else.
    static bool ReplaceAll(int sourceId, const QStringList &lines);
    // The terminals hold these lines for the boarders (none for a boarder without a line); lines
    // of other boarders are left out.
    static bool ReplaceBoarders(int sourceId, const QList<int> &boarders, const QStringList &lines);
    // The data are back in the PC.
    static bool Clear(int sourceId);

    // The last merge of an answer against what was sent: when, how many boarders, and in how
    // many cells both the terminal and the desk had changed the same order differently.
    struct TMerge
    {
        int sourceId = 0;
        QString when; // as the server writes it
        int boarders = 0;
        int conflicts = 0;
    };
    static bool NoteMerge(int sourceId, int boarders, int conflicts);
    static QList<TMerge> LastMerges();
};

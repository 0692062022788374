#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Brings the record lines the terminals answer with into the orders of the two weeks. A "Q" line
// carries the courses O, S and V, an "R" line SV, DS and R, each as fourteen day characters (week
// 1 Monday..Sunday, week 2 Monday..Sunday): a digit is the course of that number ordered, a
// capital letter the course of that selected symbol dispensed, "0" and "*" no order.
//
// A record holds one character per day and course slot, so it cannot say how many pieces were
// ordered, at which serving point, or that a zero order exists. The answer is therefore merged
// per boarder, day and slot, and only what it contradicts is rewritten: the order of the course
// the terminal shows is kept as it is (only marked dispensed), an order the terminal no longer
// shows is deleted unless it is a zero order, and an order the database lacks is added with one
// piece at the boarder's default serving point. Each boarder's changes are written whole or not
// at all: boarders are read, merged and written a group per unit of work (run again whole after a
// deadlock), and a group that fails is written again boarder by boarder.
//
// Safe on a worker thread: it runs on the calling thread's connection and reports only through
// the log handler, which is called on the same thread.
class TTerminalAnswer
{
public:
    using TLog = std::function<void(const QString &)>;
    using TProgress = std::function<void(int done, int total)>;
    // Days of one symbol's slot in a terminal record: two weeks, each from Monday to Sunday.
    static constexpr int SlotWidth = 14;
    // Where the day characters of a record line start (zero-based) and how many there are.
    static constexpr int DataStart = 14;
    static constexpr int DataWidth = 3 * SlotWidth;

    // The insert template takes the boarder, day, course, pieces ordered, pieces dispensed, the
    // source and the serving point.
    TTerminalAnswer(const QString &insertTemplate, int sourceId, TLog log = {});
    void SetOnProgress(TProgress progress) { m_progress = std::move(progress); }

    // The base of a three-way merge: what the terminals were last given, and the records the
    // database gives now, by boarder and line kind (as TSentRecords parses them). Without a
    // base for a boarder his answer is merged against the database alone.
    using TRecordData = QHash<int, QHash<QChar, QString>>;
    // Reads the record cells the database gives the boarders now, on the calling thread's
    // connection (inside the write's transaction, after their orders are locked).
    using TRefresh = std::function<bool(const QList<int> &boarders, TRecordData &current)>;
    // `current` tells which boarders the database gave a record when the exchange began; with
    // `refresh` their cells are read again as each group is written.
    void SetThreeWay(TRecordData sent, TRecordData current, TRefresh refresh = {})
    {
        m_sent = std::move(sent);
        m_current = std::move(current);
        m_refresh = std::move(refresh);
    }
    // Cells both the terminal and the desk changed since the send, in the last Apply.
    int Conflicts() const { return m_conflicts; }

    // 1 when every boarder was merged (or nothing needed it), 99 when one failed: that boarder
    // keeps his orders, the others are merged all the same; Damaged when a line is no whole
    // record: nothing is merged.
    static constexpr int Damaged = 13;
    int Apply(const QStringList &lines, const QDate &week1, const QDate &week2);
    // The whole record lines of the last Apply's answer.
    qsizetype WholeLines() const { return m_wholeLines; }
    // The boarders whose orders were changed by the last Apply.
    QList<int> RewrittenBoarders() const { return m_rewritten; }
    // The boarders the last Apply merged: each group's commit also made the terminals' answer
    // the base of the next merge for those written, and left the old base of any that failed.
    // The base of the others (no day of theirs answered) is the caller's to write.
    QList<int> MergedBoarders() const { return m_merged; }

    // The courses with a terminal symbol: symbol, number, selected symbol, id.
    struct TCourse
    {
        QString symbol;
        int number = 0;
        QString selected;
        int id = 0;
    };
    // The course a day character stands for among the courses of symbol: its id, 0 when no
    // course or more than one matches (nothing may then be written), -1 for "*".
    static int CourseFor(const QList<TCourse> &courses, const QString &symbol, QChar c);

    // One order of the two weeks as the merge sees it.
    struct TOrder
    {
        qint64 id = 0;
        QDate day;
        int courseId = 0;
        int kusu = 0;
        int vydano = 0;
    };
    // What the merge of one boarder writes.
    struct TMerge
    {
        QList<qint64> deleted;   // orders the terminal no longer shows
        QList<qint64> ordered;   // zero orders the terminal shows ordered: one piece
        QList<qint64> dispensed; // orders the terminal shows dispensed
        struct TNew
        {
            QDate day;
            int courseId = 0;
            bool dispensed = false;
        };
        QList<TNew> added; // orders only the terminal has
        int conflicts = 0; // cells the terminal and the desk both changed
        bool IsEmpty() const
        {
            return deleted.isEmpty() && ordered.isEmpty() && dispensed.isEmpty() && added.isEmpty();
        }
    };
    // The merge of one boarder's answer lines with his orders of the two weeks (those of courses
    // with a terminal symbol). Characters that name no single course leave their day and slot
    // alone and are reported through log. With `sent` (his lines as the terminals were given
    // them) and `current` (as the database gives them now) a cell is merged three ways: what the
    // terminal shows as sent stands as the database has it; a cell only the terminal changed
    // takes its change; a cell both changed keeps the desk's change unless the terminal shows it
    // dispensed (a dispensing happened), and is counted and logged as a conflict.
    static TMerge Merge(int boarderId, const QStringList &lines, const QList<TOrder> &orders,
                        const QList<TCourse> &courses, const QDate &week1, const QDate &week2,
                        const TLog &log = {}, const QHash<QChar, QString> *sent = nullptr,
                        const QHash<QChar, QString> *current = nullptr);

private:
    bool LoadCourses();
    // The orders of the two weeks of the boarders, locked for the transaction with `lock`.
    bool LoadOrders(const QList<int> &boarders, const QDate &w1, const QDate &w2,
                    QHash<int, QList<TOrder>> &orders, bool lock);
    struct TBoarderMerge
    {
        int boarderId = 0;
        TMerge merge;
        int servingPoint = 1; // of the orders added
    };
    // What one committed write of a group did: kept apart until it committed.
    struct TGroupOutcome
    {
        QList<TBoarderMerge> written;
        QStringList log;
        int conflicts = 0;
    };
    // Reads, merges and writes the answers of the boarders in one transaction.
    bool WriteGroup(const QList<int> &group, const QHash<int, QStringList> &linesOf,
                    const QDate &w1, const QDate &w2, TGroupOutcome &outcome, bool showErrors);
    // The group's answer becomes what its terminals hold, in the write's transaction: a base
    // written apart from the orders would, after a cut between them, merge the next answer
    // against what the terminals never held.
    bool WriteBase(const QList<int> &group) const;
    void Accept(const TGroupOutcome &outcome);
    // The statements that write the merges of the boarders, together.
    QStringList Statements(const QList<TBoarderMerge> &boarders) const;
    void Log(const QString &text) const;

    QString m_insertTemplate;
    int m_sourceId;
    TLog m_log;
    TProgress m_progress;
    QList<TCourse> m_courses;
    QList<int> m_rewritten;
    QList<int> m_merged;
    QHash<int, QStringList> m_answerOf; // every line of the last answer, by boarder
    qsizetype m_wholeLines = 0;
    TRecordData m_sent;
    TRecordData m_current;
    TRefresh m_refresh;
    int m_conflicts = 0;
};

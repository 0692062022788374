#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

// What the seats and web clients wrote into the order cells (boarder, day, course at serving
// point 1: the pieces, -1 without an order), each write with the stamps taken just before it
// began (before the month was loaded) and just after it was acknowledged. A cell read at some
// moment may hold the value of any write that began before the read ended, unless an
// acknowledged write began after it ended and itself ended before the read began: that one
// certainly came later. Two writes whose spans overlap may have committed in either order, so
// either value is right, whatever merge rule the writer applies against what it loaded. A write
// that failed may be the value of no cell; one cut by the restart may or may not be.
class TSoakModel
{
public:
    enum class TOutcome { Acknowledged, Failed, Uncertain };

    struct TCell
    {
        int boarderId = 0;
        QDate day;
        int courseId = 0;
        friend bool operator==(const TCell &a, const TCell &b)
        {
            return a.boarderId == b.boarderId && a.day == b.day && a.courseId == b.courseId;
        }
        friend size_t qHash(const TCell &cell, size_t seed = 0)
        {
            return qHashMulti(seed, cell.boarderId, cell.day.toJulianDay(), cell.courseId);
        }
    };

    // A moment in the one order of the whole soak.
    qint64 Stamp() { return ++m_clock; }

    void Write(const TCell &cell, int value, qint64 start, qint64 end, TOutcome outcome,
               const QString &origin);
    // The boarders whose every order the soak writes and models.
    void Model(int boarderId);
    QSet<int> Boarders() const;

    // A read of the cell between the stamps. It is judged later (Reads()): a write of another
    // seat that began before the read may not be in the model yet.
    void Read(const TCell &cell, int found, qint64 readStart, qint64 readEnd,
              const QString &origin);
    // The reads so far that no write explains, each as a sentence, once every write begun has
    // been recorded (all seats hold); they are judged once.
    QStringList Reads();
    // Empty when `found` may be read between the stamps, else the violation as a sentence.
    QString Check(const TCell &cell, int found, qint64 readStart, qint64 readEnd) const;
    // The same once everything has ended.
    QString Final(const TCell &cell, int found) const;
    // The cells written so far.
    QList<TCell> Cells() const;
    // The value the cell holds when everything has ended, if only one is possible.
    std::optional<int> Settled(const TCell &cell) const;
    qsizetype Writes() const;

private:
    struct TWrite
    {
        int value = -1;
        qint64 start = 0;
        qint64 end = 0;
        TOutcome outcome = TOutcome::Acknowledged;
        QString origin;
    };
    // The values `cell` may hold when read between the stamps; the write that certainly came
    // last among those acknowledged before the read, for the message.
    QSet<int> Allowed(const QList<TWrite> &writes, qint64 readStart, qint64 readEnd) const;
    QString Describe(const TCell &cell, int found, const QList<TWrite> &writes,
                     const QSet<int> &allowed) const;

    std::atomic<qint64> m_clock = 0;
    mutable QMutex m_mutex;
    QHash<TCell, QList<TWrite>> m_cells;
    struct TRead
    {
        TCell cell;
        int found = -1;
        qint64 start = 0;
        qint64 end = 0;
        QString origin;
    };
    QList<TRead> m_reads;
    QSet<int> m_boarders;
    qsizetype m_writes = 0;
};

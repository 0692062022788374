#include "terminals/TTerminalAnswer.h"

#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TFormat.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"
#include "terminals/TAktualizaceStrav.h"
#include "terminals/TSentRecords.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Boarders written per transaction attempt; a failing group is written again boarder by boarder.
constexpr int GroupSize = 200;

QStringList SymbolsOf(QChar lineKind)
{
    if (lineKind == u'Q')
        return {u"O"_s, u"S"_s, u"V"_s};
    if (lineKind == u'R')
        return {u"SV"_s, u"DS"_s, u"R"_s};
    return {};
}

// "0" and "*" both say no order in a record.
bool SameCell(QChar a, QChar b)
{
    const bool noneA = a == u'0' || a == u'*';
    const bool noneB = b == u'0' || b == u'*';
    return a == b || (noneA && noneB);
}

} // namespace

TTerminalAnswer::TTerminalAnswer(const QString &insertTemplate, int sourceId, TLog log)
    : m_insertTemplate(insertTemplate)
    , m_sourceId(sourceId)
    , m_log(std::move(log))
{}

void TTerminalAnswer::Log(const QString &text) const
{
    if (m_log)
        m_log(text);
}

int TTerminalAnswer::CourseFor(const QList<TCourse> &courses, const QString &symbol, QChar c)
{
    if (c == u'*')
        return -1;
    const bool digit = c >= u'0' && c <= u'9';
    const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    if (!digit && !letter)
        return 0;
    const QString upper = QString(c).toUpper();
    int found = 0;
    int matches = 0;
    for (const TCourse &course : courses) {
        if (course.symbol != symbol)
            continue;
        const bool same
            = digit ? QString::number(course.number) == upper : course.selected.toUpper() == upper;
        if (same) {
            found = course.id;
            ++matches;
        }
    }
    return matches == 1 ? found : 0;
}

bool TTerminalAnswer::LoadCourses()
{
    m_courses.clear();
    TADOQueryX query(nullptr, u"qChody"_s);
    if (!query.OpenText(u"SELECT SymbolTerminalu, CisloChodu, VybranySymbol, Chod_Id FROM tchody "
                        "WHERE SymbolTerminalu <> ''"_s))
        return false;
    for (query.First(); !query.Eof(); query.Next())
        m_courses.append({query.AsString(u"SymbolTerminalu"_s).trimmed().toUpper(),
                          query.AsInteger(u"CisloChodu"_s),
                          query.AsString(u"VybranySymbol"_s).trimmed(),
                          query.AsInteger(u"Chod_Id"_s)});
    return true;
}

bool TTerminalAnswer::LoadOrders(const QList<int> &boarders, const QDate &w1, const QDate &w2,
                                 QHash<int, QList<TOrder>> &orders, bool lock)
{
    QStringList courseIds;
    for (const TCourse &course : m_courses)
        courseIds.append(QString::number(course.id));
    // The days as offsets from week 1's Monday: whole numbers read in blocks, fast for a whole
    // canteen.
    TADOQueryX query(nullptr, u"qObjednavkyTerminal"_s);
    query.SetSQL(FormatSql(
        u"SELECT Objednavka_Id, Stravnik_Id, DATEDIFF(Datum, '%0:s') AS Den, Chod_Id, Kusu, "
        "VydanoKusu FROM tobjednavky WHERE Datum BETWEEN '%0:s' AND '%3:s' AND (Datum <= '%1:s' "
        "OR Datum >= '%2:s') AND Chod_Id IN (%4:s) AND Stravnik_Id IN (%5:s)%6:s"_s,
        {w1, w1.addDays(6), w2, w2.addDays(6), TSqlFragment{courseIds.join(u',')},
         TSqlFragment{SqlNumberList(boarders)},
         TSqlFragment{lock ? u" FOR UPDATE"_s : QString()}}));
    const QStringList columns{u"Objednavka_Id"_s, u"Stravnik_Id"_s, u"Den"_s,
                              u"Chod_Id"_s,       u"Kusu"_s,        u"VydanoKusu"_s};
    QList<qint64> values;
    if (!query.ReadIntegers(columns, values))
        return false;
    for (qsizetype i = 0; i + 5 < values.size(); i += 6) {
        orders[int(values.at(i + 1))].append(TOrder{values.at(i), w1.addDays(values.at(i + 2)),
                                                    int(values.at(i + 3)), int(values.at(i + 4)),
                                                    int(values.at(i + 5))});
    }
    return true;
}

TTerminalAnswer::TMerge TTerminalAnswer::Merge(int boarderId, const QStringList &lines,
                                               const QList<TOrder> &orders,
                                               const QList<TCourse> &courses, const QDate &week1,
                                               const QDate &week2, const TLog &log,
                                               const QHash<QChar, QString> *sent,
                                               const QHash<QChar, QString> *current)
{
    const QDate w1 = TAktualizaceStrav::Monday(week1);
    const QDate w2 = TAktualizaceStrav::Monday(week2);
    auto report = [&log](const QString &text) {
        if (log)
            log(text);
    };
    static const QStringList allSymbols = {u"O"_s, u"S"_s, u"V"_s, u"SV"_s, u"DS"_s, u"R"_s};
    QHash<int, qsizetype> slotOf;
    for (const TCourse &course : courses)
        slotOf.insert(course.id, allSymbols.indexOf(course.symbol));
    // The orders by slot and day, so each character looks at its own few.
    QList<const TOrder *> bySlotDay[6][2 * 7];
    for (const TOrder &order : orders) {
        const qsizetype slot = slotOf.value(order.courseId, -1);
        const qint64 offset = w1.daysTo(order.day);
        const qint64 dayIndex = offset < 7 ? offset : 7 + w2.daysTo(order.day);
        if (slot >= 0 && offset >= 0 && dayIndex >= 0 && dayIndex < 2 * 7)
            bySlotDay[slot][dayIndex].append(&order);
    }

    TMerge merge;
    QSet<QChar> kindsSeen;
    for (const QString &line : lines) {
        const QChar kind = line.at(0);
        // A second line of one kind would merge the same days twice.
        if (kindsSeen.contains(kind)) {
            report(u"Strávník %1: další řádek %2 vynechán"_s.arg(boarderId).arg(kind));
            continue;
        }
        kindsSeen.insert(kind);
        const QStringList symbols = SymbolsOf(kind);
        const QString base = sent ? sent->value(kind) : QString();
        // A record the database no longer gives (no chip, no period) shows no orders.
        const QString now = current ? current->value(kind, QString(DataWidth, u'*'))
                                    : QString();
        for (int i = 0; i < DataWidth; ++i) {
            const QChar c = line.at(DataStart + i);
            const QString &symbol = symbols.at(i / SlotWidth);
            const int dayIndex = i % SlotWidth;
            const QDate day = dayIndex < 7 ? w1.addDays(dayIndex) : w2.addDays(dayIndex - 7);
            const QList<const TOrder *> &held = bySlotDay[allSymbols.indexOf(symbol)][dayIndex];

            if (base.size() == DataWidth && now.size() == DataWidth) {
                const QChar b = base.at(i);
                const QChar o = now.at(i);
                // The terminal changed nothing here: the database's cell stands.
                if (SameCell(c, b))
                    continue;
                // Both made the same change: nothing to write.
                if (SameCell(c, o))
                    continue;
                if (!SameCell(o, b)) {
                    // Both changed it, differently: a dispensing happened and stands; any other
                    // terminal change gives way to the desk's.
                    ++merge.conflicts;
                    const bool dispensedThere = c >= u'A' && c <= u'Z';
                    report(u"Strávník %1, %2, chod %3: změna v terminálu (\"%4\") i u pokladny "
                           "(\"%5\"), platí %6"_s.arg(boarderId)
                               .arg(day.toString(u"d.M.yyyy"_s), symbol, QString(c), QString(o),
                                    dispensedThere ? u"výdej v terminálu"_s
                                                   : u"změna u pokladny"_s));
                    if (!dispensedThere)
                        continue;
                }
            }

            if (c == u'0' || c == u'*') {
                // Cancelled at the terminal; a zero order was sent as "no order" and stays.
                for (const TOrder *order : held)
                    if (order->kusu > 0)
                        merge.deleted.append(order->id);
                continue;
            }
            const bool digit = c >= u'1' && c <= u'9';
            const bool capital = c >= u'A' && c <= u'Z';
            if (!digit && !capital) {
                report(u"Strávník %1, %2, chod %3: nedefinovaný znak \"%4\""_s.arg(boarderId).arg(
                    day.toString(u"d.M.yyyy"_s), symbol, QString(c)));
                continue;
            }
            const int courseId = CourseFor(courses, symbol, c);
            if (courseId <= 0) {
                report(u"Strávník %1, %2: znaku \"%3\" chodu %4 neodpovídá právě jeden chod"_s
                           .arg(boarderId)
                           .arg(day.toString(u"d.M.yyyy"_s), QString(c), symbol));
                continue;
            }
            const TOrder *kept = nullptr;
            bool anyDispensed = false;
            for (const TOrder *order : held) {
                if (order->courseId != courseId)
                    continue;
                if (!kept || (kept->kusu == 0 && order->kusu > 0))
                    kept = order;
                anyDispensed = anyDispensed || order->vydano > 0;
            }
            if (!kept) {
                // The terminal holds another course than the database: the boarder changed it
                // there. Other courses of the slot that day gave way to it.
                for (const TOrder *order : held)
                    if (order->kusu > 0)
                        merge.deleted.append(order->id);
                merge.added.append({day, courseId, capital});
                continue;
            }
            // The database's order stands, with its pieces, serving point and source; a course
            // of the same slot the record could not carry stays beside it. A dispensing is
            // never taken back by a terminal that shows the course only as ordered.
            if (kept->kusu == 0)
                merge.ordered.append(kept->id);
            if (capital && !anyDispensed)
                merge.dispensed.append(kept->id);
        }
    }
    return merge;
}

QStringList TTerminalAnswer::Statements(const QList<TBoarderMerge> &boarders) const
{
    QStringList statements;
    QList<qint64> deleted;
    QList<qint64> ordered;
    QList<qint64> dispensed;
    QStringList boarderIds;
    for (const TBoarderMerge &boarder : boarders) {
        deleted += boarder.merge.deleted;
        ordered += boarder.merge.ordered;
        dispensed += boarder.merge.dispensed;
        boarderIds.append(QString::number(boarder.boarderId));
    }
    // The statements name the boarders as well, so an id can never reach another boarder's
    // row; a row another seat turned into a zero order meanwhile is not deleted.
    const TSqlFragment who{boarderIds.join(u',')};
    if (!deleted.isEmpty())
        statements.append(FormatSql(u"DELETE FROM tobjednavky WHERE Stravnik_Id IN (%0:s) AND "
                                    "Kusu > 0 AND Objednavka_Id IN (%1:s)"_s,
                                    {who, TSqlFragment{SqlNumberList(deleted)}}));
    if (!ordered.isEmpty())
        statements.append(FormatSql(u"UPDATE tobjednavky SET Kusu = GREATEST(Kusu, 1) WHERE "
                                    "Stravnik_Id IN (%0:s) AND Objednavka_Id IN (%1:s)"_s,
                                    {who, TSqlFragment{SqlNumberList(ordered)}}));
    if (!dispensed.isEmpty())
        statements.append(FormatSql(u"UPDATE tobjednavky SET VydanoKusu = GREATEST(VydanoKusu, 1) "
                                    "WHERE Stravnik_Id IN (%0:s) AND Objednavka_Id IN (%1:s)"_s,
                                    {who, TSqlFragment{SqlNumberList(dispensed)}}));
    for (const TBoarderMerge &boarder : boarders)
        for (const TMerge::TNew &added : boarder.merge.added)
            statements.append(FormatSql(
                m_insertTemplate, {boarder.boarderId, added.day, added.courseId, 1,
                                   added.dispensed ? 1 : 0, m_sourceId, boarder.servingPoint}));
    return statements;
}

int TTerminalAnswer::Apply(const QStringList &lines, const QDate &week1, const QDate &week2)
{
    m_rewritten.clear();
    m_merged.clear();
    m_answerOf.clear();
    m_conflicts = 0;
    if (!LoadCourses())
        return 99;
    if (m_courses.isEmpty()) {
        Log(u"Žádný chod nemá symbol terminálu: objednávky se nepřepisují"_s);
        return 1;
    }
    const QDate w1 = TAktualizaceStrav::Monday(week1);
    const QDate w2 = TAktualizaceStrav::Monday(week2);

    // A boarder's lines are gathered first: his "Q" and "R" lines are merged together.
    QList<int> boarders;
    QHash<int, QStringList> linesOf;
    // A damaged line refuses the whole answer: merging the rest would pass the damaged
    // boarder's dispensing over, and the answer can be read again.
    m_wholeLines = 0;
    for (const QString &line : lines) {
        bool numbered = false;
        if (!line.isEmpty())
            line.mid(1, 4).toInt(&numbered);
        if (!numbered || SymbolsOf(line.at(0)).isEmpty() || line.size() < DataStart + DataWidth) {
            Log(u"Poškozený řádek odpovědi: "_s + line);
            continue;
        }
        ++m_wholeLines;
    }
    if (m_wholeLines != lines.size())
        return Damaged;
    for (const QString &line : lines) {
        const int boarderId = line.mid(1, 4).toInt();
        m_answerOf[boarderId].append(line);
        if (line.mid(DataStart, DataWidth) == QString(DataWidth, u'*'))
            continue;
        if (!linesOf.contains(boarderId))
            boarders.append(boarderId);
        linesOf[boarderId].append(line);
    }
    if (boarders.isEmpty())
        return 1;
    m_merged = boarders;

    // Each group is read, merged and written in one unit of work: its orders are locked first
    // and the database's side of the merge is read again under the lock, so a desk save made
    // after the exchange began counts as the desk's change, and a run repeated after a deadlock
    // merges afresh instead of replaying a merge computed from what another seat has changed
    // since. A group that still fails is written boarder by boarder, so only the failing
    // boarder keeps his old orders.
    int result = 1;
    qsizetype done = 0;
    for (qsizetype first = 0; first < boarders.size(); first += GroupSize) {
        const QList<int> group = boarders.mid(first, GroupSize);
        TGroupOutcome outcome;
        bool groupOk
            = TUnitOfWork::Run([&] { return WriteGroup(group, linesOf, w1, w2, outcome, false); });
        if (groupOk) {
            Accept(outcome);
        } else {
            for (const int boarderId : group) {
                TGroupOutcome single;
                if (TUnitOfWork::Run(
                        [&] { return WriteGroup({boarderId}, linesOf, w1, w2, single, true); })) {
                    Accept(single);
                } else {
                    Log(u"Objednávky strávníka %1 podle terminálu se nepodařilo zapsat"_s.arg(
                        boarderId));
                    result = 99;
                }
            }
        }
        done += group.size();
        if (m_progress)
            m_progress(int(done), int(boarders.size()));
    }
    return result;
}

void TTerminalAnswer::Accept(const TGroupOutcome &outcome)
{
    m_conflicts += outcome.conflicts;
    for (const QString &text : outcome.log)
        Log(text);
    for (const TBoarderMerge &item : outcome.written) {
        m_rewritten.append(item.boarderId);
        Log(u"Strávník %1 podle terminálu: zrušeno %2, objednáno %3, vydáno %4, nově %5"_s
                .arg(item.boarderId)
                .arg(item.merge.deleted.size())
                .arg(item.merge.ordered.size())
                .arg(item.merge.dispensed.size())
                .arg(item.merge.added.size()));
    }
}

bool TTerminalAnswer::WriteGroup(const QList<int> &group, const QHash<int, QStringList> &linesOf,
                                 const QDate &w1, const QDate &w2, TGroupOutcome &outcome,
                                 bool showErrors)
{
    // What a run found is kept only when it committed: a repeated run starts from nothing.
    outcome = {};
    TTransaction transaction;
    if (!transaction.Active())
        return false;
    QHash<int, QList<TOrder>> orders;
    if (!LoadOrders(group, w1, w2, orders, true))
        return false;
    TRecordData current;
    if (m_refresh) {
        // Only boarders the database gave a record when the exchange began have one now; the
        // cells of those are read again under the lock.
        QList<int> recorded;
        for (const int boarderId : group)
            if (m_current.contains(boarderId))
                recorded.append(boarderId);
        if (!recorded.isEmpty() && !m_refresh(recorded, current))
            return false;
    } else {
        for (const int boarderId : group)
            if (m_current.contains(boarderId))
                current.insert(boarderId, m_current.value(boarderId));
    }

    const TLog collect = [&outcome](const QString &text) { outcome.log.append(text); };
    QList<int> adding;
    for (const int boarderId : group) {
        const auto sent = m_sent.constFind(boarderId);
        const bool threeWay = sent != m_sent.constEnd();
        const QHash<QChar, QString> now = current.value(boarderId);
        TMerge merge
            = Merge(boarderId, linesOf.value(boarderId), orders.value(boarderId), m_courses, w1, w2,
                    collect, threeWay ? &*sent : nullptr, threeWay ? &now : nullptr);
        outcome.conflicts += merge.conflicts;
        if (merge.IsEmpty())
            continue;
        if (!merge.added.isEmpty())
            adding.append(boarderId);
        outcome.written.append({boarderId, std::move(merge), 1});
    }
    if (outcome.written.isEmpty())
        return WriteBase(group) && transaction.Commit();

    // New orders go to the boarder's own default serving point.
    if (!adding.isEmpty()) {
        TADOQueryX query(nullptr, u"qVydejnaTerminal"_s);
        query.SetSQL(FormatSql(u"SELECT Stravnik_Id, IFNULL(DefaultVydejna, 0) AS DefaultVydejna "
                               "FROM tstravnicistat WHERE Stravnik_Id IN (%0:s)"_s,
                               {TSqlFragment{SqlNumberList(adding)}}));
        QList<qint64> values;
        if (!query.ReadIntegers({u"Stravnik_Id"_s, u"DefaultVydejna"_s}, values))
            return false;
        QHash<int, int> servingPoint;
        for (qsizetype i = 0; i + 1 < values.size(); i += 2)
            servingPoint.insert(int(values.at(i)), int(values.at(i + 1)));
        for (TBoarderMerge &item : outcome.written)
            item.servingPoint = std::max(1, servingPoint.value(item.boarderId));
    }

    TADOQueryX query(nullptr, u"qTerminalMerge"_s);
    query.SetShowErrors(showErrors);
    const QList<int> results = query.ExecBatch(Statements(outcome.written));
    return !results.contains(-1) && WriteBase(group) && transaction.Commit();
}

bool TTerminalAnswer::WriteBase(const QList<int> &group) const
{
    QStringList lines;
    for (const int boarderId : group)
        lines += m_answerOf.value(boarderId);
    return TSentRecords::ReplaceBoarders(m_sourceId, group, lines);
}

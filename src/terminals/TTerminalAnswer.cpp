#include "terminals/TTerminalAnswer.h"

#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TFormat.h"
#include "data/TTransaction.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

constexpr int SlotWidth = 14;
constexpr int DataStart = 14; // zero-based: positions 15-56
constexpr int DataWidth = 3 * SlotWidth;

QStringList SymbolsOf(QChar lineKind)
{
    if (lineKind == u'Q')
        return {u"O"_s, u"S"_s, u"V"_s};
    if (lineKind == u'R')
        return {u"SV"_s, u"DS"_s, u"R"_s};
    return {};
}

QDate Monday(const QDate &day)
{
    return day.addDays(1 - day.dayOfWeek());
}

} // namespace

TTerminalAnswer::TTerminalAnswer(const QString &deleteTemplate, const QString &insertTemplate,
                                 int sourceId, TLog log)
    : m_deleteTemplate(deleteTemplate)
    , m_insertTemplate(insertTemplate)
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

int TTerminalAnswer::Apply(const QStringList &lines, const QDate &week1, const QDate &week2)
{
    m_rewritten.clear();
    if (!LoadCourses())
        return 99;
    if (m_courses.isEmpty()) {
        Log(u"Žádný chod nemá symbol terminálu: objednávky se nepřepisují"_s);
        return 1;
    }
    const QDate w1 = Monday(week1);
    const QDate w2 = Monday(week2);

    // A boarder's lines are gathered first so that his orders are deleted once: deleting again
    // for his second line would remove what his first line has just written.
    QList<TBoarderLines> boarders;
    QHash<int, qsizetype> indexOf;
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        if (SymbolsOf(line.at(0)).isEmpty()) {
            Log(u"Neznámý řádek odpovědi vynechán: "_s + line);
            continue;
        }
        bool ok = false;
        const int boarderId = line.mid(1, 4).toInt(&ok);
        if (!ok || line.size() < DataStart + DataWidth) {
            Log(u"Neúplný řádek odpovědi vynechán: "_s + line);
            continue;
        }
        if (line.mid(DataStart, DataWidth) == QString(DataWidth, u'*'))
            continue;
        auto at = indexOf.constFind(boarderId);
        if (at == indexOf.constEnd()) {
            at = indexOf.insert(boarderId, boarders.size());
            boarders.append(TBoarderLines{boarderId, {}});
        }
        boarders[*at].lines.append(line);
    }

    for (const TBoarderLines &boarder : boarders) {
        if (m_keep)
            m_keep();
        if (!RewriteBoarder(boarder, w1, w2))
            return 99;
    }
    return 1;
}

bool TTerminalAnswer::RewriteBoarder(const TBoarderLines &boarder, const QDate &w1, const QDate &w2)
{
    // Only the courses the boarder's lines carry are replaced: a course the answer says nothing
    // about keeps its orders.
    QStringList symbols;
    for (const QString &line : boarder.lines)
        symbols += SymbolsOf(line.at(0));
    QStringList courseIds;
    for (const TCourse &course : m_courses)
        if (symbols.contains(course.symbol))
            courseIds.append(QString::number(course.id));
    if (courseIds.isEmpty())
        return true;

    // The order key needs a serving point: the boarder's own, else the first one.
    const qint64 ownPoint = OpenFmtInteger(
        u"SELECT IFNULL(Vydejna_Id, 0) AS Vydejna_Id FROM tstravnici WHERE Stravnik_Id = %0:d "
        "AND (PlatnostOd IS NULL OR PlatnostOd <= '%1:s') ORDER BY PlatnostOd DESC, "
        "Stravnici_Id DESC LIMIT 1"_s,
        u"Vydejna_Id"_s, {boarder.boarderId, w2.addDays(6)});
    const int servingPoint = ownPoint > 0 ? int(ownPoint) : 1;

    TTransaction transaction;
    const QString deletion
        = FormatSql(m_deleteTemplate, {w1, w1.addDays(6), w2, w2.addDays(6), boarder.boarderId,
                                       TSqlFragment{courseIds.join(u',')}});
    Log(deletion);
    if (ExecSQL(deletion) < 0)
        return false;

    for (const QString &line : boarder.lines) {
        const QStringList lineSymbols = SymbolsOf(line.at(0));
        for (int i = 0; i < DataWidth; ++i) {
            const QChar c = line.at(DataStart + i);
            if (c == u'0' || c == u'*')
                continue;
            const QString &symbol = lineSymbols.at(i / SlotWidth);
            const int dayIndex = i % SlotWidth;
            const QDate day = dayIndex < 7 ? w1.addDays(dayIndex) : w2.addDays(dayIndex - 7);
            const bool digit = c >= u'1' && c <= u'9';
            const bool capital = c >= u'A' && c <= u'Z';
            if (!digit && !capital) {
                Log(u"Strávník %1, %2, chod %3: nedefinovaný znak \"%4\""_s.arg(boarder.boarderId)
                        .arg(day.toString(u"d.M.yyyy"_s), symbol, QString(c)));
                continue;
            }
            const int courseId = CourseFor(m_courses, symbol, c);
            if (courseId <= 0) {
                Log(u"Strávník %1, %2: znaku \"%3\" chodu %4 neodpovídá právě jeden chod"_s
                        .arg(boarder.boarderId)
                        .arg(day.toString(u"d.M.yyyy"_s), QString(c), symbol));
                continue;
            }
            const QString insert
                = FormatSql(m_insertTemplate, {boarder.boarderId, day, courseId, 1, capital ? 1 : 0,
                                               m_sourceId, servingPoint});
            Log(u"SendObj : "_s + insert);
            if (ExecSQL(insert) < 0)
                return false;
        }
    }
    if (!transaction.Commit())
        return false;
    m_rewritten.append(boarder.boarderId);
    return true;
}

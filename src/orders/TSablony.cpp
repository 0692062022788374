#include "orders/TSablony.h"

#include "data/TADOQueryTorvik.h"
#include "data/TFormat.h"
#include "data/TNamedLock.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"
#include "orders/TCanteenCalendar.h"
#include "orders/TPendingBoarders.h"
#include "orders/TemplatePatterns.h"
#include "prices/TDotCeny.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kRowsPerInsert = 500;

struct TPeriodCourse
{
    int boarder = 0;
    QDate from;
    QDate to;
    int servingPoint = 1;
    TemplatePatterns::TCourse course;
};

QString ScopeCondition(const TSablony::TRequest &request)
{
    switch (request.scope) {
    case TSablony::TScope::Boarder:
        return FormatSql(u"AND v.Stravnik_Id = %0:d"_s, {request.id});
    case TSablony::TScope::Category:
        return FormatSql(u"AND v.Kategorie_Id = %0:d"_s, {request.id});
    case TSablony::TScope::List:
        return u"AND v.Stravnik_Id IN (SELECT Stravnik_Id FROM tmp_sabl_seznam)"_s;
    case TSablony::TScope::All:
        break;
    }
    return {};
}

// Multi-row inserts of the values, `perRow` formatted with each row's arguments.
QStringList Inserts(const QString &head, const QString &perRow, const QList<TFmtArgs> &rows)
{
    QStringList statements;
    for (qsizetype from = 0; from < rows.size(); from += kRowsPerInsert) {
        QString insert = head;
        const qsizetype to = qMin(rows.size(), from + kRowsPerInsert);
        for (qsizetype i = from; i < to; ++i) {
            if (i > from)
                insert += u',';
            insert += FormatSql(perRow, rows.at(i));
        }
        statements << insert;
    }
    return statements;
}

} // namespace

const QString TSablony::BusyMessage =
    u"Rozpis objednávek právě probíhá na jiném místě. Zkuste to později."_s;
const QString TSablony::FailedMessage = u"Rozpis objednávek se nezdařil, nic nebylo zapsáno."_s;

TSablony::TSablony(QString mainSetFile, TDbConnection *connection)
    : m_mainSetFile(std::move(mainSetFile)), m_connection(connection)
{
}

void TSablony::Progress(const QString &text, int percent) const
{
    if (m_progress)
        m_progress(text, percent);
}

TSablony::TResult TSablony::Run(const TRequest &request)
{
    TResult result;
    if (!request.first.isValid() || !request.last.isValid() || request.first > request.last) {
        result.message = u"Datum od nesmí být po datu do."_s;
        return result;
    }
    {
        // One writing-out at a time in the canteen: two would both find an order missing and
        // insert it twice, or overwrite each other's pieces.
        TNamedLock lock(u"velimo_templates"_s, 0, m_connection);
        if (!lock.Held()) {
            result.message = BusyMessage;
            return result;
        }
        Progress(u" Probíhá rozpis objednávek..."_s, 0);
        // A deadlock with a desk saving meanwhile writes the whole range out again.
        const bool written = TUnitOfWork::Run(
            [&] {
                result = TResult{};
                TTransaction transaction(m_connection);
                return transaction.Active() && Write(request, result) && transaction.Commit();
            },
            m_connection);
        if (!written) {
            result = TResult{};
            result.message = FailedMessage;
            Progress(QString(), 100);
            return result;
        }
    }
    result.ok = true;
    if (m_split && (result.inserted > 0 || result.changed > 0)) {
        Progress(u"Rozpis dotovaných cen..."_s, 100);
        TDotCeny split(m_mainSetFile);
        result.splitOk = split.Prepare(request.scope == TScope::Boarder ? request.id : 0,
                                       request.first, request.last);
    }
    Progress(QString(), 100);
    return result;
}

bool TSablony::Write(const TRequest &request, TResult &result)
{
    TADOQueryX exec(nullptr, u"Sablony"_s);
    exec.SetConnection(m_connection);
    auto run = [&exec](const QStringList &statements) {
        for (const QString &statement : statements)
            if (exec.ExecText(statement) < 0)
                return false;
        return true;
    };

    // Scratch tables are the session's own: seats never see each other's.
    QStringList setup = {
        u"DROP TEMPORARY TABLE IF EXISTS tmp_sabl_seznam, tmp_sabl_radky, tmp_sabl_dny, "
        "tmp_sabl_chci, tmp_sabl_cile"_s,
        u"CREATE TEMPORARY TABLE tmp_sabl_seznam (Stravnik_Id int NOT NULL PRIMARY KEY)"_s,
        u"CREATE TEMPORARY TABLE tmp_sabl_radky (Stravnik_Id int NOT NULL, Od date NOT NULL, "
        "Do date NOT NULL, Vydejna_Id int NOT NULL, Chod_Id int NOT NULL, Licha varchar(7) NOT NULL, "
        "Suda varchar(7) NOT NULL)"_s,
        u"CREATE TEMPORARY TABLE tmp_sabl_dny (Datum date NOT NULL PRIMARY KEY, "
        "DenTydne tinyint NOT NULL, Lichy tinyint NOT NULL)"_s,
    };
    if (request.scope == TScope::List) {
        QList<TFmtArgs> ids;
        for (const int id : request.boarders)
            ids << TFmtArgs{id};
        setup << Inserts(u"INSERT IGNORE INTO tmp_sabl_seznam (Stravnik_Id) VALUES "_s,
                         u"(%0:d)"_s, ids);
    }
    // No orders on the days the canteen is closed.
    TCanteenCalendar calendar(m_connection);
    if (!calendar.Load(request.first, request.last))
        return false;
    QList<TFmtArgs> days;
    for (QDate day = request.first; day <= request.last; day = day.addDays(1)) {
        if (calendar.IsClosed(day)) {
            ++result.closedDays;
            continue;
        }
        days << TFmtArgs{day, day.dayOfWeek(), day.weekNumber() % 2};
    }
    setup << Inserts(u"INSERT INTO tmp_sabl_dny (Datum, DenTydne, Lichy) VALUES "_s,
                     u"('%0:s',%1:d,%2:d)"_s, days);
    if (!run(setup))
        return false;

    // The templates of every period in the scope, once, merged per period and course.
    TADOQueryTorvik templates(nullptr, u"SablChody"_s);
    templates.SetConnection(m_connection);
    if (!templates.DataSQLOpen(m_mainSetFile, u"Sablony"_s, 3,
                               {request.first, request.last, TSqlFragment{ScopeCondition(request)}},
                               u"SablChody"_s))
        return false;
    QList<TPeriodCourse> merged;
    QVector<QPair<QString, QString>> patterns;
    TPeriodCourse current;
    auto flush = [&] {
        if (patterns.isEmpty())
            return;
        current.course = TemplatePatterns::MergeRows(current.course.chodId, patterns);
        merged << current;
        patterns.clear();
    };
    int periods = 0;
    int lastBoarder = -1;
    QDate lastFrom;
    for (templates.First(); !templates.Eof(); templates.Next()) {
        const int boarder = templates.AsIntegerDef(u"Stravnik_Id"_s);
        const QDate from = templates.AsDate(u"PlatnostOd"_s);
        const int course = templates.AsIntegerDef(u"Chod_Id"_s);
        if (boarder != current.boarder || from != current.from || course != current.course.chodId) {
            flush();
            current = TPeriodCourse{};
            current.boarder = boarder;
            current.from = from;
            current.to = templates.AsDate(u"PlatnostDo"_s);
            current.servingPoint = templates.AsIntegerDef(u"DefaultVydejna"_s, 1);
            current.course.chodId = course;
        }
        if (boarder != lastBoarder || from != lastFrom) {
            ++periods;
            lastBoarder = boarder;
            lastFrom = from;
        }
        patterns << qMakePair(templates.AsStringDef(u"LichyTyden"_s),
                              templates.AsStringDef(u"SudyTyden"_s));
    }
    flush();
    result.periods = periods;
    Progress(u"Rozpis..."_s, 30);

    // One row per period and course; the server expands it over the days.
    QList<TFmtArgs> rows;
    for (const TPeriodCourse &row : merged) {
        const QDate from = qMax(row.from, request.first);
        const QDate to = qMin(row.to, request.last);
        if (from > to)
            continue;
        rows << TFmtArgs{row.boarder, from, to, row.servingPoint, row.course.chodId,
                         row.course.odd, row.course.even};
    }
    QStringList write = Inserts(
        u"INSERT INTO tmp_sabl_radky (Stravnik_Id, Od, Do, Vydejna_Id, Chod_Id, Licha, Suda) VALUES "_s,
        u"(%0:d,'%1:s','%2:s',%3:d,%4:d,'%5:s','%6:s')"_s, rows);
    // The orders the templates give: the pattern of the day's own ISO week, the character of its
    // weekday; a digit that many pieces, "*" a zero order.
    write << u"CREATE TEMPORARY TABLE tmp_sabl_chci (PRIMARY KEY (Stravnik_Id, Datum, Chod_Id)) "
             "SELECT r.Stravnik_Id, d.Datum, r.Chod_Id, MIN(r.Vydejna_Id) AS Vydejna_Id, "
             "MIN(IF(SUBSTRING(IF(d.Lichy = 1, r.Licha, r.Suda), d.DenTydne, 1) = '*', 0, "
             "CAST(SUBSTRING(IF(d.Lichy = 1, r.Licha, r.Suda), d.DenTydne, 1) AS UNSIGNED))) AS Kusu "
             "FROM tmp_sabl_radky r JOIN tmp_sabl_dny d ON d.Datum BETWEEN r.Od AND r.Do "
             "WHERE SUBSTRING(IF(d.Lichy = 1, r.Licha, r.Suda), d.DenTydne, 1) "
             "IN ('1','2','3','4','5','6','7','8','9','*') "
             "GROUP BY r.Stravnik_Id, d.Datum, r.Chod_Id"_s;
    if (!run(write))
        return false;
    Progress(u"Rozpis..."_s, 60);

    if (request.overwrite) {
        // "Nové": the order at the boarder's serving point, else his first one of that day and
        // course, takes the template's pieces, never fewer than were dispensed.
        if (!run({u"CREATE TEMPORARY TABLE tmp_sabl_cile (PRIMARY KEY (Objednavka_Id)) "
                  "SELECT COALESCE(MIN(IF(o.Vydejna_Id = w.Vydejna_Id, o.Objednavka_Id, NULL)), "
                  "MIN(o.Objednavka_Id)) AS Objednavka_Id, MIN(w.Kusu) AS Kusu "
                  "FROM tmp_sabl_chci w JOIN tobjednavky o ON o.Stravnik_Id = w.Stravnik_Id "
                  "AND o.Datum = w.Datum AND o.Chod_Id = w.Chod_Id "
                  "GROUP BY w.Stravnik_Id, w.Datum, w.Chod_Id"_s}))
            return false;
        const int changed = exec.ExecText(
            u"UPDATE tobjednavky o JOIN tmp_sabl_cile c ON o.Objednavka_Id = c.Objednavka_Id "
            "SET o.Kusu = GREATEST(c.Kusu, o.VydanoKusu) "
            "WHERE o.Kusu <> GREATEST(c.Kusu, o.VydanoKusu)"_s);
        if (changed < 0)
            return false;
        result.changed = changed;
    }
    // An order of that day and course at any serving point counts as there.
    const int inserted = exec.ExecText(
        u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu) "
        "SELECT w.Stravnik_Id, w.Datum, w.Chod_Id, w.Vydejna_Id, w.Kusu FROM tmp_sabl_chci w "
        "WHERE NOT EXISTS (SELECT 1 FROM tobjednavky o WHERE o.Stravnik_Id = w.Stravnik_Id "
        "AND o.Datum = w.Datum AND o.Chod_Id = w.Chod_Id)"_s);
    if (inserted < 0)
        return false;
    result.inserted = inserted;
    // The terminals holding these days are to be given the boarders written out.
    if ((result.inserted > 0 || result.changed > 0)
        && exec.ExecText(TPendingBoarders::HeldWeeksStatement(
               u"SELECT Stravnik_Id FROM tmp_sabl_seznam"_s, request.first, request.last))
               < 0)
        return false;
    Progress(u"Rozpis..."_s, 90);
    return run({u"DROP TEMPORARY TABLE IF EXISTS tmp_sabl_seznam, tmp_sabl_radky, tmp_sabl_dny, "
                "tmp_sabl_chci, tmp_sabl_cile"_s});
}

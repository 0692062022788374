/*
 * Reads and writes the canteen menu: meal rows in `jidlo` and their allergen numbers in
 * `jidloalergeny`. The helpers in the anonymous namespace parse and normalize allergen lists,
 * build one multi-row allergen insert, delete rows together with their allergens, lock course rows
 * and insert a new menu row. Read and Courses are single queries. SaveDay and CopyWeek each run
 * inside TUnitOfWork::Result with a TTransaction. Each locks course rows first, then locks the
 * rows it will replace, then updates, deletes and inserts, and adds all collected allergens in one
 * statement just before Commit. Any failed step returns a result with ok false before Commit is
 * reached.
 */
#include "orders/TJidelnicek.h"

#include "base/Allergens.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TFormat.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The allergens of a menu row as one text, so a row and its allergens come in one read.
const QString kAllergenColumn
    = u"(SELECT GROUP_CONCAT(a.Alergen ORDER BY a.Alergen) FROM jidloalergeny a "
      "WHERE a.JidloId = j.id) AS alergeny"_s;

// Numbers 1 to 14, ascending, once each.
QList<int> Normalized(QList<int> numbers)
{
    // Drops anything outside 1 to AllergenCount, then sorts and removes duplicates; e.g. {3, 0, 3,
    // 1} becomes {1, 3}.
    numbers.removeIf([](int n) { return n < 1 || n > AllergenCount; });
    std::sort(numbers.begin(), numbers.end());
    // std::unique only removes adjacent duplicates, so the sort above is required.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

// Parses the GROUP_CONCAT text, e.g. "1,3,7" gives [1, 3, 7]. An empty or null column gives an
// empty list through SkipEmptyParts. A part that is not a number reads as 0, which Normalized
// drops.
QList<int> AllergenList(const QString &text)
{
    QList<int> numbers;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts))
        numbers.append(part.trimmed().toInt());
    return Normalized(numbers);
}

// The rows of the allergens of one menu row, for a multi-row insert.
void AddAllergenValues(QStringList &values, qint64 row, const QList<int> &allergens)
{
    // Normalizes again so the caller's list may be unsorted or repeated without producing
    // duplicate rows; row 42 with [7, 1] adds "(42, 1)" and "(42, 7)".
    for (const int n : Normalized(allergens))
        values.append(FormatSql(u"(%0:d, %1:d)"_s, {row, n}));
}

bool InsertAllergens(const QStringList &values)
{
    // An empty list means there is nothing to insert and counts as success; the statement would
    // otherwise end in a bare VALUES. A negative ExecSQL result counts as failure.
    return values.isEmpty()
           || ExecSQL(u"INSERT INTO jidloalergeny (JidloId, Alergen) VALUES "_s + values.join(u','))
                  >= 0;
}

// Rows of the menu and their allergens removed together, so no allergen is left to a row id.
bool DeleteRows(const QList<qint64> &rows)
{
    // Avoids an empty IN () list.
    if (rows.isEmpty())
        return true;
    const TSqlFragment ids{SqlNumberList(rows)};
    // Allergens are deleted first; the && stops at the first failure, so the menu rows are only
    // deleted after their allergens are gone.
    return ExecSQLFmt(u"DELETE FROM jidloalergeny WHERE JidloId IN (%0:s)"_s, {ids}) >= 0
           && ExecSQLFmt(u"DELETE FROM jidlo WHERE id IN (%0:s)"_s, {ids}) >= 0;
}

// The menu's seats meet on the course rows: a save of a day, a copy of a week and the menu
// import each lock the courses they write first (in the order of their ids), so a second seat
// waits and then reads what the first wrote, whether or not the day had a row to lock yet.
bool LockCourses(const QList<int> &courses, int *found = nullptr)
{
    TADOQueryX query(nullptr, u"Jidelnicek"_s);
    QString condition;
    // With no courses there is no WHERE clause, so every course row is locked; CopyWeek relies on
    // this.
    if (!courses.isEmpty())
        condition = u"WHERE Chod_Id IN (%1) "_s.arg(SqlNumberList(courses));
    // ORDER BY Chod_Id makes every writer take the row locks in one order.
    if (!query.OpenFormat(u"SELECT Chod_Id FROM tchody %0:s ORDER BY Chod_Id FOR UPDATE"_s,
                          {TSqlFragment{condition}}))
        return false;
    // The number of course rows actually locked; SaveDay compares it with the number of courses it
    // asked for.
    if (found)
        *found = query.RecordCount();
    return true;
}

// The insert of a new menu row: approved, at the first serving point and in the course's place
// on the terminals' menu, as the menu import writes it.
qint64 InsertRow(const QDate &day, int course, const QString &name)
{
    // The position comes from the first rtr_sablony row whose variant equals the course id, or 0
    // when there is none. Callers treat an id of 0 or less as failure.
    return InsertGetIdFmt(
        u"INSERT INTO jidlo (datum, cid, str, id_misto, schvaleno, poradi) VALUES ('%0:s', %1:d, "
        "'%2:s', 1, 1, IFNULL((SELECT poradi_jid FROM rtr_sablony WHERE variant = %1:d "
        "ORDER BY id LIMIT 1), 0))"_s,
        {day, course, name});
}

} // namespace

QDate TJidelnicek::Monday(const QDate &day)
{
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday), so a Thursday moves back 3 days and a Sunday
    // back 6.
    return day.addDays(1 - day.dayOfWeek());
}

QString TJidelnicek::AllergenName(int number)
{
    // The :: calls the free function from Allergens.h rather than this static member.
    return ::AllergenName(number);
}

std::optional<QList<TMenuEntry>> TJidelnicek::Read(const QDate &from, const QDate &to)
{
    TADOQueryX query(nullptr, u"Jidelnicek"_s);
    // LEFT JOIN keeps rows whose course is missing from tchody. Rows with blank names are not
    // read.
    if (!query.OpenFormat(u"SELECT j.id, j.datum, j.cid, j.str, %0:s FROM jidlo j "
                          "LEFT JOIN tchody c ON c.Chod_Id = j.cid "
                          "WHERE j.datum BETWEEN '%1:s' AND '%2:s' AND TRIM(j.str) <> '' "
                          "ORDER BY j.datum, c.PoradiChodu, j.cid, j.poradi, j.id"_s,
                          {TSqlFragment{kAllergenColumn}, from, to}))
        return std::nullopt;
    QList<TMenuEntry> entries;
    for (query.First(); !query.Eof(); query.Next()) {
        TMenuEntry entry;
        entry.id = query.AsInt64(u"id"_s);
        entry.day = query.AsDate(u"datum"_s);
        entry.courseId = query.AsInteger(u"cid"_s);
        entry.name = query.AsString(u"str"_s).trimmed();
        entry.allergens = AllergenList(query.AsStringDef(u"alergeny"_s));
        entries.append(entry);
    }
    return entries;
}

std::optional<QList<TJidelnicek::TCourse>> TJidelnicek::Courses(const QDate &from, const QDate &to)
{
    TADOQueryX query(nullptr, u"Jidelnicek"_s);
    // A course hidden from the grid is still listed when it has a named meal in the range, so that
    // meal can be shown.
    if (!query.OpenFormat(u"SELECT c.Chod_Id, c.ChodTxt FROM tchody c WHERE c.ZobrazitChod = 1 "
                          "OR EXISTS (SELECT 1 FROM jidlo j WHERE j.cid = c.Chod_Id AND j.datum "
                          "BETWEEN '%0:s' AND '%1:s' AND TRIM(j.str) <> '') "
                          "ORDER BY c.PoradiChodu, c.Chod_Id"_s,
                          {from, to}))
        return std::nullopt;
    QList<TCourse> courses;
    for (query.First(); !query.Eof(); query.Next())
        courses.append({query.AsInteger(u"Chod_Id"_s), query.AsStringDef(u"ChodTxt"_s)});
    return courses;
}

TJidelnicek::TResult TJidelnicek::SaveDay(const QDate &day, const QList<TMenuEntry> &entries)
{
    TResult refused;
    if (!day.isValid()) {
        refused.message = u"Chybí den jídelníčku."_s;
        return refused;
    }
    // Collects the distinct courses present in the entries; only these courses are touched.
    QList<int> courses;
    for (const TMenuEntry &entry : entries) {
        if (!courses.contains(entry.courseId))
            courses.append(entry.courseId);
    }
    // No entries is a successful save with nothing written.
    if (courses.isEmpty()) {
        refused.ok = true;
        return refused;
    }
    std::sort(courses.begin(), courses.end());
    // The closure can run again whole, so every list and query is built inside it.
    return TUnitOfWork::Result([&] {
        TResult result;
        TTransaction transaction;
        // Without a transaction the result has ok false and an empty message.
        if (!transaction.Active())
            return result;
        int found = 0;
        if (!LockCourses(courses, &found))
            return result;
        // Fewer locked rows than requested means a course id no longer exists in tchody.
        if (found != courses.size()) {
            result.message
                = u"Některý chod jídelníčku mezitím někdo smazal; načtěte týden znovu."_s;
            return result;
        }
        // The day's rows as they are now, after any other seat's save of the day.
        QHash<int, QList<qint64>> rows;
        {
            TADOQueryX query(nullptr, u"Jidelnicek"_s);
            // Reads and locks the day's rows after the course lock. Their order (poradi, id)
            // decides which unmatched rows are reused first.
            if (!query.OpenFormat(u"SELECT id, cid FROM jidlo WHERE datum = '%0:s' AND cid IN "
                                  "(%1:s) ORDER BY poradi, id FOR UPDATE"_s,
                                  {day, TSqlFragment{SqlNumberList(courses)}}))
                return result;
            for (query.First(); !query.Eof(); query.Next())
                rows[query.AsInteger(u"cid"_s)].append(query.AsInt64(u"id"_s));
        }
        QList<qint64> removed;
        QStringList allergens;
        for (const int course : std::as_const(courses)) {
            // Rows of this course not yet claimed by an entry.
            QList<qint64> free = rows.value(course);
            QList<std::pair<qint64, const TMenuEntry *>> kept;
            QList<const TMenuEntry *> added;
            for (const TMenuEntry &entry : entries) {
                // Entries with blank names are skipped, so their rows stay free and are deleted
                // below.
                if (entry.courseId != course || entry.name.trimmed().isEmpty())
                    continue;
                // An entry keeps its own row only if that id is still among the day's rows of this
                // course; an id of 0 or a vanished id goes to added.
                if (entry.id > 0 && free.removeOne(entry.id))
                    kept.append({entry.id, &entry});
                else
                    added.append(&entry);
            }
            // A meal whose row another seat removed meanwhile takes over another row of the
            // course before a new row is made.
            for (const TMenuEntry *entry : std::as_const(added)) {
                // Example: rows [10, 11] and entries with ids 10 and 99 (row 99 deleted
                // meanwhile). 10 is kept, 99 takes over row 11, nothing is inserted and nothing is
                // deleted.
                if (free.isEmpty()) {
                    const qint64 id = InsertRow(day, course, entry->name.trimmed());
                    if (id <= 0)
                        return result;
                    AddAllergenValues(allergens, id, entry->allergens);
                    ++result.written;
                } else {
                    kept.append({free.takeFirst(), entry});
                }
            }
            // Rows left unclaimed are deleted after the loop.
            removed.append(free);
            for (const auto &[id, entry] : std::as_const(kept)) {
                // Renames the row and drops its allergens; the new allergens go into the batch
                // insert.
                if (ExecSQLFmt(u"UPDATE jidlo SET str = '%0:s' WHERE id = %1:d"_s,
                               {entry->name.trimmed(), id})
                        < 0
                    || ExecSQLFmt(u"DELETE FROM jidloalergeny WHERE JidloId = %0:d"_s, {id}) < 0)
                    return result;
                AddAllergenValues(allergens, id, entry->allergens);
                ++result.written;
            }
        }
        // Deletions and allergen inserts come after all updates and new rows, so the allergen
        // batch can use the new ids.
        if (!DeleteRows(removed) || !InsertAllergens(allergens))
            return result;
        // written counts inserted, updated and deleted rows.
        result.written += int(removed.size());
        // ok is true only when Commit succeeds.
        result.ok = transaction.Commit();
        return result;
    });
}

TJidelnicek::TResult TJidelnicek::CopyWeek(const QDate &from, const QDate &to)
{
    TResult refused;
    // Both dates are moved to their Monday, so any day selects its week. An invalid date stays
    // invalid and is refused.
    const QDate source = Monday(from);
    const QDate target = Monday(to);
    if (!source.isValid() || !target.isValid()) {
        refused.message = u"Chybí týden jídelníčku."_s;
        return refused;
    }
    if (source == target) {
        refused.message = u"Týden nelze zkopírovat sám na sebe."_s;
        return refused;
    }
    return TUnitOfWork::Result([&] {
        TResult result;
        TTransaction transaction;
        // Locking all courses makes a day save or import wait until the copy is done.
        if (!transaction.Active() || !LockCourses({}))
            return result;
        struct TRow
        {
            QDate day;
            int course = 0;
            QString name;
            QVariant point;
            QVariant approved;
            QVariant position;
            QList<int> allergens;
        };
        QList<TRow> copied;
        {
            TADOQueryX query(nullptr, u"Jidelnicek"_s);
            if (!query.OpenFormat(u"SELECT j.datum, j.cid, j.str, j.id_misto, j.schvaleno, "
                                  "j.poradi, %0:s FROM jidlo j WHERE j.datum BETWEEN '%1:s' AND "
                                  "'%2:s' AND TRIM(j.str) <> '' ORDER BY j.datum, j.poradi, j.id "
                                  "FOR UPDATE"_s,
                                  {TSqlFragment{kAllergenColumn}, source, source.addDays(6)}))
                return result;
            // id_misto, schvaleno and poradi are kept as QVariant so that NULLs copy as NULL.
            for (query.First(); !query.Eof(); query.Next())
                copied.append({query.AsDate(u"datum"_s), query.AsInteger(u"cid"_s),
                               query.AsString(u"str"_s).trimmed(), query.Value(u"id_misto"_s),
                               query.Value(u"schvaleno"_s), query.Value(u"poradi"_s),
                               AllergenList(query.AsStringDef(u"alergeny"_s))});
        }
        if (copied.isEmpty()) {
            result.message = u"Týden od %1 nemá jídelníček, není co kopírovat."_s.arg(
                source.toString(u"d.M.yyyy"_s));
            return result;
        }
        QList<qint64> replaced;
        {
            TADOQueryX query(nullptr, u"Jidelnicek"_s);
            // Every row of the target week is replaced, including rows with blank names.
            if (!query.OpenFormat(u"SELECT id FROM jidlo WHERE datum BETWEEN '%0:s' AND '%1:s' "
                                  "FOR UPDATE"_s,
                                  {target, target.addDays(6)}))
                return result;
            for (query.First(); !query.Eof(); query.Next())
                replaced.append(query.AsInt64(u"id"_s));
        }
        if (!DeleteRows(replaced))
            return result;
        // Day offset between the weeks; a target two weeks later gives 14.
        const qint64 shift = source.daysTo(target);
        // Writes NULL for a null value, otherwise the value as an integer literal.
        auto number = [](const QVariant &value) {
            return value.isNull() ? TSqlFragment{u"NULL"_s}
                                  : TSqlFragment{QString::number(value.toLongLong())};
        };
        QStringList allergens;
        for (const TRow &row : std::as_const(copied)) {
            const qint64 id = InsertGetIdFmt(
                u"INSERT INTO jidlo (datum, cid, str, id_misto, schvaleno, poradi) VALUES "
                "('%0:s', %1:d, '%2:s', %3:s, %4:s, %5:s)"_s,
                {row.day.addDays(shift), row.course, row.name, number(row.point),
                 number(row.approved), number(row.position)});
            if (id <= 0)
                return result;
            AddAllergenValues(allergens, id, row.allergens);
        }
        if (!InsertAllergens(allergens))
            return result;
        // written counts copied rows only, not the deleted target rows.
        result.written = int(copied.size());
        result.ok = transaction.Commit();
        return result;
    });
}

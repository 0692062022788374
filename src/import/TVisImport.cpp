/*
 * Copies data from another system's ODBC database into the program's own tables: weekly order
 * patterns into tsabl, the orders of a date range into tobjednavky, and the menu of a date range
 * into jidlo with its allergens. Each public import runs its Once method through
 * TUnitOfWork::Done. Each Once method builds a TRun and opens a TForeignSource, then lets
 * TRun::Begin check the settings and map the source's kinds to courses. It reads the source rows
 * and takes the ImportVIS named lock, then turns the rows into value tuples. Only after that does
 * one TTransaction delete, insert in packets, mark held weeks and commit.
 */
#include "TVisImport.h"

#include "TImportRunner.h"
#include "base/SetIni.h"
#include "base/TextRoutines.h"
#include "data/TDbConnection.h"
#include "data/TFormat.h"
#include "data/TNamedLock.h"
#include "base/SeatFiles.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"
#include "prices/TDotCeny.h"
#include "orders/TPendingBoarders.h"
#include "platform/OdbcInstaller.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// The server-wide lock name shared by all three imports, so only one seat imports from the other
// system at a time.
const QString kLock = u"ImportVIS"_s;
// The ordering source of the orders this import writes.
constexpr int kVisSource = 23;

// The other system's database, opened as a source of its own: none of the program's connection
// set-up runs on it, and only reads go to it. On the calling thread, closed when the object goes.
class TForeignSource
{
public:
    // Each instance registers its own named QODBC connection, so two sources on different threads,
    // or one after another, never share a connection.
    explicit TForeignSource(const QString &dataSource)
    {
        // The atomic counter makes names like vis-source-1 and vis-source-2 unique across threads
        // for the life of the process.
        static std::atomic<int> counter{0};
        m_name = u"vis-source-"_s + QString::number(++counter);
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, m_name);
        db.setDatabaseName(TDbConnection::DriverConnectionString(dataSource));
        if (!db.open())
            m_error = u"Připojení %1 nelze otevřít: %2"_s.arg(dataSource, db.lastError().text());
    }
    // The inner scope drops the QSqlDatabase handle before removeDatabase. Qt expects no handle to
    // the connection to remain when it is removed.
    ~TForeignSource()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    TForeignSource(const TForeignSource &) = delete;
    TForeignSource &operator=(const TForeignSource &) = delete;

    bool Open() const { return m_error.isEmpty(); }
    QString Error() const { return m_error; }

    // The rows of a read; the dates travel as bound parameters.
    bool Read(const QString &sql, const QVariantList &values, QList<QVariantList> &rows)
    {
        // Every call after a failed open also fails, and sets m_error from the query.
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        // Forward-only, because the rows are walked once and copied into plain lists.
        query.setForwardOnly(true);
        if (!query.prepare(sql)) {
            m_error = query.lastError().text();
            return false;
        }
        // Values bind positionally, in the order of the question marks in `sql`.
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (!query.exec()) {
            m_error = query.lastError().text();
            return false;
        }
        // Every column of every row is copied as a QVariant, so callers index the row by the
        // column order of their SELECT.
        const int columns = query.record().count();
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < columns; ++i)
                row.append(query.value(i));
            rows.append(row);
        }
        return true;
    }

private:
    QString m_name;
    QString m_error;
};

// The comparison form of a value: trimmed and lower-cased. For example, " AB12 " and "ab12" give
// the same key.
QString Key(const QVariant &value)
{
    return value.toString().trimmed().toLower();
}

// The register read once: the boarder of a source row's number by the ticked join fields.
class TRegister
{
public:
    // Builds a hash from the joined key of the ticked fields to the set of boarder ids carrying
    // it. Returns false when the query fails; the runner then holds the error.
    bool Load(TImportRunner &runner, const std::array<bool, TVisImport::kJoinCount> &join)
    {
        m_join = join;
        // Column i + 1 of the query belongs to join field i, because column 0 is the boarder id.
        TADOQueryX query(nullptr, u"ImportVIS"_s);
        if (!runner.Open(query, u"SELECT Stravnik_Id, StravnikCis, StravnikVarSymbol, EvCis "
                                "FROM tstravnici"_s))
            return false;
        for (query.First(); !query.Eof(); query.Next()) {
            QStringList parts;
            for (int i = 0; i < TVisImport::kJoinCount; ++i) {
                if (m_join.at(i))
                    parts.append(Key(query.Value(i + 1)));
            }
            // Field keys are separated by the unit separator. Two boarders with the same combined
            // key land in one set, which Find reports as ambiguous.
            m_ids[parts.join(u'\x1f')].insert(query.Value(0).toLongLong());
        }
        return true;
    }

    // The boarder's id; 0 when none has the number, -1 when two boarders have it.
    qint64 Find(const QVariant &number) const
    {
        // The source has a single number, so it is repeated once per ticked field. A boarder
        // matches only when every ticked field equals it. With fields 0 and 2 ticked, the number
        // 123 looks up "123\x1f123".
        QStringList parts;
        for (int i = 0; i < TVisImport::kJoinCount; ++i) {
            if (m_join.at(i))
                parts.append(Key(number));
        }
        const auto found = m_ids.constFind(parts.join(u'\x1f'));
        // An empty number never matches, even if some boarder has empty join fields.
        if (found == m_ids.constEnd() || Key(number).isEmpty())
            return 0;
        return found->size() == 1 ? *found->constBegin() : -1;
    }

private:
    std::array<bool, TVisImport::kJoinCount> m_join{};
    QHash<QString, QSet<qint64>> m_ids;
};

// The state of one import run: the counts it gathers, the runner that executes and records errors,
// and the kind-to-course map that Begin fills.
struct TRun
{
    TVisImport::TResult result;
    TImportRunner runner;
    QHash<QString, qint64> courseOfKind;

    // A failure result starts from scratch, so counts gathered so far are dropped. Only the
    // message survives, joined from the runner's generic text and its recorded error.
    TVisImport::TResult Fail(const QString &why = {})
    {
        if (!why.isEmpty())
            runner.Fail(why);
        TVisImport::TResult failed;
        failed.message = TImportRunner::FailedText() + u'\n' + runner.Error();
        return failed;
    }

    // A refusal before any work: `warning` is set, `done` stays false and the text is shown as is.
    static TVisImport::TResult Warning(const QString &text)
    {
        TVisImport::TResult warning;
        warning.warning = true;
        warning.message = text;
        return warning;
    }

    // The checks every import makes before it reads: a source, a join field, the kinds linked.
    std::optional<TVisImport::TResult> Begin(const TVisImport::TSettings &settings,
                                             TForeignSource &source)
    {
        // Missing input is a warning rather than a failure, because nothing has been opened or
        // written yet.
        if (settings.dataSource.isEmpty())
            return Warning(u"Vyberte připojení..."_s);
        // At least one join field must be ticked. Begin checks this for every import, including
        // the menu.
        if (std::none_of(settings.join.begin(), settings.join.end(), [](bool on) { return on; }))
            return Warning(u"Vyberte spojovací pole..."_s);
        if (!source.Open())
            return Fail(source.Error());
        QList<QVariantList> kinds;
        if (!source.Read(u"SELECT druh FROM OBV_AKCE GROUP BY druh ORDER BY druh"_s, {}, kinds))
            return Fail(source.Error());
        // Links are positional. The i-th link belongs to the i-th distinct kind in the same sorted
        // order ReadKinds returns. An entry that is not a positive integer leaves its kind
        // unlinked.
        for (int i = 0; i < kinds.size(); ++i) {
            bool ok = false;
            const qint64 course = settings.links.value(i).toLongLong(&ok);
            if (ok && course > 0)
                courseOfKind.insert(Key(kinds.at(i).value(0)), course);
        }
        return std::nullopt;
    }

    // The linked course of a kind; 0 when it has none (counted).
    qint64 Course(const QVariant &kind)
    {
        // Counts once per row looked up, not once per distinct kind.
        const qint64 course = courseOfKind.value(Key(kind));
        if (course == 0)
            ++result.unlinked;
        return course;
    }

    // The boarder of a number; 0 when none or two have it (counted).
    qint64 Boarder(const TRegister &boarders, const QVariant &number)
    {
        // An unknown and an ambiguous number both yield 0, so the caller skips the row. Each is
        // counted separately.
        const qint64 id = boarders.Find(number);
        if (id == 0)
            ++result.unknownBoarders;
        if (id < 0)
            ++result.ambiguousBoarders;
        return std::max<qint64>(id, 0);
    }

    // Sends the rows in packets of PacketRows tuples, each as one statement with `head` in front.
    // With empty `values` nothing is executed and the call succeeds.
    bool Insert(const QString &head, const QStringList &values)
    {
        for (qsizetype i = 0; i < values.size(); i += TImportRunner::PacketRows) {
            if (!runner.Exec(head + values.mid(i, TImportRunner::PacketRows).join(u", "_s)))
                return false;
        }
        return true;
    }

    // The returned result carries the counts gathered in `result`. A failed commit replaces them
    // with a failure.
    TVisImport::TResult Commit(TTransaction &transaction)
    {
        if (!transaction.Commit())
            return Fail(u"Potvrzení transakce se nezdařilo."_s);
        result.done = true;
        return result;
    }
};

// The progress callback is optional; an empty std::function is skipped.
void Report(const TVisImport::TProgress &progress, int done, int total)
{
    if (progress)
        progress(done, total);
}

} // namespace

QStringList TVisImport::TResult::Summary() const
{
    // The written count always comes first. Every other line appears only when its count is not
    // zero.
    QStringList lines{u"Zapsáno řádků: %1"_s.arg(written)};
    if (merged)
        lines.append(u"Sloučeno na jeden řádek: %1"_s.arg(merged));
    if (unknownBoarders)
        lines.append(u"Nenalezený strávník: %1"_s.arg(unknownBoarders));
    if (ambiguousBoarders)
        lines.append(u"Nejednoznačný strávník (vynecháno): %1"_s.arg(ambiguousBoarders));
    if (unlinked)
        lines.append(u"Druh bez spojení s chodem: %1"_s.arg(unlinked));
    if (zeroCounts)
        lines.append(u"Nulový počet: %1"_s.arg(zeroCounts));
    if (conflicts) {
        lines.append(u"Ponechaná jiná objednávka téhož dne a chodu (nepřevzato): %1"_s.arg(
            conflicts));
        for (const QString &conflict : conflictList)
            lines.append(u"  "_s + conflict);
    }
    return lines;
}

// The display name of join field 0, 1 or 2; any other index gives an empty string.
QString TVisImport::JoinName(int join)
{
    static const QStringList names{u"Osobní číslo"_s, u"Variabilní symbol"_s, u"Ev. číslo"_s};
    return names.value(join);
}

QStringList TVisImport::LoadLinks()
{
    // The links are kept as one comma-separated value in the Admin section of the settings. An
    // empty value gives an empty list.
    const QString text = ReadSetIniString(u"Admin"_s, LinksKey());
    return text.isEmpty() ? QStringList() : SplitDelimitedText(text, u',');
}

bool TVisImport::SaveLinks(const QStringList &links)
{
    return WriteSetIniString(u"Admin"_s, LinksKey(), CommaText(links));
}

QStringList TVisImport::DataSources()
{
    return OdbcInstaller::DataSources().keys();
}

// The program's courses in their serving order, for choosing the links. A failed read returns the
// list empty, as if there were no courses.
QList<std::pair<qint64, QString>> TVisImport::Courses()
{
    QList<std::pair<qint64, QString>> courses;
    TImportRunner runner;
    TADOQueryX query(nullptr, u"ImportVIS"_s);
    if (!runner.Open(query, u"select Chod_id, Chodtxt from tchody order by PoradiChodu"_s))
        return courses;
    for (query.First(); !query.Eof(); query.Next())
        courses.append({query.Value(0).toLongLong(), query.Value(1).toString()});
    return courses;
}

// Uses the same grouped, sorted query as TRun::Begin, so the position of each kind here is the
// position its link is stored at.
bool TVisImport::ReadKinds(const QString &dataSource, QStringList &kinds, QString &error)
{
    TForeignSource source(dataSource);
    QList<QVariantList> rows;
    if (!source.Open()
        || !source.Read(u"SELECT druh FROM OBV_AKCE GROUP BY druh ORDER BY druh"_s, {}, rows)) {
        error = source.Error();
        return false;
    }
    kinds.clear();
    for (const QVariantList &row : rows)
        kinds.append(row.value(0).toString().trimmed());
    return true;
}

// Replaces every weekly pattern row (CisloDne > 0) in tsabl with the patterns from OBV_AKCE.
TVisImport::TResult TVisImport::ImportTemplatesOnce(const TSettings &settings,
                                                    const TProgress &progress)
{
    TRun run;
    TForeignSource source(settings.dataSource);
    if (const auto refused = run.Begin(settings, source))
        return *refused;
    // The source is read before the lock is taken, so a slow foreign read does not hold other
    // seats back.
    QList<QVariantList> rows;
    if (!source.Read(u"SELECT ev_cislo, druh, tyden FROM OBV_AKCE"_s, {}, rows))
        return run.Fail(source.Error());
    // Waits up to 30 seconds for the lock. The lock is released when `lock` goes out of scope,
    // after the commit or failure.
    TNamedLock lock(kLock, 30);
    if (!lock.Held())
        return run.Fail(u"Jiné pracoviště právě importuje z jiného systému; zkuste to za chvíli znovu."_s);
    TRegister boarders;
    if (!boarders.Load(run.runner, settings.join))
        return run.Fail();

    // Boarder, day and course; a later row on one cell wins.
    std::map<std::tuple<qint64, int, qint64>, int> cells;
    // Progress counts source rows, not the cells written.
    const int total = int(rows.size());
    for (int i = 0; i < total; ++i) {
        Report(progress, i, total);
        const QVariantList &row = rows.at(i);
        // `tyden` holds one character per day, starting at day 1. An empty pattern is skipped
        // before the boarder or course lookups, so it adds to no count.
        const QString pattern = row.value(2).toString().trimmed().toUpper();
        if (pattern.isEmpty())
            continue;
        // The boarder is looked up before the course, so a row with an unknown boarder never
        // counts as unlinked.
        const qint64 boarder = run.Boarder(boarders, row.value(0));
        if (boarder == 0)
            continue;
        const qint64 course = run.Course(row.value(1));
        if (course == 0)
            continue;
        // Only A, L and N count. A and L order one piece and N orders zero pieces, which is still
        // written. For example, "ANxL" gives day 1 one piece, day 2 zero, skips day 3 and gives
        // day 4 one piece.
        for (int day = 1; day <= pattern.size(); ++day) {
            const QChar c = pattern.at(day - 1);
            if (c != u'A' && c != u'L' && c != u'N')
                continue;
            // A later row on the same boarder, day and course overwrites the earlier one, and each
            // overwrite is counted as merged.
            const auto [cell, added] = cells.insert_or_assign({boarder, day, course}, c == u'N' ? 0 : 1);
            Q_UNUSED(cell)
            if (!added)
                ++run.result.merged;
        }
    }
    // The tuples follow the column order of the insert below; the serving point is always 1.
    QStringList values;
    for (const auto &[cell, pieces] : cells)
        values.append(u"(%1, %2, %3, %4, 1)"_s.arg(std::get<0>(cell))
                          .arg(std::get<1>(cell))
                          .arg(pieces)
                          .arg(std::get<2>(cell)));
    // The transaction begins only after all reading and checking is done, so it holds locks just
    // for the writes.
    TTransaction transaction;
    if (!transaction.Active())
        return run.Fail(u"Transakci nelze zahájit."_s);
    // The day list of the period writing-out (day 0) stays.
    if (!run.runner.Exec(u"DELETE FROM tsabl WHERE CisloDne > 0"_s)
        || !run.Insert(u"INSERT INTO tsabl (Stravnik_Id, CisloDne, Kusu, Chod_Id, Vydejna_Id) VALUES "_s,
                       values)
        // The terminals holding those days are to be given every boarder again.
        || !run.runner.Exec(TPendingBoarders::HeldWeeksStatement(
            TPendingBoarders::ChipHolders(), settings.from, settings.to)))
        return run.Fail();
    // Cells with zero pieces count as written.
    run.result.written = int(values.size());
    Report(progress, total, total);
    return run.Commit(transaction);
}

// Replaces this import's own undispensed orders in the date range with the latest orders from
// OBJEDNAV.
TVisImport::TResult TVisImport::ImportOrdersOnce(const TSettings &settings,
                                                 const TProgress &progress)
{
    TRun run;
    TForeignSource source(settings.dataSource);
    if (const auto refused = run.Begin(settings, source))
        return *refused;
    // Also refuses invalid dates, under the same message.
    if (!settings.from.isValid() || !settings.to.isValid() || settings.to < settings.from)
        return run.Fail(u"Datum „Do“ je před datem „Od“."_s);
    QList<QVariantList> rows;
    // The dates are bound as parameters; BETWEEN includes both ends.
    if (!source.Read(u"SELECT Datum, ev_cislo, druh, datcas_obj, Pocet, Misto_vyd FROM OBJEDNAV "
                     "WHERE Datum BETWEEN ? AND ?"_s,
                     {settings.from, settings.to}, rows))
        return run.Fail(source.Error());
    TNamedLock lock(kLock, 30);
    if (!lock.Held())
        return run.Fail(u"Jiné pracoviště právě importuje z jiného systému; zkuste to za chvíli znovu."_s);
    TRegister boarders;
    if (!boarders.Load(run.runner, settings.join))
        return run.Fail();

    // Of the versions of one boarder's order of a kind and day, the one made last counts.
    QHash<QString, int> latest;
    // `order` keeps the first-seen position of each key but points at that key's newest row.
    // `latest` maps the key to the row index now chosen.
    QList<int> order;
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantList &row = rows.at(i);
        // The key is the date plus the number and kind, compared in their Key form.
        const QString key = row.value(0).toDate().toString(Qt::ISODate) + u'\x1f' + Key(row.value(1))
                            + u'\x1f' + Key(row.value(2));
        const auto found = latest.find(key);
        if (found == latest.end()) {
            latest.insert(key, i);
            order.append(i);
        } else if (row.value(3).toDateTime() >= rows.at(*found).value(3).toDateTime()) {
            // The newer row takes the older one's place in `order`. For example, if rows 0 and 2
            // share a key and row 2 is newer, `order` goes from [0, 1] to [2, 1].
            order[order.indexOf(*found)] = i;
            *found = i;
        }
    }
    // Boarder, day, course and serving point; two rows on one order add their pieces.
    std::map<std::tuple<qint64, QDate, qint64, int>, int> orders;
    const int total = int(order.size());
    for (int n = 0; n < total; ++n) {
        // Progress is reported every tenth row to limit callbacks.
        if (n % 10 == 0)
            Report(progress, n, total);
        const QVariantList &row = rows.at(order.at(n));
        const qint64 boarder = run.Boarder(boarders, row.value(1));
        if (boarder == 0)
            continue;
        // Zero or negative counts are counted only for rows whose boarder was found, and before
        // the course lookup.
        const int pieces = row.value(4).toInt();
        if (pieces <= 0) {
            ++run.result.zeroCounts;
            continue;
        }
        const qint64 course = run.Course(row.value(2));
        if (course == 0)
            continue;
        // Misto_vyd is the serving point. Two source kinds linked to one course fall into the same
        // cell and their pieces add up.
        int &cell = orders[{boarder, row.value(0).toDate(), course, row.value(5).toInt()}];
        // Only a cell that already held pieces counts as merged.
        if (cell > 0)
            ++run.result.merged;
        cell += pieces;
    }
    // The map is sorted by boarder first, so comparing with the last entry is enough to list each
    // boarder once.
    QList<qint64> imported;
    for (const auto &[key, pieces] : orders)
        if (imported.isEmpty() || imported.constLast() != std::get<0>(key))
            imported.append(std::get<0>(key));
    // Everything from here to the commit is one transaction, so the deletes and inserts stand or
    // fall together.
    TTransaction transaction;
    if (!transaction.Active())
        return run.Fail(u"Transakci nelze zahájit."_s);
    // The file holds every order of the range the other system has, so a boarder with orders of
    // this import in the range and none left in the file (all cancelled there, or only zero
    // pieces) is replaced like the others: by nothing.
    {
        TADOQueryX own(nullptr, u"ImportVIS"_s);
        // These boarders still have undispensed orders of this import in the range but no rows in
        // the file. They are added so their old orders are removed too.
        if (!run.runner.Open(own, FormatSql(u"SELECT DISTINCT Stravnik_Id FROM tobjednavky WHERE "
                                            "Datum BETWEEN '%0:s' AND '%1:s' AND ZdrojObj_Id = "
                                            "%2:d AND VydanoKusu = 0 ORDER BY Stravnik_Id"_s,
                                            {settings.from, settings.to, kVisSource})))
            return run.Fail();
        // A set of the boarders already listed, so each boarder is appended once.
        const QSet<qint64> brought(imported.begin(), imported.end());
        for (own.First(); !own.Eof(); own.Next()) {
            const qint64 boarder = own.Value(0).toLongLong();
            if (!brought.contains(boarder))
                imported.append(boarder);
        }
    }
    // The import replaces only what it brought itself before: its own undispensed orders of the
    // range for the boarders it brings or brought. Orders of the desk, the web, other systems and
    // whatever was dispensed stay.
    const QString boarderList = SqlNumberList(imported);
    // Without boarders the IN list would be empty, so the delete and the later conflict read are
    // skipped.
    if (!imported.isEmpty()) {
        // Rows returns the affected count, or a negative number when the statement fails.
        run.result.removed = run.runner.Rows(
            FormatSql(u"DELETE FROM tobjednavky WHERE Datum BETWEEN '%0:s' AND "
                      "'%1:s' AND ZdrojObj_Id = %2:d AND VydanoKusu = 0 AND "
                      "Stravnik_Id IN (%3:s)"_s,
                      {settings.from, settings.to, kVisSource, TSqlFragment{boarderList}}));
        if (run.result.removed < 0)
            return run.Fail();
    }
    // An order kept on a day and course the file also orders: the kept one stands, the
    // file's is left out and listed.
    QSet<QString> kept;
    if (!imported.isEmpty()) {
        // Runs after the delete, so only orders of other sources and dispensed orders are left to
        // clash with.
        TADOQueryX existing(nullptr, u"VisKonflikty"_s);
        if (!run.runner.Open(existing,
                             FormatSql(u"SELECT Stravnik_Id, Datum, Chod_Id FROM tobjednavky "
                                       "WHERE Datum BETWEEN '%0:s' AND '%1:s' AND Stravnik_Id IN "
                                       "(%2:s)"_s,
                                       {settings.from, settings.to, TSqlFragment{boarderList}})))
            return run.Fail();
        // A clash is matched on boarder, day and course only; the serving point does not matter.
        for (existing.First(); !existing.Eof(); existing.Next())
            kept.insert(u"%1|%2|%3"_s.arg(existing.AsInt64(u"Stravnik_Id"_s))
                            .arg(existing.AsDate(u"Datum"_s).toString(Qt::ISODate))
                            .arg(existing.AsInt64(u"Chod_Id"_s)));
    }
    // Cells that clash are not inserted but are listed as "strávník, day, chod" with the date in
    // d.M.yyyy.
    QStringList values;
    for (const auto &[key, pieces] : orders) {
        const QString cell = u"%1|%2|%3"_s.arg(std::get<0>(key))
                                 .arg(std::get<1>(key).toString(Qt::ISODate))
                                 .arg(std::get<2>(key));
        if (kept.contains(cell)) {
            ++run.result.conflicts;
            run.result.conflictList.append(
                u"strávník %1, %2, chod %3"_s.arg(std::get<0>(key))
                    .arg(std::get<1>(key).toString(u"d.M.yyyy"_s))
                    .arg(std::get<2>(key)));
            continue;
        }
        // The tuple order follows the insert's column list: date, pieces, serving point, boarder,
        // course, source.
        values.append(FormatSql(u"('%0:s', %1:d, %2:d, %3:d, %4:d, %5:d)"_s,
                                {std::get<1>(key), pieces, std::get<3>(key), std::get<0>(key),
                                 std::get<2>(key), kVisSource}));
    }
    // An empty `values` (everything clashed or skipped) inserts nothing, and the held weeks are
    // still marked when there are boarders.
    if (!run.Insert(u"INSERT INTO tobjednavky (Datum, Kusu, Vydejna_Id, Stravnik_Id, Chod_Id, "
                    "ZdrojObj_Id) VALUES "_s,
                    values)
        // The terminals holding those days are to be given the boarders again.
        || (!imported.isEmpty()
            && !run.runner.Exec(TPendingBoarders::HeldWeeksStatement(
                u"SELECT Stravnik_Id FROM tstravnici WHERE Stravnik_Id IN ("_s + boarderList
                    + u")"_s,
                settings.from, settings.to))))
        return run.Fail();
    // Only inserted orders count; removed orders are reported separately.
    run.result.written = int(values.size());
    Report(progress, total, total);
    return run.Commit(transaction);
}

// Replaces the whole menu in the date range with the source's jidelnic rows and keeps the
// allergens of meals that come again.
TVisImport::TResult TVisImport::ImportMenuOnce(const TSettings &settings, const TProgress &progress)
{
    TRun run;
    TForeignSource source(settings.dataSource);
    if (const auto refused = run.Begin(settings, source))
        return *refused;
    if (!settings.from.isValid() || !settings.to.isValid() || settings.to < settings.from)
        return run.Fail(u"Datum „Do“ je před datem „Od“."_s);
    {
        TADOQueryX query(nullptr, u"ImportVIS"_s);
        // Checks the program's own database for the jidlo table; DATABASE() limits the check to
        // the connected schema.
        if (!run.runner.Open(query, u"SELECT COUNT(*) FROM information_schema.tables WHERE "
                                    "table_schema = DATABASE() AND table_name = 'jidlo'"_s))
            return run.Fail();
        // A missing jidlo table is a warning, and the check runs before anything is read from the
        // source.
        if (query.Value(0).toInt() == 0)
            return TRun::Warning(u"V databázi chybí tabulka jidlo."_s);
    }
    QList<QVariantList> rows;
    if (!source.Read(u"SELECT datum, druh, nazev FROM jidelnic WHERE datum BETWEEN ? AND ?"_s,
                     {settings.from, settings.to}, rows))
        return run.Fail(source.Error());
    TNamedLock lock(kLock, 30);
    if (!lock.Held())
        return run.Fail(u"Jiné pracoviště právě importuje z jiného systému; zkuste to za chvíli znovu."_s);
    // The first poradi_jid of each variant in id order, looked up by course id. A course without
    // one gets position 0.
    QHash<qint64, int> positions;
    {
        TADOQueryX query(nullptr, u"ImportVIS"_s);
        if (!run.runner.Open(query, u"SELECT variant, poradi_jid FROM rtr_sablony ORDER BY id"_s))
            return run.Fail();
        for (query.First(); !query.Eof(); query.Next()) {
            // The rows come in id order, so the first row of each variant is kept and later ones
            // are ignored.
            if (!positions.contains(query.Value(0).toLongLong()))
                positions.insert(query.Value(0).toLongLong(), query.Value(1).toInt());
        }
    }
    QStringList values;
    const int total = int(rows.size());
    for (int i = 0; i < total; ++i) {
        Report(progress, i, total);
        const QVariantList &row = rows.at(i);
        const qint64 course = run.Course(row.value(1));
        if (course == 0)
            continue;
        // Each menu row is stored with id_misto 1 and schvaleno 1.
        values.append(FormatSql(u"('%0:s', %1:d, '%2:s', 1, 1, %3:d)"_s,
                                {row.value(0).toDate(), course, row.value(2).toString().trimmed(),
                                 positions.value(course, 0)}));
    }
    TTransaction transaction;
    if (!transaction.Active())
        return run.Fail(u"Transakci nelze zahájit."_s);
    // The allergens are the canteen's own, entered at the desk: a meal imported again (same day,
    // course and name) keeps them on its new row, those of the other replaced rows go with them.
    // The course rows first, as a save of the menu at the desk locks them, so a seat saving a
    // day of the range meanwhile waits and then finds the imported rows.
    QHash<QString, QList<int>> allergens;
    // The key of a meal is its day, course and trimmed name, the same for old rows and new ones.
    auto key = [](const QVariant &day, const QVariant &course, const QVariant &name) {
        return day.toDate().toString(Qt::ISODate) + u'|' + course.toString() + u'|'
               + name.toString().trimmed();
    };
    {
        TADOQueryX query(nullptr, u"ImportVIS"_s);
        // The same query object is opened twice. The first result only takes the row locks on
        // tchody; the second gives the allergens of the old rows.
        if (!run.runner.Open(query, u"SELECT Chod_Id FROM tchody ORDER BY Chod_Id FOR UPDATE"_s)
            || !run.runner.Open(query, FormatSql(u"SELECT j.datum, j.cid, j.str, a.Alergen FROM "
                                                 "jidlo j JOIN jidloalergeny a ON a.JidloId = j.id "
                                                 "WHERE j.datum BETWEEN '%0:s' AND '%1:s' "
                                                 "FOR UPDATE"_s,
                                                 {settings.from, settings.to})))
            return run.Fail();
        // One meal can carry several allergens, so they collect into a list per key.
        for (query.First(); !query.Eof(); query.Next())
            allergens[key(query.Value(0), query.Value(1), query.Value(2))].append(
                query.Value(3).toInt());
    }
    // The whole range is replaced, so a second import leaves one menu.
    if (!run.runner.Exec(FormatSql(u"DELETE a FROM jidloalergeny a JOIN jidlo j ON j.id = "
                                   "a.JidloId WHERE j.datum BETWEEN '%0:s' AND '%1:s'"_s,
                                   {settings.from, settings.to}))
        || !run.runner.Exec(FormatSql(u"DELETE FROM jidlo WHERE datum BETWEEN '%0:s' AND '%1:s'"_s,
                                      {settings.from, settings.to}))
        || !run.Insert(
            u"INSERT INTO jidlo (datum, cid, str, id_misto, schvaleno, poradi) VALUES "_s, values))
        return run.Fail();
    // When no old meal had allergens, the re-read of the new rows is skipped.
    if (!allergens.isEmpty()) {
        TADOQueryX query(nullptr, u"ImportVIS"_s);
        if (!run.runner.Open(query, FormatSql(u"SELECT id, datum, cid, str FROM jidlo WHERE datum "
                                              "BETWEEN '%0:s' AND '%1:s'"_s,
                                              {settings.from, settings.to})))
            return run.Fail();
        QStringList kept;
        for (query.First(); !query.Eof(); query.Next()) {
            // New rows are matched to the saved lists by key. A meal whose key no longer occurs
            // drops its allergens.
            for (const int n : allergens.value(key(query.Value(1), query.Value(2), query.Value(3))))
                kept.append(FormatSql(u"(%0:d, %1:d)"_s, {query.Value(0).toLongLong(), n}));
        }
        if (!run.Insert(u"INSERT INTO jidloalergeny (JidloId, Alergen) VALUES "_s, kept))
            return run.Fail();
    }
    // The terminals holding those days are to be given every boarder again.
    if (!run.runner.Exec(TPendingBoarders::HeldWeeksStatement(
            u"SELECT Stravnik_Id FROM tstravnicistat"_s, settings.from, settings.to)))
        return run.Fail();
    // Counts the menu rows inserted, not the allergen rows.
    run.result.written = int(values.size());
    Report(progress, total, total);
    return run.Commit(transaction);
}

// Each import is one transaction: met by a desk's write in a deadlock, it is read and written
// again whole.
TVisImport::TResult TVisImport::ImportTemplates(const TSettings &settings,
                                                const TProgress &progress)
{
    return TUnitOfWork::Done([&] { return ImportTemplatesOnce(settings, progress); });
}

TVisImport::TResult TVisImport::ImportOrders(const TSettings &settings, const TProgress &progress)
{
    // Done runs the whole import again when it meets a deadlock, re-reading the source each time.
    TResult result = TUnitOfWork::Done([&] { return ImportOrdersOnce(settings, progress); });
    // The price split runs only after a successful import that wrote or removed something.
    if (!result.done || (result.written == 0 && result.removed == 0))
        return result;
    // Written orders are charged by the split: without it they would count at the full price.
    // Monthly limits count from the first of the month, so a removed order frees its place.
    const QDate first(settings.from.year(), settings.from.month(), 1);
    const QDate last(settings.to.year(), settings.to.month(), settings.to.daysInMonth());
    // An empty mainSetFile in the settings falls back to the seat's MainSet.dat.
    if (!TDotCeny(settings.mainSetFile.isEmpty() ? MainSetFileName() : settings.mainSetFile)
             .Prepare(0, first, last)) {
        // The orders are already committed. `done` is cleared and `unsplit` is set so the caller
        // can tell that only the split failed.
        result.done = false;
        result.unsplit = true;
        result.message = u"Objednávky jsou zapsány, rozpis dotovaných cen se nezdařil; spusťte "
                         "rozpis cen znovu."_s;
    }
    return result;
}

TVisImport::TResult TVisImport::ImportMenu(const TSettings &settings, const TProgress &progress)
{
    return TUnitOfWork::Done([&] { return ImportMenuOnce(settings, progress); });
}

/*
 * Migrates data from the predecessor program's .dbf tables into the register. `LoadTable` copies
 * the used columns of each table into a temporary table on the runner's connection. A statement
 * read by name from the settings file then joins or filters them, and `ReadRows` brings the result
 * into memory. `ImportBoarders`, `ImportPayments` and `ImportFreeChips` each run a `...Once`
 * method inside `TUnitOfWork::Done`. Each takes the one named lock `LockName()` and opens a
 * transaction after the source data is read and checked, then commits it or, for a dry run, rolls
 * it back. `Prepare` empties the target tables and adds the payment method and kind the balance
 * transfer looks for.
 */
#include "TTvkImport.h"

#include "base/TCanteenClock.h"
#include "TImportCodeList.h"
#include "TImportRunner.h"

#include "base/DecimalRounding.h"
#include "base/NamedTexts.h"
#include "base/SeatFiles.h"
#include "ledger/TLedger.h"
#include "data/TADOQueryX.h"
#include "data/TFormat.h"
#include "data/TNamedLock.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"
#include "prices/TDotCeny.h"

#include <QDir>
#include <QHash>
#include <QSet>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Returned by `Interrupted` when the cancel callback answers true; the open transaction is left
// without a commit.
const QString kInterrupted = u"Import byl přerušen, nic nebylo zapsáno."_s;
// Shared by all three imports, since they take the same lock name.
const QString kTvkBusy = u"Jiné pracoviště právě provádí převod z programu TVK; spusťte jej za chvíli znovu."_s;

// Decides both the SQL column type of the temporary table (`SqlType`) and how a .dbf value becomes
// a literal (`Literal`).
enum class TKind { Int, Text, Date, Bool };

// A required column missing from the .dbf stops the load. A missing optional one becomes a column
// of NULLs.
struct TColumn
{
    QString name;
    TKind kind = TKind::Text;
    bool required = false;
};

// `temp` names the temporary table. The first column of `columns` becomes its index key.
struct TSourceTable
{
    QString file;
    QString temp;
    QList<TColumn> columns;
};

// Only `Oscis` is required; it comes first, so the temporary table is keyed by it.
const TSourceTable &Boarders()
{
    static const TSourceTable source{
        u"SezStrav.dbf"_s, u"tvk_sezstrav"_s,
        {{u"Oscis"_s, TKind::Int, true}, {u"Prijm"_s}, {u"Jmeno"_s}, {u"Kateg"_s}, {u"Skup"_s},
         {u"Ucet"_s}, {u"PSC"_s}, {u"Ulice"_s}, {u"Obec"_s}, {u"Cip"_s}, {u"Pcip"_s},
         {u"Typpl"_s}, {u"SSymb"_s}, {u"Rcis"_s}, {u"KodB"_s}, {u"DatNar"_s, TKind::Date},
         {u"Telefon"_s}, {u"Hromad"_s, TKind::Bool}}};
    return source;
}

// Order rows need the personal number, the period, the course and the day characters; `PrihlH` may
// be missing.
const TSourceTable &Orders()
{
    static const TSourceTable source{u"Prihl.dbf"_s, u"tvk_prihl"_s,
                                 {{u"Oscis"_s, TKind::Int, true}, {u"Obdobi"_s, TKind::Text, true},
                                  {u"Chod"_s, TKind::Text, true}, {u"Prihl"_s, TKind::Text, true},
                                  {u"PrihlH"_s}}};
    return source;
}

const TSourceTable &Accounts()
{
    static const TSourceTable source{u"UStrav.dbf"_s, u"tvk_ustrav"_s,
                                 {{u"Oscis"_s, TKind::Int, true}, {u"Obdobi"_s, TKind::Text, true},
                                  {u"Prev"_s}, {u"PlatbaS"_s}}};
    return source;
}

// Chips are keyed by their code, `Idnum`, read as text.
const TSourceTable &Chips()
{
    static const TSourceTable source{u"IdNum.dbf"_s, u"tvk_idnum"_s,
                                 {{u"Idnum"_s, TKind::Text, true}, {u"Num"_s}, {u"S"_s}}};
    return source;
}

// Loaded only by the payments import, not by the joined boarder statement.
const TSourceTable &Journal()
{
    static const TSourceTable source{u"PDenik.dbf"_s, u"tvk_pdenik"_s,
                                 {{u"Oscis"_s, TKind::Int, true}, {u"Datum"_s, TKind::Date, true},
                                  {u"Typ"_s}, {u"Zpus"_s}, {u"Castka"_s}}};
    return source;
}

using TRunner = TImportRunner;

QString Quoted(const QString &text)
{
    // Single quotes around the escaped text; `Literal` uses it for text and date values.
    return u'\'' + EscapeSqlText(text) + u'\'';
}

// The .dbf value as the SQL literal of the temporary table's column.
QString Literal(const QVariant &value, const TDbfTable::TField &field, TKind kind)
{
    // A null .dbf value is NULL for every kind.
    if (value.isNull())
        return u"NULL"_s;
    // Numeric .dbf fields arrive as doubles, and each kind converts them on its own.
    const bool number = value.typeId() == QMetaType::Double;
    switch (kind) {
    case TKind::Int: {
        // A double is rounded to the nearest whole number, so 12.6 becomes 13. A text that is no
        // integer becomes NULL, even in the key column.
        if (number)
            return QString::number(std::llround(value.toDouble()));
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        return ok ? QString::number(n) : u"NULL"_s;
    }
    case TKind::Date: {
        // Date values are taken as they are. Text is tried as yyyyMMdd and then as d.M.yyyy, and
        // anything still invalid becomes NULL.
        QDate date = value.toDate();
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString().trimmed();
            date = QDate::fromString(text, u"yyyyMMdd"_s);
            if (!date.isValid())
                date = QDate::fromString(text, u"d.M.yyyy"_s);
        }
        return date.isValid() ? Quoted(date.toString(u"yyyy-MM-dd"_s)) : u"NULL"_s;
    }
    case TKind::Bool:
        // A number is true when non-zero. A text is true when its first character is one of
        // "TtYyAa1".
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? u"1"_s : u"0"_s;
        if (number)
            return value.toDouble() != 0 ? u"1"_s : u"0"_s;
        // `contains` of an empty text is true, so the emptiness test keeps a blank field at 0.
        return u"TtYyAa1"_s.contains(value.toString().trimmed().left(1)) && !value.toString().trimmed().isEmpty()
                   ? u"1"_s
                   : u"0"_s;
    case TKind::Text:
        // A number is written with the field's declared decimals, so 5 in a field with two
        // decimals becomes '5.00'. Dates become ISO text and booleans become T or F.
        if (number)
            return Quoted(QString::number(value.toDouble(), 'f', field.decimals));
        if (value.typeId() == QMetaType::QDate)
            return Quoted(value.toDate().toString(u"yyyy-MM-dd"_s));
        if (value.typeId() == QMetaType::Bool)
            return Quoted(value.toBool() ? u"T"_s : u"F"_s);
        return Quoted(value.toString());
    }
    // Reached only for a value outside the enumeration.
    return u"NULL"_s;
}

QString SqlType(TKind kind)
{
    switch (kind) {
    case TKind::Int: return u"BIGINT"_s;
    case TKind::Date: return u"DATE"_s;
    case TKind::Bool: return u"TINYINT"_s;
    case TKind::Text: break;
    }
    // Text and any other kind get a 255-character column.
    return u"VARCHAR(255)"_s;
}

// Reads the predecessor's table and loads the columns the import uses into a temporary table of
// the calling thread's connection, in multi-row packets. False with the runner's error set.
bool LoadTable(const TSourceTable &source, const TTvkImport::TSettings &settings, TRunner &runner)
{
    // Finds the file, opens it with the chosen code page, and maps each wanted column to its .dbf
    // field index. It then recreates the temporary table with a Czech utf8mb4 collation and
    // inserts all records in packets of `TImportRunner::PacketRows`.
    const QString fileName = TDbfTable::FindFile(settings.folder, source.file);
    if (fileName.isEmpty()) {
        runner.Fail(u"Ve složce %1 chybí tabulka %2."_s.arg(
            QDir::toNativeSeparators(settings.folder), source.file));
        return false;
    }
    TDbfTable table;
    if (!table.Open(fileName, settings.codePage)) {
        runner.Fail(table.Error());
        return false;
    }
    QList<int> indexes;
    QStringList definitions;
    QStringList names;
    for (const TColumn &column : source.columns) {
        const int index = table.FieldIndex(column.name);
        // An optional column that is missing keeps index -1 and is written as NULL in every row,
        // so the statement run afterwards still finds the column.
        if (index < 0 && column.required) {
            runner.Fail(u"V tabulce %1 chybí pole %2."_s.arg(QDir::toNativeSeparators(fileName),
                                                             column.name));
            return false;
        }
        indexes.append(index);
        names.append(column.name);
        definitions.append(column.name + u' ' + SqlType(column.kind));
    }
    const QString key = source.columns.first().name;
    // Dropping first replaces a table left by an earlier load on the same connection, so rows are
    // never loaded twice.
    if (!runner.Exec(u"DROP TEMPORARY TABLE IF EXISTS "_s + source.temp)
        || !runner.Exec(u"CREATE TEMPORARY TABLE "_s + source.temp + u" ("_s
                        + definitions.join(u", "_s) + u", KEY ("_s + key
                        + u")) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci"_s))
        return false;
    const QString insert = u"INSERT INTO "_s + source.temp + u" ("_s + names.join(u", "_s)
                           + u") VALUES "_s;
    QStringList values;
    // An empty packet is a success without a statement, so the final flush after an exact multiple
    // of `PacketRows` rows does nothing.
    auto flush = [&] {
        if (values.isEmpty())
            return true;
        const bool ok = runner.Exec(insert + values.join(u", "_s));
        values.clear();
        return ok;
    };
    for (const QVariantList &row : table.Rows()) {
        QStringList literals;
        for (int i = 0; i < source.columns.size(); ++i) {
            const int index = indexes.at(i);
            literals.append(index < 0 ? u"NULL"_s
                                      : Literal(row.at(index), table.Fields().at(index),
                                                source.columns.at(i).kind));
        }
        values.append(u'(' + literals.join(u", "_s) + u')');
        // A full packet is sent at once, and a failed insert stops the load with the runner's
        // error.
        if (values.size() >= TImportRunner::PacketRows && !flush())
            return false;
    }
    return flush();
}

// A query result held in memory: column names and rows of values by position.
struct TRows
{
    QStringList columns;
    QList<QVariantList> rows;

    int Index(const QString &name) const
    {
        for (int i = 0; i < columns.size(); ++i) {
            // Names are compared ignoring case, so the stored statement may spell a column in any
            // case.
            if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
};

// Appends to `rows` without clearing it, so callers pass a fresh `TRows`. Every record of the
// result is read into memory.
bool ReadRows(TRunner &runner, const QString &sql, TRows &rows)
{
    TADOQueryX query(nullptr, u"ImportTVK"_s);
    if (!runner.Open(query, sql))
        return false;
    for (const TQueryField &field : query.Fields())
        rows.columns.append(field.name);
    for (query.First(); !query.Eof(); query.Next()) {
        QVariantList row;
        for (int i = 0; i < query.FieldCount(); ++i)
            row.append(query.Value(i));
        rows.rows.append(row);
    }
    return true;
}

QString Today()
{
    // The d.M.yyyy text goes into the descriptions of the chip log entries.
    return TCanteenClock::Today().toString(u"d.M.yyyy"_s);
}

// "12,50" or "12.50"; nothing when the text is no amount.
std::optional<double> ReadAmount(const QString &text)
{
    bool ok = false;
    // The comma becomes a dot before reading, so "12,50" reads as 12.5. An empty text fails to
    // read and gives no value.
    const double value = QString(text).replace(u',', u'.').trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// Placeholders: the chip code, the operator, the description, the boarder id (0 for stock chips),
// the chip id and the time. The second code is always empty.
const QString kChipLog = u"INSERT INTO tcipylog(Kod1, Kod2, U_id, Popis, Stravnik_id, Cip_id, DT) "
                         "SELECT \"%0:s\", \"\", %1:d, \"%2:s\", %3:d, %4:d, '%5:s'"_s;

// Pairs a result with its runner, so each import method can stop with the runner's error in one
// return.
struct TStep
{
    TTvkImport::TResult result;
    TRunner runner;

    // Returns a fresh result, so the counts and left-out lines gathered so far are dropped and
    // `done` stays false.
    TTvkImport::TResult Fail()
    {
        TTvkImport::TResult failed;
        failed.message = TImportRunner::FailedText() + u'\n' + runner.Error();
        return failed;
    }
};

// Marks the run as cancelled and leaves `done` false.
TTvkImport::TResult Interrupted()
{
    TTvkImport::TResult result;
    result.cancelled = true;
    result.message = kInterrupted;
    return result;
}

} // namespace

// Lists only non-zero counts. Left-out lines follow their own count, and a run that wrote nothing
// gives a single line saying so.
QStringList TTvkImport::TResult::Summary() const
{
    QStringList lines;
    if (boarders)
        lines.append(u"Zapsaní strávníci: %1"_s.arg(boarders));
    if (orders)
        lines.append(u"Zapsané objednávky: %1"_s.arg(orders));
    if (chips)
        lines.append(u"Zapsané čipy: %1"_s.arg(chips));
    if (chipsUpdated)
        lines.append(u"Upravené čipy: %1"_s.arg(chipsUpdated));
    if (payments)
        lines.append(u"Zapsané platby: %1"_s.arg(payments));
    if (unknownCourses)
        lines.append(u"Objednávky bez chodu v číselníku (nezapsány): %1"_s.arg(unknownCourses));
    if (!leftOut.isEmpty()) {
        lines.append(u"Vynecháno: %1"_s.arg(leftOut.size()));
        lines.append(leftOut);
    }
    if (lines.isEmpty())
        lines.append(u"Nebylo nic zapsáno."_s);
    return lines;
}

// An empty file name makes `Statement` and the price split use the default settings file.
TTvkImport::TTvkImport(const QString &mainSetFile)
    : m_mainSetFile(mainSetFile)
{}

QString TTvkImport::Statement(const QString &key) const
{
    // Statements are read from the `SQLCommand` section of the given file, or of the default one
    // when none was given.
    return m_mainSetFile.isEmpty() ? ReadNamedText(u"SQLCommand"_s, key)
                                   : ReadNamedText(m_mainSetFile, u"SQLCommand"_s, key);
}

// Gives the quoted MMyy of every month from the month of `from` up to `to`, joined by commas. Each
// month is tested by its first day, so the month of `to` is included. A `to` before the month of
// `from` gives an empty text, which `LoadJoined` reports as a reversed range.
QString TTvkImport::MonthList(const QDate &from, const QDate &to)
{
    QStringList months;
    if (!from.isValid() || !to.isValid())
        return {};
    for (QDate month(from.year(), from.month(), 1); month <= to; month = month.addMonths(1))
        months.append(u'"' + month.toString(u"MMyy"_s) + u'"');
    return months.join(u',');
}

// The letter is trimmed and upper-cased first. An unknown or empty letter gives no state, and
// callers then leave the chip's state at its default or its current value.
std::optional<int> TTvkImport::ChipState(const QString &letter)
{
    static const QHash<QString, int> states{{u"V"_s, 1}, {u"O"_s, 0}, {u"B"_s, 2},
                                            {u"Z"_s, 3}, {u"N"_s, 4}, {u"P"_s, 5}};
    const auto found = states.constFind(letter.trimmed().toUpper());
    return found == states.constEnd() ? std::nullopt : std::optional<int>(*found);
}

// Checks only the four tables the joined boarder statement reads; the payments journal is not
// required here.
bool TTvkImport::HasBoarderTables(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    for (const TSourceTable *source : {&Boarders(), &Accounts(), &Orders(), &Chips()}) {
        if (TDbfTable::FindFile(folder, source->file).isEmpty())
            return false;
    }
    return true;
}

namespace {

bool LoadJoined(const QString &statement, const TTvkImport::TSettings &settings, TRunner &runner,
                TRows &rows)
{
    // The month range and the statement are checked before any table is loaded, so a wrong setting
    // costs no reading.
    const QString months = TTvkImport::MonthList(settings.importFrom, settings.importTo);
    if (months.isEmpty()) {
        runner.Fail(u"Měsíc „Import do“ je před měsícem „Import od“."_s);
        return false;
    }
    if (statement.isEmpty()) {
        runner.Fail(u"V souboru MainSet.dat chybí příkaz ImportBDE."_s);
        return false;
    }
    for (const TSourceTable *source : {&Boarders(), &Orders(), &Accounts(), &Chips()}) {
        if (!LoadTable(*source, settings, runner))
            return false;
    }
    // The four temporary table names and the month list are substituted as raw fragments %0 to %4,
    // in the order boarders, orders, accounts, chips, months.
    return ReadRows(runner,
                    FormatSql(statement, {TSqlFragment{Boarders().temp}, TSqlFragment{Orders().temp},
                                          TSqlFragment{Accounts().temp}, TSqlFragment{Chips().temp},
                                          TSqlFragment{months}}),
                    rows);
}

} // namespace

TTvkImport::TJoined TTvkImport::ReadJoined(const TSettings &settings) const
{
    // The same reading the boarder import does, without its lock or transaction; on failure only
    // `error` is set.
    TJoined joined;
    TRunner runner;
    TRows rows;
    if (!LoadJoined(Statement(u"ImportBDE"_s), settings, runner, rows)) {
        joined.error = runner.Error();
        return joined;
    }
    joined.columns = rows.columns;
    joined.rows = rows.rows;
    return joined;
}

namespace {

// The courses of the order characters, read once: by abbreviation (bulk boarders), by terminal
// symbol ("*"), by terminal symbol and course number (digits), by terminal symbol and selected
// symbol (letters).
struct TCourses
{
    QHash<QString, QList<qint64>> byAbbreviation;
    QHash<QString, QList<qint64>> bySymbol;
    QHash<QString, QList<qint64>> bySymbolNumber;
    QHash<QString, QList<qint64>> bySymbolSelected;

    // The unit separator between the two parts keeps ("AB", "C") and ("A", "BC") from sharing a
    // key.
    static QString Key(const QString &a, const QString &b = {})
    {
        return TImportCodeList::TextKey(a) + u'\x1f' + TImportCodeList::TextKey(b);
    }

    bool Load(TRunner &runner)
    {
        TRows rows;
        if (!ReadRows(runner,
                      u"SELECT Chod_Id, ZkratkaChodu, CisloChodu, SymbolTerminalu, VybranySymbol "
                      "FROM tchody ORDER BY Chod_Id"_s,
                      rows))
            return false;
        // Several courses may share a key, and each gets its own order. A course enters
        // `bySymbolSelected` only when it has a selected symbol.
        for (const QVariantList &row : rows.rows) {
            const qint64 id = row.at(0).toLongLong();
            const QString symbol = row.at(3).toString();
            byAbbreviation[Key(row.at(1).toString())].append(id);
            bySymbol[Key(symbol)].append(id);
            bySymbolNumber[Key(symbol, row.at(2).toString())].append(id);
            if (!row.at(4).toString().isEmpty())
                bySymbolSelected[Key(symbol, row.at(4).toString())].append(id);
        }
        return true;
    }
};

// `used` is true once a period refers to the chip, whether it did so before the import or was
// given the chip during this run.
struct TChipRow
{
    qint64 id = 0;
    bool used = false;
};

bool LoadChips(TRunner &runner, QHash<QString, TChipRow> &chips)
{
    TRows rows;
    if (!ReadRows(runner,
                  u"SELECT c.Cip_Id, c.CipKod, EXISTS (SELECT 1 FROM tstravnici AS s "
                  "WHERE s.Cip_Id = c.Cip_Id) FROM tcipy AS c ORDER BY c.Cip_Id FOR UPDATE"_s,
                  rows))
        return false;
    for (const QVariantList &row : rows.rows) {
        // Codes are trimmed and upper-cased. Because of `ORDER BY`, the lowest id wins for codes
        // that repeat, and the chip rows are locked for the transaction.
        const QString code = row.at(1).toString().trimmed().toUpper();
        if (!code.isEmpty() && !chips.contains(code))
            chips.insert(code, {row.at(0).toLongLong(), row.at(2).toLongLong() != 0});
    }
    return true;
}

qint64 LowestId(TRunner &runner, const QString &sql)
{
    TRows rows;
    // A failed query or an empty result gives 0. With `HAVING`, no match means no row, so 0 stands
    // for "none", and callers check the runner to tell it from a failure.
    if (!ReadRows(runner, sql, rows) || rows.rows.isEmpty())
        return 0;
    return rows.rows.first().at(0).toLongLong();
}

// Multi-row inserts of orders; two rows landing on one order add their pieces.
class TOrderPackets
{
public:
    explicit TOrderPackets(TRunner &runner) : m_runner(runner) {}

    // The order's date and ordering date are both the day, and the dispensary is always 1. The
    // packet is sent as soon as it holds `PacketRows` rows.
    bool Add(qint64 boarderId, const QDate &day, int pieces, int dispensed, qint64 courseId,
             int source, int dispensedSource)
    {
        const QString date = day.toString(u"yyyy-MM-dd"_s);
        m_values.append(u"(%1, '%2', %3, '%2', %4, %5, 1, %6, %7)"_s.arg(boarderId)
                            .arg(date)
                            .arg(pieces)
                            .arg(dispensed)
                            .arg(courseId)
                            .arg(source)
                            .arg(dispensedSource));
        ++m_count;
        return m_values.size() < TImportRunner::PacketRows || Flush();
    }

    bool Flush()
    {
        if (m_values.isEmpty())
            return true;
        // On a duplicate, the pieces and dispensed pieces are added to the existing order rather
        // than replacing it.
        const bool ok = m_runner.Exec(
            u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Kusu, DatumObj, VydanoKusu, Chod_Id, "
            "Vydejna_Id, ZdrojObj_Id, VydanoZdroj) VALUES "_s
            + m_values.join(u", "_s)
            + u" ON DUPLICATE KEY UPDATE Kusu = Kusu + VALUES(Kusu), "
              "VydanoKusu = VydanoKusu + VALUES(VydanoKusu)"_s);
        m_values.clear();
        return ok;
    }

    // Counts `Add` calls, so two rows merged into one order count twice.
    int Count() const { return m_count; }

private:
    TRunner &m_runner;
    QStringList m_values;
    int m_count = 0;
};

} // namespace

// Takes the lock, loads and checks the joined rows, and names bad personal numbers before opening
// the transaction. It then walks the rows: the first row of each run of one personal number writes
// the boarder, chip, period and balance, and every row with a period writes the orders of its
// month. After the commit it runs the subsidised price split over the imported months.
TTvkImport::TResult TTvkImport::ImportBoardersOnce(const TSettings &settings,
                                                   const TProgress &progress,
                                                   const TCancelled &cancelled) const
{
    TStep step;
    TRunner &runner = step.runner;
    TResult &result = step.result;
    TNamedLock lock(LockName(), m_lockWait);
    if (!lock.Held()) {
        runner.Fail(kTvkBusy);
        return step.Fail();
    }
    TRows joined;
    if (!LoadJoined(Statement(u"ImportBDE"_s), settings, runner, joined))
        return step.Fail();

    // Months before this first day are skipped. Only a boarder whose first kept row falls in this
    // month carries a balance.
    const QDate firstMonth(settings.importFrom.year(), settings.importFrom.month(), 1);
    const int cOscis = joined.Index(u"Oscis"_s), cPrijm = joined.Index(u"Prijm"_s),
              cJmeno = joined.Index(u"Jmeno"_s), cKateg = joined.Index(u"Kateg"_s),
              cSkup = joined.Index(u"Skup"_s), cUcet = joined.Index(u"Ucet"_s),
              cPsc = joined.Index(u"PSC"_s), cUlice = joined.Index(u"Ulice"_s),
              cObec = joined.Index(u"Obec"_s), cCip = joined.Index(u"Cip"_s),
              cPcip = joined.Index(u"Pcip"_s), cTyppl = joined.Index(u"Typpl"_s),
              cSSymb = joined.Index(u"SSymb"_s), cRcis = joined.Index(u"Rcis"_s),
              cKodB = joined.Index(u"KodB"_s), cTelefon = joined.Index(u"Telefon"_s),
              cHromad = joined.Index(u"Hromad"_s), cObdobi = joined.Index(u"Obdobi"_s),
              cPrev = joined.Index(u"Prev"_s), cChod = joined.Index(u"Chod"_s),
              cPrihl = joined.Index(u"Prihl"_s), cPrihlH = joined.Index(u"PrihlH"_s),
              cS = joined.Index(u"S"_s);
    // Every column must be present, since the loop below reads them by position without further
    // checks.
    for (int column : {cOscis, cPrijm, cJmeno, cKateg, cSkup, cUcet, cPsc, cUlice, cObec, cCip,
                       cPcip, cTyppl, cSSymb, cRcis, cKodB, cTelefon, cHromad, cObdobi, cPrev,
                       cChod, cPrihl, cPrihlH, cS}) {
        if (column < 0) {
            runner.Fail(u"Příkaz ImportBDE nevrací všechny sloupce, které import čte."_s);
            return step.Fail();
        }
    }

    // A boarder starts where the personal number changes: a row without one, or a number two
    // people share, would merge them into one boarder and add up their orders. They are named
    // before anything is written.
    QHash<qint64, QString> nameOf;
    QSet<qint64> sharedNumbers;
    QSet<int> badRows;
    QStringList badLines;
    // Rows without a positive number are bad. A number seen with two names that differ beyond case
    // is reported once, whatever the number of further names: rows (5, "A B") and (5, "a b")
    // agree, but a later (5, "C D") marks 5 as shared.
    for (int i = 0; i < joined.rows.size(); ++i) {
        const QVariantList &row = joined.rows.at(i);
        const QString name = row.at(cPrijm).toString().trimmed() + u' '
                             + row.at(cJmeno).toString().trimmed();
        bool ok = false;
        const qint64 number = row.at(cOscis).toString().trimmed().toLongLong(&ok);
        if (!ok || number <= 0) {
            badRows.insert(i);
            badLines.append(u"%1: chybí osobní číslo."_s.arg(name.trimmed()));
            continue;
        }
        const auto known = nameOf.constFind(number);
        if (known == nameOf.cend()) {
            nameOf.insert(number, name);
        } else if (known->compare(name, Qt::CaseInsensitive) != 0
                   && !sharedNumbers.contains(number)) {
            sharedNumbers.insert(number);
            // In the alphabet's order: the same file gives the same line.
            const bool knownFirst = QString::localeAwareCompare(*known, name) <= 0;
            badLines.append(u"Osobní číslo %1 mají dva strávníci: %2 a %3."_s.arg(number).arg(
                knownFirst ? *known : name, knownFirst ? name : *known));
        }
    }
    // A second pass is needed because the first rows of a number look good until a later row
    // disagrees.
    for (int i = 0; i < joined.rows.size(); ++i)
        if (sharedNumbers.contains(joined.rows.at(i).at(cOscis).toString().trimmed().toLongLong()))
            badRows.insert(i);
    // Unless asked to skip them, any bad key stops the run before a transaction is opened. When
    // skipping, each line is listed as left out.
    if (!badLines.isEmpty()) {
        if (!settings.skipBadKeys) {
            runner.Fail(u"Strávníci bez osobního čísla nebo se společným osobním číslem; import "
                        "nezapsal nic (lze je vynechat):\n"_s
                        + badLines.join(u'\n'));
            return step.Fail();
        }
        for (const QString &line : std::as_const(badLines))
            result.leftOut.append(line + u" Vynecháno."_s);
    }

    // Opened only after the checks, so a run refused for bad keys never starts one.
    TTransaction transaction;
    if (!transaction.Active()) {
        runner.Fail(u"Transakci nelze zahájit."_s);
        return step.Fail();
    }
    TCourses courses;
    TImportCodeList methods{u"tzpusobplatby"_s, u"ZpusobPlatby_Id"_s, u"ZpusobPlatbyTxt"_s};
    TImportCodeList categories = TImportCodeList::Kategorie();
    TImportCodeList classes = TImportCodeList::Tridy();
    QHash<QString, TChipRow> chips;
    TRows registered;
    // The chips and the personal numbers already in the register are read and locked inside the
    // transaction, so the left-out decisions hold until the commit.
    if (!courses.Load(runner) || !methods.Load(runner) || !categories.Load(runner)
        || !classes.Load(runner) || !LoadChips(runner, chips)
        || !ReadRows(runner,
                     u"SELECT DISTINCT StravnikCis FROM tstravnici WHERE StravnikCis IS NOT NULL "
                     "FOR UPDATE"_s,
                     registered))
        return step.Fail();
    QSet<qint64> numbers;
    for (const QVariantList &row : registered.rows)
        numbers.insert(row.at(0).toLongLong());
    // `Prepare` inserts a payment method with the cash flag 3 and a kind of type 1, so after it
    // both ids are found here.
    const qint64 balanceMethod = LowestId(
        runner, u"SELECT MIN(ZpusobPlatby_Id) FROM tzpusobplatby WHERE ZpusobPlabtyHotovost = 3 "
                "HAVING MIN(ZpusobPlatby_Id) IS NOT NULL"_s);
    const qint64 balanceKind = LowestId(
        runner, u"SELECT MIN(DruhPlatby_Id) FROM tdruhplatby WHERE DruhPlatbyTyp = 1 "
                "HAVING MIN(DruhPlatby_Id) IS NOT NULL"_s);
    // `LowestId` gives 0 on failure too; the runner's flag tells a failed query from a missing
    // code.
    if (runner.Failed())
        return step.Fail();

    TOrderPackets orders(runner);
    const QString today = Today();
    // `first` and `previous` detect where a new personal number begins. `skipBoarder` carries the
    // left-out decision to the remaining rows of that number.
    bool first = true;
    qint64 previous = 0;
    bool skipBoarder = false;
    qint64 boarderId = 0;
    const int total = int(joined.rows.size());
    for (int i = 0; i < total; ++i) {
        if (progress)
            progress(i, total);
        if (cancelled && cancelled())
            return Interrupted();
        if (badRows.contains(i))
            continue;
        const QVariantList &row = joined.rows.at(i);
        auto text = [&row](int column) { return row.at(column).toString().trimmed(); };
        // Rows with a bad number were skipped above, so this reads a positive number.
        const qint64 oscis = row.at(cOscis).toLongLong();
        const QString obdobi = text(cObdobi);
        QDate month;
        if (!obdobi.isEmpty()) {
            // The period is MMyy: the first two characters give the month, and the last two are
            // added to 2000 for the year. A period such as "1305" gives month 13, which is
            // invalid. That row is left out before the boarder check, so the boarder is written
            // from the next valid row.
            month = QDate(2000 + obdobi.mid(2, 2).toInt(), obdobi.left(2).toInt(), 1);
            if (obdobi.size() != 4 || !month.isValid()) {
                result.leftOut.append(u"Osobní číslo %1: neplatné období „%2“."_s.arg(oscis).arg(obdobi));
                continue;
            }
            // Rows of earlier months are dropped before the boarder check, so a boarder whose rows
            // all precede the first month is not written.
            if (month < firstMonth)
                continue;
        }
        const QString name = text(cPrijm) + u' ' + text(cJmeno);
        if (first || oscis != previous) {
            first = false;
            previous = oscis;
            // `numbers` holds both the register's numbers and those written in this run. A number
            // that comes back after another boarder's rows is therefore left out as already
            // registered.
            skipBoarder = numbers.contains(oscis);
            if (skipBoarder) {
                result.leftOut.append(
                    u"%1 (osobní číslo %2) už je v evidenci."_s.arg(name).arg(oscis));
                continue;
            }
            numbers.insert(oscis);
            boarderId = runner.Insert(FormatSql(
                u"INSERT INTO tstravnicistat (StravnikJmeno, StravnikPrijmeni) VALUES (\"%0:s\", \"%1:s\")"_s,
                {text(cJmeno), text(cPrijm)}));
            if (boarderId <= 0)
                return step.Fail();
            ++result.boarders;

            qint64 chipId = 0;
            const QString code = text(cCip);
            const QString number = text(cPcip);
            const std::optional<int> state = ChipState(text(cS));
            // A chip is handled only when both its code and its ordinal number are present. A chip
            // in use leaves the boarder without one. A free chip is reused, with its state updated
            // when known. An unknown code inserts a new chip.
            if (!code.isEmpty() && !number.isEmpty()) {
                if (!state)
                    result.leftOut.append(
                        u"Čip %1 strávníka %2: neznámý stav „%3“, ponechán výchozí."_s.arg(code, name, text(cS)));
                const auto found = chips.find(code.toUpper());
                if (found != chips.end() && found->used) {
                    result.leftOut.append(
                        u"Čip %1 strávníka %2 už patří jinému strávníkovi; strávník je zapsán bez čipu."_s
                            .arg(code, name));
                } else if (found != chips.end()) {
                    chipId = found->id;
                    if (state && !runner.Exec(FormatSql(
                                     u"UPDATE tcipy SET CipStav = %0:d WHERE Cip_Id = %1:d"_s,
                                     {*state, chipId})))
                        return step.Fail();
                    found->used = true;
                    ++result.chipsUpdated;
                } else {
                    chipId = state ? runner.Insert(FormatSql(
                                 u"INSERT INTO tcipy (CipKod, CipPoradCislo, CipStav) VALUES (\"%0:s\", \"%1:s\", %2:d)"_s,
                                 {code, number, *state}))
                                   : runner.Insert(FormatSql(
                                       u"INSERT INTO tcipy (CipKod, CipPoradCislo) VALUES (\"%0:s\", \"%1:s\")"_s,
                                       {code, number}));
                    if (chipId <= 0)
                        return step.Fail();
                    // A new chip enters the map as used, so a later boarder with the same code is
                    // written without it.
                    chips.insert(code.toUpper(), {chipId, true});
                    ++result.chips;
                }
                // Every chip attached to the boarder, whether reused or new, gets a log entry
                // naming the boarder.
                if (chipId > 0
                    && !runner.Exec(FormatSql(kChipLog, {code, settings.operatorId,
                                                         u"Import TVK ("_s + today + u')',
                                                         boarderId, chipId,
                                                         TCanteenClock::Now()})))
                    return step.Fail();
            }

            // Unknown texts are resolved through the code lists. Any failure shows in the runner's
            // flag, checked with the period insert.
            const qint64 methodId = methods.Id(runner, text(cTyppl));
            const qint64 categoryId = categories.Id(runner, text(cKateg));
            const qint64 classId = classes.Id(runner, text(cSkup));
            // The period stores the personal number in `StravnikCis`, which a later run reads to
            // leave this boarder out.
            if (runner.Failed()
                || runner.Insert(FormatSql(
                       u"INSERT INTO tstravnici (Stravnik_Id, Kategorie_Id, ZpusobPlatbyMenu_Id, "
                       "Trida_Id, Cip_Id, StravnikCis, StravnikUliceCislo, StravnikMesto, "
                       "StravnikPSC, StravnikCisloUctu, StravnikKodBanky, StravnikVarSymbol, "
                       "StravnikSpecSymbol, StravnikGSM, PlatnostOd) VALUES (%0:d, %1:d, %2:d, "
                       "%3:d, %4:d, %5:d, \"%6:s\", \"%7:s\", \"%8:s\", \"%9:s\", \"%10:s\", "
                       "\"%11:s\", \"%12:s\", \"%13:s\", '%14:s')"_s,
                       {boarderId, categoryId, methodId, classId, chipId, oscis, text(cUlice),
                        text(cObec), text(cPsc), text(cUcet), text(cKodB), text(cRcis),
                        text(cSSymb), text(cTelefon), settings.validFrom}))
                       <= 0)
                return step.Fail();

            const QString prev = text(cPrev);
            // One log line per boarder: its id, the period of its first row, the first month and
            // the balance text as read.
            result.logLines.append(QString::number(boarderId) + u' ' + obdobi + u"    "_s
                                   + firstMonth.toString(u"MMyy"_s) + u"     "_s + prev);
            // A text of "0" is skipped here, and "0,00" reads as zero and is skipped below. An
            // unreadable balance, or one without a method and kind, is left out without failing
            // the run.
            if (month == firstMonth && !prev.isEmpty() && prev != u"0"_s) {
                const std::optional<double> amount = ReadAmount(prev);
                if (!amount) {
                    result.leftOut.append(u"%1: zůstatek „%2“ není částka."_s.arg(name, prev));
                } else if (balanceMethod == 0 || balanceKind == 0) {
                    result.leftOut.append(
                        u"%1: zůstatek %2 nezapsán, chybí způsob platby typu 3 nebo druh platby typu 1."_s
                            .arg(name, HellersText(ToHellers(*amount), u',')));
                } else if (*amount != 0) {
                    TLedgerEntry entry;
                    entry.boarderId = boarderId;
                    entry.date = firstMonth;
                    entry.hellers = ToHellers(*amount);
                    entry.methodId = balanceMethod;
                    entry.kindId = balanceKind;
                    entry.deskId = settings.deskId;
                    entry.operatorId = settings.operatorId;
                    entry.source = TLedgerSource::Import;
                    if (runner.Post(entry) <= 0)
                        return step.Fail();
                    ++result.payments;
                    result.logLines.append(u"Převod zůstatku: strávník %1, %2 Kč"_s.arg(boarderId).arg(
                        HellersText(ToHellers(*amount), u',')));
                }
            }
        } else if (skipBoarder) {
            // The remaining rows of a left-out boarder write no orders either.
            continue;
        }
        // A row with no period writes only the boarder.
        if (month.isNull())
            continue;

        const QString course = text(cChod);
        const QString prihl = row.at(cPrihl).toString();
        const QString prihlH = row.at(cPrihlH).toString();
        const bool bulk = row.at(cHromad).toLongLong() != 0;
        // Days run up to the month's length and to the text's length; characters beyond either are
        // ignored.
        for (int d = 1; d <= month.daysInMonth() && d <= prihl.size(); ++d) {
            const QChar c = prihl.at(d - 1);
            const QDate day(month.year(), month.month(), d);
            const QList<qint64> *ids = nullptr;
            int pieces = 0;
            int dispensed = 0;
            int source = 1;
            int dispensedSource = 0;
            // Character codes count from 40, the code of '('. Example: '+' (43) with a ')' (41) in
            // `PrihlH` gives 1 × 100 + 3 = 103 pieces. A blank or missing `PrihlH` character
            // counts as 0 hundreds.
            if (bulk && c.unicode() > u'(') {
                const int high = d <= prihlH.size() ? prihlH.at(d - 1).unicode() - 40 : 0;
                pieces = std::max(0, high) * 100 + (c.unicode() - 40);
                source = 7;
                dispensedSource = 7;
                ids = &courses.byAbbreviation[TCourses::Key(course)];
            } else if (c == u'*') {
                // A '*' finds the courses by terminal symbol and leaves the pieces at 0.
                ids = &courses.bySymbol[TCourses::Key(course)];
            } else if (c >= u'1' && c <= u'9') {
                pieces = 1;
                ids = &courses.bySymbolNumber[TCourses::Key(course, QString(c))];
            } else if (c.isLetter()) {
                pieces = 1;
                dispensed = 1;
                ids = &courses.bySymbolSelected[TCourses::Key(course, QString(c))];
            } else {
                // Blanks and any other characters make no order for that day.
                continue;
            }
            // A day whose course has no match is counted and skipped, not treated as a failure.
            if (ids->isEmpty()) {
                ++result.unknownCourses;
                continue;
            }
            for (const qint64 courseId : *ids) {
                if (!orders.Add(boarderId, day, pieces, dispensed, courseId, source,
                                dispensedSource))
                    return step.Fail();
            }
        }
    }
    // Sends the last partial packet; `orders` can be set only after it.
    if (!orders.Flush())
        return step.Fail();
    result.orders = orders.Count();
    if (progress)
        progress(total, total);
    // A dry run rolls back but still returns the counts, so the operator sees what would be
    // written.
    if (settings.dryRun) {
        transaction.Rollback();
    } else if (!transaction.Commit()) {
        runner.Fail(u"Potvrzení transakce se nezdařilo."_s);
        return step.Fail();
    }
    // The orders written are charged by the split, not at the full price.
    if (!settings.dryRun && result.orders > 0) {
        // The split covers the first month through the last day of the month of `importTo`. It
        // runs after the commit, so a failure keeps the import but leaves `done` false with the
        // message set.
        const QDate last(settings.importTo.year(), settings.importTo.month(),
                         settings.importTo.daysInMonth());
        if (!TDotCeny(m_mainSetFile.isEmpty() ? MainSetFileName() : m_mainSetFile)
                 .Prepare(0, firstMonth, last)) {
            result.message = u"Strávníci a objednávky jsou zapsáni, rozpis dotovaných cen se "
                             "nezdařil; spusťte rozpis cen znovu."_s;
            return result;
        }
    }
    result.done = true;
    return result;
}

// Loads the payment journal from the first day of the starting month, ordered by date. Inside the
// transaction it maps personal numbers, kinds and methods to ids and reads the identities of lines
// imported before. It then posts each new line with a row recording its identity.
TTvkImport::TResult TTvkImport::ImportPaymentsOnce(const TSettings &settings,
                                                   const TProgress &progress,
                                                   const TCancelled &cancelled) const
{
    TStep step;
    TRunner &runner = step.runner;
    TResult &result = step.result;
    TNamedLock lock(LockName(), m_lockWait);
    if (!lock.Held()) {
        runner.Fail(kTvkBusy);
        return step.Fail();
    }
    const QDate firstDay(settings.importFrom.year(), settings.importFrom.month(), 1);
    TRows journal;
    // The journal is read before the transaction opens, as in the boarder import.
    if (!LoadTable(Journal(), settings, runner)
        || !ReadRows(runner,
                     FormatSql(u"SELECT Oscis, Datum, Typ, Zpus, Castka FROM %0:s "
                               "WHERE Datum >= '%1:s' ORDER BY Datum"_s,
                               {TSqlFragment{Journal().temp}, firstDay}),
                     journal))
        return step.Fail();

    TTransaction transaction;
    if (!transaction.Active()) {
        runner.Fail(u"Transakci nelze zahájit."_s);
        return step.Fail();
    }
    TRows boarders;
    TRows kinds;
    TRows methods;
    // Several periods may share one personal number; the lowest boarder id receives the payment.
    if (!ReadRows(runner,
                  u"SELECT StravnikCis, MIN(Stravnik_Id) FROM tstravnici "
                  "WHERE StravnikCis IS NOT NULL GROUP BY StravnikCis"_s,
                  boarders)
        || !ReadRows(runner,
                     u"SELECT DruhPlatbyTyp, MIN(DruhPlatby_Id) FROM tdruhplatby GROUP BY DruhPlatbyTyp"_s,
                     kinds)
        || !ReadRows(runner,
                     u"SELECT ZpusobPlabtyHotovost, MIN(ZpusobPlatby_Id) FROM tzpusobplatby "
                     "GROUP BY ZpusobPlabtyHotovost"_s,
                     methods))
        return step.Fail();
    auto map = [](const TRows &rows) {
        QHash<qint64, qint64> ids;
        for (const QVariantList &row : rows.rows)
            ids.insert(row.at(0).toLongLong(), row.at(1).toLongLong());
        return ids;
    };
    const QHash<qint64, qint64> boarderIds = map(boarders);
    const QHash<qint64, qint64> kindIds = map(kinds);
    const QHash<qint64, qint64> methodIds = map(methods);
    // The journal lines imported before, by their identity: a second import adds nothing.
    TRows importedBefore;
    // The identity rows are locked, so two imports cannot both treat one line as new.
    if (!ReadRows(runner,
                  u"SELECT Zdroj FROM timportzdroje WHERE Zdroj LIKE 'Pdenik|%' FOR UPDATE"_s,
                  importedBefore))
        return step.Fail();
    QSet<QString> known;
    for (const QVariantList &row : importedBefore.rows)
        known.insert(row.at(0).toString());
    QHash<QString, int> occurrences;
    int again = 0;

    // Each payment with the identity of its journal line, one at a time: the identity row
    // names the payment it made.
    auto write = [&](const TLedgerEntry &entry, const QString &identity) {
        // The identity row stores the new payment's id, and either failure fails the whole import.
        const qint64 id = runner.Post(entry);
        return id > 0
               && runner.Exec(FormatSql(u"INSERT INTO timportzdroje (Zdroj, Platba_Id, DT) "
                                        "VALUES (\"%0:s\", %1:d, '%2:s')"_s,
                                        {identity, id, TCanteenClock::Now()}));
    };
    const int total = int(journal.rows.size());
    for (int i = 0; i < total; ++i) {
        if (progress)
            progress(i, total);
        if (cancelled && cancelled())
            return Interrupted();
        const QVariantList &row = journal.rows.at(i);
        const qint64 oscis = row.at(0).toLongLong();
        const QDate date = row.at(1).toDate();
        const QString typ = row.at(2).toString().trimmed().toUpper();
        const QString zpus = row.at(3).toString().trimmed().toUpper();
        const QString castka = row.at(4).toString().trimmed();
        // An empty or "0" amount is skipped without a message. Texts such as "0,00" are read and
        // skipped below.
        if (castka.isEmpty() || castka == u"0"_s)
            continue;
        const QString what = u"Platba ze dne %1 (%2, osobní číslo %3)"_s.arg(
            date.toString(u"d.M.yyyy"_s), castka, QString::number(oscis));
        const std::optional<double> amount = ReadAmount(castka);
        if (!amount) {
            result.leftOut.append(what + u": částku nelze přečíst."_s);
            continue;
        }
        if (*amount == 0)
            continue;
        if (!boarderIds.contains(oscis)) {
            result.leftOut.append(what + u": strávník v evidenci není."_s);
            continue;
        }
        // Codes are matched exactly after trimming and upper-casing.
        const int kindType = typ == u"S"_s ? 1 : typ == u"C"_s ? 2
                             : typ == u"PO"_s || typ == u"PP"_s ? 4 : 0;
        // Deductions from wages are class 6 "Srážka ze mzdy".
        const int methodClass = zpus == u"H"_s ? 1 : zpus == u"B"_s ? 4
                                : zpus == u"DS"_s || zpus == u"SD"_s ? 6 : 0;
        // A code the import does not know, or one our code lists have nothing for, would book
        // the payment under no kind or method: the file is refused.
        if (kindType == 0 || methodClass == 0) {
            runner.Fail(u"%1: neznámý kód platby „%2“; soubor plateb nebyl importován."_s.arg(
                what, kindType == 0 ? typ : zpus));
            return step.Fail();
        }
        // A known code whose type has no row in the code lists also refuses the whole file. The
        // message names the kind when it is the kind that is missing, otherwise the method.
        if (!kindIds.contains(kindType) || !methodIds.contains(methodClass)) {
            runner.Fail(u"%1: v číselnících chybí %2 pro kód „%3“; soubor plateb nebyl "
                        "importován."_s.arg(what,
                                            !kindIds.contains(kindType) ? u"druh platby"_s
                                                                        : u"způsob platby"_s,
                                            !kindIds.contains(kindType) ? typ : zpus));
            return step.Fail();
        }
        // The line's identity: its contents and, for identical lines, which of them it is.
        QString identity = u"Pdenik|%1|%2|%3|%4|%5"_s.arg(oscis)
                               .arg(date.toString(Qt::ISODate), typ, zpus,
                                    QString::number(*amount, 'f', 2));
        // Identical lines get the suffixes |1, |2 and so on in file order. Rerunning the same file
        // produces the same identities and skips them all, while a file with one more identical
        // line adds only that line.
        identity += u'|' + QString::number(++occurrences[identity]);
        if (known.contains(identity)) {
            ++again;
            continue;
        }
        TLedgerEntry entry;
        entry.boarderId = boarderIds.value(oscis);
        entry.date = date;
        entry.hellers = ToHellers(*amount);
        entry.methodId = methodIds.value(methodClass);
        entry.kindId = kindIds.value(kindType);
        entry.deskId = settings.deskId;
        entry.operatorId = settings.operatorId;
        entry.source = TLedgerSource::Import;
        if (!write(entry, identity))
            return step.Fail();
        ++result.payments;
    }
    // Lines skipped as already imported are reported once, as a count.
    if (again > 0)
        result.leftOut.append(u"%1 plateb již bylo importováno."_s.arg(again));
    if (progress)
        progress(total, total);
    if (settings.dryRun) {
        transaction.Rollback();
    } else if (!transaction.Commit()) {
        runner.Fail(u"Potvrzení transakce se nezdařilo."_s);
        return step.Fail();
    }
    result.done = true;
    return result;
}

// Loads the chip stock table and runs the `ImportBDECipy` statement over it. Inside the
// transaction it compares codes without case against the register. A known code has its state
// updated when its letter is known, and a new code is inserted. Each change is logged with boarder
// 0.
TTvkImport::TResult TTvkImport::ImportFreeChipsOnce(const TSettings &settings,
                                                    const TProgress &progress,
                                                    const TCancelled &cancelled) const
{
    TStep step;
    TRunner &runner = step.runner;
    TResult &result = step.result;
    TNamedLock lock(LockName(), m_lockWait);
    if (!lock.Held()) {
        runner.Fail(kTvkBusy);
        return step.Fail();
    }
    const QString statement = Statement(u"ImportBDECipy"_s);
    if (statement.isEmpty()) {
        runner.Fail(u"V souboru MainSet.dat chybí příkaz ImportBDECipy."_s);
        return step.Fail();
    }
    TRows stock;
    if (!LoadTable(Chips(), settings, runner)
        || !ReadRows(runner, FormatSql(statement, {TSqlFragment{Chips().temp}}), stock))
        return step.Fail();
    const int cCode = stock.Index(u"Idnum"_s), cNumber = stock.Index(u"Num"_s),
              cState = stock.Index(u"S"_s);
    // The loop reads these three columns by position, so all must be returned.
    if (cCode < 0 || cNumber < 0 || cState < 0) {
        runner.Fail(u"Příkaz ImportBDECipy nevrací sloupce Idnum, Num a S."_s);
        return step.Fail();
    }

    TTransaction transaction;
    if (!transaction.Active()) {
        runner.Fail(u"Transakci nelze zahájit."_s);
        return step.Fail();
    }
    QHash<QString, TChipRow> chips;
    if (!LoadChips(runner, chips))
        return step.Fail();
    const QString today = Today();
    const int total = int(stock.rows.size());
    for (int i = 0; i < total; ++i) {
        if (progress)
            progress(i, total);
        if (cancelled && cancelled())
            return Interrupted();
        const QVariantList &row = stock.rows.at(i);
        const QString code = row.at(cCode).toString().trimmed();
        const QString number = row.at(cNumber).toString().trimmed();
        const QString letter = row.at(cState).toString().trimmed();
        const std::optional<int> state = ChipState(letter);
        const auto found = chips.constFind(code.toUpper());
        // A known chip with an unknown state letter is left as it is and listed.
        if (found != chips.constEnd()) {
            if (!state) {
                result.leftOut.append(
                    u"Čip %1: neznámý stav „%2“, stav čipu ponechán."_s.arg(code, letter));
                continue;
            }
            if (!runner.Exec(FormatSql(u"UPDATE tcipy SET CipStav = %0:d WHERE Cip_Id = %1:d"_s,
                                       {*state, found->id}))
                || !runner.Exec(FormatSql(kChipLog, {code, settings.operatorId,
                                                     u"UPDATE cipu podle TVK ("_s + today + u')',
                                                     0, found->id, TCanteenClock::Now()})))
                return step.Fail();
            ++result.chipsUpdated;
            continue;
        }
        // A new chip with an unknown letter is still inserted, without a state, and listed.
        if (!state)
            result.leftOut.append(
                u"Čip %1: neznámý stav „%2“, zapsán s výchozím stavem."_s.arg(code, letter));
        const qint64 chipId =
            state ? runner.Insert(FormatSql(u"INSERT INTO tcipy (CipKod, CipPoradCislo, CipStav) "
                                            "VALUES (\"%0:s\", \"%1:s\", %2:d)"_s,
                                            {code, number, *state}))
                  : runner.Insert(FormatSql(u"INSERT INTO tcipy (CipKod, CipPoradCislo) "
                                            "VALUES (\"%0:s\", \"%1:s\")"_s,
                                            {code, number}));
        if (chipId <= 0
            || !runner.Exec(FormatSql(kChipLog, {code, settings.operatorId,
                                                 u"Import TVK ("_s + today + u')', 0, chipId,
                                                 TCanteenClock::Now()})))
            return step.Fail();
        // A new chip enters the map, so a repeated code later in the stock updates it instead of
        // inserting it twice.
        chips.insert(code.toUpper(), {chipId, false});
        ++result.chips;
    }
    if (progress)
        progress(total, total);
    if (settings.dryRun) {
        transaction.Rollback();
    } else if (!transaction.Commit()) {
        runner.Fail(u"Potvrzení transakce se nezdařilo."_s);
        return step.Fail();
    }
    result.done = true;
    return result;
}

// Empties the target tables one statement at a time without a transaction. A stop at one table
// leaves the earlier ones emptied. After the emptying it inserts the payment method with cash flag
// 3 and the kind of type 1 that the boarder import looks up for balances.
TTvkImport::TResult TTvkImport::Prepare()
{
    TResult result;
    static const QStringList tables{
        u"tzpusobplatby"_s, u"tdruhplatby"_s, u"tcipy"_s,  u"tstravnici"_s, u"tstravnicistat"_s,
        u"tcenik"_s,        u"tkategorie"_s,  u"tkategchody"_s, u"tskupiny"_s, u"ttridy"_s,
        u"tobjednavky"_s,   u"tplatby"_s,     u"timportplatby"_s, u"timportzdroje"_s};
    QList<std::pair<QString, QString>> statements;
    for (const QString &table : tables)
        statements.append({table, u"TRUNCATE TABLE "_s + table});
    statements.append({u"tzpusobplatby"_s,
                       u"INSERT INTO tzpusobplatby(ZpusobPlatbyTxt, ZpusobPlabtyHotovost) "
                       "VALUES (\"Převod zůstatku\", 3)"_s});
    statements.append({u"tdruhplatby"_s,
                       u"INSERT INTO tdruhplatby(DruhPlatbyTxt, DruhPlatbyTyp, DruhPlatbyKonto) "
                       "VALUES (\"Stravné\", 1, 1)"_s});
    for (const auto &[table, sql] : statements) {
        // The payments go through the ledger, the one writer of them, also when all go.
        if (table == u"tplatby"_s) {
            TLedger ledger;
            ledger.SetShowErrors(false);
            if (!ledger.EmptyForMigration()) {
                result.message = u"Příprava se zastavila u tabulky %1: %2"_s.arg(table, ledger.Error());
                return result;
            }
            continue;
        }
        TADOQueryX query(nullptr, u"ImportTVK"_s);
        query.SetShowErrors(false);
        if (query.ExecText(sql) < 0) {
            result.message = u"Příprava se zastavila u tabulky %1: %2"_s.arg(table, query.LastError());
            return result;
        }
    }
    result.done = true;
    return result;
}

// Each import is one transaction: met by a desk's write in a deadlock, it is read and written
// again whole (a cancelled or refused run is not).
TTvkImport::TResult TTvkImport::ImportBoarders(const TSettings &settings, const TProgress &progress,
                                               const TCancelled &cancelled) const
{
    // Each retry calls the `...Once` method afresh, with a new runner, lock, transaction and
    // result.
    return TUnitOfWork::Done([&] { return ImportBoardersOnce(settings, progress, cancelled); });
}

TTvkImport::TResult TTvkImport::ImportPayments(const TSettings &settings, const TProgress &progress,
                                               const TCancelled &cancelled) const
{
    return TUnitOfWork::Done([&] { return ImportPaymentsOnce(settings, progress, cancelled); });
}

TTvkImport::TResult TTvkImport::ImportFreeChips(const TSettings &settings,
                                                const TProgress &progress,
                                                const TCancelled &cancelled) const
{
    return TUnitOfWork::Done([&] { return ImportFreeChipsOnce(settings, progress, cancelled); });
}

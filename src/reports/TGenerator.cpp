/*
 * Expands the placeholders of document templates. ExpandTemplate pairs each record name from
 * RecordNames, by index, with a lambda that reads the fields LoadRecord or LoadQuery filled in.
 * Placeholders puts those between the counter names and the date and time names, and Expand
 * replaces them in that order, computing a value only when its name occurs in the text.
 * MakeDocumentNumber and PreviewDocumentNumber first set nextNum and timeStamp from the payment
 * method's row and then expand its format. MealList and MonthSchedule run the settings file's
 * statements for the loaded stravnikId.
 */
#include "TGenerator.h"

#include "base/TCanteenClock.h"
#include "base/DateTimeFormat.h"
#include "base/ProgramLocale.h"
#include "base/SeatFiles.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryTorvik.h"

#include <QList>
#include <QPair>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// The instance SetProgram stores and Program returns; it stays nullptr until SetProgram is called.
TGenerator *g_program = nullptr;

using TValues = QList<QPair<QString, std::function<QString()>>>;

// The items of a fill format: separated by commas or blanks, double quotes group (a blank
// filler is written " ").
QStringList FillItems(const QString &inside)
{
    // Example: inside `" ",5,L` gives the items " ", "5" and "L". The quotes keep the blank as a
    // filler, and `""` gives an empty item. Separators in a row add nothing, and an unclosed quote
    // runs to the end.
    QStringList items;
    QString item;
    bool quoted = false;
    bool hadQuotes = false;
    auto finish = [&] {
        if (!item.isEmpty() || hadQuotes)
            items.append(item);
        item.clear();
        hadQuotes = false;
    };
    for (QChar c : inside) {
        if (c == u'"') {
            quoted = !quoted;
            hadQuotes = true;
        } else if (!quoted && (c == u',' || c == u' ')) {
            finish();
        } else {
            item += c;
        }
    }
    finish();
    return items;
}

// One placeholder replaced in the text: first every occurrence with a valid fill format,
// padded, then the bare ones.
void ReplaceName(QString &text, const QString &name, const QString &value)
{
    // Each round replaces at least one occurrence; the bound only guards against values that
    // bring the name back.
    for (int round = 0; round < 1000; ++round) {
        // Only a name followed directly by "(" takes a fill format. Without a closing ")", the
        // rest of the text counts as the format.
        const qsizetype at = text.indexOf(name + u'(');
        if (at < 0)
            break;
        const qsizetype open = at + name.size();
        const qsizetype close = text.indexOf(u')', open);
        const QString format = close < 0 ? text.mid(open) : text.mid(open, close - open + 1);
        const QString inside
            = close < 0 ? text.mid(open + 1) : text.mid(open + 1, close - open - 1);
        const QStringList items = FillItems(inside);
        // A valid format has exactly three items: a non-empty filler, a width made only of digits,
        // and L or R. The first invalid occurrence ends the loop, and the bare replacement below
        // then leaves its "(...)" after the value.
        bool digits = items.size() == 3 && !items.at(1).isEmpty();
        for (QChar c : items.value(1))
            digits = digits && c.isDigit();
        if (items.size() != 3 || items.at(0).isEmpty() || !digits
            || (items.at(2) != u"L"_s && items.at(2) != u"R"_s))
            break;
        // Only the first six digits count, so the width is at most 999999.
        const qsizetype width = items.at(1).left(6).toLongLong();
        QString padded = value;
        // A value at least as wide is kept whole. A filler of several characters is repeated once
        // per missing character, so filler "ab" with width 3 and value "7" gives "abab7".
        if (value.size() < width) {
            const QString fill = items.at(0).repeated(width - value.size());
            padded = items.at(2) == u"L"_s ? fill + value : value + fill;
        }
        // This replaces every identical name-and-format occurrence at once. For example,
        // "%D(0,3,L)" with value "7" becomes "007".
        text.replace(name + format, padded);
    }
    text.replace(name, value);
}

QString Two(int n)
{
    // Pads to two digits: 7 gives "07", and year 2024 % 100 gives "24".
    return QString::number(n).rightJustified(2, u'0');
}

// The placeholders in their order of replacement; a value is computed only when its name is in
// the text.
TValues Placeholders(qint64 counter, const QDateTime &stamp, const TValues &record)
{
    const QLocale &czech = ProgramLocale();
    const QDate date = stamp.date();
    const QTime time = stamp.time();
    // %Nm1 is the counter, and %Nm2 to %Nm4 always give "0". Longer names come before their
    // prefixes, such as %DDDD before %DD before %D. The record names come before %S and %D, so
    // %S_ID and %DPL are not taken apart.
    TValues values = {{u"%Nm1"_s, [counter] { return QString::number(counter); }},
                      {u"%Nm2"_s, [] { return u"0"_s; }},
                      {u"%Nm3"_s, [] { return u"0"_s; }},
                      {u"%Nm4"_s, [] { return u"0"_s; }}};
    values.append(record);
    values.append({
        {u"%RRRR"_s, [date] { return QString::number(date.year()); }},
        {u"%RR"_s, [date] { return Two(date.year() % 100); }},
        {u"%DDDD"_s, [date, &czech] { return czech.dayName(date.dayOfWeek()); }},
        {u"%DD"_s, [date] { return Two(date.day()); }},
        {u"%D"_s, [date] { return QString::number(date.day()); }},
        {u"%MMMM"_s, [date, &czech] { return czech.standaloneMonthName(date.month()); }},
        {u"%MM"_s, [date] { return Two(date.month()); }},
        {u"%M"_s, [date] { return QString::number(date.month()); }},
        {u"%HH"_s, [time] { return Two(time.hour()); }},
        {u"%H"_s, [time] { return QString::number(time.hour()); }},
        {u"%NN"_s, [time] { return Two(time.minute()); }},
        {u"%N"_s, [time] { return QString::number(time.minute()); }},
        {u"%SS"_s, [time] { return Two(time.second()); }},
        {u"%S"_s, [time] { return QString::number(time.second()); }},
    });
    return values;
}

QString Expand(const QString &templateText, const TValues &values)
{
    QString text = templateText;
    // A value that is never needed is never computed. MealList and MonthSchedule run their queries
    // only when %OBJD or %OBJ is in the text.
    for (const auto &[name, value] : values) {
        if (text.contains(name))
            ReplaceName(text, name, value());
    }
    // %RSL is replaced last, after every other placeholder has been replaced.
    ReplaceName(text, u"%RSL"_s, text);
    return text;
}

// The record placeholders, from %P to %OBJ, in their order.
const QStringList &RecordNames()
{
    // The order must match the lambdas in ExpandTemplate one for one (20 each). %OBJD is listed
    // before %OBJ so that the shorter name does not eat the longer one.
    static const QStringList names
        = {u"%P"_s,     u"%USR"_s,  u"%U"_s,     u"%IUSR"_s,  u"%IPSW"_s, u"%S_ID"_s, u"%CSTKA"_s,
           u"%CDOKL"_s, u"%CSPL"_s, u"%DTPL"_s,  u"%SJM"_s,   u"%SPR"_s,  u"%SVS"_s,  u"%SSS"_s,
           u"%DPL"_s,   u"%ZPL"_s,  u"%STKON"_s, u"%KOPIE"_s, u"%OBJD"_s, u"%OBJ"_s};
    return names;
}

QString Amount(double value)
{
    // Two decimals with the program locale's separator.
    return ProgramLocale().toString(value, 'f', 2);
}

} // namespace

TGenerator::TGenerator(TContext context)
    : m_context(std::move(context))
{}

TGenerator *TGenerator::Program()
{
    return g_program;
}

void TGenerator::SetProgram(TGenerator *generator)
{
    g_program = generator;
}

QString TGenerator::MainSetFile() const
{
    // The context's file when one is set, else the seat's default.
    return m_context.mainSetFile.isEmpty() ? MainSetFileName() : m_context.mainSetFile;
}

void TGenerator::LoadRecord(const TADOQueryX &dataSet)
{
    // RecNo below 1 means the data set is on no row.
    if (!dataSet.Active() || !dataSet.HasRecords() || dataSet.RecNo() < 1)
        return;
    auto has = [&](const QString &field) { return dataSet.FieldExists(field); };
    auto text = [&](const QString &field, QString &target) {
        if (has(field))
            target = dataSet.AsStringDef(field);
    };
    if (has(u"Stravnik_id"_s))
        stravnikId = dataSet.AsIntegerDef(u"Stravnik_id"_s);
    if (has(u"Castka"_s))
        castka = dataSet.AsFloatDef(u"Castka"_s);
    text(u"CisloDokladu"_s, cisloDokladu);
    if (has(u"DatumPlatby"_s))
        datumPlatby = dataSet.AsDate(u"DatumPlatby"_s);
    // Takes a QTime, a QDateTime's time, or text such as "7:05:30". Unreadable text leaves an
    // invalid time, which %CSPL prints as midnight.
    if (has(u"CasPlatby"_s)) {
        const QVariant value = dataSet.Value(u"CasPlatby"_s);
        if (value.typeId() == QMetaType::QTime)
            casPlatby = value.toTime();
        else if (value.typeId() == QMetaType::QDateTime)
            casPlatby = value.toDateTime().time();
        else
            casPlatby = QTime::fromString(value.toString(), u"H:mm:ss"_s);
    }
    text(u"StravnikJmeno"_s, stravnikJmeno);
    text(u"StravnikPrijmeni"_s, stravnikPrijmeni);
    text(u"StravnikVarSymbol"_s, stravnikVarSymbol);
    text(u"StravnikSpecSymbol"_s, stravnikSpecSymbol);
    text(u"DruhPlatbyTxt"_s, druhPlatbyTxt);
    text(u"ZpusobPlatbyTxt"_s, zpusobPlatbyTxt);
    if (has(u"StavKonta"_s))
        stavKonta = dataSet.AsFloatDef(u"StavKonta"_s);
    // %KOPIE prints "Kopie dokladu" only when PRN is above 1.
    if (has(u"PRN"_s))
        prn = int(dataSet.AsIntegerDef(u"PRN"_s));
    text(u"StravnikLoginName"_s, stravnikLoginName);
    text(u"StravnikPassword"_s, stravnikPassword);
}

bool TGenerator::LoadQuery(const QString &statement)
{
    TADOQueryX query(nullptr, u"Generator"_s);
    // The fields are copied from the first row before the local query closes.
    if (!query.OpenText(statement) || !query.HasRecords())
        return false;
    LoadRecord(query);
    return true;
}

QString TGenerator::ExpandTemplate(const QString &templateText)
{
    workText = templateText;
    const QList<std::function<QString()>> record = {
        [this] {
            // A callback missing from the context gives an empty value.
            return m_context.pokladnaId ? QString::number(m_context.pokladnaId()) : QString();
        },
        [this] { return m_context.userName ? m_context.userName() : QString(); },
        [this] { return m_context.userId ? QString::number(m_context.userId()) : QString(); },
        [this] { return stravnikLoginName; },
        [this] { return stravnikPassword; },
        [this] { return QString::number(stravnikId); },
        [this] { return Amount(castka); },
        [this] { return cisloDokladu; },
        [this] {
            // The fixed date only carries the time into FormatDateTime.
            return FormatDateTime(
                u"tt"_s,
                QDateTime(QDate(2000, 1, 1), casPlatby.isValid() ? casPlatby : QTime(0, 0)));
        },
        [this] { return FormatDateTime(u"ddddd"_s, datumPlatby.startOfDay()); },
        [this] { return stravnikJmeno; },
        [this] { return stravnikPrijmeni; },
        [this] { return stravnikVarSymbol; },
        [this] { return stravnikSpecSymbol; },
        [this] { return druhPlatbyTxt; },
        [this] { return zpusobPlatbyTxt; },
        [this] { return Amount(stavKonta); },
        [this] { return prn > 1 ? u"Kopie dokladu"_s : QString(); },
        [this] { return MealList(); },
        [this] { return MonthSchedule(); },
    };
    TValues values;
    for (qsizetype i = 0; i < record.size(); ++i)
        values.append({RecordNames().at(i), record.at(i)});
    // nextNum and timeStamp are whatever the last numbering call, or an earlier caller, left in
    // them.
    workText = Expand(templateText, Placeholders(nextNum, timeStamp, values));
    return workText;
}

QString TGenerator::ExpandNumber(const QString &format, qint64 counter, const QDateTime &stamp)
{
    TValues values;
    // Every record name maps to an empty string, so record placeholders vanish and no record
    // queries run.
    for (const QString &name : RecordNames())
        values.append({name, [] { return QString(); }});
    return Expand(format, Placeholders(counter, stamp, values));
}

QString TGenerator::MealList()
{
    TADOQueryTorvik query(nullptr, u"DokladObj"_s);
    // Statement 2 of SQLPrint, run with the loaded stravnikId and timeStamp's date. Each row
    // becomes a line built from chodtxt, kusu and vydejnatxt, and the lines are joined with CRLF.
    // A failed open gives an empty text.
    if (!query.DataSQLOpen(MainSetFile(), u"SQLPrint"_s, 2, {stravnikId, timeStamp.date()},
                           u"DokladObj"_s))
        return {};
    QStringList lines;
    for (query.First(); !query.Eof(); query.Next())
        lines.append(FormatText(u"%0:s %1:d ks, Vydejna : %2:s"_s,
                                {query.AsStringDef(u"chodtxt"_s), query.AsIntegerDef(u"kusu"_s),
                                 query.AsStringDef(u"vydejnatxt"_s)}));
    return lines.join(u"\r\n"_s);
}

QString TGenerator::MonthSchedule()
{
    // The window reaches 14 days before and after the payment date, or today when no date is
    // loaded. It is then widened to whole months, so a payment early in a month also takes in all
    // of the previous month.
    const QDate from = datumPlatby.isValid() ? datumPlatby : TCanteenClock::Today();
    const QDate first = from.addDays(-14);
    const QDate last = from.addDays(14);
    TADOQueryTorvik query(nullptr, u"RozpisObj"_s);
    if (!query.DataSQLOpen(MainSetFile(), u"SQLCommand"_s, 3,
                           {QDate(first.year(), first.month(), 1),
                            QDate(last.year(), last.month(), last.daysInMonth()), stravnikId},
                           u"RozpisObj"_s))
        return {};
    QStringList lines;
    QString head;
    QString days;
    qint64 lastOrder = -1;
    qint64 lastMonth = -1;
    auto flush = [&] {
        if (!head.isEmpty() || !days.isEmpty())
            lines.append(head + days);
    };
    for (query.First(); !query.Eof(); query.Next()) {
        const qint64 order = query.AsIntegerDef(u"PoradiChodu"_s);
        const qint64 month = query.AsIntegerDef(u"Mesic"_s);
        const qint64 year = query.AsIntegerDef(u"Rok"_s);
        // Each change of course order or month starts a new line, so the rows of one group must
        // come consecutively. A line reads ZkratkaChodu-month.year- followed by one "o" for each
        // day of that month (31 when the month is invalid).
        if (order != lastOrder || month != lastMonth) {
            flush();
            lastOrder = order;
            lastMonth = month;
            head = query.AsStringDef(u"ZkratkaChodu"_s) + u'-' + QString::number(month) + u'.'
                   + QString::number(year) + u'-';
            const QDate firstOfMonth(int(year), int(month), 1);
            days = QString(firstOfMonth.isValid() ? firstOfMonth.daysInMonth() : 31, u'o');
        }
        const qint64 day = query.AsIntegerDef(u"Den"_s);
        const QString mark = query.AsStringDef(u"Chod"_s);
        // The first character of Chod replaces that day's "o". For example, day 3 with mark "X"
        // gives "ooXo...". Days out of range and empty marks are skipped.
        if (day >= 1 && day <= days.size() && !mark.isEmpty())
            days[day - 1] = mark.at(0);
    }
    flush();
    return lines.join(u"\r\n"_s);
}

QString TGenerator::MakeDocumentNumber(int methodId)
{
    // LAST_INSERT_ID(expr) keeps the value read for this connection alone, so reading and
    // advancing the counter is one step on the server; an update that changed no row (no format,
    // no method) leaves it stale, hence the check of the rows affected.
    timeStamp = TCanteenClock::Now();
    // timeStamp is set first, so the date placeholders show the moment the number was taken.
    TADOQueryX query(nullptr, u"CisloDokladu"_s);
    if (query.ExecFormat(u"UPDATE tzpusobplatby SET NextNum = LAST_INSERT_ID(NextNum) + 1 "
                         "WHERE ZpusobPlatby_id = %0:d AND Format <> \"\""_s,
                         {methodId})
        != 1)
        return {};
    // Both statements use the same connection, so LAST_INSERT_ID() returns the value from before
    // the increment. With NextNum 41 the row now holds 42, and %Nm1 prints 41.
    if (!query.OpenFormat(u"SELECT LAST_INSERT_ID() AS Num, Format FROM tzpusobplatby "
                          "WHERE ZpusobPlatby_id = %0:d"_s,
                          {methodId})
        || !query.HasRecords())
        return {};
    nextNum = query.AsIntegerDef(u"Num"_s);
    return ExpandTemplate(query.AsStringDef(u"Format"_s));
}

QString TGenerator::PreviewDocumentNumber(int methodId, const QDateTime &stamp)
{
    // Nothing is advanced here, but nextNum, timeStamp and workText are overwritten just as
    // MakeDocumentNumber overwrites them.
    timeStamp = stamp;
    TADOQueryX query(nullptr, u"CisloDokladu"_s);
    if (!query.OpenFormat(
            u"SELECT NextNum, Format FROM tzpusobplatby WHERE ZpusobPlatby_id = %0:d"_s, {methodId})
        || !query.HasRecords())
        return {};
    const QString format = query.AsStringDef(u"Format"_s);
    if (format.isEmpty())
        return {};
    // This is the number MakeDocumentNumber would take next, unless another seat takes it first.
    nextNum = query.AsIntegerDef(u"NextNum"_s);
    return ExpandTemplate(format);
}

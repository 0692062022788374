/*
 * Reads one payment's receipt and turns it into report data sets and receipt-printer lines. Read
 * checks the payment in tplatby and, when both order dates are set, builds the "RozpisObjOd" range
 * and the "RozpisObj" schedule lines. It then opens the receipt statement and adds the amount in
 * words as "Slovy". PrinterLines picks the operator's template (TemplateLines, with Protect and
 * Restore around the macro expansion) or BuiltInLines, then strips diacritics unless the printer
 * keeps them. RaisePrintCount stands apart, and the header asks for it to be called before
 * anything prints.
 */
#include "TUctenka.h"

#include "ledger/TLedger.h"
#include "base/AmountInWords.h"
#include "base/ProgramLocale.h"
#include "base/SeatFiles.h"
#include "base/TDialogs.h"
#include "base/TextMacros.h"
#include "base/TextRoutines.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryTorvik.h"
#include "reports/TGenerator.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Private-use characters, never typed by an operator.
constexpr std::array<std::pair<char16_t, char16_t>, 4> kStandIns
    = {{{u'$', u'\uE000'}, {u'(', u'\uE001'}, {u')', u'\uE002'}, {u';', u'\uE003'}}};

// Copies the field names and every row in query order. A query without rows gives a set with
// fields and no rows.
TReportDataSet DataSetOf(const TADOQueryX &query)
{
    TReportDataSet set;
    for (const TQueryField &field : query.Fields())
        set.fields << field.name;
    for (const QVariantList &row : query.Rows())
        set.rows << QVector<QVariant>(row.begin(), row.end());
    return set;
}

// A valid date comes out as day.month.year without leading zeros. Any other value, such as a null
// or a text, comes out in its plain string form.
QString DateText(const QVariant &value)
{
    const QDate date = value.toDate();
    return date.isValid() ? date.toString(u"d.M.yyyy"_s) : value.toString();
}

} // namespace

TUctenka::TUctenka(TPaymentContext context)
    : m_context(std::move(context))
{}

QString TUctenka::MainSetFile() const
{
    // An empty main set file in the context falls back to the program's own file name.
    return m_context.mainSetFile.isEmpty() ? MainSetFileName() : m_context.mainSetFile;
}

bool TUctenka::RaisePrintCount(qint64 paymentId)
{
    // MarkPrinted returns the rows it touched, so zero means the payment row is gone. The operator
    // is warned and false is returned.
    const int rows = TLedger().MarkPrinted(paymentId);
    if (rows == 0)
        ShowWarning(FormatText(u"Platba %0:d již neexistuje."_s, {paymentId}));
    return rows > 0;
}

QStringList TUctenka::ScheduleLines(const TADOQueryX &rows)
{
    QStringList lines;
    // Each column index is looked up once. "ZkratkaChodu" is optional and only leaves the prefix
    // empty, but if any other column is missing there are no lines at all.
    const int course = rows.FieldIndex(u"PoradiChodu"_s);
    const int month = rows.FieldIndex(u"Mesic"_s);
    const int year = rows.FieldIndex(u"Rok"_s);
    const int abbreviation = rows.FieldIndex(u"ZkratkaChodu"_s);
    const int day = rows.FieldIndex(u"Den"_s);
    const int pieces = rows.FieldIndex(u"Chod"_s);
    if (course < 0 || month < 0 || year < 0 || day < 0 || pieces < 0)
        return lines;
    QString head;
    QStringList items;
    QVariant lastCourse;
    QVariant lastMonth;
    // flush emits the pending group only once a head exists, so the first group change (no head
    // yet) adds nothing.
    auto flush = [&] {
        if (!head.isEmpty())
            lines << head + items.join(u'|');
    };
    for (const QVariantList &row : rows.Rows()) {
        // A new group starts when the course or the month differs from the previous row, and the
        // year is not compared. The rows must come sorted by course and month, or a course and
        // month that show up again produce a second line.
        if (head.isEmpty() || row.at(course) != lastCourse || row.at(month) != lastMonth) {
            flush();
            lastCourse = row.at(course);
            lastMonth = row.at(month);
            const int m = row.at(month).toInt();
            const int y = row.at(year).toInt();
            head = (abbreviation >= 0 ? row.at(abbreviation).toString() : QString()) + u" - "_s
                   + QString::number(m) + u'.' + QString::number(y) + u" - "_s;
            // Makes one "0" per day of the month, so month 4 gives 30 items. For an invalid month
            // or year the day count is not positive, and std::max leaves the list empty.
            items = QStringList(std::max(QDate(y, m, 1).daysInMonth(), 0), u"0"_s);
        }
        const int d = row.at(day).toInt();
        // Days outside the month are skipped, and a later row on the same day overwrites the
        // earlier one. For example, rows for days 2 (value 1) and 5 (value 2) in month 4 give "ABC
        // - 4.Y - 0|1|0|0|2|0|…" with 30 items.
        if (d >= 1 && d <= items.size())
            items[d - 1] = row.at(pieces).toString();
    }
    // The loop flushes only on a change, so the last group is emitted here.
    flush();
    return lines;
}

std::optional<TUctenka::TReceipt> TUctenka::Read(qint64 paymentId) const
{
    TReceipt receipt;
    receipt.paymentId = paymentId;
    TADOQueryX payment(nullptr, u"UctenkaPlatba"_s);
    // When the statement fails, the query component reports it and no receipt is returned.
    if (!payment.OpenFormat(u"SELECT Platba_id, Stravnik_id, StavKonta, DatumObjOd, DatumObjDo, "
                            "DatumDPHOd, DatumDPHDo FROM tplatby WHERE Platba_Id = %0:d"_s,
                            {paymentId}))
        return std::nullopt;
    if (!payment.HasRecords()) {
        ShowWarning(FormatText(u"Platba %0:d již neexistuje."_s, {paymentId}));
        return std::nullopt;
    }
    TReportDataSet range{{u"OdDo"_s}, {}};
    TReportDataSet schedule{{u"Radek"_s}, {}};
    // A zero date counts as unset. Both dates are needed for the range and the schedule; otherwise
    // both sets stay empty but are still inserted.
    const QDate from
        = payment.IsZeroDate(u"DatumObjOd"_s) ? QDate() : payment.AsDate(u"DatumObjOd"_s);
    const QDate to
        = payment.IsZeroDate(u"DatumObjDo"_s) ? QDate() : payment.AsDate(u"DatumObjDo"_s);
    if (from.isValid() && to.isValid()) {
        range.rows << QVector<QVariant>{from.toString(u"d.M.yyyy"_s) + u" - "_s
                                        + to.toString(u"d.M.yyyy"_s)};
        TADOQueryTorvik orders(nullptr, u"RozpisObj"_s);
        // The bezDotace flag picks the "RozpisObj_C1" section of the statement instead of
        // "RozpisObj".
        const bool priced = m_context.Flag(m_context.bezDotace);
        if (!orders.DataSQLOpen(MainSetFile(), u"SQLCommand"_s, 3,
                                {from, to, int(payment.AsIntegerDef(u"Stravnik_id"_s))},
                                priced ? u"RozpisObj_C1"_s : u"RozpisObj"_s))
            return std::nullopt;
        for (const QString &line : ScheduleLines(orders))
            schedule.rows << QVector<QVariant>{line};
    }
    // The row is shared so that it outlives Read inside TReceipt, where the template engine reads
    // it later.
    auto row = std::make_shared<TADOQueryTorvik>(nullptr, u"Uctenka"_s);
    if (!row->DataSQLOpen(MainSetFile(), u"SQLPrint"_s, 1, {paymentId}, u"Uctenka"_s))
        return std::nullopt;
    if (!row->HasRecords()) {
        ShowWarning(FormatText(u"Platba %0:d již neexistuje."_s, {paymentId}));
        return std::nullopt;
    }
    // Positions the query on its first record so that AsFloatDef reads that record's "Castka".
    row->First();
    TReportDataSet uctenka = DataSetOf(*row);
    uctenka.fields << u"Slovy"_s;
    // Every row gets a "Slovy" value, but each one is the amount of the current (first) record.
    for (QVector<QVariant> &values : uctenka.rows)
        values << AmountInWords(row->AsFloatDef(u"Castka"_s));
    receipt.dataSets.insert(u"Uctenka"_s, uctenka);
    receipt.dataSets.insert(u"RozpisObjOd"_s, range);
    receipt.dataSets.insert(u"RozpisObj"_s, schedule);
    receipt.row = std::move(row);
    return receipt;
}

// Field names here are lower case. The amount is shown with two decimals in the program locale,
// and 42 dashes separate the desk from the boarder.
QStringList TUctenka::BuiltInLines(const TADOQueryX &row)
{
    auto text = [&row](const QString &field) { return row.AsStringDef(field); };
    const QString amount = ProgramLocale().toString(row.AsFloatDef(u"castka"_s), 'f', 2);
    return {u"Doklad ID : "_s + text(u"platbaid"_s),
            u"Datum : "_s + DateText(row.Value(u"datumplatby"_s)),
            u"Provozovna :"_s,
            text(u"nazev"_s),
            text(u"ulice"_s),
            text(u"obec"_s),
            text(u"psc"_s),
            u"IČO : "_s + text(u"ico"_s),
            u"DIČ : "_s + text(u"dico"_s),
            QString(42, u'-'),
            u"Strávník : "_s + text(u"prijmeno"_s),
            u"Druh platby : "_s + text(u"druhplatbytxt"_s),
            QString(),
            u"Částka : "_s + amount + u" Kč"_s,
            QString(),
            QString(),
            u"."_s};
}

QString TUctenka::Protect(const QString &value)
{
    QString text = value;
    for (const auto &[sign, standIn] : kStandIns)
        text.replace(QChar(sign), QChar(standIn));
    return text;
}

QString TUctenka::Restore(const QString &text)
{
    QString restored = text;
    for (const auto &[sign, standIn] : kStandIns)
        restored.replace(QChar(standIn), QChar(sign));
    return restored;
}

std::optional<QStringList> TUctenka::TemplateLines(const QString &templateText,
                                                   const TADOQueryX &row, QString *error) const
{
    // A generator of its own: the program's one keeps the values of other documents, and the
    // values here are held in their protected form.
    TGenerator generator(
        {m_context.pokladnaId, m_context.userName, m_context.userId, m_context.mainSetFile});
    // LoadRecord fills the generator's fields from the row. The text fields listed next are then
    // protected, so that their "$", "(", ")" and ";" are not read as macros.
    generator.LoadRecord(row);
    for (QString *value :
         {&generator.stravnikJmeno, &generator.stravnikPrijmeni, &generator.stravnikVarSymbol,
          &generator.stravnikSpecSymbol, &generator.stravnikLoginName, &generator.stravnikPassword,
          &generator.cisloDokladu, &generator.druhPlatbyTxt, &generator.zpusobPlatbyTxt})
        *value = Protect(*value);
    QString text = generator.ExpandTemplate(templateText);
    // The row's fields as the query component expands them ("#field#", "#$E#"), each value
    // protected on its way in.
    text.replace(u"#$E#"_s, u"\r\n"_s);
    const QList<TQueryField> fields = row.Fields();
    // Placeholders match field names case-insensitively, and each value is protected before it is
    // inserted.
    for (const TQueryField &field : fields)
        text.replace(u'#' + field.name + u'#',
                     Protect(TADOQueryX::ValueText(row.Value(field.name))), Qt::CaseInsensitive);
    // On a macro failure, `error` holds the message and no lines are returned.
    const std::optional<QString> expanded = ExpandMacros(text, error);
    if (!expanded)
        return std::nullopt;
    // Restores the signs only after expansion, then splits the text into lines.
    return Restore(*expanded).split(u"\r\n"_s);
}

std::optional<QStringList> TUctenka::PrinterLines(const TADOQueryX &row) const
{
    QStringList lines;
    // The template comes from the context's callback. Without the callback, an empty template is
    // expanded.
    if (m_context.Flag(m_context.centralUcet)) {
        QString error;
        const auto expanded = TemplateLines(
            m_context.uctenkaText ? m_context.uctenkaText() : QString(), row, &error);
        if (!expanded) {
            ShowWarning(u"Účtenku nelze vytisknout: "_s + error);
            return std::nullopt;
        }
        lines = *expanded;
    } else {
        lines = BuiltInLines(row);
    }
    // Diacritics are stripped from every line unless "paragonPodporaDiak" is set.
    if (!m_context.Flag(m_context.paragonPodporaDiak))
        for (QString &line : lines)
            line = RemoveDiacritics(line);
    return lines;
}

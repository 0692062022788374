#include "TCisloDokladu.h"

#include "base/ProgramLocale.h"
#include "data/TADOQueryX.h"

#include <QLocale>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// The items of a fill specification: separated by commas or blanks, double quotes group (a blank
// filler is written " ").
QStringList SpecItems(const QString &inside)
{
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

// One placeholder replaced in the text: first every occurrence with a valid fill specification,
// padded, then the bare ones.
void ReplaceName(QString &text, const QString &name, const QString &value)
{
    // Each round replaces at least one occurrence; the bound only guards against values that
    // bring the name back.
    for (int round = 0; round < 1000; ++round) {
        const qsizetype at = text.indexOf(name + u'(');
        if (at < 0)
            break;
        const qsizetype open = at + name.size();
        qsizetype close = text.indexOf(u')', open);
        const QString spec = close < 0 ? text.mid(open) : text.mid(open, close - open + 1);
        const QString inside = close < 0 ? text.mid(open + 1) : text.mid(open + 1, close - open - 1);
        const QStringList items = SpecItems(inside);
        bool digits = items.size() == 3 && !items.at(1).isEmpty();
        for (QChar c : items.value(1))
            digits = digits && c.isDigit();
        if (items.size() != 3 || items.at(0).isEmpty() || !digits
            || (items.at(2) != u"L"_s && items.at(2) != u"R"_s))
            break;
        const qsizetype width = items.at(1).left(6).toLongLong();
        QString padded = value;
        if (value.size() < width) {
            const QString fill = items.at(0).repeated(width - value.size());
            padded = items.at(2) == u"L"_s ? fill + value : value + fill;
        }
        text.replace(name + spec, padded);
    }
    text.replace(name, value);
}

} // namespace

QString TCisloDokladu::Expand(const QString &format, qint64 nextNum, const QDateTime &stamp)
{
    const QLocale &czech = ProgramLocale();
    const QDate date = stamp.date();
    const QTime time = stamp.time();
    auto two = [](int n) { return QString::number(n).rightJustified(2, u'0'); };
    const QList<QPair<QString, QString>> names = {
        {u"%Nm1"_s, QString::number(nextNum)}, {u"%Nm2"_s, u"0"_s}, {u"%Nm3"_s, u"0"_s},
        {u"%Nm4"_s, u"0"_s}, {u"%P"_s, {}}, {u"%USR"_s, {}}, {u"%U"_s, {}}, {u"%IUSR"_s, {}},
        {u"%IPSW"_s, {}}, {u"%S_ID"_s, {}}, {u"%CSTKA"_s, {}}, {u"%CDOKL"_s, {}},
        {u"%CSPL"_s, {}}, {u"%DTPL"_s, {}}, {u"%SJM"_s, {}}, {u"%SPR"_s, {}}, {u"%SVS"_s, {}},
        {u"%SSS"_s, {}}, {u"%DPL"_s, {}}, {u"%ZPL"_s, {}}, {u"%STKON"_s, {}}, {u"%KOPIE"_s, {}},
        {u"%OBJD"_s, {}}, {u"%OBJ"_s, {}},
        {u"%RRRR"_s, QString::number(date.year())}, {u"%RR"_s, two(date.year() % 100)},
        {u"%DDDD"_s, czech.dayName(date.dayOfWeek())}, {u"%DD"_s, two(date.day())},
        {u"%D"_s, QString::number(date.day())},
        {u"%MMMM"_s, czech.standaloneMonthName(date.month())}, {u"%MM"_s, two(date.month())},
        {u"%M"_s, QString::number(date.month())}, {u"%HH"_s, two(time.hour())},
        {u"%H"_s, QString::number(time.hour())}, {u"%NN"_s, two(time.minute())},
        {u"%N"_s, QString::number(time.minute())}, {u"%SS"_s, two(time.second())},
        {u"%S"_s, QString::number(time.second())}};
    QString text = format;
    for (const auto &[name, value] : names)
        ReplaceName(text, name, value);
    ReplaceName(text, u"%RSL"_s, text);
    return text;
}

QString TCisloDokladu::ForMethod(int methodId, const QDateTime &stamp)
{
    TADOQueryX query(nullptr, u"CisloDokladu"_s);
    if (!query.OpenFormat(u"SELECT NextNum, Format FROM tzpusobplatby WHERE ZpusobPlatby_id = %0:d"_s,
                          {methodId})
        || !query.HasRecords())
        return {};
    const QString format = query.AsStringDef(u"Format"_s);
    if (format.isEmpty())
        return {};
    return Expand(format, query.AsIntegerDef(u"NextNum"_s, 0), stamp);
}

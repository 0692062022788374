#include "reports/forms/TqrUzaverkaV.h"

#include <QDate>
#include <QHash>

using namespace Qt::StringLiterals;

TReportDefinition TqrUzaverkaV()
{
    TReportDefinition report;
    report.name = u"uzaverka"_s;
    report.title = u"Uzávěrka strávníků"_s;
    TReportPart part;
    part.dataSet = u"Uzaverka"_s;
    part.memoField = QString::fromLatin1(ClosureMemoField);
    part.lineAboveRun = true;
    part.summaryLabel = u"Celkem"_s;
    auto column = [](const QString &heading, const QString &field, TColumnType type, double width,
                     bool perBoarder, bool summed = false) {
        TReportColumn c;
        c.heading = heading;
        c.field = field;
        c.type = type;
        c.widthMm = width;
        if (type == TColumnType::Decimal) {
            c.format = u"0.00"_s;
            c.align = TColumnAlign::Right;
        } else if (type == TColumnType::Whole) {
            c.format = u"0"_s;
            c.align = TColumnAlign::Right;
        }
        if (perBoarder)
            c.repeatKey = u"stravnik_id"_s;
        if (summed)
            c.total = TTotalKind::Sum;
        return c;
    };
    part.columns << column(u"Strávník"_s, u"StravJmeno"_s, TColumnType::Text, 36, true)
                 << column(u"Kategorie"_s, u"KategorieTxt"_s, TColumnType::Text, 22, true)
                 << column(u"V.symbol"_s, u"StravnikVarSymbol"_s, TColumnType::Text, 16, true)
                 << column(u"č. karty"_s, u"CipPoradCislo"_s, TColumnType::Text, 12, true)
                 << column(u"Chod"_s, u"chodtxt"_s, TColumnType::Text, 20, false)
                 << column(u"Kusů"_s, u"kusu"_s, TColumnType::Whole, 10, false)
                 << column(u"Předpis"_s, u"Objed1DPH"_s, TColumnType::Decimal, 16, false)
                 << column(u"Převod"_s, u"ZustatekKonta"_s, TColumnType::Decimal, 14, true, true)
                 << column(u"Předpis celkem"_s, u"objed1dphsum"_s, TColumnType::Decimal, 16, true,
                           true)
                 << column(u"Platba"_s, u"Castka"_s, TColumnType::Decimal, 14, true, true)
                 << column(u"Zůstatek"_s, u"zustatek"_s, TColumnType::Decimal, 14, true, true);
    report.parts << part;
    return report;
}

QHash<QPair<qint64, qint64>, QString> ClosureCalendars(const TReportDataSet &rozpis)
{
    const int boarder = rozpis.FieldIndex(u"stravnik_id"_s);
    const int course = rozpis.FieldIndex(u"chod_id"_s);
    const int order = rozpis.FieldIndex(u"PoradiChodu"_s);
    const int month = rozpis.FieldIndex(u"Mesic"_s);
    const int year = rozpis.FieldIndex(u"Rok"_s);
    const int date = rozpis.FieldIndex(u"Datum"_s);
    const int text = rozpis.FieldIndex(u"Chod"_s);
    const int day = rozpis.FieldIndex(u"Den"_s);

    QHash<QPair<qint64, qint64>, QStringList> lines;
    QPair<qint64, qint64> key{-1, -1};
    QVariant lastOrder, lastMonth, lastYear;
    QStringList entries;
    QString head;
    auto finish = [&] {
        if (!head.isEmpty())
            lines[key] << head + u" - "_s + entries.join(u',');
        head.clear();
    };
    for (int r = 0; r < rozpis.rows.size(); ++r) {
        const QPair<qint64, qint64> rowKey{rozpis.Value(r, boarder).toLongLong(),
                                           rozpis.Value(r, course).toLongLong()};
        const QVariant rowOrder = rozpis.Value(r, order);
        const QVariant rowMonth = rozpis.Value(r, month);
        const QVariant rowYear = rozpis.Value(r, year);
        // A new line for another course order or month, and also for another year, so that a
        // period of more than twelve months keeps its two Januaries apart.
        if (head.isEmpty() || rowKey != key || rowOrder != lastOrder || rowMonth != lastMonth
            || rowYear != lastYear) {
            finish();
            key = rowKey;
            lastOrder = rowOrder;
            lastMonth = rowMonth;
            lastYear = rowYear;
            const QDate first = rozpis.Value(r, date).toDate();
            entries = QStringList(first.isValid() ? first.daysInMonth() : 0, u"o"_s);
            head = rowMonth.toString() + u'.' + rowYear.toString();
        }
        const int d = rozpis.Value(r, day).toInt();
        if (d >= 1 && d <= entries.size())
            entries[d - 1] = rozpis.Value(r, text).toString();
    }
    finish();
    QHash<QPair<qint64, qint64>, QString> memos;
    for (auto it = lines.cbegin(); it != lines.cend(); ++it)
        memos.insert(it.key(), it.value().join(u'\n'));
    return memos;
}

void AddClosureCalendars(TReportDataSet &closure, const TReportDataSet &rozpis)
{
    const QHash<QPair<qint64, qint64>, QString> memos = ClosureCalendars(rozpis);
    int memo = closure.FieldIndex(QString::fromLatin1(ClosureMemoField));
    if (memo < 0) {
        closure.fields << QString::fromLatin1(ClosureMemoField);
        memo = int(closure.fields.size()) - 1;
    }
    const int boarder = closure.FieldIndex(u"stravnik_id"_s);
    const int course = closure.FieldIndex(u"chod_id"_s);
    for (QVector<QVariant> &row : closure.rows) {
        row.resize(closure.fields.size());
        const QVariant courseId = course >= 0 ? row.at(course) : QVariant();
        // A row with an empty course has no orders and so no calendar.
        if (boarder < 0 || courseId.isNull()) {
            row[memo] = QVariant();
            continue;
        }
        const auto it = memos.constFind({row.at(boarder).toLongLong(), courseId.toLongLong()});
        row[memo] = it == memos.cend() ? QVariant() : QVariant(it.value());
    }
}

std::optional<TBuiltReport> BuildClosure(TReportBuilder &builder, const QDate &from,
                                         const QDate &to, const QString &clause, bool calendar,
                                         const TReportTexts &texts)
{
    TReportBuilder::TStatement closure{u"Uzaverka"_s, u"Uzaverka"_s,
                                       {to, from, TSqlFragment{clause}}, true};
    auto prepare = [&](QHash<QString, TReportDataSet> &dataSets) {
        if (!calendar)
            return true;
        const std::optional<TReportDataSet> rozpis =
            builder.Open({u"RozpisObjUzav"_s, u"RozpisObjUzav"_s, {from, to, 0, 0}, false});
        if (!rozpis)
            return false;
        AddClosureCalendars(dataSets[u"Uzaverka"_s], *rozpis);
        return true;
    };
    return builder.Build(TqrUzaverkaV(), {closure}, texts, prepare);
}

/*
 * Checks the closure report form in two ways: the per-boarder, per-course order calendars that
 * ClosureCalendars builds from rows shaped like RozpisFields, and the whole built report against
 * stored golden text files. Order rows come from a helper, so each case states only boarder,
 * course, date and the printed mark. The golden cases run AddClosureCalendars on the closure set
 * before TReportEngine::Build. They use fixed report texts and a fixed print time, then compare
 * the model text through CompareGolden, which returns an empty string on a match.
 */
#include "GoldenText.h"
#include "reports/TReportEngine.h"
#include "reports/forms/TqrUzaverkaV.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Order fills each row in exactly this column order, so the list and the helper must change
// together.
const QStringList RozpisFields{u"stravnik_id"_s, u"chod_id"_s, u"PoradiChodu"_s, u"Mesic"_s,
                               u"Rok"_s,         u"Datum"_s,   u"Chod"_s,        u"Den"_s};

QVector<QVariant> Order(int boarder, int course, const QDate &date, const QString &text)
{
    // The course id also serves as the course order (PoradiChodu), and month, year and day are all
    // taken from date. A row is therefore consistent unless a case overwrites a field, as the
    // out-of-month case does with index 7.
    return {boarder, course, course, date.month(), date.year(), date, text, date.day()};
}

} // namespace

class TstClosureForm : public QObject
{
    Q_OBJECT

private slots:
    void calendarLines_data()
    {
        QTest::addColumn<QVector<QVector<QVariant>>>("rows");
        QTest::addColumn<QStringList>("lines");
        // Each month line is the month and year, then one comma-separated entry per day: o for a
        // day without an order, the order's text otherwise. Here day 3 is O and day 31 is O2, out
        // of 31 entries.
        const QString march = u"o,o,O,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,o,O2"_s;
        QTest::newRow("March has 31 entries")
            << QVector<QVector<QVariant>>{Order(1, 1, QDate(2024, 3, 3), u"O"_s),
                                          Order(1, 1, QDate(2024, 3, 31), u"O2"_s)}
            << QStringList{u"3.2024 - "_s + march};
        // 29 entries because 2024 is a leap year; the order on the 29th replaces the last o with
        // S.
        QStringList february(29, u"o"_s);
        february[28] = u"S"_s;
        QTest::newRow("February of a leap year has 29")
            << QVector<QVector<QVariant>>{Order(1, 1, QDate(2024, 2, 29), u"S"_s)}
            << QStringList{u"2.2024 - "_s + february.join(u',')};
        QStringList january(31, u"o"_s);
        january[0] = u"O"_s;
        // Orders in January 2023 and January 2024 must give two lines, in date order, so lines are
        // told apart by year as well as month.
        QTest::newRow("thirteen months keep the two Januaries apart")
            << QVector<QVector<QVariant>>{Order(1, 1, QDate(2023, 1, 1), u"O"_s),
                                          Order(1, 1, QDate(2024, 1, 1), u"O"_s)}
            << QStringList{u"1.2023 - "_s + january.join(u','), u"1.2024 - "_s + january.join(u',')};
        QVector<QVariant> outside = Order(1, 1, QDate(2024, 4, 2), u"X"_s);
        // With a date in April and day 31, the line still has April's 30 days, all o, and this
        // order is dropped.
        outside[7] = 31; // April has no 31st
        QTest::newRow("a day outside the month is left out")
            << QVector<QVector<QVariant>>{outside}
            << QStringList{u"4.2024 - "_s + QStringList(30, u"o"_s).join(u',')};
    }
    void calendarLines()
    {
        QFETCH(QVector<QVector<QVariant>>, rows);
        QFETCH(QStringList, lines);
        // Memos are keyed by boarder and course; every case uses boarder 1 and course 1, so
        // exactly one memo is expected, its month lines separated by newlines.
        const auto memos = ClosureCalendars(TReportDataSet{RozpisFields, rows});
        QCOMPARE(memos.size(), 1);
        QCOMPARE(memos.value({1, 1}), lines.join(u'\n'));
    }

    void golden_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("calendar");
        QTest::newRow("closure") << u"uzaverka.txt"_s << false << false;
        QTest::newRow("closure with calendar") << u"uzaverka_rozpis.txt"_s << false << true;
        QTest::newRow("closure empty") << u"uzaverka_empty.txt"_s << true << false;
    }
    void golden()
    {
        QFETCH(QString, file);
        QFETCH(bool, empty);
        QFETCH(bool, calendar);
        // Three courses of one boarder print his name and amounts once and add them once; a
        // boarder without orders has one row with an empty course.
        TReportDataSet closure{{u"stravnik_id"_s, u"chod_id"_s, u"StravJmeno"_s, u"KategorieTxt"_s,
                                u"StravnikVarSymbol"_s, u"CipPoradCislo"_s, u"chodtxt"_s, u"kusu"_s,
                                u"Objed1DPH"_s, u"ZustatekKonta"_s, u"objed1dphsum"_s, u"Castka"_s,
                                u"zustatek"_s},
                               {}};
        // The empty case keeps the column list but has no rows, and its golden file must still
        // match.
        if (!empty)
            closure.rows = {
                {1, 1, u"Novák Jan"_s, u"Žáci"_s, u"0012345"_s, u"17"_s, u"Oběd"_s, 20, 500.0,
                 -30.5, 620.0, 700.0, 49.5},
                {1, 2, u"Novák Jan"_s, u"Žáci"_s, u"0012345"_s, u"17"_s, u"Svačina"_s, 10, 100.0,
                 -30.5, 620.0, 700.0, 49.5},
                {1, 3, u"Novák Jan"_s, u"Žáci"_s, u"0012345"_s, u"17"_s, u"Večeře"_s, 1, 20.0,
                 -30.5, 620.0, 700.0, 49.5},
                {2, QVariant(), u"Šťastná Eva"_s, u"Učitelé"_s, u"77"_s, QVariant(), QVariant(),
                 QVariant(), QVariant(), 120.0, 0.0, 0.0, 120.0}};
        TReportDataSet rozpis{RozpisFields, {}};
        if (calendar)
            rozpis.rows = {Order(1, 1, QDate(2024, 3, 1), u"O"_s),
                           Order(1, 1, QDate(2024, 3, 2), u"O2"_s),
                           Order(1, 3, QDate(2024, 3, 31), u"V"_s)};
        // Called in all three cases, also with an empty order set, so the plain and empty golden
        // files go through the same path as the calendar one.
        AddClosureCalendars(closure, rozpis);
        TReportTexts texts;
        texts.dateFrom = u"1.3.2024"_s;
        texts.dateTo = u"31.3.2024"_s;
        texts.address = u"Jídelna Zelená\nPolní 12\nHorní Ves 123 45"_s;
        texts.filter = u"Kategorie : Žáci, Učitelé"_s;
        texts.info = u"Zůstatek > 100"_s;
        // A fixed print time keeps the printed timestamp equal to the one in the golden file.
        texts.printed = QDateTime(QDate(2024, 4, 2), QTime(10, 15, 30));
        texts.version = u"Obrisk 1.0.0.0"_s;
        const TBuiltReport built =
            TReportEngine::Build(TqrUzaverkaV(), {{u"Uzaverka"_s, closure}}, texts);
        const QString difference = CompareGolden(file, built.ModelText());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        if (!empty) {
            // The totals are the boarders' figures once each.
            QVERIFY(built.ModelText().contains(u"|89,50|"_s));
            QVERIFY(built.ModelText().contains(u"|169,50|"_s));
        }
    }
};

QTEST_MAIN(TstClosureForm)
#include "tst_closureform.moc"

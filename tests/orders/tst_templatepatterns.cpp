/*
 * Checks TemplatePatterns' two functions directly. MergeRows folds a list of (odd week, even week)
 * pattern rows for one course into a TCourse, and PiecesOn reads that course for a date. Each
 * character of a pattern stands for one weekday, starting on Monday.
 */
#include "orders/TemplatePatterns.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace TemplatePatterns;

// The week patterns as the writing-out reads them: merging, and the pieces of a day.
class TstTemplatePatterns : public QObject
{
    Q_OBJECT

private slots:
    // As the rows show, later rows are applied over earlier ones. A later digit replaces an
    // earlier character except a '*', which stays. A later pattern shorter than the first changes
    // nothing, and a longer one changes only the positions the first has. A five-character even
    // pattern takes the odd one.
    void merge_data()
    {
        QTest::addColumn<QStringList>("odd");
        QTest::addColumn<QStringList>("even");
        QTest::addColumn<QString>("mergedOdd");
        QTest::addColumn<QString>("mergedEven");
        QTest::newRow("one row") << QStringList{u"1*1*1--"_s} << QStringList{QString()}
                                 << u"1*1*1--"_s << u"1*1*1--"_s;
        QTest::newRow("a zero order stays") << QStringList{u"1*1*1--"_s, u"2222222"_s}
                                            << QStringList{u"1111111"_s, u"3333333"_s}
                                            << u"2*2*222"_s << u"3333333"_s;
        QTest::newRow("a short later pattern changes nothing")
            << QStringList{u"1111100"_s, u"22"_s} << QStringList{u"1111100"_s, u"2222222"_s}
            << u"1111100"_s << u"2222222"_s;
        QTest::newRow("only the merged pattern's positions")
            << QStringList{u"11"_s, u"2222222"_s} << QStringList{u"1111111"_s, u"0000000"_s}
            << u"22"_s << u"0000000"_s;
        QTest::newRow("a short even pattern is the odd one")
            << QStringList{u"1111100"_s} << QStringList{u"11111"_s} << u"1111100"_s << u"1111100"_s;
        QTest::newRow("empty") << QStringList{QString()} << QStringList{QString()} << QString()
                               << QString();
    }
    void merge()
    {
        QFETCH(QStringList, odd);
        QFETCH(QStringList, even);
        QFETCH(QString, mergedOdd);
        QFETCH(QString, mergedEven);
        QVector<QPair<QString, QString>> rows;
        for (qsizetype i = 0; i < odd.size(); ++i)
            rows << qMakePair(odd.at(i), even.at(i));
        // 3 is any course id; it only has to come back unchanged.
        const TCourse course = MergeRows(3, rows);
        QCOMPARE(course.chodId, 3);
        QCOMPARE(course.odd, mergedOdd);
        QCOMPARE(course.even, mergedEven);
    }

    // Each week its own ISO week's pattern, each day its weekday's character.
    void piecesOn_data()
    {
        QTest::addColumn<QString>("odd");
        QTest::addColumn<QString>("even");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QString>("expected"); // per day from `first`: ".", "0" or the pieces
        // 2 March 2026 is the Monday of week 10 (even).
        QTest::newRow("1*1*1-- every week") << u"1*1*1--"_s << QString() << QDate(2026, 3, 2)
                                            << u"10101..10101.."_s;
        QTest::newRow("five characters: Monday to Friday only")
            << u"11111"_s << u"11111"_s << QDate(2026, 3, 2) << u"11111..11111.."_s;
        QTest::newRow("odd and even weeks") << u"2222222"_s << u"1111100"_s << QDate(2026, 3, 2)
                                            << u"11111..2222222"_s;
        // 1 April 2026 is a Wednesday: day 1 takes the week's third character.
        QTest::newRow("a month starting on a Wednesday")
            << u"1234567"_s << u"1234567"_s << QDate(2026, 4, 1) << u"34567123"_s;
        // Week 53 of 2026 and week 1 of 2027 are both odd.
        QTest::newRow("across the 53-week year") << u"1111111"_s << u"2222222"_s
                                                 << QDate(2026, 12, 28) << u"11111111111111"_s;
        // Empty patterns give -1 every day.
        QTest::newRow("nothing") << QString() << QString() << QDate(2026, 3, 2) << u"......."_s;
        // '*' is a zero order (0) and '9' nine pieces; '0', 'x', '-' and a space each give no
        // order (-1).
        QTest::newRow("zero and other characters") << u"*0x-9 *"_s << QString()
                                                   << QDate(2026, 3, 2) << u"0...9.0"_s;
    }
    void piecesOn()
    {
        QFETCH(QString, odd);
        QFETCH(QString, even);
        QFETCH(QDate, first);
        QFETCH(QString, expected);
        // A single row, so the patterns are read as given, with an empty even pattern taking the
        // odd one.
        const TCourse course = MergeRows(1, {qMakePair(odd, even)});
        QString got;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const int pieces = PiecesOn(course, first.addDays(i));
            // -1 prints as '.', so "0" means a zero order and "." means none.
            got += pieces < 0 ? u"."_s : QString::number(pieces);
        }
        QCOMPARE(got, expected);
    }
};

QTEST_MAIN(TstTemplatePatterns)
#include "tst_templatepatterns.moc"

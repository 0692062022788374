/*
 * Checks TCisloDokladu::Expand, which turns a payment method's number format into a document
 * number, through rows of format, next counter value and expected text. expand() runs every row at
 * one fixed moment, Monday 6 May 2024 10:07:08, so date, time and name placeholders give the same
 * text on each run. The rows show that the fill format in parentheses after the counter needs
 * three items, filler, width and side L or R, and is otherwise kept as plain text after the
 * number.
 */
#include "orders/TCisloDokladu.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Document numbers from a payment method's format: the counter, the time stamp and the fill
// fill formats.
class TstCisloDokladu : public QObject
{
    Q_OBJECT

private slots:
    void expand_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<qint64>("next");
        QTest::addColumn<QString>("expected");
        QTest::newRow("counter padded, two-digit year") << u"%Nm1(0,6,L)/%RR"_s << qint64(42) << u"000042/24"_s;
        QTest::newRow("invalid side keeps the fill format") << u"%Nm1(0,6,X)"_s << qint64(42) << u"42(0,6,X)"_s;
        QTest::newRow("blank filler on the right") << u"%Nm1(\" \",5,R)|"_s << qint64(42) << u"42   |"_s;
        QTest::newRow("blanks separate items") << u"%Nm1(0, 6, L)"_s << qint64(7) << u"000007"_s;
        QTest::newRow("longer than the width") << u"%Nm1(0,2,L)"_s << qint64(12345) << u"12345"_s;
        // Width 4 leaves two places beside 42, and each place gets the whole filler, so "ab" is
        // written twice and "abab42" is longer than the width.
        QTest::newRow("filler of two letters") << u"%Nm1(ab,4,L)"_s << qint64(42) << u"abab42"_s;
        QTest::newRow("fill format to the end") << u"V%Nm1(0,4,L"_s << qint64(42) << u"V0042"_s;
        QTest::newRow("two items only") << u"%Nm1(0,4)"_s << qint64(42) << u"42(0,4)"_s;
        QTest::newRow("width not a number") << u"%Nm1(0,x,L)"_s << qint64(42) << u"42(0,x,L)"_s;
        QTest::newRow("year, month and counter") << u"FA%RRRR%MM-%Nm1(0,4,L)"_s << qint64(42) << u"FA202405-0042"_s;
        QTest::newRow("date and time") << u"%D.%M.%RRRR %HH:%NN:%SS (%H:%N:%S)"_s << qint64(1)
                                       << u"6.5.2024 10:07:08 (10:7:8)"_s;
        QTest::newRow("names of day and month") << u"%DDDD %DD. %MMMM"_s << qint64(1) << u"pondělí 06. květen"_s;
        // Only %Nm1 takes the given counter: here the other counters give 0 and %S_ID and %CSTKA
        // give nothing.
        QTest::newRow("the other counters and record values") << u"%Nm2-%Nm4-%S_ID-%CSTKA."_s << qint64(9) << u"0-0--."_s;
        QTest::newRow("no placeholders") << u"Doklad"_s << qint64(9) << u"Doklad"_s;
    }

    void expand()
    {
        QFETCH(QString, format);
        QFETCH(qint64, next);
        QFETCH(QString, expected);
        QCOMPARE(TCisloDokladu::Expand(format, next, QDateTime(QDate(2024, 5, 6), QTime(10, 7, 8))), expected);
    }
};

QTEST_GUILESS_MAIN(TstCisloDokladu)
#include "tst_cislodokladu.moc"

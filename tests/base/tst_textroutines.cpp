/*
 * Tests text, number, date, colour and money helpers from four headers, mostly as data-driven rows
 * of input and expected output. The rows pin down cases that callers depend on: how Czech amounts
 * are spelled out and where spelling stops, which accents are stripped, and how delimited text is
 * split, quoted and joined again. They also fix which short dates are valid, how amounts become
 * whole hellers, and how money is printed. Each data function's rows act as the contract of its
 * routine, so changing a row changes that contract.
 */
#include "base/AmountInWords.h"
#include "base/ColorRoutines.h"
#include "base/DecimalRounding.h"
#include "base/TextRoutines.h"

#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

class TstTextRoutines : public QObject
{
    Q_OBJECT

private slots:
    void amountInWords_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("words");
        // Words run together without spaces. The crowns come first, capitalised, then korun, then
        // the hellers in words if there are any: 125.50 gives Jednostodvacetpět, korun, padesát.
        QTest::newRow("hundreds and hellers") << 125.50 << u"Jednostodvacetpětkorunpadesát"_s;
        // Four thousand takes tisíce, while 15000 and 20000 take tisíc.
        QTest::newRow("thousands 1-4") << 4000.0 << u"Čtyřitisícekorun"_s;
        // Hellers are rounded, not cut: .56 gives padesátšest.
        QTest::newRow("hellers rounded, not cut") << 1234.56 << u"Jedentisícdvěstětřicetčtyřikorunpadesátšest"_s;
        // 123456 falls back to digits before korun; 99999 is the largest row spelled out.
        QTest::newRow("too large for words") << 123456.0 << u"123456korun"_s;
        QTest::newRow("zero crowns") << 0.0 << u"Nulakorun"_s;
        QTest::newRow("only hellers") << 0.50 << u"Nulakorunpadesát"_s;
        // A negative amount puts a minus before the words.
        QTest::newRow("negative") << -12.30 << u"-Dvanáctkoruntřicet"_s;
        // 9.999 rounds to 10.00, carrying into the crowns, and zero hellers are not spelled out.
        QTest::newRow("hellers round up to a crown") << 9.999 << u"Desetkorun"_s;
        QTest::newRow("teen thousands") << 15000.0 << u"Patnácttisíckorun"_s;
        QTest::newRow("ten thousands") << 20000.0 << u"Dvacettisíckorun"_s;
        QTest::newRow("full five digits") << 99999.0 << u"Devadesátdevěttisícdevětsetdevadesátdevětkorun"_s;
        QTest::newRow("five hundred") << 500.0 << u"Pětsetkorun"_s;
        // One after hundreds, and one heller, are both spelled jedna.
        QTest::newRow("two hundred one") << 201.01 << u"Dvěstějednakorunjedna"_s;
    }

    void amountInWords()
    {
        QFETCH(double, amount);
        QFETCH(QString, words);
        QCOMPARE(AmountInWords(amount), words);
    }

    // NumberInWords gives the bare words, starting in lower case and without currency.
    void numberInWordsExample() { QCOMPARE(NumberInWords(1234), u"jedentisícdvěstětřicetčtyři"_s); }

    void removeDiacritics_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        QTest::newRow("sentence") << u"Příliš žluťoučký kůň"_s << u"Prilis zlutoucky kun"_s;
        // Every capital with háček, acute or ring in the row loses its accent, Ľ included.
        QTest::newRow("capitals") << u"ČŘŽÝÁÍÉĚŮÚŤĎŇĽ"_s << u"CRZYAIEEUUTDNL"_s;
        QTest::newRow("umlauts") << u"öÖÜü"_s << u"oOUu"_s;
        // ä and ß are kept as they are, unlike ö and ü, and digits and punctuation pass through.
        QTest::newRow("others stay") << u"ä ß 12,5"_s << u"ä ß 12,5"_s;
    }

    void removeDiacritics()
    {
        QFETCH(QString, text);
        QFETCH(QString, plain);
        QCOMPARE(RemoveDiacritics(text), plain);
    }

    void padText_data()
    {
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("onLeft");
        QTest::addColumn<QString>("result");
        QTest::newRow("left zeros") << u"0"_s << u"42"_s << 5 << true << u"00042"_s;
        // Text already at or over the length is returned uncut.
        QTest::newRow("long enough") << u"0"_s << u"123456"_s << 5 << true << u"123456"_s;
        QTest::newRow("right blanks") << u" "_s << u"ab"_s << 4 << false << u"ab  "_s;
        // The fill is added whole on the chosen side until the length is reached, so a
        // two-character fill can overshoot: a with xy to length 3 gives xyxya.
        QTest::newRow("fill of two") << u"xy"_s << u"a"_s << 3 << true << u"xyxya"_s;
    }

    void padText()
    {
        QFETCH(QString, fill);
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(bool, onLeft);
        QFETCH(QString, result);
        QCOMPARE(PadText(fill, text, length, onLeft), result);
    }

    void splitByChar_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("dequote");
        QTest::addColumn<QStringList>("items");
        // Empty items in the middle are kept, but a trailing empty one is dropped; a null text
        // adds nothing.
        QTest::newRow("empty middle kept, empty last dropped") << u"a;;b;"_s << false << QStringList{u"a"_s, QString(), u"b"_s};
        QTest::newRow("empty text") << QString() << false << QStringList{};
        // With dequote, the outer quotes are removed and the semicolon inside still splits the
        // text.
        QTest::newRow("dequoted") << u"\"a;b\""_s << true << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("quotes kept") << u"\"a;b\""_s << false << QStringList{u"\"a"_s, u"b\""_s};
    }

    void splitByChar()
    {
        QFETCH(QString, text);
        QFETCH(bool, dequote);
        QFETCH(QStringList, items);
        // The list starts with one item to show that SplitByChar appends to the list rather than
        // replacing it.
        QStringList list{u"before"_s};
        SplitByChar(text, u';', list, dequote);
        QCOMPARE(list, QStringList{u"before"_s} + items);
    }

    void countingAndPositions()
    {
        // CountSubstr counts non-overlapping hits, so aaaa holds aa twice; an empty needle counts
        // 0.
        QCOMPARE(CountSubstr(u"aaaa"_s, u"aa"_s), 2);
        QCOMPARE(CountSubstr(u"abc"_s, QString()), 0);
        QCOMPARE(CountChar(u"a;b;c"_s, u';'), 2);
        // LastPosOfChar is 1-based: the last ; in a;b;c sits at index 3 and is reported as 4, and
        // 0 means absent.
        QCOMPARE(LastPosOfChar(u"a;b;c"_s, u';'), 4);
        QCOMPARE(LastPosOfChar(u"abc"_s, u';'), 0);
        // SplitBySubstr keeps an empty item between adjacent delimiters.
        QCOMPARE(SplitBySubstr(u"a<>b<><>c"_s, u"<>"_s), (QStringList{u"a"_s, u"b"_s, QString(), u"c"_s}));
        QCOMPARE(Reverse(u"kůň"_s), u"ňůk"_s);
        // ListItem gives empty text for an index outside the list on either side.
        QCOMPARE(ListItem({u"a"_s}, 1), QString());
        QCOMPARE(ListItem({u"a"_s}, -1), QString());
        QCOMPARE(IfText(true, u"a"_s, u"b"_s), u"a"_s);
        // WithBackslash adds a forward slash here, and adds nothing when the path already ends
        // with one.
        QCOMPARE(WithBackslash(u"/tmp"_s), u"/tmp/"_s);
        QCOMPARE(WithBackslash(u"/tmp/"_s), u"/tmp/"_s);
        // SqlDate writes year-month-day with zero padding.
        QCOMPARE(SqlDate(QDate(2026, 3, 7)), u"2026-03-07"_s);
    }

    void delimitedFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("dequote");
        QTest::addColumn<QString>("field");
        // Fields are 0-based. An index past the last field gives empty text, and dequote strips
        // the quotes round a field.
        QTest::newRow("first") << u"a;b;c"_s << 0 << false << u"a"_s;
        QTest::newRow("last") << u"a;b;c"_s << 2 << false << u"c"_s;
        QTest::newRow("past the end") << u"a;b;c"_s << 3 << false << QString();
        QTest::newRow("quoted") << u"1;\"Novák\";3"_s << 1 << true << u"Novák"_s;
    }

    void delimitedFields()
    {
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(bool, dequote);
        QFETCH(QString, field);
        QCOMPARE(FieldOfDelimited(text, u';', n, dequote), field);
    }

    void indexInDelimited_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("index");
        QTest::newRow("found") << u"A,B,C"_s << u"C"_s << 2;
        // A blank separates items as a comma does, so B is item 1 of A B,C; inside quotes it does
        // not.
        QTest::newRow("blanks separate") << u"A B,C"_s << u"B"_s << 1;
        QTest::newRow("quoted blank") << u"\"A B\",C"_s << u"A B"_s << 0;
        QTest::newRow("absent") << u"A,B"_s << u"X"_s << -1;
    }

    void indexInDelimited()
    {
        QFETCH(QString, text);
        QFETCH(QString, item);
        QFETCH(int, index);
        QCOMPARE(IndexInDelimited(text, u',', item), index);
    }

    void delimitedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("plain") << u"a,b,c"_s << QStringList{u"a"_s, u"b"_s, u"c"_s};
        // A blank also ends an item, and blanks before an item are skipped.
        QTest::newRow("blank separates") << u"%S,clWhite,  clBlack b"_s << QStringList{u"%S"_s, u"clWhite"_s, u"clBlack"_s, u"b"_s};
        // Quotes keep blanks and commas inside one item.
        QTest::newRow("quoted blank and comma") << u"\"Oběd 1\",\"a,b\""_s << QStringList{u"Oběd 1"_s, u"a,b"_s};
        // A doubled quote inside quotes stands for one quote character.
        QTest::newRow("doubled quote") << u"\"Řekl \"\"ne\"\"\",x"_s << QStringList{u"Řekl \"ne\""_s, u"x"_s};
        // Unlike SplitByChar, this keeps an empty item after the final delimiter.
        QTest::newRow("empty between delimiters") << u"a,,b"_s << QStringList{u"a"_s, QString(), u"b"_s};
        QTest::newRow("empty after final delimiter") << u"a,b,"_s << QStringList{u"a"_s, u"b"_s, QString()};
        QTest::newRow("leading blanks") << u"  a"_s << QStringList{u"a"_s};
        QTest::newRow("empty text") << QString() << QStringList{};
        // A corrupt stored layout once made the reading stand still on a NUL and fill memory.
        QTest::newRow("NUL inside an item") << u"a\0b,c"_s << QStringList{u"a\0b"_s, u"c"_s};
        QTest::newRow("NUL alone") << u"\0"_s << QStringList{u"\0"_s};
        // After a delimiter and a blank, a run of NULs forms the next item.
        QTest::newRow("NUL after delimiter and blank") << u"a, \0\0"_s << QStringList{u"a"_s, u"\0\0"_s};
    }

    void delimitedText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, items);
        // Every non-empty row is also joined with CommaText below, so CommaText must quote items
        // with blanks, commas or quotes for the second split to match.
        QCOMPARE(SplitDelimitedText(text, u','), items);
        // Joining and reading again gives the same items.
        if (!items.isEmpty())
            QCOMPARE(SplitDelimitedText(CommaText(items), u','), items);
    }

    void isDigits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("digits");
        // An empty text counts as all digits; a sign does not.
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("leading zero") << u"0123"_s << true;
        QTest::newRow("letter") << u"12a"_s << false;
        QTest::newRow("sign") << u"-1"_s << false;
    }

    void isDigits()
    {
        QFETCH(QString, text);
        QFETCH(bool, digits);
        QCOMPARE(IsDigits(text), digits);
    }

    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date"); // invalid: not a date
        QTest::newRow("leap day") << u"29.2.2024"_s << QDate(2024, 2, 29);
        // Blanks after the dots are allowed.
        QTest::newRow("blanks after the dots") << u"1. 12. 2026"_s << QDate(2026, 12, 1);
        // A two-digit year 26 is read as 2026.
        QTest::newRow("two-digit year") << u"5.1.26"_s << QDate(2026, 1, 5);
        QTest::newRow("no leap day") << u"29.2.2023"_s << QDate();
        // 30.12.1899 is rejected although it is a real calendar day.
        QTest::newRow("day zero of the platform") << u"30.12.1899"_s << QDate();
        QTest::newRow("text") << u"abc"_s << QDate();
    }

    void dates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        // IsDate must agree with the date's validity; ReadShortDate is checked only where a date
        // is expected.
        QCOMPARE(IsDate(text), date.isValid());
        if (date.isValid())
            QCOMPARE(ReadShortDate(text), date);
    }

    void oemText()
    {
        // "Žluťoučký" in the Czech DOS code page.
        const QByteArray oem("\xA6\x6C\x75\x9C\x6F\x75\x9F\x6B\xEC", 9);
        QCOMPARE(OemToAnsi(oem), u"Žluťoučký"_s);
    }

    void colours()
    {
        // InvertColor takes 255 minus each channel: 10, 20, 30 gives 245, 235, 225.
        QCOMPARE(InvertColor(QColor(10, 20, 30)), QColor(245, 235, 225));
        // BlendColors moves the first colour toward the second by the percentage: 50 between black
        // and 200, 100, 50 gives 100, 50, 25, and 0 leaves the first colour.
        QCOMPARE(BlendColors(QColor(0, 0, 0), QColor(200, 100, 50), 50), QColor(100, 50, 25));
        QCOMPARE(BlendColors(Qt::white, Qt::black, 0), QColor(Qt::white));
    }

    // Hellers from the amount's shortest decimal text, half away from zero: never truncated by
    // the binary value (0.29 * 100 is 28.999…).
    void hellersRounding_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<qint64>("hellers");
        QTest::newRow("0.29") << 0.29 << qint64(29);
        // 2.675 and 1.005 are halves that a binary product would round down, but here they round
        // up. -2.675 rounds away from zero to -268.
        QTest::newRow("2.675") << 2.675 << qint64(268);
        QTest::newRow("-2.675") << -2.675 << qint64(-268);
        QTest::newRow("1.005") << 1.005 << qint64(101);
        QTest::newRow("0.005") << 0.005 << qint64(1);
        // 0.0049 stays below half a heller, so it gives 0, as does a residue like 1e-9.
        QTest::newRow("0.0049") << 0.0049 << qint64(0);
        QTest::newRow("a residue") << 1e-9 << qint64(0);
        QTest::newRow("1234.56") << 1234.56 << qint64(123456);
        // NaN gives 0.
        QTest::newRow("no number") << std::nan("") << qint64(0);
    }
    void hellersRounding()
    {
        QFETCH(double, amount);
        QFETCH(qint64, hellers);
        QCOMPARE(ToHellers(amount), hellers);
    }

    // Money for people to read: thousands apart by a no-break space, the sign before them all.
    void czechMoney_data()
    {
        QTest::addColumn<qint64>("hellers");
        QTest::addColumn<QString>("text");
        // Hellers become crowns with two decimals after a comma: 99999 is 999,99.
        QTest::newRow("below a thousand") << qint64(99999) << u"999,99 Kč"_s;
        QTest::newRow("thousands") << qint64(445000) << u"4\u00A0450,00 Kč"_s;
        // 123456705 hellers are 1234567 crowns, grouped by threes as 1 234 567, and 05.
        QTest::newRow("millions") << qint64(123456705) << u"1\u00A0234\u00A0567,05 Kč"_s;
        QTest::newRow("negative") << qint64(-123405) << u"-1\u00A0234,05 Kč"_s;
        // The minus is kept even when the crowns are 0.
        QTest::newRow("negative hellers only") << qint64(-5) << u"-0,05 Kč"_s;
        QTest::newRow("zero") << qint64(0) << u"0,00 Kč"_s;
    }
    void czechMoney()
    {
        QFETCH(qint64, hellers);
        QFETCH(QString, text);
        QCOMPARE(CzechMoneyText(hellers), text);
        // CzechAmountText is the same text without currency; CzechMoneyText adds Kč after a plain
        // space.
        QCOMPARE(CzechAmountText(hellers) + u" Kč"_s, text);
    }
};

QTEST_GUILESS_MAIN(TstTextRoutines)
#include "tst_textroutines.moc"

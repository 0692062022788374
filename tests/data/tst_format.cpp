/*
 * Checks FormatSql against a table of format strings, arguments and expected SQL, and FormatText
 * on a few Czech-locale cases. FormatSql fills % placeholders, plain or indexed as %n:. Text
 * arguments get quotes, backslashes and control characters escaped, while a TSqlFragment passes
 * through unchanged. FormatText formats for the Czech locale without SQL escaping.
 */
#include "data/TFormat.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TstFormat : public QObject
{
    Q_OBJECT

private slots:
    void sql_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<TFmtArgs>("args");
        QTest::addColumn<QString>("result");
        QTest::newRow("indexed") << u"SELECT * FROM t WHERE a = %1:d AND b = \"%0:s\""_s
                                 << TFmtArgs{u"x"_s, 5} << u"SELECT * FROM t WHERE a = 5 AND b = \"x\""_s;
        QTest::newRow("plain in order") << u"%s-%d-%s"_s << TFmtArgs{u"a"_s, 2, u"c"_s} << u"a-2-c"_s;
        // With arguments a, b, c, %1:s gives b and the next %s takes index 2, giving c. Then %0:s
        // gives a, and the last %s takes index 1, giving b.
        QTest::newRow("unindexed continues after indexed") << u"%1:s %s %0:s %s"_s
                                                           << TFmtArgs{u"a"_s, u"b"_s, u"c"_s} << u"b c a b"_s;
        QTest::newRow("repeated index") << u"%0:s=%0:s"_s << TFmtArgs{u"k"_s} << u"k=k"_s;
        QTest::newRow("double quote escaped") << u"\"%s\""_s << TFmtArgs{u"O\"Brien"_s} << u"\"O\\\"Brien\""_s;
        QTest::newRow("single quote escaped") << u"'%s'"_s << TFmtArgs{u"O'Brien"_s} << u"'O\\'Brien'"_s;
        QTest::newRow("backslash escaped") << u"\"%s\""_s << TFmtArgs{u"C:\\cesta\\"_s} << u"\"C:\\\\cesta\\\\\""_s;
        // CR, LF, NUL and 0x1A are written as \r, \n, \0 and \Z.
        QTest::newRow("control characters") << u"%s"_s << TFmtArgs{QString(u"a\r\nb"_s) + QChar(0) + QChar(0x1A)}
                                            << u"a\\r\\nb\\0\\Z"_s;
        QTest::newRow("fragment unchanged") << u"WHERE %s"_s << TFmtArgs{TSqlFragment{u"Jmeno = \"A\""_s}}
                                            << u"WHERE Jmeno = \"A\""_s;
        QTest::newRow("decimal point") << u"%.2f"_s << TFmtArgs{1234.5} << u"1234.50"_s;
        // -0.001 rounds to 0.00 with no minus sign.
        QTest::newRow("f defaults to two places") << u"%f"_s << TFmtArgs{-0.001} << u"0.00"_s;
        QTest::newRow("width and zero digits") << u"[%5d][%-4s][%.3d]"_s << TFmtArgs{42, u"ab"_s, 7}
                                               << u"[   42][ab  ][007]"_s;
        // The * takes the width 4 from the arguments, and 9 is then printed in that width.
        QTest::newRow("star width") << u"[%*d]"_s << TFmtArgs{4, 9} << u"[   9]"_s;
        QTest::newRow("percent sign") << u"LIKE \"%%%s%%\""_s << TFmtArgs{u"nov"_s} << u"LIKE \"%nov%\""_s;
        QTest::newRow("hex") << u"%x"_s << TFmtArgs{255} << u"FF"_s;
        QTest::newRow("date") << u"'%s'"_s << TFmtArgs{QDate(2026, 1, 31)} << u"'2026-01-31'"_s;
        // Text in %d that reads as a number is trimmed and written bare, as with " 12 " giving 12.
        // Other text is quoted as a string literal.
        QTest::newRow("number text in %d") << u"%d"_s << TFmtArgs{u" 12 "_s} << u"12"_s;
        QTest::newRow("injection text in %d stays a literal") << u"Id = %d"_s << TFmtArgs{u"1 OR 1=1"_s}
                                                              << u"Id = \"1 OR 1=1\""_s;
        // A missing argument gives empty output rather than a failure.
        QTest::newRow("missing argument") << u"a%sb"_s << TFmtArgs{} << u"ab"_s;
    }

    void sql()
    {
        QFETCH(QString, format);
        QFETCH(TFmtArgs, args);
        QFETCH(QString, result);
        QCOMPARE(FormatSql(format, args), result);
    }

    void textUsesTheCzechLocale()
    {
        // The Czech locale writes a comma as the decimal point, groups %n with non-breaking
        // spaces, and leaves quotes unescaped.
        QCOMPARE(FormatText(u"%.2f Kč"_s, {1234.5}), u"1234,50 Kč"_s);
        QCOMPARE(FormatText(u"%n"_s, {1234567.891}), u"1\u00A0234\u00A0567,89"_s);
        QCOMPARE(FormatText(u"\"%s\""_s, {u"O\"Brien"_s}), u"\"O\"Brien\""_s);
    }
};

QTEST_GUILESS_MAIN(TstFormat)
#include "tst_format.moc"

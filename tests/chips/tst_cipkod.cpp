/*
 * Checks TCipKod's conversions of a chip code held as eight hexadecimal digits: Duha, the decimal
 * form read by FromDecimal and written by Decimal, and ReversedPairs. Each _data table feeds the
 * slot of the same name, which fetches its columns, and duhaIsItsOwnInverse adds a randomized
 * round trip.
 */
#include "chips/TCipKod.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

// The three notations of a chip code and the byte order of "Mifare" readers.
class TstCipKod : public QObject
{
    Q_OBJECT

private slots:
    void duha_data()
    {
        QTest::addColumn<QString>("alcor");
        QTest::addColumn<QString>("duha");
        // In every row the expected digits are the input digits with their four bits reversed: 1 =
        // 0001 gives 8 = 1000, and 3 = 0011 gives C = 1100. Lower case input still yields upper
        // case, and bad or empty input yields an empty string.
        QTest::newRow("one") << u"00000001"_s << u"00000008"_s;
        QTest::newRow("fifteen") << u"0000000F"_s << u"0000000F"_s;
        QTest::newRow("every digit") << u"01234567"_s << u"084C2A6E"_s;
        QTest::newRow("upper half") << u"89ABCDEF"_s << u"195D3B7F"_s;
        QTest::newRow("lower case read") << u"0a1b2c3d"_s << u"058D43CB"_s;
        QTest::newRow("short code padded") << u"1"_s << u"00000008"_s;
        QTest::newRow("not hexadecimal") << u"0000000G"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void duha()
    {
        QFETCH(QString, alcor);
        QFETCH(QString, duha);
        QCOMPARE(TCipKod::Duha(alcor), duha);
    }

    // Reading a Duha code back gives the stored code, for any code.
    void duhaIsItsOwnInverse()
    {
        // A fixed seed keeps the 2000 codes the same on each run, so a failure can be repeated.
        QRandomGenerator random(20260312);
        for (int i = 0; i < 2000; ++i) {
            // arg with width 8, base 16 and '0' fill writes the 32-bit value as exactly eight
            // digits, upper-cased to match Duha's output.
            const QString alcor = u"%1"_s.arg(random.generate(), 8, 16, QLatin1Char('0')).toUpper();
            QCOMPARE(TCipKod::Duha(TCipKod::Duha(alcor)), alcor);
        }
    }

    void decimal_data()
    {
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("alcor"); // empty: refused
        // Each accepted decimal becomes eight upper-case digits, so 255 gives 000000FF; values
        // above 4294967295, signed or non-numeric text, and empty text are refused.
        QTest::newRow("zero") << u"0"_s << u"00000000"_s;
        QTest::newRow("small") << u"255"_s << u"000000FF"_s;
        QTest::newRow("largest of 32 bits") << u"4294967295"_s << u"FFFFFFFF"_s;
        QTest::newRow("one beyond 32 bits") << u"4294967296"_s << QString();
        QTest::newRow("eleven digits") << u"42949672950"_s << QString();
        QTest::newRow("not a number") << u"12a"_s << QString();
        QTest::newRow("negative") << u"-1"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void decimal()
    {
        QFETCH(QString, decimal);
        QFETCH(QString, alcor);
        const std::optional<QString> read = TCipKod::FromDecimal(decimal);
        QCOMPARE(read.value_or(QString()), alcor);
        QCOMPARE(read.has_value(), !alcor.isEmpty());
        // The way back is compared with the input renumbered by toULongLong, so leading zeros in
        // the input would not matter.
        if (read)
            QCOMPARE(TCipKod::Decimal(*read), QString::number(decimal.toULongLong()));
    }

    void decimalOfCode()
    {
        // 0x0A000000 is 167772160 and 0x0F4240 is 1000000, which add up to 168772160. More than
        // eight digits are still read, and non-hexadecimal text gives an empty string.
        QCOMPARE(TCipKod::Decimal(u"0A0F4240"_s), u"168772160"_s);
        QCOMPARE(TCipKod::Decimal(u"FFFFFFFFFF"_s), u"1099511627775"_s); // ten digits reserved
        QCOMPARE(TCipKod::Decimal(u"XYZ"_s), QString());
    }

    void reversedPairs_data()
    {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("code");
        // The four byte pairs come back in reverse order: 12 34 56 78 becomes 78 56 34 12.
        QTest::newRow("eight digits") << u"12345678"_s << u"78563412"_s;
        QTest::newRow("letters") << u"0A1B2C3D"_s << u"3D2C1B0A"_s;
    }

    void reversedPairs()
    {
        QFETCH(QString, read);
        QFETCH(QString, code);
        QCOMPARE(TCipKod::ReversedPairs(read), code);
    }
};

QTEST_GUILESS_MAIN(TstCipKod)
#include "tst_cipkod.moc"

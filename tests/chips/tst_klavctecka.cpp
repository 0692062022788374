#include "TProgramDatabase.h"
#include "chips/TKlavCtecka.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A key as the desk reader types it on a keyboard without Shift: letters come lower case.
struct TKey
{
    int key;
    QString text;
    quint32 scanCode = 0;
};

TKey KeyOf(QChar c)
{
    if (c == u'[')
        return {Qt::Key_BracketLeft, u"["_s};
    if (c == u'\r')
        return {Qt::Key_Return, u"\r"_s};
    if (c.isDigit())
        return {Qt::Key_0 + c.digitValue(), QString(c)};
    if (c.isLetter())
        return {Qt::Key_A + (c.toUpper().unicode() - u'A'), QString(c.toLower())};
    return {Qt::Key_unknown, QString(c)};
}

} // namespace

// The desk reader's key sequences with a clock the test moves, and the lookup of the codes in
// the chip stock.
class TstKlavCtecka : public QObject
{
    Q_OBJECT

private:
    qint64 m_now = 1000000;

    // Feeds the keys, the clock moving `stepMs` before each; the "consumed" answer of every key.
    QList<bool> Feed(TKlavCtecka &reader, const QString &keys, int stepMs = 5)
    {
        QList<bool> consumed;
        for (QChar c : keys) {
            m_now += stepMs;
            const TKey key = KeyOf(c);
            consumed.append(reader.Key(key.key, key.text, key.scanCode));
        }
        return consumed;
    }

    TKlavCtecka Reader()
    {
        return TKlavCtecka([this] { return m_now; });
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        QVERIFY(
            ExecMulti(QStringList{
                u"INSERT INTO tcipy (Cip_Id, CipKod, CipPoradCislo, CipStav) VALUES "
                "(7, '12345678', '0007', 0), (8, '78563412', '0008', 1), "
                "(9, '0A1B2C3D', '0009', 0)"_s,
                u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni) VALUES (41, 'Malá')"_s,
                u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, Cip_Id) VALUES "
                "(41, '2024-01-01', 7), (41, '2025-01-01', 9)"_s})
            >= 0);
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    // "[", ten characters and Enter within 1.5 s: the third to tenth form the code.
    void sequences_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("stepMs");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("result");
        QTest::newRow("boarder's chip")
            << u"[0012345678\r"_s << 5 << false << true << u"12345678"_s << 41;
        QTest::newRow("letters upper case")
            << u"[ff0a1b2c3d\r"_s << 5 << false << true << u"0A1B2C3D"_s << 41;
        QTest::newRow("chip without boarder")
            << u"[0078563412\r"_s << 5 << false << true << u"78563412"_s << -2;
        QTest::newRow("unknown code")
            << u"[00ABCDEF01\r"_s << 5 << false << true << u"ABCDEF01"_s << -1;
        QTest::newRow("reversed byte order")
            << u"[0012345678\r"_s << 5 << true << true << u"78563412"_s << -2;
        QTest::newRow("further characters ignored")
            << u"[001234567899\r"_s << 5 << false << true << u"12345678"_s << 41;
        QTest::newRow("eight characters")
            << u"[12345678\r"_s << 5 << false << false << QString() << 0;
        QTest::newRow("nine characters")
            << u"[012345678\r"_s << 5 << false << false << QString() << 0;
        // Eleven steps of 136 ms: the Enter comes 1496 ms after the bracket.
        QTest::newRow("just in time")
            << u"[0012345678\r"_s << 136 << false << true << u"12345678"_s << 41;
        QTest::newRow("too slow") << u"[0012345678\r"_s << 137 << false << false << QString() << 0;
        QTest::newRow("no bracket") << u"0012345678\r"_s << 5 << false << false << QString() << 0;
        QTest::newRow("bracket again restarts nothing")
            << u"[00[2345678\r"_s << 5 << false << true << u"[2345678"_s << -1;
    }

    void sequences()
    {
        QFETCH(QString, keys);
        QFETCH(int, stepMs);
        QFETCH(bool, reversed);
        QFETCH(bool, complete);
        QFETCH(QString, code);
        QFETCH(int, result);
        TKlavCtecka reader = Reader();
        reader.SetReversedBytes(reversed);
        Feed(reader, keys, stepMs);
        QCOMPARE(reader.Complete(), complete);
        QCOMPARE(reader.Code(), code);
        QCOMPARE(reader.Result(), result);
        QCOMPARE(reader.CipId(), result == 41   ? (code == u"0A1B2C3D"_s ? 9 : 7)
                                 : result == -2 ? 8
                                                : 0);
    }

    // The window passes on no key of a code being read, and every other key.
    void keysOfASequenceAreTaken()
    {
        TKlavCtecka reader = Reader();
        QCOMPARE(Feed(reader, u"x[0012345678\ry"_s),
                 QList<bool>({false, true, true, true, true, true, true, true, true, true, true,
                              true, true, false}));
        QVERIFY(!reader.Complete()); // the key after the code clears it
        QVERIFY(!reader.Collecting());
        // A sequence left unfinished stops taking keys when its time is over.
        Feed(reader, u"[12"_s);
        QVERIFY(reader.Collecting());
        m_now += TKlavCtecka::SequenceMs;
        QVERIFY(!reader.Collecting());
        QCOMPARE(Feed(reader, u"3"_s), QList<bool>{false});
    }

    // A sequence that ends without a code gives its keys back in order, before the key that
    // ended it goes on (an Enter that ends it too early stays taken); a completed code gives
    // nothing back.
    void keysGivenBack_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("pauseBeforeLast"); // ms
        QTest::addColumn<QString>("givenBack");   // "|" between the give-backs
        QTest::addColumn<bool>("lastTaken");
        QTest::newRow("Enter too early") << u"[ab\r"_s << 0 << u"[ab"_s << true;
        QTest::newRow("time over at the next key") << u"[abc"_s << 1500 << u"[ab"_s << false;
        QTest::newRow("time over, next bracket starts again") << u"[ab["_s << 1500 << u"[ab"_s << true;
        QTest::newRow("a code") << u"[0012345678\r"_s << 0 << QString() << true;
        QTest::newRow("no sequence") << u"ab\r"_s << 0 << QString() << false;
    }

    void keysGivenBack()
    {
        QFETCH(QString, keys);
        QFETCH(int, pauseBeforeLast);
        QFETCH(QString, givenBack);
        QFETCH(bool, lastTaken);
        TKlavCtecka reader = Reader();
        QStringList back;
        reader.SetGiveBack([&back](const QList<TKlavCtecka::THeldKey> &held) {
            QString texts;
            for (const TKlavCtecka::THeldKey &key : held)
                texts += key.text;
            back.append(texts);
        });
        Feed(reader, keys.chopped(1));
        m_now += pauseBeforeLast;
        QCOMPARE(Feed(reader, keys.right(1)), QList<bool>{lastTaken});
        QCOMPARE(back.join(u'|'), givenBack);
    }

    // Shift and the other modifiers type nothing: a reader typing capitals still completes.
    void modifiersDoNotEndASequence()
    {
        TKlavCtecka reader = Reader();
        QVERIFY(reader.Key(Qt::Key_BracketLeft, u"["_s));
        for (QChar c : u"0012345678"_s) {
            QVERIFY(!reader.Key(Qt::Key_Shift, QString()));
            const TKey key = KeyOf(c);
            QVERIFY(reader.Key(key.key, key.text));
        }
        QVERIFY(reader.Key(Qt::Key_Enter, u"\r"_s));
        QVERIFY(reader.Complete());
        QCOMPARE(reader.Result(), 41);
        // Any other key without a character ends a sequence.
        QVERIFY(reader.Key(Qt::Key_BracketLeft, u"["_s));
        QVERIFY(!reader.Key(Qt::Key_F2, QString()));
        QVERIFY(!reader.Collecting());
    }

    // On a Czech layout the digit row types letters with diacritics and the bracket key "ú"; the
    // reader's keys still read by their place (X keycodes 10 to 19 and 34).
    void keysByTheirPlace_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("scanCode");
        QTest::addColumn<QString>("typed");
        QTest::newRow("1 as plus") << int(Qt::Key_Plus) << u"+"_s << 10u << u"1"_s;
        QTest::newRow("2 as e caron") << 0x11A << u"ě"_s << 11u << u"2"_s;
        QTest::newRow("0 as e acute") << int(Qt::Key_Eacute) << u"é"_s << 19u << u"0"_s;
        QTest::newRow("bracket as u acute") << int(Qt::Key_Uacute) << u"ú"_s << 34u << u"["_s;
        QTest::newRow("right bracket") << int(Qt::Key_ParenRight) << u")"_s << 35u << u"]"_s;
        QTest::newRow("keypad digit") << int(Qt::Key_7) << u"7"_s << 79u << u"7"_s;
        QTest::newRow("letter by its key") << int(Qt::Key_C) << u"c"_s << 54u << u"C"_s;
        QTest::newRow("letter beyond F") << int(Qt::Key_G) << u"g"_s << 42u << u"g"_s;
        QTest::newRow("Enter of the keypad") << int(Qt::Key_Enter) << u"\r"_s << 104u << u"\r"_s;
        QTest::newRow("no character") << int(Qt::Key_F5) << QString() << 71u << QString();
    }

    void keysByTheirPlace()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(quint32, scanCode);
        QFETCH(QString, typed);
        QCOMPARE(TKlavCtecka::KeyText(key, text, scanCode), typed);
    }

    // A code with a quote is looked up as a value, never as part of the statement.
    void codeWithQuoteIsAValue()
    {
        TKlavCtecka reader = Reader();
        reader.Key(Qt::Key_BracketLeft, u"["_s);
        for (const QString &text :
             {u"0"_s, u"0"_s, u"\""_s, u" "_s, u"O"_s, u"R"_s, u" "_s, u"1"_s, u"="_s, u"1"_s})
            reader.Key(Qt::Key_unknown, text);
        reader.Key(Qt::Key_Return, u"\r"_s);
        QVERIFY(reader.Complete());
        QCOMPARE(reader.Code(), u"\" OR 1=1"_s);
        QCOMPARE(reader.Result(), int(TKlavCtecka::UnknownCode));
    }

private:
    TProgramDatabase m_db{u"klavctecka"_s};
};

QTEST_GUILESS_MAIN(TstKlavCtecka)
#include "tst_klavctecka.moc"

#include "TSimulatedRouter.h"
#include "terminals/TTerminalKD.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TSimulatedRouter::TReply)
Q_DECLARE_METATYPE(std::vector<TTerminalRow>)

// The router driver against the simulated router on a real folder: the exchange with its counts,
// time-out and broken status files, the request texts, and the fixed-width boarder records.
class TstTerminalKD : public QObject
{
    Q_OBJECT

private:
    static QByteArray Read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void Write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static TTerminalRow Row(int boarder, const QString &symbol, const QDate &day,
                            const QString &value)
    {
        TTerminalRow row;
        row.boarderId = boarder;
        row.strid = u"%1"_s.arg(boarder, 4, 10, QChar(u'0'));
        row.chip = u"00A1B2C3"_s;
        row.name = u"Novák Jan"_s;
        row.category = 1;
        row.balance = 12.5;
        row.portion = u"2"_s;
        row.courseSymbol = symbol;
        row.day = day;
        row.dayValue = value;
        return row;
    }

    // Week 1 starts Monday 2 March 2026, week 2 Monday 16 March.
    static QDate W1(int offset) { return QDate(2026, 3, 2).addDays(offset); }
    static QDate W2(int offset) { return QDate(2026, 3, 16).addDays(offset); }

private slots:
    void exchange_data()
    {
        QTest::addColumn<TSimulatedRouter::TReply>("reply");
        QTest::addColumn<int>("expectedIn");
        QTest::addColumn<int>("expectedOut");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("answer");

        const QStringList lines = {u"Q0007..."_s, u"R0007..."_s, u"Q0008..."_s};
        const int any = TTerminalKD::AnyCount;
        QTest::newRow("block answered 1,0")
            << TSimulatedRouter::Counts(1, 0) << 1 << 0 << 1 << QStringList();
        QTest::newRow("send of 3 lines, 3,0")
            << TSimulatedRouter::Counts(3, 0) << 3 << 0 << 1 << QStringList();
        QTest::newRow("send of 3 lines, 2,1")
            << TSimulatedRouter::Counts(2, 1) << 3 << 0 << 7 << QStringList();
        QTest::newRow("check 1,3") << TSimulatedRouter::Counts(1, 3, lines) << 1 << 3 << 1 << lines;
        // Either count alone would let a transfer that lost lines pass.
        QTest::newRow("check 1,0 is no success")
            << TSimulatedRouter::Counts(1, 0) << 1 << 3 << 7 << QStringList();
        QTest::newRow("check 5,3 is no success")
            << TSimulatedRouter::Counts(5, 3, lines) << 1 << 3 << 7 << QStringList();
        QTest::newRow("any OUT") << TSimulatedRouter::Counts(1, 3, lines) << 1 << any << 1 << lines;
        QTest::newRow("any OUT, wrong IN")
            << TSimulatedRouter::Counts(0, 3, lines) << 1 << any << 7 << QStringList();
        QTest::newRow("OUT 0 reads no Output.txt")
            << TSimulatedRouter::Counts(1, 0, lines) << 1 << any << 1 << QStringList();
        QTest::newRow("blanks separate")
            << TSimulatedRouter::Raw(u" 1  0\r\n"_s) << 1 << 0 << 1 << QStringList();
        QTest::newRow("empty status")
            << TSimulatedRouter::Raw(QString()) << 1 << 0 << 6 << QStringList();
        QTest::newRow("one item") << TSimulatedRouter::Raw(u"1"_s) << 1 << 0 << 6 << QStringList();
        QTest::newRow("three items")
            << TSimulatedRouter::Raw(u"1,0,0"_s) << 1 << 0 << 6 << QStringList();
        QTest::newRow("not integers")
            << TSimulatedRouter::Raw(u"1,x"_s) << 1 << 0 << 6 << QStringList();
        QTest::newRow("fraction") << TSimulatedRouter::Raw(u"1.5,0"_s) << 1 << 0 << 6
                                  << QStringList();
        QTest::newRow("binary garbage")
            << TSimulatedRouter::Raw(u"\x01\x02ÿ,\x7f"_s) << 1 << 0 << 6 << QStringList();
    }

    void exchange()
    {
        QFETCH(TSimulatedRouter::TReply, reply);
        QFETCH(int, expectedIn);
        QFETCH(int, expectedOut);
        QFETCH(int, code);
        QFETCH(QStringList, answer);

        QTemporaryDir dir;
        TSimulatedRouter router(dir.path());
        reply.delayMs = 150;
        router.Script(reply);
        TTerminalKD driver(5, 5, dir.path(), 3);
        QStringList log;
        driver.SetOnLog([&log](const QString &text, int source) {
            QCOMPARE(source, 3);
            log.append(text);
        });

        QCOMPARE(driver.SendRequest(u"O00"_s, expectedIn, expectedOut, false), code);
        QCOMPARE(router.Requests(), QStringList{u"O00"_s});
        QCOMPARE(driver.Answer(), answer);
        QVERIFY(!QFile::exists(dir.filePath(u"Request.cfg"_s)));
        QVERIFY(!QFile::exists(dir.filePath(u"Request.tmp"_s)));
        QVERIFY(log.contains(u"O00"_s));
        if (code == 1) {
            QVERIFY(driver.LastError().isEmpty());
        } else if (code == 6) {
            QVERIFY(driver.LastError().contains(u"Neplatný obsah výsledkového souboru"_s));
        } else {
            QVERIFY(driver.LastError().contains(u"Nesprávný počet kontrolních hodnot."_s));
            QVERIFY(driver.LastError().contains(u"Příkaz : O00"_s));
        }
    }

    // Nobody answers: after about a second the request is withdrawn and the code is 4, an error.
    void silentRouterTimesOut()
    {
        QTemporaryDir dir;
        TSimulatedRouter router(dir.path());
        router.Script(TSimulatedRouter::Silence());
        // Status files of an earlier exchange must not pass for this one's answer.
        Write(dir.filePath(u"RexCom.sta"_s), "1,0");
        QFile::setPermissions(dir.filePath(u"RexCom.sta"_s), QFileDevice::ReadOwner);
        TTerminalKD driver(0, 0, dir.path(), 1);

        QElapsedTimer took;
        took.start();
        QCOMPARE(driver.SendRequest(u"O11"_s, 1, 0, false), 4);
        QVERIFY2(took.elapsed() >= 900 && took.elapsed() < 3000,
                 qPrintable(QString::number(took.elapsed())));
        QCOMPARE(router.Requests(), QStringList{u"O11"_s});
        QVERIFY(!QFile::exists(dir.filePath(u"Request.cfg"_s)));
        QVERIFY(!QFile::exists(dir.filePath(u"RexCom.sta"_s)));
        QVERIFY(!driver.StatusFound());
        QCOMPARE(TTerminalKD::ResultText(4), u"GRouter není dostupný"_s);
    }

    // A request the router has not taken yet is neither replaced nor waited on.
    void waitingRequestIsNotReplaced()
    {
        QTemporaryDir dir;
        Write(dir.filePath(u"Request.cfg"_s), "Y");
        TSimulatedRouter router(dir.path());
        TTerminalKD driver(5, 5, dir.path(), 1);

        QElapsedTimer took;
        took.start();
        QCOMPARE(driver.SendRequest(u"C"_s, 1, 0, false), 2);
        QVERIFY(took.elapsed() < 500);
        QCOMPARE(Read(dir.filePath(u"Request.cfg"_s)), QByteArray("Y"));
        QVERIFY(!QFile::exists(dir.filePath(u"Request.tmp"_s)));
        QCOMPARE(TTerminalKD::ResultText(2), u"Nepodařilo se zapsat soubor"_s);
    }

    // A folder that cannot take the request: code 2 at once, nothing waits.
    void requestNotWritten()
    {
        QTemporaryDir dir;
        TTerminalKD driver(5, 5, dir.filePath(u"missing"_s), 1);
        QElapsedTimer took;
        took.start();
        QCOMPARE(driver.SendRequest(u"O00"_s, 1, 0, false), 2);
        QVERIFY(took.elapsed() < 500);
        QCOMPARE(driver.LastError(), u"Nepodařilo se zapsat soubor"_s);
    }

    // The window keeps running while the driver waits; an exchange started from it then fails
    // at once and leaves the waiting one's files alone.
    void secondExchangeWhileWaiting()
    {
        QTemporaryDir dir;
        TSimulatedRouter router(dir.path());
        router.Script(TSimulatedRouter::Counts(1, 0, {}, 600));
        router.Script(TSimulatedRouter::Counts(1, 0));
        TTerminalKD driver(5, 5, dir.path(), 1);

        int second = 0;
        bool busy = false;
        QTimer::singleShot(300, [&] {
            busy = driver.Busy();
            second = driver.SendRequest(u"O11"_s, 1, 0, false);
        });
        QCOMPARE(driver.SendRequest(u"O00"_s, 1, 0, false), 1);
        QVERIFY(busy);
        QCOMPARE(second, -1);
        QCOMPARE(router.Requests(), QStringList{u"O00"_s});
        QVERIFY(!driver.Busy());
        QCOMPARE(driver.SendRequest(QString(), 1, 0, false), -1);
        QCOMPARE(driver.SetBlocking(0), 1);
        QCOMPARE(router.Requests(), (QStringList{u"O00"_s, u"O11"_s}));
    }

    void requestTexts()
    {
        // Sunday 5 March 2006: weekday digit 0.
        QCOMPARE(TTerminalKD::DateTimeRequest(QDateTime(QDate(2006, 3, 5), QTime(14, 7, 9))),
                 u"T06030500140709"_s);
        QCOMPARE(TTerminalKD::DateTimeRequest(QDateTime(QDate(2026, 3, 7), QTime(8, 0, 0))),
                 u"T26030706080000"_s);
        QCOMPARE(TTerminalKD::ReadBoarderRequest(7, u"00A1B2C3"_s), u"P000700A1B2C3"_s);
        QCOMPARE(TTerminalKD::ReadBoarderRequest(12345, u"00A1B2C3"_s), QString());
    }

    void terminalTime_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QDateTime>("moment");
        const QDateTime none(QDate(2005, 1, 1), QTime(0, 0, 0));
        QTest::newRow("answer") << u"S260307xx143005"_s
                                << QDateTime(QDate(2026, 3, 7), QTime(14, 30, 5));
        QTest::newRow("short") << u"S2603071430"_s << none;
        QTest::newRow("empty") << QString() << none;
        QTest::newRow("letters") << u"S26O307001430O5"_s << none;
        QTest::newRow("month 13") << u"S261307001430O5"_s << none;
        QTest::newRow("hour 25") << u"S260307002530005"_s << none;
    }

    void terminalTime()
    {
        QFETCH(QString, line);
        QFETCH(QDateTime, moment);
        QCOMPARE(TTerminalKD::ParseTerminalDateTime(line), moment);

        QTemporaryDir dir;
        TSimulatedRouter router(dir.path());
        router.Script(
            TSimulatedRouter::Counts(1, 1, line.isEmpty() ? QStringList() : QStringList{line}));
        TTerminalKD driver(5, 5, dir.path(), 1);
        QStringList statuses;
        driver.SetOnStatus([&statuses](const QString &text) { statuses.append(text); });
        QCOMPARE(driver.GetTerminalDateTime(), moment);
        QCOMPARE(router.Requests(), QStringList{u"S"_s});
        QCOMPARE(statuses, (QStringList{u"Datum a čas v terminálu"_s, QString()}));
    }

    void setTimeAndRouterDown()
    {
        QTemporaryDir dir;
        TSimulatedRouter router(dir.path());
        router.Script(TSimulatedRouter::Counts(1, 0));
        TTerminalKD driver(0, 0, dir.path(), 1);
        QCOMPARE(driver.SetTerminalDateTime(QDateTime(QDate(2006, 3, 5), QTime(14, 7, 9))), 1);
        QCOMPARE(router.Requests(), QStringList{u"T06030500140709"_s});
        // No router: the time is the fixed stand-in, not garbage.
        QCOMPARE(driver.GetTerminalDateTime(), TTerminalKD::NoTerminalTime());
    }

    void weeksLogged()
    {
        QTemporaryDir dir;
        TSimulatedRouter router(dir.path());
        router.Script(TSimulatedRouter::Counts(1, 0));
        TTerminalKD driver(5, 5, dir.path(), 4);
        driver.SetWeeks(W1(0), W2(0));
        QStringList log;
        driver.SetOnLog([&log](const QString &text, int) { log.append(text); });
        QCOMPARE(driver.SendRequest(u"Y"_s, 1, TTerminalKD::AnyCount, true), 1);
        QCOMPARE(log.mid(0, 3), (QStringList{u"Tydny : 02.03.26 16.03.26"_s, u"Y"_s, u"1,0"_s}));
    }

    void balance_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("text");
        QTest::newRow("-12.5") << -12.5 << u"-00125"_s;
        QTest::newRow("0") << 0.0 << u" 00000"_s;
        QTest::newRow("12.34") << 12.34 << u" 123,4"_s;
        QTest::newRow("rounds to zero, no -0") << -0.004 << u" 00000"_s;
        QTest::newRow("tiny, no exponent") << 1e-9 << u" 00000"_s;
        QTest::newRow("to hellers") << 3.456 << u" 034,6"_s;
        QTest::newRow("long") << 12345.6 << u" 123456"_s;
        QTest::newRow("large, no exponent") << 1e7 << u" 100000000"_s;
    }

    void balance()
    {
        QFETCH(double, balance);
        QFETCH(QString, text);
        QCOMPARE(TTerminalKD::BalanceText(balance), text);
    }

    void stripDiacritics()
    {
        QCOMPARE(TTerminalKD::StripDiacritics(u"ŠŤŽšťžÁČÉĚÍŇŘÚÝáčéěíňöřůúý"_s),
                 u"STZstzACEEINRUYaceeinoruuy"_s);
        QCOMPARE(TTerminalKD::StripDiacritics(u"óďĎÓŮäÄ"_s), u"óďĎÓŮäÄ"_s);
    }

    void records_data()
    {
        QTest::addColumn<std::vector<TTerminalRow>>("rows");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("logged");

        const QString stars(14, u'*');
        const QString head = u"0007"
                             "00A1B2C3"
                             "2"_s;
        const QString tail = u"Novak_Jan     "_s
                             + u"1"
                               " 00125"_s;
        const QString second = u"R"_s + head;
        const QString blanks(21, u' ');

        QTest::newRow("V on Wednesday, nothing else")
            << std::vector{Row(7, u"V"_s, W1(2), u"2"_s)}
            << QStringList{u"Q"_s + head + stars + stars + u"00200000000000"_s + tail} << 0;
        QTest::newRow("both weeks, letter kept")
            << std::vector{Row(7, u"O"_s, W1(0), u"1"_s), Row(7, u"O"_s, W2(1), u"A"_s),
                           Row(7, u"s"_s, W2(6), u"3"_s)}
            << QStringList{u"Q"_s + head + u"10000000A00000"_s + u"00000000000003"_s + stars + tail}
            << 0;
        QTest::newRow("empty day value clears the slot")
            << std::vector{Row(7, u"O"_s, W1(0), u"1"_s), Row(7, u"O"_s, W1(1), QString()),
                           Row(7, u"S"_s, W1(1), u"-"_s), Row(7, u"V"_s, W1(1), u"+"_s)}
            << QStringList{u"Q"_s + head + stars + stars + u"00000000000000"_s + tail} << 0;
        QTest::newRow("second line after the main line")
            << std::vector{Row(7, u"O"_s, W1(0), u"1"_s), Row(7, u"SV"_s, W1(4), u"1"_s),
                           Row(7, u"R"_s, W2(0), u"B"_s)}
            << QStringList{u"Q"_s + head + u"10000000000000"_s + stars + stars + tail,
                           second + u"00001000000000"_s + stars + u"0000000B000000"_s + blanks}
            << 0;
        QTest::newRow("unknown course and day outside the weeks skipped")
            << std::vector{Row(7, u"X"_s, W1(0), u"1"_s), Row(7, u"O"_s, W1(7), u"1"_s)}
            << QStringList{u"Q"_s + head + stars + stars + stars + tail} << 0;

        // A wrong width would shift the fields; the boarder is left out, the others are sent.
        TTerminalRow longStrid = Row(12345, u"O"_s, W1(0), u"1"_s);
        TTerminalRow shortStrid = Row(8, u"O"_s, W1(0), u"1"_s);
        shortStrid.strid = u"8"_s;
        TTerminalRow letters = Row(9, u"O"_s, W1(0), u"1"_s);
        letters.strid = u"00a9"_s;
        TTerminalRow longChip = Row(10, u"O"_s, W1(0), u"1"_s);
        longChip.chip = u"00A1B2C3D"_s;
        TTerminalRow shortChip = Row(11, u"O"_s, W1(0), u"1"_s);
        shortChip.chip = u"A1B2C3"_s;
        QTest::newRow("wrong widths skipped and logged")
            << std::vector{longStrid, shortStrid, letters,
                           longChip,  shortChip,  Row(7, u"O"_s, W1(0), u"1"_s)}
            << QStringList{u"Q"_s + head + u"10000000000000"_s + stars + stars + tail} << 5;

        TTerminalRow named = Row(7, u"O"_s, W1(0), u"1"_s);
        named.name = u"Žluťoučký kůň Příliš"_s;
        named.category = 3;
        named.balance = -0.001;
        named.portion.clear();
        TTerminalRow other = Row(8, u"O"_s, W1(0), u"2"_s);
        other.name = u"Ó Ďáblová"_s;
        other.balance = 12.34;
        QTest::newRow("name, category, balance, portion")
            << std::vector{named, other}
            << QStringList{u"Q000700A1B2C30"_s + u"10000000000000"_s + stars + stars
                               + u"Zlutoucky_kun_"_s
                               + u"3"
                                 " 00000"_s,
                           u"Q000800A1B2C32"_s + u"20000000000000"_s + stars + stars
                               + u"Ó_Ďablova     "_s
                               + u"1"
                                 " 123,4"_s}
            << 0;
    }

    void records()
    {
        QFETCH(std::vector<TTerminalRow>, rows);
        QFETCH(QStringList, lines);
        QFETCH(int, logged);
        QStringList log;
        // The week days given are Wednesdays: the records start at the Mondays.
        const QStringList built = TTerminalKD::BuildRecords(
            rows, W1(2), W2(2), [&log](const QString &text) { log.append(text); });
        QCOMPARE(built, lines);
        for (const QString &line : built)
            QCOMPARE(line.size(), 77);
        QCOMPARE(log.size(), logged);
    }
};

QTEST_GUILESS_MAIN(TstTerminalKD)
#include "tst_terminalkd.moc"

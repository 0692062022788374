#include "TProgramDatabase.h"
#include "TSimulatedRouter.h"
#include "TestPaths.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "terminals/TTerminalKD.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// velimo terminal as a nightly job runs it: its usage errors, and a send and a download through
// the simulated router, which answers the tool's request files while the test waits.
class TstTerminalCommand : public QObject
{
    Q_OBJECT

private:
    struct TResult
    {
        int exit = -1;
        QString out;
        QString err;
    };

    // The tool runs while the event loop turns, so that the router in this process answers.
    TResult Run(const QStringList &arguments)
    {
        QProcess tool;
        QSignalSpy finished(&tool, &QProcess::finished);
        tool.start(TestPath(VELIMO_TOOL),
                   QStringList{u"--dsn"_s, m_db.ConnectionString(), u"terminal"_s} + arguments);
        if (!finished.wait(60000))
            tool.kill();
        return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
                QString::fromUtf8(tool.readAllStandardOutput()),
                QString::fromUtf8(tool.readAllStandardError())};
    }

    static QString Text(const QString &statement) { return TSQLFuncions().FirstText(statement); }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO tzdrojeobj (ZdrojObj_Id, ZdrojObjTxt, DataVT, TOData, TOCom) "
                    "VALUES (4, 'Terminály', 0, 3, 2)"_s,
                    u"INSERT INTO tchody (Chod_Id, ChodTxt, CisloChodu, SymbolTerminalu, "
                    "VybranySymbol) VALUES (1, 'Oběd 1', 1, 'O', 'A')"_s,
                    u"INSERT INTO tcipy (Cip_Id, CipKod, CipStav) VALUES (1, '00A1B2C3', 0)"_s,
                    u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno) "
                    "VALUES (7, 'Novák', 'Jan')"_s,
                    u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, Kategorie_Id, Cip_Id) "
                    "VALUES (7, '2026-01-01', 1, 1)"_s,
                    u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Kusu) VALUES "
                    "(7, '2026-03-03', 1, 1)"_s})
                >= 0);
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no action") << QStringList{} << u"chybí akce"_s;
        QTest::newRow("unknown action") << QStringList{u"sendall"_s} << u"neznámá akce"_s;
        QTest::newRow("one week") << QStringList{u"send"_s, u"2.3.2026"_s} << u"dva týdny"_s;
        QTest::newRow("wrong date")
            << QStringList{u"send"_s, u"31.2.2026"_s, u"9.3.2026"_s} << u"chybné datum 31.2.2026"_s;
        QTest::newRow("weeks out of order")
            << QStringList{u"send"_s, u"9.3.2026"_s, u"2.3.2026"_s} << u"až po prvním"_s;
        QTest::newRow("read without a boarder") << QStringList{u"read"_s} << u"ID strávníka"_s;
        QTest::newRow("router mode without a folder")
            << QStringList{u"--mode"_s, u"1"_s, u"block"_s} << u"GRouter"_s;
        QTest::newRow("mode out of range")
            << QStringList{u"--mode"_s, u"3"_s, u"block"_s} << u"typ komunikace"_s;
    }

    void usage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const TResult result = Run(arguments);
        QCOMPARE(result.exit, 2);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
    }

    void sendAndDownload()
    {
        QTemporaryDir folder;
        TSimulatedRouter router(folder.path());
        for (const auto &reply : {TSimulatedRouter::Counts(1, 0), TSimulatedRouter::Counts(1, 0),
                                  TSimulatedRouter::Counts(1, 0), TSimulatedRouter::Counts(1, 0),
                                  TSimulatedRouter::Counts(1, 1), TSimulatedRouter::Counts(1, 0)})
            router.Script(reply);
        const QStringList options{u"--mode"_s,   u"1"_s,        u"--router"_s,
                                  folder.path(), u"--source"_s, u"4"_s};
        TResult result = Run(options + QStringList{u"send"_s, u"2026-03-04"_s, u"9.3.2026"_s});
        QVERIFY2(result.exit == 0, qPrintable(result.out + result.err));
        QVERIFY2(result.err.contains(u"Data úspěšně přenesena"_s), qPrintable(result.err));
        QCOMPARE(router.Requests().value(3).left(22), u"Q000700A1B2C3001000000"_s);
        QCOMPARE(Text(u"SELECT CONCAT(DataVT, ' ', Datum1) FROM tzdrojeobj"_s), u"1 2026-03-02"_s);

        // Sending again while the terminals hold the data is refused.
        result = Run(options + QStringList{u"send"_s, u"2026-03-04"_s, u"9.3.2026"_s});
        QCOMPARE(result.exit, 1);
        QCOMPARE(router.Requests().size(), 6);

        router.Script(TSimulatedRouter::Counts(1, 0));
        router.Script(TSimulatedRouter::Counts(
            1, 1,
            {u"Q000700A1B2C30A2"_s + QString(12, u'0') + QString(28, u'*') + QString(21, u' ')}));
        result = Run(options + QStringList{u"download"_s});
        QVERIFY2(result.exit == 0, qPrintable(result.out + result.err));
        QVERIFY2(result.err.contains(u"Data úspěšně převedena"_s), qPrintable(result.err));
        // Monday's lunch was taken at the terminal; Tuesday's "2" names no course here, so the
        // order of that day stays as it was.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(CONCAT(Datum, ' ', Kusu, '/', VydanoKusu) ORDER BY "
                      "Datum) FROM tobjednavky"_s),
                 u"2026-03-02 1/1,2026-03-03 1/0"_s);
        QCOMPARE(Text(u"SELECT DataVT FROM tzdrojeobj"_s), u"0"_s);

        // Nobody answers: the router's code 4 is a failure, not success.
        result = Run(options + QStringList{u"block"_s});
        QCOMPARE(result.exit, 1);
        QVERIFY2(result.err.contains(u"Chyba při komunikaci s terminálem !!!"_s),
                 qPrintable(result.err));
    }

    // Two seats on one router folder: while this seat waits for its answer, a second seat (the
    // command, another process) writing one boarder waits for the source and sends nothing
    // meanwhile; this seat's answer is applied whole, then the second seat's write goes.
    void twoSeatsOnOneSource()
    {
        QVERIFY(ExecMulti(QStringList{
                    u"UPDATE tzdrojeobj SET DataVT = 1, Datum1 = '2026-03-02', Datum2 = "
                    "'2026-03-09', TOData = 60, TOCom = 60 WHERE ZdrojObj_Id = 4"_s,
                    u"DELETE FROM tobjednavky"_s,
                    u"DELETE FROM tterminalodeslano"_s,
                    u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Kusu) VALUES "
                    "(7, '2026-03-03', 1, 1)"_s})
                >= 0);
        QTemporaryDir folder;
        TSimulatedRouter router(folder.path());
        TTerminalKD seat(60, 60, folder.path(), 4);
        seat.SetMainSetFile(m_db.MainSetFile());
        const QStringList options{u"--dsn"_s, m_db.ConnectionString(), u"terminal"_s, u"--mode"_s,
                                  u"1"_s,     u"--router"_s,           folder.path(), u"--source"_s,
                                  u"4"_s};
        const QString answer
            = u"Q000700A1B2C30"_s + u"A0000000000000"_s + QString(28, u'*') + QString(21, u' ');
        // This seat's answer comes after the other seat has begun to wait; then the other's write.
        router.Script(TSimulatedRouter::Counts(1, 1, {answer}, 1500));
        router.Script(TSimulatedRouter::Counts(1, 0));
        QProcess other;
        QSignalSpy finished(&other, &QProcess::finished);
        QTimer::singleShot(0, this, [&other, &options] {
            other.start(TestPath(VELIMO_TOOL), options + QStringList{u"write"_s, u"7"_s});
        });
        QCOMPARE(seat.UpdateFromTerminal(), 1);
        QCOMPARE(router.Requests(), QStringList{u"Y"_s});
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(CONCAT(Datum, ' ', Kusu, '/', VydanoKusu) ORDER BY "
                      "Datum) FROM tobjednavky"_s),
                 u"2026-03-02 1/1"_s);
        QVERIFY(finished.count() == 1 || finished.wait(30000));
        QVERIFY2(other.exitCode() == 0, qPrintable(QString::fromUtf8(other.readAllStandardError())));
        QCOMPARE(router.Requests().size(), 2);
        QVERIFY(router.Requests().constLast().startsWith(u"Q0007"_s));
    }

    // The boarders waiting to be written: listed per source, written by "flush".
    void pendingStatusAndFlush()
    {
        QVERIFY(ExecMulti(QStringList{
                    u"UPDATE tzdrojeobj SET DataVT = 1, Datum1 = '2026-03-02', Datum2 = "
                    "'2026-03-09', TOData = 60, TOCom = 60 WHERE ZdrojObj_Id = 4"_s,
                    u"DELETE FROM tobjednavky"_s, u"DELETE FROM tterminalcekajici"_s,
                    u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Kusu) VALUES "
                    "(7, '2026-03-03', 1, 1)"_s,
                    u"INSERT INTO tterminalcekajici (ZdrojObj_Id, Stravnik_Id, Od) VALUES "
                    "(4, 7, NOW())"_s,
                    u"REPLACE INTO tterminalslouceni (ZdrojObj_Id, Kdy, Stravniku, Konflikty) "
                    "VALUES (4, '2026-03-06 14:05:00', 120, 3)"_s})
                >= 0);
        QTemporaryDir folder;
        TSimulatedRouter router(folder.path());
        const QStringList options{u"--dsn"_s, m_db.ConnectionString(), u"terminal"_s, u"--mode"_s,
                                  u"1"_s,     u"--router"_s,           folder.path(), u"--source"_s,
                                  u"4"_s};
        TResult status = Run(options.mid(3) + QStringList{u"status"_s});
        QCOMPARE(status.exit, 0);
        QVERIFY2(status.out.contains(u"Zdroj 4: na zápis do terminálů čeká strávníků: 1."_s),
                 qPrintable(status.out));
        QVERIFY2(status.out.contains(u"Zdroj 4: poslední převod z terminálů 6.3.2026 14:05, "
                                     "strávníků 120, konfliktů 3."_s),
                 qPrintable(status.out));
        router.Script(TSimulatedRouter::Counts(1, 0));
        const TResult flushed = Run(options.mid(3) + QStringList{u"flush"_s});
        QVERIFY2(flushed.exit == 0, qPrintable(flushed.out + flushed.err));
        QCOMPARE(router.Requests().size(), 1);
        QVERIFY(router.Requests().constFirst().startsWith(u"Q0007"_s));
        status = Run(options.mid(3) + QStringList{u"status"_s});
        QVERIFY2(status.out.contains(u"Na zápis do terminálů nečeká žádný strávník."_s),
                 qPrintable(status.out));
    }

    // A nightly job on the command queue whose executor never answers ends on its own: the
    // question whether to wait again is answered "Ne", the command fails within the time-out.
    void silentExecutorEndsTheCommand()
    {
        QVERIFY(ExecSQL(u"UPDATE tzdrojeobj SET DataVT = 0, TODataC = 600 WHERE ZdrojObj_Id = 4"_s)
                >= 0);
        QElapsedTimer clock;
        clock.start();
        const TResult result = Run({u"--mode"_s, u"2"_s, u"--source"_s, u"4"_s, u"--wait"_s, u"2"_s,
                                    u"send"_s, u"16.3.2026"_s, u"23.3.2026"_s});
        QCOMPARE(result.exit, 1);
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(result.err.contains(u"Timeout : 2 s"_s) && result.err.contains(u"Ne"_s)
                     && result.err.contains(u"Chyba při přenosu dat"_s),
                 qPrintable(result.err));
        QCOMPARE(Text(u"SELECT CONCAT(COUNT(*), ' ', MAX(Vysledek)) FROM tpovelyio"_s), u"1 0"_s);

        // Nor is a clock read that nobody answered printed as the terminals' time.
        const TResult time
            = Run({u"--mode"_s, u"2"_s, u"--source"_s, u"4"_s, u"--wait"_s, u"1"_s, u"time"_s});
        QCOMPARE(time.exit, 1);
        QVERIFY2(time.err.contains(u"Čas v terminálu není známý."_s), qPrintable(time.err));
        QVERIFY2(!time.out.contains(u"Čas v terminálu:"_s), qPrintable(time.out));
    }

private:
    TProgramDatabase m_db{u"terminalcommand"_s};
};

QTEST_GUILESS_MAIN(TstTerminalCommand)
#include "tst_terminalcommand.moc"

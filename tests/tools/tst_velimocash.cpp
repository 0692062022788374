/*
 * Runs the velimo tool's cash command as a child process against a test database and compares the
 * printed day figures and the exit statuses. initTestCase seeds the database once with two desks,
 * a cash and a bank payment method, and ten payments. Each test only reads those rows. Run puts
 * the connection string and the cash command before each call's own arguments, then collects the
 * exit code and both output streams.
 */
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"

#include "TProgramDatabase.h"
#include "TestPaths.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

using namespace Qt::StringLiterals;

// velimo cash on the cash desks of a small canteen: the figures of one day, and its statuses.
class TstVelimoCash : public QObject
{
    Q_OBJECT

private:
    // Result of one run. status stays -1 when the run times out or the process does not exit
    // normally.
    struct TRun
    {
        int status = -1;
        QString out;
        QString err;
    };

    // Uses the test database unless dsn is given, and waits up to 60 seconds. A timeout returns a
    // default TRun.
    TRun Run(const QStringList &arguments, const QString &dsn = {})
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child runs with none of these display settings from the test's environment.
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(environment);
        process.start(TestPath(VELIMO_TOOL),
                      QStringList{u"--dsn"_s, dsn.isEmpty() ? m_db.ConnectionString() : dsn,
                                  u"cash"_s}
                          + arguments);
        if (!process.waitForFinished(60000))
            return {};
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

private slots:
    // Desk 1 with rows of its own and of seats without a desk, desk 2, a bank payment that is
    // no cash, and a hand-over on 15.3. with rows before and after it that day.
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        // Cash means method 1, and rows with Pokladna_id 0 count to desk 1. So desk 1 opens 15.3.
        // at 1000 + 200 + 300 - 150 = 1350. That day it takes 50.5 + 80 = 130.50 and pays out
        // -1000, ending at 480.50. Payment 3 uses method 4 and adds nothing.
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO bufpokladny (id, nazev) VALUES (1, 'Hlavní pokladna'), "
                    "(2, 'Bufet')"_s,
                    u"INSERT INTO tzpusobplatby (ZpusobPlatby_Id, ZpusobPlatbyTxt, "
                    "ZpusobPlabtyHotovost) VALUES (1, 'Hotovost', 1), (4, 'Bankovní převod', 4)"_s,
                    u"INSERT INTO tplatby (Platba_Id, Stravnik_Id, DatumPlatby, Pokladna_id, "
                    "ZpusobPlatby_Id, DruhPlatby_Id, Castka) VALUES "
                    "(1, 0, '2024-02-10', 1, 1, 4, 1000), (2, 5, '2024-02-20', 0, 1, 1, 200), "
                    "(3, 5, '2024-02-25', 1, 4, 1, 5000), (4, 5, '2024-03-05', 1, 1, 1, 300), "
                    "(5, 0, '2024-03-08', 1, 1, 4, -150), (6, 0, '2024-03-10', 2, 1, 4, 700), "
                    "(7, 0, '2024-03-15', 0, 1, 4, 50.5), (8, 0, '2024-03-15', 1, 1, 4, -1000), "
                    "(9, 0, '2024-03-15', 1, 1, 4, 80), (10, 0, '2024-03-20', 1, 1, 4, -20)"_s})
                >= 0);
        TDbConnection::SetProgram(nullptr);
    }

    void oneDay()
    {
        const TRun run = Run({u"15.3.2024"_s});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        // Desk 2 keeps its 700 from 10.3. The total adds both ends: 480.50 + 700 = 1180.50.
        QCOMPARE(run.out.split(u'\n', Qt::SkipEmptyParts),
                 (QStringList{u"Stav pokladen dne 15.3.2024"_s,
                              u"Hlavní pokladna (1) : začátek 1350,00, příjem 130,50, výdej "
                              "-1000,00, konec 480,50"_s,
                              u"Bufet (2) : začátek 700,00, příjem 0,00, výdej 0,00, konec 700,00"_s,
                              u"Hotovost celkem : 1180,50"_s}));
        // ISO dates are accepted too. With --desk 1 only that desk is printed, yet the total of
        // 1160.50 still holds desk 2's 700 beside desk 1's 480.50 - 20 = 460.50.
        const TRun one = Run({u"2024-03-20"_s, u"--desk"_s, u"1"_s});
        QVERIFY2(one.status == 0, qPrintable(one.err));
        QVERIFY2(one.out.contains(u"Hlavní pokladna (1) : začátek 480,50, příjem 0,00, výdej "
                                  "-20,00, konec 460,50"_s),
                 qPrintable(one.out));
        QVERIFY(!one.out.contains(u"Bufet"_s));
        QVERIFY(one.out.contains(u"Hotovost celkem : 1160,50"_s));
    }

    void statuses_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("badSource");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Usage errors end with status 2, and an unreachable database ends with 1.
        QTest::newRow("unknown desk") << QStringList{u"--desk"_s, u"7"_s} << false << 2
                                      << u"Pokladna 7 neexistuje."_s;
        QTest::newRow("bad date") << QStringList{u"31.2.2024"_s} << false << 2
                                  << u"chybné datum 31.2.2024"_s;
        QTest::newRow("bad desk") << QStringList{u"--desk"_s, u"x"_s} << false << 2
                                  << u"chybné číslo pokladny x"_s;
        QTest::newRow("two dates") << QStringList{u"1.3.2024"_s, u"2.3.2024"_s} << false << 2
                                   << u"nečekaný argument 2.3.2024"_s;
        // An empty message is contained in any error output, so this row checks only the status.
        QTest::newRow("database gone") << QStringList{} << true << 1 << QString();
    }

    void statuses()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, badSource);
        QFETCH(int, status);
        QFETCH(QString, message);
        // A bad source points the environment's data source at a database name expected to be
        // missing. Otherwise the empty string makes Run use the test database.
        const TRun run = Run(arguments, badSource ? TTestDatabase::DataSourceFromEnvironment()
                                                        + u";DATABASE=velimo_no_such_db"_s
                                                  : QString());
        QCOMPARE(run.status, status);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // No failed run may print a total.
        QVERIFY(!run.out.contains(u"Hotovost celkem"_s));
    }

private:
    TProgramDatabase m_db{u"velimocash"_s};
};

QTEST_GUILESS_MAIN(TstVelimoCash)
#include "tst_velimocash.moc"

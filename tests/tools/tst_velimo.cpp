#include "ToolArguments.h"

#include "TTestDatabase.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The window-free command as technicians and nightly jobs run it: no display at all.
class TstVelimo : public QObject
{
    Q_OBJECT

private:
    struct TRun
    {
        int status = -1;
        QString out;
        QString err;
    };

    static TRun Run(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VELIMO_TOOL), arguments);
        if (!process.waitForFinished(60000))
            return {};
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

private slots:
    void initTestCase() { QVERIFY2(m_db.Open(), qPrintable(m_db.ErrorText())); }

    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("iso") << u"2026-03-01"_s << QDate(2026, 3, 1);
        QTest::newRow("czech") << u"1.3.2026"_s << QDate(2026, 3, 1);
        QTest::newRow("czech, leading zeros") << u"01.03.2026"_s << QDate(2026, 3, 1);
        QTest::newRow("blanks around") << u" 2026-12-31 "_s << QDate(2026, 12, 31);
        QTest::newRow("no such day") << u"2026-02-30"_s << QDate();
        QTest::newRow("no such day, czech") << u"31.4.2026"_s << QDate();
        QTest::newRow("american") << u"03/01/2026"_s << QDate();
        QTest::newRow("two-digit year") << u"1.3.26"_s << QDate();
        QTest::newRow("text") << u"zítra"_s << QDate();
    }

    void dates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        const std::optional<QDate> parsed = ParseToolDate(text);
        QCOMPARE(parsed.has_value(), date.isValid());
        if (parsed)
            QCOMPARE(*parsed, date);
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        QTest::newRow("help") << QStringList{u"--help"_s} << 0 << u"setup"_s;
        QTest::newRow("command help") << QStringList{u"setup"_s, u"--help"_s} << 0
                                      << u"Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] setup"_s;
        QTest::newRow("nothing") << QStringList() << 2 << u"Příkazy:"_s;
        QTest::newRow("unknown command") << QStringList{u"vařit"_s} << 2
                                         << u"neznámý příkaz vařit"_s;
        QTest::newRow("unknown option") << QStringList{u"--barva"_s, u"setup"_s} << 2
                                        << u"neznámá volba --barva"_s;
        QTest::newRow("seat without a folder") << QStringList{u"--seat"_s} << 2
                                               << u"volbě --seat chybí hodnota"_s;
        QTest::newRow("seat and data source") << QStringList{u"--seat=/tmp"_s, u"--dsn=x"_s, u"setup"_s}
                                              << 2 << u"nelze zadat zároveň"_s;
        QTest::newRow("no command") << QStringList{u"--dsn"_s, u"x"_s} << 2 << u"chybí příkaz"_s;
        QTest::newRow("setup with an argument") << QStringList{u"setup"_s, u"navíc"_s} << 2
                                                << u"nečekaný argument navíc"_s;
        QTest::newRow("unknown data source")
            << QStringList{u"--dsn"_s, u"velimo_nikde"_s, u"setup"_s} << 1
            << u"Připojení k databázi se nezdařilo"_s;
    }

    void usage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, said);
        const TRun run = Run(arguments);
        QCOMPARE(run.status, status);
        QVERIFY2((run.out + run.err).contains(said), qPrintable(run.out + run.err));
    }

    void seatWithoutConnection()
    {
        QTemporaryDir seat;
        const TRun run = Run({u"--seat"_s, seat.path(), u"setup"_s});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(u"nemá připojovací řetězec"_s), qPrintable(run.err));
    }

    void setupBuildsTheDatabaseTwice()
    {
        for (int round = 0; round < 2; ++round) {
            const TRun run = Run({u"--dsn"_s, m_db.ConnectionString(), u"setup"_s});
            QVERIFY2(run.status == 0, qPrintable(run.err));
            QVERIFY2(run.out.startsWith(u"Databáze je připravena"_s), qPrintable(run.out));
        }
        const QSqlDatabase db = m_db.Connection();
        QSqlQuery query(db);
        QVERIFY(query.exec(u"SELECT COUNT(*) FROM verze"_s) && query.next());
        QCOMPARE(query.value(0).toInt(), 1);
        QVERIFY(query.exec(u"SELECT COUNT(*) FROM users WHERE jmeno = 'Správce'"_s) && query.next());
        QCOMPARE(query.value(0).toInt(), 1);
    }

private:
    TTestDatabase m_db{u"velimo"_s};
};

QTEST_GUILESS_MAIN(TstVelimo)
#include "tst_velimo.moc"

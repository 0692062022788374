#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "schema/TVersionSteps.h"

#include "TDialogScript.h"
#include "TProgramDatabase.h"
#include "TestPaths.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// "velimo prices" as a nightly job runs it: the real tool on the test database.
class TstPricesCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        const QString mainSet = m_db.MainSetFile();
        TDialogScript script;
        QVERIFY(ExecMulti(QStringList{
            u"INSERT INTO tchody (Chod_Id, ChodTxt, TypChodu) VALUES (1, 'Oběd', 1)"_s,
            u"INSERT INTO tkategorie (Kategorie_Id, PocetDot, DM) VALUES (1, 1, 0)"_s,
            u"INSERT INTO tstravnici (Stravnik_Id, Kategorie_Id, PlatnostOd) VALUES (1, 1, '2026-01-01'), (2, 1, '2026-01-01')"_s,
            u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, DotChod, PocetKusuDo, PlatnostCenyOd) VALUES (1, 1, 1, 1, '2026-01-01')"_s,
            u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Kusu) VALUES (1, '2026-03-02', 1, 2), "
            "(2, '2026-03-02', 1, 3), (1, '2026-04-01', 1, 1)"_s}) >= 0);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QVERIFY(m_empty.Open());
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong date") << QStringList{u"2026-02-30"_s, u"2026-03-31"_s}
                                    << u"velimo prices: chybné datum 2026-02-30 (zadejte 2026-03-01 nebo 1.3.2026)"_s;
        QTest::newRow("text for a date") << QStringList{u"1.3.2026"_s, u"zítra"_s}
                                         << u"chybné datum zítra"_s;
        QTest::newRow("one date") << QStringList{u"2026-03-01"_s} << u"chybí datum od a do"_s;
        QTest::newRow("three dates") << QStringList{u"1.3.2026"_s, u"2.3.2026"_s, u"3.3.2026"_s}
                                     << u"nečekaný argument 3.3.2026"_s;
        QTest::newRow("boarder not a number")
            << QStringList{u"1.3.2026"_s, u"31.3.2026"_s, u"--boarder"_s, u"Novák"_s}
            << u"chybné ID strávníka Novák"_s;
        QTest::newRow("boarder missing") << QStringList{u"1.3.2026"_s, u"31.3.2026"_s, u"--boarder"_s}
                                         << u"volbě --boarder chybí ID strávníka"_s;
    }

    void usage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const auto [exit, out, err] = Run(m_db.ConnectionString(), arguments);
        QCOMPARE(exit, 2);
        QVERIFY2(err.contains(message), qPrintable(err));
        QVERIFY2(err.contains(u"Použití: velimo"_s), qPrintable(err));
        QCOMPARE(Splits(), u"0/0,0/0,0/0"_s);
    }

    void failures()
    {
        // No such data source.
        TResult r = Run(m_db.DataSource() + u"_nikde"_s, {u"1.3.2026"_s, u"31.3.2026"_s});
        QCOMPARE(r.exit, 1);
        QVERIFY2(r.err.contains(u"Připojení k databázi se nezdařilo"_s), qPrintable(r.err));
        // A database without the program's tables: the statement fails, nothing is claimed.
        r = Run(m_empty.ConnectionString(), {u"1.3.2026"_s, u"31.3.2026"_s});
        QCOMPARE(r.exit, 1);
        QVERIFY2(r.err.contains(u"Rozpis dotovaných cen se nezdařil"_s), qPrintable(r.err));
    }

    void run()
    {
        TResult r = Run(m_db.ConnectionString(), {u"2026-03-01"_s, u"2026-03-31"_s, u"--boarder"_s, u"2"_s});
        QCOMPARE(r.exit, 0);
        QVERIFY2(r.out.contains(u"Rozpis dotovaných cen hotov: 1 objednávek, změněno 1, zapsáno 1."_s), qPrintable(r.out));
        QCOMPARE(Splits(), u"0/0,1/2,0/0"_s);
        r = Run(m_db.ConnectionString(), {u"1.3.2026"_s, u"1.4.2026"_s});
        QCOMPARE(r.exit, 0);
        QCOMPARE(Splits(), u"1/1,1/2,1/0"_s);
        QVERIFY2(r.out.contains(u"3 objednávek, změněno 2, zapsáno 2."_s), qPrintable(r.out));
    }

private:
    struct TResult
    {
        int exit;
        QString out;
        QString err;
    };

    static TResult Run(const QString &source, const QStringList &arguments)
    {
        QProcess tool;
        tool.start(TestPath(VELIMO_TOOL), QStringList{u"--dsn"_s, source, u"prices"_s} + arguments);
        if (!tool.waitForFinished(60000))
            return {-1, {}, u"the tool did not finish"_s};
        return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
                QString::fromUtf8(tool.readAllStandardOutput()), QString::fromUtf8(tool.readAllStandardError())};
    }

    static QString Splits()
    {
        return TSQLFuncions().ColumnCommaText(
            u"SELECT CONCAT(KusuC1, '/', KusuC2) FROM tobjednavky ORDER BY Objednavka_Id"_s);
    }

    TProgramDatabase m_db{u"prices"_s};
    TTestDatabase m_empty{u"prices_empty"_s};
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TstPricesCommand)
#include "tst_pricescommand.moc"

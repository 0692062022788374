/*
 * Runs the built tool's payroll actions as a separate process against a test database that it
 * shares through --dsn, and checks exit codes, messages, written files and rows. initTestCase
 * seeds one boarder who orders twelve subsidised lunches in March. The slots run in declaration
 * order and build on each other: import caps the orders to 4/0, 4/0 and 2/2, prices must keep that
 * cap, runAndExport books 420 and clears its payments and deductions at the end, and book books
 * the same 420 again. Running a later slot on its own changes what it finds.
 */
#include "TProgramDatabase.h"
#include "base/CodePage.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "TestPaths.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// "velimo payroll book|export|import" as a technician or a nightly job runs it: the real tool.
class TstPayrollCommand : public QObject
{
    Q_OBJECT

private:
    struct TResult
    {
        // -1 stands for a timeout or a crash; no row expects it, so either one fails the
        // comparison.
        int exit = -1;
        QString out;
        QString err;
    };

    TResult Run(const QStringList &arguments) const
    {
        QProcess tool;
        // Relative output names such as Fonda_.txt, znovu.txt and n.txt land in the temporary
        // directory, where Read and QFile::exists look for them.
        tool.setWorkingDirectory(m_dir.path());
        tool.start(TestPath(VELIMO_TOOL),
                   QStringList{u"--dsn"_s, m_db.ConnectionString(), u"payroll"_s} + arguments);
        // A hung tool is reported after 60 s instead of blocking the whole run.
        if (!tool.waitForFinished(60000))
            return {-1, {}, u"the tool did not finish"_s};
        // The exit code only means something after a normal exit, so a crash is mapped to -1.
        return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
                QString::fromUtf8(tool.readAllStandardOutput()),
                QString::fromUtf8(tool.readAllStandardError())};
    }

    // The first value of the query, as text; the checks below read aggregated rows this way.
    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }

    // Returns an empty path when the file cannot be written in full; the import run then fails on
    // its exit code.
    QString Save(const QString &name, const QByteArray &bytes) const
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return file.fileName();
    }

    QByteArray Read(const QString &name) const
    {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Two date notations for the bounds of March, so every import and book covers the whole month
    // and both forms have to be accepted.
    static const inline QStringList March = {u"--from"_s, u"2026-03-01"_s, u"--to"_s, u"31.3.2026"_s};

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Nothing can be seeded unless the database opens with its tables; the error text explains
        // a failure.
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        // Four subsidised lunches a day at 30 (else 60); boarder 1 (symbol 0815) orders four
        // on three days.
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu, TypChodu) "
                    "VALUES (1, 'Oběd', 'O', 1, 1)"_s,
                    u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt, PocetDot, DM) VALUES "
                    "(1, 'Zaměstnanci', 4, 0)"_s,
                    u"INSERT INTO tskupiny (Skupina_Id, SkupinaTxt) VALUES (1, 'Dílna')"_s,
                    u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, DotChod, "
                    "PocetKusuDo, Cena1VcetneDPH, Cena2VcetneDPH) VALUES (1, 1, '2026-01-01', 1, "
                    "4, 30, 60)"_s,
                    u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno) "
                    "VALUES (1, 'Adam', 'Jan')"_s,
                    u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, Kategorie_Id, Skupina_Id, "
                    "StravnikVarSymbol) VALUES (1, '2026-01-01', 1, 1, '0815')"_s,
                    u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Kusu, KusuC1, KusuC2) "
                    "VALUES (1, '2026-03-02', 1, 4, 4, 0), (1, '2026-03-03', 1, 4, 4, 0), "
                    "(1, '2026-03-04', 1, 4, 4, 0)"_s})
                >= 0);
    }

    // Clears the program that TDbConnection holds once every slot has run.
    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        // Each row pairs a malformed command line with the Czech reason the tool prints on stderr;
        // every one must exit with 2.
        QTest::newRow("no action") << QStringList{} << u"chybí run, book, export, cancel nebo import"_s;
        QTest::newRow("unknown action") << QStringList{u"pay"_s} << u"neznámá akce pay"_s;
        QTest::newRow("book without method")
            << QStringList{u"book"_s, u"--kind"_s, u"1"_s} << u"chybí --method nebo --kind"_s;
        // book accepts sources 0 to 3, while run (row "run source 0") accepts only 1 to 3.
        QTest::newRow("book source 4") << QStringList{u"book"_s, u"--source"_s, u"4"_s,
                                                      u"--method"_s, u"1"_s, u"--kind"_s, u"1"_s}
                                       << u"--source je 0, 1, 2 nebo 3"_s;
        QTest::newRow("from without to")
            << QStringList{u"book"_s, u"--method"_s, u"1"_s, u"--kind"_s, u"1"_s, u"--from"_s,
                           u"2026-03-01"_s}
            << u"--from a --to se zadávají spolu"_s;
        // The bad day is reported as a usage error even though x.csv does not exist.
        QTest::newRow("bad date") << QStringList{u"import"_s, u"x.csv"_s, u"--from"_s, u"32.3.2026"_s,
                                                 u"--to"_s, u"1.4.2026"_s}
                                  << u"chybné datum 32.3.2026"_s;
        QTest::newRow("export without format")
            << QStringList{u"export"_s, u"--method"_s, u"4"_s, u"--kind"_s, u"1"_s}
            << u"chybí --format"_s;
        QTest::newRow("run without month")
            << QStringList{u"run"_s, u"--source"_s, u"2"_s, u"--format"_s, u"vema"_s,
                           u"--method"_s, u"4"_s, u"--kind"_s, u"1"_s}
            << u"chybí měsíc"_s;
        QTest::newRow("run source 0")
            << QStringList{u"run"_s, u"3/2026"_s, u"--source"_s, u"0"_s, u"--format"_s, u"vema"_s,
                           u"--method"_s, u"4"_s, u"--kind"_s, u"1"_s}
            << u"--source je 1, 2 nebo 3"_s;
        QTest::newRow("bad month")
            << QStringList{u"cancel"_s, u"13/2026"_s, u"--method"_s, u"4"_s, u"--kind"_s, u"1"_s}
            << u"chybný měsíc 13/2026"_s;
        QTest::newRow("import without file") << QStringList{u"import"_s} << u"chybí soubor nároků"_s;
    }
    void usage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        const TResult result = Run(arguments);
        QCOMPARE(result.exit, 2);
        // contains leaves room for usage text around the reason.
        QVERIFY2(result.err.contains(reason), qPrintable(result.err));
    }

    // The entitlement import: once, refused a second time without --replace.
    void import()
    {
        // The file's symbol 815 matches the boarder's 0815. Against 12 ordered pieces an
        // entitlement of 10 leaves the first two days at 4/0 and moves 2 pieces of 4 March to full
        // price: 2/2.
        const QString csv = Save(u"naroky.csv"_s, ToProgramCodePage(u"Číslo,Nárok\r\n815,10\r\n"_s));
        TResult result = Run(QStringList{u"import"_s, csv} + March);
        QVERIFY2(result.exit == 0, qPrintable(result.err));
        QVERIFY2(result.out.contains(u"Import nároků je dokončen. Nároků: 1, bez strávníka: 0."_s),
                 qPrintable(result.out));
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(CONCAT(KusuC1, '/', KusuC2) ORDER BY Datum) FROM tobjednavky"_s),
                 u"4/0,4/0,2/2"_s);

        // The same file again without --replace is refused with exit 1.
        result = Run(QStringList{u"import"_s, csv} + March);
        QCOMPARE(result.exit, 1);
        QVERIFY2(result.err.contains(u"Import byl již proveden."_s), qPrintable(result.err));
        // With --replace the count x is refused on its line and the earlier import stays, so
        // timport still has exactly one row.
        const QString bad = Save(u"spatne.csv"_s, "h\r\n815,x\r\n");
        result = Run(QStringList{u"import"_s, bad, u"--replace"_s} + March);
        QCOMPARE(result.exit, 1);
        QVERIFY2(result.err.contains(u"Řádek 2"_s), qPrintable(result.err));
        QCOMPARE(Text(u"SELECT COUNT(*) FROM timport"_s), u"1"_s);
    }

    // A later split of the period, or of one day of it, keeps the cap the import set.
    void pricesKeepEntitlement()
    {
        // A one-day split and a whole-month split for boarder 1; neither may undo the 2/2 that the
        // import set for 4 March.
        for (const QStringList &range : {QStringList{u"2026-03-04"_s, u"2026-03-04"_s},
                                         QStringList{u"2026-03-01"_s, u"2026-03-31"_s, u"--boarder"_s, u"1"_s}}) {
            QProcess tool;
            // This is the prices action, not payroll, so the tool is started here and not through
            // Run.
            tool.start(TestPath(VELIMO_TOOL),
                       QStringList{u"--dsn"_s, m_db.ConnectionString(), u"prices"_s} + range);
            QVERIFY(tool.waitForFinished(60000));
            QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
            QCOMPARE(Text(u"SELECT GROUP_CONCAT(CONCAT(KusuC1, '/', KusuC2) ORDER BY Datum) FROM tobjednavky"_s),
                     u"4/0,4/0,2/2"_s);
        }
    }

    // One run books and writes the payroll file, the payments summing to what it deducts; the
    // stored booking writes the same file again; a second run of the month is refused until
    // the first is cancelled. A refused file books nothing.
    void runAndExport()
    {
        // Method 4 and kind 1 identify the booking; the refusal of a second run and the cancel
        // both go by this pair.
        const QStringList how = {u"--method"_s, u"4"_s, u"--kind"_s, u"1"_s};
        const QStringList run = QStringList{u"run"_s, u"2026-03"_s, u"--source"_s, u"2"_s,
                                            u"--format"_s, u"fonda"_s, u"--category"_s, u"1"_s,
                                            u"--date"_s, u"31.3.2026"_s} + how;
        // With no --out, the format decides the file name, Fonda_.txt.
        TResult result = Run(run);
        QVERIFY2(result.exit == 0, qPrintable(result.err));
        // 4 + 4 + 2 at 30 and 2 at 60.
        QCOMPARE(Read(u"Fonda_.txt"_s), QByteArray("815||5631|420||||||||||||||\r\n"));
        // The single payment equals the amount the file deducts.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(Castka) FROM tplatby"_s), u"420"_s);

        // 3/2026 names the same month as 2026-03; export rebuilds the file from the stored
        // booking, and it must be byte for byte the file of the run.
        result = Run(QStringList{u"export"_s, u"3/2026"_s, u"--format"_s, u"fonda"_s, u"--out"_s,
                                 u"znovu.txt"_s} + how);
        QVERIFY2(result.exit == 0, qPrintable(result.err));
        QCOMPARE(Read(u"znovu.txt"_s), Read(u"Fonda_.txt"_s));

        result = Run(run);
        QCOMPARE(result.exit, 1);
        QVERIFY2(result.err.contains(u"Srážky za období 3/2026 s tímto způsobem a druhem platby "
                                     "jsou již zapsány"_s),
                 qPrintable(result.err));
        // Cancel has a date of its own; afterwards the payments of tplatby sum to 0.
        result = Run(QStringList{u"cancel"_s, u"2026-03"_s, u"--date"_s, u"2.4.2026"_s} + how);
        QVERIFY2(result.exit == 0, qPrintable(result.err));
        QCOMPARE(Text(u"SELECT SUM(Castka) FROM tplatby"_s), u"0"_s);
        // The cancelled booking's file stays unless the new run may replace it.
        result = Run(run);
        QCOMPARE(result.exit, 1);
        QVERIFY2(result.err.contains(u"Soubor Fonda_.txt již existuje a nebyl nahrazen."_s),
                 qPrintable(result.err));
        // --replace lets the new run overwrite the kept file and book the month again.
        result = Run(run + QStringList{u"--replace"_s});
        QVERIFY2(result.exit == 0, qPrintable(result.err));

        // The nugget format allows a company of at most 4 characters, so 12345 is refused and
        // n.txt must never be created.
        result = Run(QStringList{u"run"_s, u"2026-03"_s, u"--source"_s, u"1"_s, u"--format"_s,
                                 u"nugget"_s, u"--company"_s, u"12345"_s, u"--out"_s, u"n.txt"_s,
                                 u"--method"_s, u"5"_s, u"--kind"_s, u"1"_s, u"--again"_s});
        QCOMPARE(result.exit, 1);
        QVERIFY2(result.err.contains(u"Podnik „12345“ se nevejde do 4 znaků."_s), qPrintable(result.err));
        QVERIFY(!QFile::exists(m_dir.filePath(u"n.txt"_s)));
        // Clears payments and deductions so that book() starts from an unbooked March.
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM tplatby"_s, u"DELETE FROM tsrazky"_s,
                                      u"DELETE FROM tsrazkyradky"_s})
                >= 0);
    }

    // Booking without a file: once a month, the orders' value.
    void book()
    {
        // book writes no file, so it needs only method, kind, a date and the period.
        const QStringList arguments = QStringList{u"book"_s, u"--method"_s, u"4"_s, u"--kind"_s,
                                                  u"1"_s, u"--date"_s, u"31.3.2026"_s} + March;
        TResult result = Run(arguments);
        QVERIFY2(result.exit == 0, qPrintable(result.err));
        // The same 420 as the run: (4 + 4 + 2) * 30 + 2 * 60 = 300 + 120.
        QVERIFY2(result.out.contains(u"za období 3/2026: plateb 1, celkem 420,00"_s),
                 qPrintable(result.out));
        result = Run(arguments);
        QCOMPARE(result.exit, 1);
        QVERIFY2(result.err.contains(u"jsou již zapsány"_s), qPrintable(result.err));
        // The refused second booking added no payment.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby"_s), u"1"_s);

        // April has no orders, so there is nothing to book and the tool exits 1.
        result = Run(QStringList{u"book"_s, u"--method"_s, u"4"_s, u"--kind"_s, u"1"_s,
                                 u"--from"_s, u"1.4.2026"_s, u"--to"_s, u"30.4.2026"_s});
        QCOMPARE(result.exit, 1);
        QVERIFY2(result.err.contains(u"Nebyl nalezen žádný záznam."_s), qPrintable(result.err));
    }

private:
    // Holds every file the tool writes; it is removed together with the test object.
    QTemporaryDir m_dir;
    // Its connection string goes to every tool run, so the tool and the checks see the same rows.
    TProgramDatabase m_db{u"payrollcommand"_s};
};

QTEST_GUILESS_MAIN(TstPayrollCommand)
#include "tst_payrollcommand.moc"

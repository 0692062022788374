/*
 * Drives the velimo tool's sql, chips and service commands in a child process against a test
 * database. It checks their output, their exit status and what is left in the tables. Tool runs
 * the tool with the test connection string. Sql first writes the statements to one file in a
 * temporary directory and passes that path. Integer reads one number back through the test's own
 * connection. init recreates tplatby with the same two rows before every test, so nothing an
 * earlier test committed carries over.
 */
#include "TProgramDatabase.h"
#include "TestPaths.h"
#include "schema/TDatabaseBackup.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The service commands of velimo: sql (a file of statements in one transaction, kept only with
// --commit) and chips generate.
class TstVelimoServis : public QObject
{
    Q_OBJECT

private:
    // status -1 means the run timed out, did not exit normally, or, from Sql, the file could not
    // be written.
    struct TRun
    {
        int status = -1;
        QString out;
        QString err;
    };

    // Only DISPLAY is removed from the child's environment. A run longer than 60 seconds returns
    // status -1.
    TRun Tool(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"DISPLAY"_s);
        process.setProcessEnvironment(environment);
        process.start(TestPath(VELIMO_TOOL),
                      QStringList{u"--dsn"_s, m_db.ConnectionString()} + arguments);
        if (!process.waitForFinished(60000))
            return {};
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    TRun Sql(const QString &statements, const QStringList &options = {})
    {
        // Every call rewrites this one file, truncating what the last call left.
        const QString name = m_dir.filePath(u"prikazy.sql"_s);
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(statements.toUtf8());
        file.close();
        return Tool(QStringList{u"sql"_s, name} + options);
    }

    // Returns -1 when the query fails or yields no row. No count can be -1, so a broken check
    // never passes as a count of 0.
    int Integer(const QString &sql)
    {
        QSqlQuery query(m_db.Connection());
        if (!query.exec(sql) || !query.next())
            return -1;
        return query.value(0).toInt();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
    }

    void init()
    {
        QSqlQuery query(m_db.Connection());
        // Dropping and recreating the table keeps rows committed by an earlier test out of this
        // one.
        QVERIFY(query.exec(u"DROP TABLE IF EXISTS tplatby"_s));
        QVERIFY(query.exec(u"CREATE TABLE tplatby (Platba_Id INT PRIMARY KEY, Castka DECIMAL(10,2), "
                           "Poznamka VARCHAR(40)) ENGINE=InnoDB"_s));
        // The semicolon inside the first note must survive intact in the printed rows, and the
        // second row shows how a null is printed.
        QVERIFY2(query.exec(u"INSERT INTO tplatby VALUES (1, 0, 'nula; první'), (2, 150.5, NULL)"_s),
                 qPrintable(query.lastError().text()));
    }

    void withoutCommitNothingIsKept()
    {
        // The select's rows come back tab-separated under a header line.
        const TRun run = Sql(u"UPDATE tplatby SET Castka = 99;\n"
                             "SELECT Platba_Id, Castka, Poznamka FROM tplatby ORDER BY 1;"_s);
        QVERIFY2(run.status == 0, qPrintable(run.err));
        // The statement's own changes are seen inside the run, then taken back.
        QCOMPARE(run.out, u"Platba_Id\tCastka\tPoznamka\n1\t99\tnula; první\n2\t99\tNULL\n"_s);
        QVERIFY2(run.err.contains(u"změněno řádků 2"_s), qPrintable(run.err));
        QVERIFY2(run.err.contains(u"Změny vráceny"_s), qPrintable(run.err));
        // Read through another connection after the run, none of the 99s remain.
        QCOMPARE(Integer(u"SELECT COUNT(*) FROM tplatby WHERE Castka = 99"_s), 0);
    }

    // Committed changes are backed up first: the backup holds the rows as they were.
    void commitKeepsTheChanges()
    {
        const TRun run = Sql(u"DELETE FROM tplatby WHERE Castka = 0; "
                             "UPDATE tplatby SET Poznamka = 'a;b' WHERE Platba_Id = 2"_s,
                             {u"--commit"_s});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QCOMPARE(Integer(u"SELECT COUNT(*) FROM tplatby"_s), 1);
        QCOMPARE(Integer(u"SELECT COUNT(*) FROM tplatby WHERE Poznamka = 'a;b'"_s), 1);
        const QString logged = u"Záloha databáze před krokem „velimo sql --commit“: "_s;
        const qsizetype at = run.err.indexOf(logged);
        QVERIFY2(at >= 0, qPrintable(run.err));
        // The backup path is the rest of the line after the logged prefix.
        const QString backup = run.err.mid(at + logged.size()).section(u'\n', 0, 0);
        const TDatabaseBackup::TCheck check = TDatabaseBackup::Check(backup);
        // Removed before the checks, so a failing check cannot leave the file behind.
        QFile::remove(backup);
        QVERIFY2(check.ok, qPrintable(check.problem));
        // Two rows: the backup holds the table before the delete took payment 1.
        QCOMPARE(check.header.rows.value(u"tplatby"_s), 2);
    }

    void failureKeepsNothing()
    {
        // The second statement names a column tplatby lacks. The error cites it as statement 2 of
        // 2, and the first statement's delete is undone, so both rows remain.
        const TRun run = Sql(u"DELETE FROM tplatby; UPDATE tplatby SET Neni = 1;"_s,
                             {u"--commit"_s, u"--no-backup"_s});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(u"Příkaz 2 z 2"_s) && run.err.contains(u"Neni"_s),
                 qPrintable(run.err));
        QCOMPARE(Integer(u"SELECT COUNT(*) FROM tplatby"_s), 2);
    }

    void selfCommittingStatements_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("rowsAfter");
        // TRUNCATE commits on its own in MySQL and cannot be rolled back. It is refused with
        // --commit alone and with --allow-ddl alone, and runs only with both, leaving no rows.
        QTest::newRow("refused") << QStringList{u"--commit"_s} << 1 << 2;
        QTest::newRow("allowed without commit refused") << QStringList{u"--allow-ddl"_s} << 1 << 2;
        QTest::newRow("allowed with commit")
            << QStringList{u"--allow-ddl"_s, u"--commit"_s, u"--no-backup"_s} << 0 << 0;
    }

    void selfCommittingStatements()
    {
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(int, rowsAfter);
        const TRun run = Sql(u"UPDATE tplatby SET Castka = 1; TRUNCATE TABLE tplatby"_s, options);
        QVERIFY2(run.status == status, qPrintable(run.err));
        QCOMPARE(Integer(u"SELECT COUNT(*) FROM tplatby"_s), rowsAfter);
        if (status != 0) {
            QVERIFY2(run.err.contains(u"nelze jej vrátit"_s), qPrintable(run.err));
            // After a refusal, the update before the TRUNCATE is not kept either.
            QCOMPARE(Integer(u"SELECT COUNT(*) FROM tplatby WHERE Castka = 1"_s), 0);
        }
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        // Wrong usage ends with 2. A named file that cannot be read ends with 1, as a run-time
        // error.
        QTest::newRow("no file") << QStringList{u"sql"_s} << 2;
        QTest::newRow("two files") << QStringList{u"sql"_s, u"a"_s, u"b"_s} << 2;
        QTest::newRow("missing file") << QStringList{u"sql"_s, u"/neni/prikazy.sql"_s} << 1;
        QTest::newRow("chips without generate") << QStringList{u"chips"_s} << 2;
        // Seven letters are too many for a series prefix, while chipsGenerate uses two.
        QTest::newRow("chips series too long")
            << QStringList{u"chips"_s, u"generate"_s, u"ABCDEFG"_s, u"10"_s, u"1"_s} << 2;
        QTest::newRow("chips count not a number")
            << QStringList{u"chips"_s, u"generate"_s, u"1"_s, u"x"_s} << 2;
    }

    void usage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QCOMPARE(Tool(arguments).status, status);
    }

    void emptyFileFails()
    {
        // The file holds only a comment and an empty statement, so there is nothing to run.
        const TRun run = Sql(u" -- nic\n;"_s);
        QCOMPARE(run.status, 1);
        QVERIFY(run.err.contains(u"žádný příkaz"_s));
    }

    void chipsGenerate()
    {
        QVERIFY(QSqlQuery(m_db.Connection()).exec(u"DELETE FROM tcipy"_s));
        // With two arguments, 98 is the first number and 3 the count, giving 00000098, 00000099
        // and 00000100, zero-padded to eight characters. With three, AB is a prefix, 12 the first
        // number and 1 the count, giving AB000012.
        TRun run = Tool({u"chips"_s, u"generate"_s, u"98"_s, u"3"_s});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QVERIFY(run.out.contains(u"Řada karet byla vytvořena."_s));
        run = Tool({u"chips"_s, u"generate"_s, u"AB"_s, u"12"_s, u"1"_s});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QCOMPARE(Integer(u"SELECT COUNT(*) FROM tcipy WHERE CipKod IN "
                         "('00000098', '00000099', '00000100', 'AB000012')"_s), 4);
    }

    // Without --apply the repair is only listed.
    void serviceLoginNames()
    {
        QSqlQuery query(m_db.Connection());
        QVERIFY(query.exec(u"DELETE FROM tstravnicistat"_s));
        QVERIFY(query.exec(u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikLoginName) VALUES "
                           "(1, 'šťastný')"_s));
        // The listing shows each name as it would become, with its accents removed, and stores
        // nothing.
        TRun run = Tool({u"service"_s, u"login-names"_s});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(u"šťastný -> stastny"_s), qPrintable(run.out));
        QCOMPARE(Integer(u"SELECT COUNT(*) FROM tstravnicistat WHERE StravnikLoginName = 'stastny'"_s), 0);
        // With --apply the name is changed. --no-backup only skips the backup, as the logged line
        // says.
        run = Tool({u"service"_s, u"login-names"_s, u"--apply"_s, u"--no-backup"_s});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QVERIFY2(run.err.contains(u"„servisní oprava login-names“ vynechána: zadáno --no-backup"_s),
                 qPrintable(run.err));
        QCOMPARE(Integer(u"SELECT COUNT(*) FROM tstravnicistat WHERE StravnikLoginName = 'stastny'"_s), 1);
        // A day that does not exist and an unknown service both end as usage errors.
        QCOMPARE(Tool({u"service"_s, u"duplicates"_s, u"31.2.2026"_s}).status, 2);
        QCOMPARE(Tool({u"service"_s, u"opravit"_s}).status, 2);
    }

private:
    // Holds the SQL file. The directory goes away with the test object.
    QTemporaryDir m_dir;
    TProgramDatabase m_db{u"velimoservis"_s};
};

QTEST_GUILESS_MAIN(TstVelimoServis)
#include "tst_velimoservis.moc"

/*
 * Tests the administrator commands of the `velimo` tool: backup and restore, config show and
 * check, and creating role accounts on the database server. initTestCase builds a seat of the
 * test's own: a private copy of odbc.ini with two extra data sources, and a Set.ini naming one of
 * them. Setup is run through that seat. Run points every child process at the private odbc.ini
 * through ODBCINI, and Seat adds the seat folder. Databases and users that slots create are
 * recorded in two lists, and cleanupTestCase drops them.
 */
#include "base/CodePage.h"
#include "platform/OdbcInstaller.h"

#include "TTestDatabase.h"
#include "TestPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// What an administrator runs for a canteen kept for years: backup and restore through a seat's
// own connection, the seat's configuration shown and checked, the database accounts of the
// roles. A seat of the test's own: Set.ini naming a data source of a private odbc.ini.
class TstVelimoBackup : public QObject
{
    Q_OBJECT

private:
    // One run's exit status and output streams. The default status of -1 is what a timed-out run
    // returns.
    struct TRun
    {
        int status = -1;
        QString out;
        QString err;
    };

    // The test database the seat's data sources point at. Direct SQL checks go through its
    // connection.
    TTestDatabase m_db{u"velimobackup"_s};
    QTemporaryDir m_seat;
    QTemporaryDir m_scratch;
    // Path of the private odbc.ini copy in m_scratch; every run gets it through ODBCINI.
    QString m_odbcIni;
    // The seat's data source name. It ends in the process id, so parallel runs on one server do
    // not clash.
    QString m_seatSource;
    // Databases created during the run, dropped in cleanupTestCase.
    QStringList m_madeDatabases;
    QStringList m_madeUsers;

    // Like the plain run helper, but with the private odbc.ini and a 120-second limit, since
    // backups and restores take longer.
    TRun Run(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(u"ODBCINI"_s, m_odbcIni);
        process.setProcessEnvironment(environment);
        process.start(TestPath(VELIMO_TOOL), arguments);
        if (!process.waitForFinished(120000))
            return {};
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Runs the tool as the test's seat, so the connection comes from the seat folder's Set.ini.
    TRun Seat(const QStringList &arguments)
    {
        return Run(QStringList{u"--seat"_s, m_seat.path()} + arguments);
    }

    // A data source of the private odbc.ini on the test server, its database and attributes.
    void AddDataSource(const QString &name, const QString &extra = {})
    {
        // Server, port, user and password come from the test environment's connection string, and
        // the database is always the test database. Extra lines follow the section unchanged.
        const QString server = TTestDatabase::DataSourceFromEnvironment();
        QFile file(m_odbcIni);
        QVERIFY(file.open(QIODevice::Append));
        QString text = u"\n[%1]\nDriver=MariaDB Unicode\nSERVER=%2\nPORT=%3\nUSER=%4\nPASSWORD=%5\n"
                       "DATABASE=%6\n"_s.arg(name, OdbcInstaller::Setting(server, u"SERVER"_s),
                                             OdbcInstaller::Setting(server, u"PORT"_s),
                                             OdbcInstaller::Setting(server, u"UID"_s),
                                             OdbcInstaller::Setting(server, u"PWD"_s),
                                             m_db.DatabaseName());
        file.write((text + extra).toUtf8());
    }

    // Runs one statement on the test database. On failure the server's error goes to the test log
    // and false is returned, so a surrounding QVERIFY shows why.
    bool Exec(const QString &statement)
    {
        QSqlQuery query(m_db.Connection());
        if (query.exec(statement))
            return true;
        qWarning() << query.lastError().text();
        return false;
    }

    // Returns the first column of every result row joined by newlines, or an empty string if the
    // statement fails.
    QString Text(const QString &statement)
    {
        QSqlQuery query(m_db.Connection());
        QStringList lines;
        if (query.exec(statement))
            while (query.next())
                lines.append(query.value(0).toString());
        return lines.join(u'\n');
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.Open(), qPrintable(m_db.ErrorText()));
        m_odbcIni = m_scratch.filePath(u"odbc.ini"_s);
        // The private odbc.ini starts as a copy of the one named by the environment, so the driver
        // setup stays the same.
        QVERIFY(QFile::copy(qEnvironmentVariable("ODBCINI"), m_odbcIni));
        // Restricted to the owner, since the file holds the server password.
        QFile::setPermissions(m_odbcIni, QFile::ReadOwner | QFile::WriteOwner);
        m_seatSource = u"vt_misto_%1"_s.arg(QCoreApplication::applicationPid());
        AddDataSource(m_seatSource);
        // A data source whose sessions read what other seats have not committed yet.
        AddDataSource(m_seatSource + u"_ru"_s,
                      u"INITSTMT=SET SESSION TRANSACTION ISOLATION LEVEL READ UNCOMMITTED\n"_s);
        QFile ini(m_seat.filePath(u"Set.ini"_s));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Set.ini is written with CR LF line ends; its connection string names the seat's data
        // source.
        ini.write(u"[Con]\r\nConnString=Provider=MSDASQL.1;Persist Security Info=False;"
                  "Data Source=%1\r\n"_s.arg(m_seatSource).toUtf8());
        ini.close();
        // Builds the database structure through the seat; every later slot needs it.
        const TRun setup = Seat({u"setup"_s});
        QVERIFY2(setup.status == 0, qPrintable(setup.err));
    }

    void cleanupTestCase()
    {
        // Dropped with IF EXISTS, so entries recorded for a database or user that was never
        // created do no harm.
        for (const QString &name : std::as_const(m_madeDatabases))
            Exec(u"DROP DATABASE IF EXISTS `%1`"_s.arg(name));
        for (const QString &user : std::as_const(m_madeUsers))
            Exec(u"DROP USER IF EXISTS '%1'@'%'"_s.arg(user));
    }

    // The seat's connection backs up into the seat's folder and restores into a new database;
    // both say so in the seat's log and on the error output.
    void backupAndRestoreThroughTheSeat()
    {
        // A marker row whose presence after the restore proves the backup carried the data.
        QVERIFY(Exec(u"INSERT INTO tstravnicistat (StravnikPrijmeni) VALUES ('Záložní')"_s));
        const TRun backup = Seat({u"backup"_s});
        QVERIFY2(backup.status == 0, qPrintable(backup.err));
        // The backup prints the path of the file it wrote, and that path must lie in the seat's
        // Zalohy folder.
        const QString file = backup.out.trimmed();
        QVERIFY2(file.startsWith(QDir(m_seat.path()).filePath(u"Zalohy/velimo-"_s) + m_db.DatabaseName()),
                 qPrintable(file));
        QVERIFY(QFile::exists(file));
        QVERIFY2(backup.err.contains(u"Záloha databáze: "_s + file), qPrintable(backup.err));

        const QString target = m_db.DatabaseName() + u"_obnova"_s;
        // Recorded before the restore, so cleanup drops the target even if a check below fails.
        m_madeDatabases.append(target);
        TRun restore = Seat({u"restore"_s, file, u"--to-database"_s, target});
        QVERIFY2(restore.status == 0, qPrintable(restore.err));
        QVERIFY2(restore.out.contains(u"počty souhlasí"_s), qPrintable(restore.out));
        QCOMPARE(Text(u"SELECT StravnikPrijmeni FROM `%1`.tstravnicistat"_s.arg(target)),
                 u"Záložní"_s);

        // Restoring into a database that already exists, without --replace, must be refused with
        // status 1.
        restore = Seat({u"restore"_s, file, u"--to-database"_s, target});
        QCOMPARE(restore.status, 1);
        QVERIFY2(restore.err.contains(u"už existuje"_s), qPrintable(restore.err));

        // Replaced, the former tables stay aside under a dated name the output gives.
        QVERIFY(Exec(u"INSERT INTO `%1`.tstravnicistat (StravnikPrijmeni) VALUES ('Navíc')"_s.arg(target)));
        // --confirm must repeat the target's name. --no-backup skips a backup of the target before
        // it is replaced.
        restore = Seat({u"restore"_s, file, u"--to-database"_s, target, u"--replace"_s,
                        u"--confirm"_s, target, u"--no-backup"_s});
        QVERIFY2(restore.status == 0, qPrintable(restore.err));
        // The output names the database holding the former tables: the target name, "_stara_",
        // then eight digits and six digits joined by an underscore.
        const auto kept = QRegularExpression(u"uschovány v databázi (%1_stara_\\d{8}_\\d{6})"_s.arg(target))
                              .match(restore.out);
        QVERIFY2(kept.hasMatch(), qPrintable(restore.out));
        m_madeDatabases.append(kept.captured(1));
        QCOMPARE(Text(u"SELECT StravnikPrijmeni FROM `%1`.tstravnicistat"_s.arg(target)), u"Záložní"_s);
        // The kept database still has the marker row plus the row added after the first restore,
        // so 2.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM `%1`.tstravnicistat"_s.arg(kept.captured(1))), u"2"_s);

        const QDir log(m_seat.filePath(u"Log"_s));
        QString logged;
        // The seat's Log folder may hold several Prog_*.log files; all are read and decoded from
        // the program's code page before searching.
        for (const QString &name : log.entryList({u"Prog_*.log"_s})) {
            QFile day(log.filePath(name));
            QVERIFY(day.open(QIODevice::ReadOnly));
            logged += FromProgramCodePage(day.readAll());
        }
        QVERIFY2(logged.contains(u"obnovena do databáze "_s + target), qPrintable(logged));
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("said");
        QTest::newRow("restore without a file")
            << QStringList{u"restore"_s, u"--to-database"_s, u"x"_s} << u"chybí SOUBOR"_s;
        QTest::newRow("restore without a database")
            << QStringList{u"restore"_s, u"a.sql.gz"_s} << u"chybí --to-database"_s;
        QTest::newRow("replace unconfirmed")
            << QStringList{u"restore"_s, u"a.sql.gz"_s, u"--to-database"_s, u"x"_s, u"--replace"_s}
            << u"--replace --confirm x"_s;
        QTest::newRow("dropping the former tables without replace")
            << QStringList{u"restore"_s, u"a.sql.gz"_s, u"--to-database"_s, u"x"_s, u"--drop-old"_s}
            << u"--drop-old patří k --replace"_s;
        QTest::newRow("confirmation without replace")
            << QStringList{u"restore"_s, u"a.sql.gz"_s, u"--to-database"_s, u"x"_s,
                           u"--confirm"_s, u"x"_s}
            << u"--confirm patří k --replace"_s;
        QTest::newRow("keep not a count")
            << QStringList{u"backup"_s, u"--keep"_s, u"-1"_s} << u"--keep je počet"_s;
        QTest::newRow("config without what")
            << QStringList{u"config"_s} << u"chybí show nebo check"_s;
        QTest::newRow("account without a role")
            << QStringList{u"setup"_s, u"--user"_s, u"pokladna"_s} << u"--role desk|jobs"_s;
    }

    // Every row is an argument error: status 2 with the message on standard error. None of the
    // rows gets as far as reading or writing a backup.
    void usage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        const TRun run = Seat(arguments);
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
    }

    // What the seat needs from the server, checked; each failing setting named.
    void configCheck_data()
    {
        // before and after are SQL run on the test database around the check. A %1 in after is
        // replaced by the structure version read beforehand.
        QTest::addColumn<QString>("source"); // appended to the seat's data source name
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        // The check prints tab-separated lines of verdict, setting and value.
        QTest::newRow("as it should be") << QString() << QString() << QString() << 0
                                         << u"v pořádku\tizolace transakcí\tREPEATABLE-READ"_s;
        QTest::newRow("the buffer pool beside the orders and payments")
            << QString() << QString() << QString() << 0
            << u"v pořádku\tinnodb_buffer_pool_size\t"_s;
        QTest::newRow("uncommitted reads from the data source")
            << u"_ru"_s << QString() << QString() << 1
            << u"CHYBA\tizolace transakcí\tREAD-UNCOMMITTED"_s;
        // Switching one table to MyISAM must make the storage check fail; after switches it back.
        QTest::newRow("a table without transactions")
            << QString() << u"ALTER TABLE ulog ENGINE=MyISAM"_s
            << u"ALTER TABLE ulog ENGINE=InnoDB"_s << 1
            << u"CHYBA\túložiště tabulek\tulog (MyISAM)"_s;
        QTest::newRow("a structure older than the program")
            << QString() << u"UPDATE verze SET stravne = '0.9.0.0'"_s
            << u"UPDATE verze SET stravne = '%1'"_s << 1
            << u"CHYBA\tverze struktury\t0.9.0.0, starší než program"_s;
    }

    // The status column doubles as the expected number of CHYBA lines: 0 for a clean check, 1 for
    // the one broken setting.
    void configCheck()
    {
        QFETCH(QString, source);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, status);
        QFETCH(QString, said);
        // Reads the current structure version first, so the "older structure" row can write it
        // back afterwards.
        const QString version = Text(u"SELECT stravne FROM verze"_s);
        if (!before.isEmpty())
            QVERIFY(Exec(before));
        // Goes straight to the named data source, not through the seat, so the "_ru" source with
        // its session setting can be chosen.
        const TRun run = Run({u"--dsn"_s, m_seatSource + source, u"config"_s, u"check"_s});
        // Undoes the change before any assertion, so a failing check does not leave the database
        // broken for later rows.
        if (!after.isEmpty())
            QVERIFY(Exec(after.contains(u"%1"_s) ? after.arg(version) : after));
        QVERIFY2(run.status == status, qPrintable(run.out + run.err));
        QVERIFY2(run.out.contains(said), qPrintable(run.out));
        QCOMPARE(run.out.count(u"CHYBA\t"_s), status);
        if (status != 0)
            QVERIFY2(run.err.contains(u"Kontrola nastavení našla chyby: 1."_s), qPrintable(run.err));
    }

    // The seat's own check, through its Set.ini: files others may read are named.
    void configCheckOfTheSeat()
    {
        const QString setIni = m_seat.filePath(u"Set.ini"_s);
        // Makes Set.ini readable by group and others. That must give a warning line while the
        // check still ends with status 0.
        QVERIFY(QFile::setPermissions(setIni, QFile::ReadOwner | QFile::WriteOwner
                                                  | QFile::ReadGroup | QFile::ReadOther));
        TRun run = Seat({u"config"_s, u"check"_s});
        QVERIFY2(run.status == 0, qPrintable(run.out + run.err));
        QVERIFY2(run.out.contains(u"upozornění\tSet.ini\t%1 smí číst i jiní"_s.arg(setIni)),
                 qPrintable(run.out));
        QVERIFY2(run.out.contains(u"v pořádku\tpřipojení\tdatabáze %1"_s.arg(m_db.DatabaseName())),
                 qPrintable(run.out));
        // Back to owner-only, after which the check must not mention Set.ini at all.
        QVERIFY(QFile::setPermissions(setIni, QFile::ReadOwner | QFile::WriteOwner));
        run = Seat({u"config"_s, u"check"_s});
        QVERIFY2(!run.out.contains(u"\tSet.ini\t"_s), qPrintable(run.out));
    }

    // Every setting with its source; no password shown.
    void configShow()
    {
        QFile ini(m_seat.filePath(u"Set.ini"_s));
        QVERIFY(ini.open(QIODevice::Append));
        // Adds a password and a backup count to Set.ini. The password must not appear in the
        // output.
        ini.write("[Export]\r\nHesloFtp=tajne456\r\n[Zalohy]\r\nPocet=7\r\n");
        ini.close();
        const TRun run = Seat({u"config"_s, u"show"_s});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QVERIFY2(!run.out.contains(u"tajne"_s), qPrintable(run.out));
        // Each line is source, setting and value: Set.ini, a default, the private odbc.ini
        // section, or the tnastaveni table. Adding '\n' makes the value match whole, so "7" does
        // not also match "70".
        for (const QString &line :
             {u"Set.ini\t[Export] HesloFtp\t********"_s, u"Set.ini\t[Zalohy] Pocet\t7"_s,
              u"výchozí\t[Protokol] Dny\t90"_s,
              u"odbc.ini [%1]\tPWD\t********"_s.arg(m_seatSource),
              u"odbc.ini [%1]\tDATABASE\t%2"_s.arg(m_seatSource, m_db.DatabaseName()),
              u"tnastaveni\tWebUzaverka\t14:00;1"_s})
            QVERIFY2(run.out.contains(line + u'\n'), qPrintable(line + u"\n---\n"_s + run.out));
        // A value set in Set.ini must not also be listed as its default.
        QVERIFY2(!run.out.contains(u"výchozí\t[Zalohy] Pocet"_s), qPrintable(run.out));
    }

    // The roles' accounts: privileges on the canteen's database only, enough for their work.
    void accounts()
    {
        // Account names carry the process id, and are recorded before creation so cleanup drops
        // them even if a check fails part way.
        const QString stem = u"vt_ucet_%1"_s.arg(QCoreApplication::applicationPid());
        const QString desk = stem + u"_d"_s;
        const QString jobs = stem + u"_j"_s;
        m_madeUsers << desk << jobs;
        // A password the option file must quote and escape.
        const QString deskPassword = u"p\"a#s\\s'w"_s;
        TRun run = Seat({u"setup"_s, u"--user"_s, desk, u"--role"_s, u"desk"_s, u"--password"_s,
                         deskPassword});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        // The chosen password must not be echoed back.
        QVERIFY(!run.out.contains(deskPassword));
        run = Seat({u"setup"_s, u"--user"_s, jobs, u"--role"_s, u"jobs"_s});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        // Without --password, the tool prints a generated 20-character letter-and-digit password;
        // it is captured to log in as that account below.
        const auto generated
            = QRegularExpression(u"Heslo účtu %1: ([A-Za-z0-9]{20})\n"_s.arg(jobs)).match(run.out);
        QVERIFY2(generated.hasMatch(), qPrintable(run.out));

        for (const QString &user : {desk, jobs}) {
            // Exactly one grant is on *.*, and it is USAGE, so neither account holds privileges
            // beyond its database. Only the desk account's grant lists ALTER.
            const QString grants = Text(u"SHOW GRANTS FOR '%1'@'%'"_s.arg(user));
            QCOMPARE(grants.count(u" ON *.* "_s), 1);
            QVERIFY2(grants.contains(u"GRANT USAGE ON *.* TO"_s), qPrintable(grants));
            QCOMPARE(grants.contains(u", ALTER"_s), user == desk);
        }
        // Creating an existing account again must fail with status 1.
        run = Seat({u"setup"_s, u"--user"_s, jobs, u"--role"_s, u"jobs"_s});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(u"už existuje"_s), qPrintable(run.err));
        // The web role is refused here with status 2, and the tool points to setup --web-user
        // instead.
        run = Seat({u"setup"_s, u"--user"_s, stem + u"_w"_s, u"--role"_s, u"web"_s});
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(u"velimo setup --web-user"_s), qPrintable(run.err));

        // The nightly jobs' account backs the database up; the desk's upgrades its structure,
        // backing up first, with a password full of what option files quote.
        const QString source = m_seatSource + u";UID=%1;PWD=%2"_s;
        // The jobs account must be able to take a backup into a folder of the scratch directory.
        run = Run({u"--dsn"_s, source.arg(jobs, generated.captured(1)), u"backup"_s, u"--to"_s,
                   m_scratch.filePath(u"jobs"_s)});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        // Removes a column, so that the structure upgrade below has something to restore.
        QVERIFY(Exec(u"ALTER TABLE tchody DROP COLUMN ChodTxt"_s));
        run = Run({u"--dsn"_s, source.arg(desk, deskPassword), u"setup"_s, u"--structure"_s});
        QVERIFY2(run.status == 0, qPrintable(run.out + run.err));
        QVERIFY2(run.err.contains(u"„aktualizace struktury databáze“: "_s), qPrintable(run.err));
        QCOMPARE(Text(u"SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                      "'%1' AND TABLE_NAME = 'tchody' AND COLUMN_NAME = 'ChodTxt'"_s.arg(
                          m_db.DatabaseName())),
                 u"1"_s);
        // Standard error names the backup taken before the upgrade, after that quoted label. The
        // path runs to the end of that line, and the file is removed.
        const QString backup = run.err.section(u"„aktualizace struktury databáze“: "_s, 1)
                                   .section(u'\n', 0, 0);
        QFile::remove(backup);
    }
};

// Runs the tests without a GUI application object, as the tool itself runs.
QTEST_GUILESS_MAIN(TstVelimoBackup)
#include "tst_velimobackup.moc"

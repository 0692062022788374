/*
 * Tests the command-line tool `velimo` by starting it as a child process with no display, then
 * checking its exit status, its output, the files it writes and the rows it leaves in a test
 * database. The private helper Run starts one process and collects what it printed. Qt Test runs
 * the slots in declaration order, and that order matters here: initTestCase opens the shared
 * database, setupBuildsTheDatabaseTwice builds its structure, and loadTheFixtureCanteen fills it.
 * Every report, closure and counts test after those three reads the fixture rows. The demo test
 * works in a separate database of its own.
 */
#include "TestPaths.h"
#include "ToolArguments.h"

#include "FixtureCanteen.h"
#include "TTestDatabase.h"

#include <QProcess>
#include <QFile>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The window-free command as technicians and nightly jobs run it: no display at all.
class TstVelimo : public QObject
{
    Q_OBJECT

private:
    // What one run of the tool yields. The default status of -1 matches no expected status, so a
    // run that timed out or crashed fails every comparison.
    struct TRun
    {
        // The exit code after a normal exit, or -1 when the process crashed or did not finish in
        // time.
        int status = -1;
        QString out;
        QString err;
    };

    // Starts the tool with the given arguments and waits up to 60 seconds. Standard output and
    // standard error come back as two separate UTF-8 strings.
    static TRun Run(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removes the platform and display variables, so the tool runs as it would on a machine
        // with no display. Any dependence on a window system then shows up as a failure.
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(environment);
        process.start(TestPath(VELIMO_TOOL), arguments);
        // On a timeout the process is abandoned, and the empty TRun with status -1 is returned.
        if (!process.waitForFinished(60000))
            return {};
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

private slots:
    // Opens the test database shared by the slots that follow. If it fails, its error text is the
    // failure message and no slot runs.
    void initTestCase() { QVERIFY2(m_db.Open(), qPrintable(m_db.ErrorText())); }

    // Typed dates that ParseTypedDate must accept or refuse. An invalid QDate in the date column
    // means the text must be refused.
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
        // The slash form is refused even though it names a real date, so month-first input never
        // passes as day-first.
        QTest::newRow("american") << u"03/01/2026"_s << QDate();
        // A two-digit year is placed in this century: "26" gives 2026.
        QTest::newRow("two-digit year, this century") << u"1.3.26"_s << QDate(2026, 3, 1);
        QTest::newRow("blanks after the dots") << u"1. 3. 2026"_s << QDate(2026, 3, 1);
        QTest::newRow("text") << u"zítra"_s << QDate();
    }

    // Checks accept versus refuse first, then the value, because dereferencing parsed is only
    // meaningful when it holds a date.
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        const std::optional<QDate> parsed = ParseTypedDate(text);
        QCOMPARE(parsed.has_value(), date.isValid());
        if (parsed)
            QCOMPARE(*parsed, date);
    }

    // Argument errors exit with 2 and a failed connection exits with 1. Help exits with 0. The
    // said text may come on either output stream, so the check looks at both.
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
        // --seat and --dsn are mutually exclusive, even when both are given in the --name=value
        // form.
        QTest::newRow("seat and data source") << QStringList{u"--seat=/tmp"_s, u"--dsn=x"_s, u"setup"_s}
                                              << 2 << u"nelze zadat zároveň"_s;
        QTest::newRow("no command") << QStringList{u"--dsn"_s, u"x"_s} << 2 << u"chybí příkaz"_s;
        QTest::newRow("setup with an argument") << QStringList{u"setup"_s, u"navíc"_s} << 2
                                                << u"nečekaný argument navíc"_s;
        // Only this row gets past argument parsing: the data source name does not exist, so
        // connecting fails and the status is 1, not 2.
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

    // An empty temporary folder passed as the seat holds nothing to connect with, so the tool must
    // stop with status 1 and say so on standard error.
    void seatWithoutConnection()
    {
        QTemporaryDir seat;
        const TRun run = Run({u"--seat"_s, seat.path(), u"setup"_s});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(u"nemá připojovací řetězec"_s), qPrintable(run.err));
    }

    // Setup must be repeatable. The second run must succeed just like the first, and leave exactly
    // one row in verze and exactly one user named 'Správce', not two.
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

    // The demo canteen loads into a built database under strict mode, and its orders are stored
    // as the split gives them: a boarder's first save there changes nothing he did not touch.
    void demoCanteenIsStoredAsItsSplit()
    {
        // A database of its own, so the demo script's rows never mix with the fixture rows that
        // later slots count.
        TTestDatabase demo(u"demo"_s);
        QVERIFY2(demo.Open(), qPrintable(demo.ErrorText()));
        TRun run = Run({u"--dsn"_s, demo.ConnectionString(), u"setup"_s});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QFile script(TestPath(DEMO_SQL));
        QVERIFY(script.open(QIODevice::ReadOnly));
        QSqlQuery query(demo.Connection());
        QString statement;
        // The script is split into statements by hand. Lines starting with "--" are skipped, and a
        // statement is run once a line ends with ';'.
        for (const QString &line : QString::fromUtf8(script.readAll()).split(u'\n')) {
            if (line.trimmed().startsWith(u"--"_s))
                continue;
            statement += line + u'\n';
            if (line.trimmed().endsWith(u';')) {
                QVERIFY2(query.exec(statement), qPrintable(query.lastError().text() + statement));
                statement.clear();
            }
        }
        // Any text left over means the script's last statement lacked its ';' and was never run.
        QVERIFY(statement.trimmed().isEmpty());
        // Running setup --structure again over the loaded demo data must also succeed.
        run = Run({u"--dsn"_s, demo.ConnectionString(), u"setup"_s, u"--structure"_s});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        // Picks the earliest and latest order dates, so the prices run below covers every demo
        // order. A count of zero would leave nothing to check.
        QVERIFY(query.exec(u"SELECT MIN(Datum), MAX(Datum), COUNT(*) FROM tobjednavky"_s)
                && query.next());
        QVERIFY(query.value(2).toInt() > 0);
        run = Run({u"--dsn"_s, demo.ConnectionString(), u"prices"_s,
                   query.value(0).toDate().toString(Qt::ISODate),
                   query.value(1).toDate().toString(Qt::ISODate)});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        // The tool must report zero changed orders over that whole range.
        QVERIFY2(run.out.contains(u"změněno 0,"_s), qPrintable(run.out));
    }

    // The fixture canteen in the database that setup has built (its operator already exists).
    void loadTheFixtureCanteen()
    {
        // Relies on setup having run in setupBuildsTheDatabaseTwice, which comes earlier. Every
        // later report slot depends on the rows inserted here.
        QSqlQuery query(m_db.Connection());
        for (const QString &statement : FixtureCanteen::BuffetTables() + FixtureCanteen::Rows()) {
            // The operator's row already exists from setup, so inserting it again is skipped.
            if (statement.startsWith(u"INSERT INTO users"_s))
                continue;
            // Setup's default rows give way to the fixture's.
            if (statement.startsWith(u"INSERT INTO "_s)) {
                // The third space-separated word of "INSERT INTO name ..." is the table name;
                // "INSERT INTO tplatby VALUES" gives tplatby.
                const QString table = statement.section(u' ', 2, 2);
                QVERIFY2(query.exec(u"DELETE FROM "_s + table), qPrintable(query.lastError().text()));
            }
            QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
        }
    }

    // Needs no --dsn: listing the reports does not connect. Each report is one tab-separated line
    // giving its id, menu path, title, filter lists and options.
    void reportList()
    {
        const TRun run = Run({u"report"_s, u"--list"_s});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.contains(u"cipy-volne\tČipy › Volné\tSeznam čipů\tseznamy: -\tvolby: -"_s),
                 qPrintable(run.out));
        QVERIFY(run.out.contains(u"uzaverka\tUzávěrka\tUzávěrka strávníků\tseznamy: "
                                 "kategorie,trida,skupina\tvolby: --from --to --zustatek --kalendar"_s));
        // Exactly 32 line breaks, so adding or removing a report means updating this number.
        QCOMPARE(run.out.count(u'\n'), 32);
    }

    // Most rows carry no --dsn, so their refusal has to come from argument checks alone, with
    // status 2. The "id not in its list" row needs the database to look up category ids. The
    // unwritable-file row gets as far as writing and ends with status 1.
    void reportRefuses_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        // A valid March period, appended to rows whose refusal must come from something other than
        // the dates.
        const QStringList march{u"--from"_s, u"1.3.2026"_s, u"--to"_s, u"31.3.2026"_s};
        const QString pdf = u"--pdf=/tmp/velimo-report-nikdy.pdf"_s;
        QTest::newRow("unknown report") << QStringList{u"report"_s, u"nic"_s, pdf} << 2 << u"neznámá sestava nic"_s;
        QTest::newRow("no output") << (QStringList{u"report"_s, u"platby"_s} + march) << 2 << u"chybí výstup"_s;
        QTest::newRow("no period") << QStringList{u"report"_s, u"platby"_s, pdf} << 2 << u"potřebuje --from a --to"_s;
        QTest::newRow("from after to") << QStringList{u"report"_s, u"platby"_s, u"--from=2.3.2026"_s, u"--to=1.3.2026"_s, pdf} << 2 << u"Datum od je pozdější než datum do."_s;
        QTest::newRow("wrong date") << QStringList{u"report"_s, u"platby"_s, u"--from=30.2.2026"_s, u"--to=1.3.2026"_s, pdf} << 2 << u"chybné datum 30.2.2026"_s;
        QTest::newRow("unknown list") << (QStringList{u"report"_s, u"platby"_s, u"--filter=barva=1"_s, pdf} + march) << 2 << u"neznámý seznam"_s;
        QTest::newRow("list the report does not filter by") << (QStringList{u"report"_s, u"platby"_s, u"--filter=chod=1"_s, pdf} + march) << 2 << u"nefiltruje podle seznamu chod"_s;
        // "1;2" is not one whole number, so the filter id is refused.
        QTest::newRow("id not a whole number") << (QStringList{u"report"_s, u"platby"_s, u"--filter=kategorie=1;2"_s, pdf} + march) << 2 << u"není celé číslo"_s;
        QTest::newRow("id not in its list") << (QStringList{u"--dsn"_s, m_db.ConnectionString(), u"report"_s, u"platby"_s, u"--filter=kategorie=9"_s, pdf} + march) << 2 << u"ID 9 není v seznamu kategorie"_s;
        QTest::newRow("limit of another report") << (QStringList{u"report"_s, u"platby"_s, u"--zustatek=> 100"_s, pdf} + march) << 2 << u"patří jen k uzávěrce"_s;
        QTest::newRow("wrong limit") << (QStringList{u"report"_s, u"uzaverka"_s, u"--zustatek=>> 100"_s, pdf} + march) << 2 << u"chybný zůstatek"_s;
        // The working-days option must lie between 1 and 31; 0 is below that range.
        QTest::newRow("working days") << (QStringList{u"report"_s, u"rast"_s, u"--pracovni-dny=0"_s, pdf} + march) << 2 << u"od 1 do 31"_s;
        QTest::newRow("a file that cannot be written") << (QStringList{u"--dsn"_s, m_db.ConnectionString(), u"report"_s, u"cipy-vse"_s, u"--pdf=/nikde/neni/cipy.pdf"_s}) << 1 << u"cipy.pdf"_s;
    }
    void reportRefuses()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, said);
        const TRun run = Run(arguments);
        QCOMPARE(run.status, status);
        QVERIFY2((run.out + run.err).contains(said), qPrintable(run.out + run.err));
        // No refused run may create the output file, so each refusal has to come before anything
        // is written.
        QVERIFY(!QFile::exists(u"/tmp/velimo-report-nikdy.pdf"_s));
    }

    // One run writes three outputs at once. Each file is checked by its leading bytes: "%PDF-" for
    // the PDF, and the zip signature "PK" for the xlsx.
    void reportWritesEveryFile()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"platby.pdf"_s);
        const QString xlsx = dir.filePath(u"platby.xlsx"_s);
        const QString csv = dir.filePath(u"platby.csv"_s);
        const TRun run = Run({u"--dsn"_s, m_db.ConnectionString(), u"report"_s, u"platby"_s,
                              u"--from"_s, u"2026-03-01"_s, u"--to"_s, u"2026-03-31"_s,
                              u"--filter"_s, u"druh-platby=1"_s, u"--pdf"_s, pdf, u"--xlsx"_s, xlsx,
                              u"--csv"_s, csv});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QFile pdfFile(pdf);
        QVERIFY(pdfFile.open(QIODevice::ReadOnly));
        QVERIFY(pdfFile.read(5) == "%PDF-");
        QFile xlsxFile(xlsx);
        QVERIFY(xlsxFile.open(QIODevice::ReadOnly));
        QVERIFY(xlsxFile.read(2) == "PK");
        QFile csvFile(csv);
        QVERIFY(csvFile.open(QIODevice::ReadOnly));
        const QByteArray bytes = csvFile.readAll();
        // The table of the built report: UTF-8 with its mark, semicolons, decimal commas, CR LF.
        QVERIFY2(bytes.startsWith("\xEF\xBB\xBF"), bytes.constData());
        // Skips the three-byte mark checked above, so the text begins with the heading row.
        const QString text = QString::fromUtf8(bytes.mid(3));
        QVERIFY2(text.startsWith(u"Řádek;Datum;Číslo;Jméno;"_s), qPrintable(text));
        QVERIFY2(text.contains(
                     u"položka;2.3.2026;P1;Novák Jan;A;Zaměstnanci;Stravné;Hotově;100,00;záloha;"
                     "Správce\r\n"_s),
                 qPrintable(text));
        // The sums are a part of their own, under a heading row of its own.
        QVERIFY2(text.endsWith(u"Řádek;;\r\npoložka;Příjmy :;100,00\r\npoložka;Výdaje :;-30,00\r\n"
                               "položka;Rozdíl :;70,00\r\n"_s),
                 qPrintable(text));
    }

    // A report may read from another node of a cluster. Here the other source is a copy of the
    // database whose payment differs, on the same server: the report shows the copy's amount,
    // a source without a database reads the one connected to, and a source that does not
    // answer fails the command.
    void reportReadsFromAnotherSource()
    {
        // The copy lives on the same server, under the test database's name plus a suffix.
        const QString copy = m_db.DatabaseName() + u"_cteni"_s;
        QSqlQuery query(m_db.Connection());
        // Drops any copy left behind by an earlier run, which would otherwise make CREATE DATABASE
        // fail.
        QVERIFY(query.exec(u"DROP DATABASE IF EXISTS `%1`"_s.arg(copy)));
        QVERIFY(query.exec(u"CREATE DATABASE `%1` COLLATE utf8mb4_czech_ci"_s.arg(copy)));
        // The guard drops the copy when the slot returns, including when a QVERIFY returns early.
        const auto dropCopy = qScopeGuard([&] {
            QSqlQuery(m_db.Connection()).exec(u"DROP DATABASE IF EXISTS `%1`"_s.arg(copy));
        });
        QVERIFY(query.exec(u"SHOW TABLES"_s));
        QStringList tables;
        while (query.next())
            tables << query.value(0).toString();
        // Each table is copied with the same definition and then its rows, inside the copy
        // database.
        for (const QString &table : std::as_const(tables)) {
            QSqlQuery copying(m_db.Connection());
            QVERIFY2(copying.exec(u"CREATE TABLE `%1`.`%2` LIKE `%2`"_s.arg(copy, table))
                         && copying.exec(
                             u"INSERT INTO `%1`.`%2` SELECT * FROM `%2`"_s.arg(copy, table)),
                     qPrintable(copying.lastError().text()));
        }
        // Exactly one payment of 100 exists in the fixture; changing it to 250 in the copy makes
        // the two sources tell apart.
        QVERIFY(query.exec(u"UPDATE `%1`.tplatby SET Castka = 250 WHERE Castka = 100"_s.arg(copy)));
        QCOMPARE(query.numRowsAffected(), 1);

        QTemporaryDir dir;
        // The test server's connection string without a database, taken from the environment.
        const QString server = qEnvironmentVariable("VELIMO_TEST_DSN");
        // Runs the payments report reading from source, and returns the income line of its CSV up
        // to the CR. On failure it returns the status and standard error instead.
        const auto income = [&](const QString &source) {
            const QString csv = dir.filePath(u"platby.csv"_s);
            // Removes the previous round's CSV, so a failed run cannot be judged by a leftover
            // file.
            QFile::remove(csv);
            const TRun run = Run({u"--dsn"_s, m_db.ConnectionString(), u"report"_s, u"platby"_s,
                                  u"--from=1.3.2026"_s, u"--to=31.3.2026"_s,
                                  u"--filter=druh-platby=1"_s, u"--read-dsn"_s, source,
                                  u"--csv"_s, csv});
            QFile file(csv);
            if (run.status != 0 || !file.open(QIODevice::ReadOnly))
                return u"status %1: %2"_s.arg(run.status).arg(run.err);
            const QString text = QString::fromUtf8(file.readAll());
            const qsizetype at = text.indexOf(u"Příjmy :;"_s);
            return text.mid(at, text.indexOf(u'\r', at) - at);
        };
        // With DATABASE naming the copy, the report shows the changed amount of 250.
        QCOMPARE(income(server + u";DATABASE="_s + copy), u"Příjmy :;250,00"_s);
        // Without DATABASE, the read source falls back to the database of the main connection,
        // which still holds 100.
        QCOMPARE(income(server), u"Příjmy :;100,00"_s);
        const QString failed = income(u"velimo_nikde"_s);
        QVERIFY2(failed.startsWith(u"status 1: "_s)
                     && failed.contains(u"Připojení ke zdroji dat pro čtení sestavy velimo_nikde"_s),
                 qPrintable(failed));
    }

    // The closure as a spreadsheet reads it: every numeric column of the detail rows adds up to
    // the total row (values of a boarder once, not on each of his courses), and the payments
    // total is what the account payments of the month make.
    void closureCsvAddsUp()
    {
        // Reads the March closure as CSV and adds up its detail rows column by column.
        QTemporaryDir dir;
        const QString csv = dir.filePath(u"uzaverka.csv"_s);
        const TRun run = Run({u"--dsn"_s, m_db.ConnectionString(), u"report"_s, u"uzaverka"_s,
                              u"--from"_s, u"2026-03-01"_s, u"--to"_s, u"2026-03-31"_s,
                              u"--csv"_s, csv});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // mid(3) drops the byte-order mark, and splitting on CR LF with empty parts skipped leaves
        // one entry per row.
        const QStringList lines
            = QString::fromUtf8(file.readAll().mid(3)).split(u"\r\n"_s, Qt::SkipEmptyParts);
        QVERIFY(lines.size() > 2);
        const QStringList heading = lines.first().split(u';');
        QCOMPARE(heading.first(), u"Řádek"_s);
        const qsizetype paid = heading.indexOf(u"Platba"_s);
        QVERIFY2(paid > 0, qPrintable(lines.first()));
        // Turns a decimal-comma value into whole hundredths, so sums compare exactly: "12,50"
        // becomes 12.50, then 1250. Empty fields give 0.
        auto amount = [](const QString &text) {
            return qRound64(QString(text).replace(u',', u'.').toDouble() * 100);
        };
        // One running sum per heading column. Column 0 holds the row kind and is never added.
        QVector<qint64> sums(heading.size(), 0);
        QStringList total;
        for (const QString &line : lines.mid(1)) {
            const QStringList fields = line.split(u';');
            // The total row is kept aside rather than summed; every other row must be a detail
            // row.
            if (fields.first() == u"součet"_s) {
                total = fields;
                continue;
            }
            QCOMPARE(fields.first(), u"položka"_s);
            // Stops at the shorter of the row and the heading, so a row with extra fields cannot
            // index past sums.
            for (qsizetype c = 1; c < fields.size() && c < sums.size(); ++c)
                sums[c] += amount(fields.at(c));
        }
        QVERIFY2(!total.isEmpty(), qPrintable(lines.join(u'\n')));
        // Only these three columns are compared with the total row; other numeric columns are not
        // checked here.
        for (const QString &column : {u"Převod"_s, u"Platba"_s, u"Zůstatek"_s}) {
            const qsizetype c = heading.indexOf(column);
            QVERIFY2(c > 0, qPrintable(column));
            QCOMPARE(sums.at(c), amount(total.value(c)));
        }
        QSqlQuery query(m_db.Connection());
        // Sums March payments whose payment kind counts towards the account (DruhPlatbyKonto = 1)
        // straight from the tables, to compare with the Platba column.
        QVERIFY(query.exec(u"SELECT SUM(p.Castka) FROM tplatby p JOIN tdruhplatby d ON "
                           "d.DruhPlatby_Id = p.DruhPlatby_Id AND d.DruhPlatbyKonto = 1 WHERE "
                           "p.DatumPlatby BETWEEN '2026-03-01' AND '2026-03-31'"_s)
                && query.next());
        // Compared in hundredths, like the CSV sums.
        QCOMPARE(sums.at(paid), qRound64(query.value(0).toDouble() * 100));
    }

    // Two runs into two files must give the same bytes, compared against a fixed literal. This
    // export uses commas and decimal points, unlike the semicolon CSV of the other reports.
    void reportKvsExportTwice()
    {
        QTemporaryDir dir;
        for (const QString &name : {u"a.csv"_s, u"b.csv"_s}) {
            const TRun run = Run({u"--dsn"_s, m_db.ConnectionString(), u"report"_s, u"kvs"_s,
                                  u"--from=1.3.2026"_s, u"--to=31.3.2026"_s, u"--csv"_s,
                                  dir.filePath(name)});
            QVERIFY2(run.status == 0, qPrintable(run.err));
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Splitting the literal where a hex escape is followed by letters such as "da" or "ch"
            // stops the compiler from taking those letters as more hex digits of the escape.
            QCOMPARE(file.readAll(),
                     QByteArray("Jm\xE9no,\"Rodn\xE9 \xE8\xEDslo\",T\xF8\xED" "da,\"Po\xE8" "et dotovan\xFD"
                                "ch j\xED" "del\",Cena,P\xF8\xEDsp\xECvek\r\n"
                                "\"Nov\xE1k Jan\",800101/1234,A,3,75.00,50.00\r\n"
                                "\"\xD8\xEDha Ond\xF8" "ej\",810202/2345,Sborovna,2,70.00,30.00\r\n"));
        }
    }

    // Checks page orientation with the external pdfinfo tool. A4 is 595 x 842 points upright, so
    // 842 x 595 means the page lies in landscape.
    void reportLandscape()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"platby.pdf"_s);
        const TRun run = Run({u"--dsn"_s, m_db.ConnectionString(), u"report"_s, u"platby"_s,
                              u"--from=1.3.2026"_s, u"--to=31.3.2026"_s, u"--landscape"_s,
                              u"--pdf"_s, pdf});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QProcess info;
        info.start(u"pdfinfo"_s, {pdf});
        QVERIFY(info.waitForFinished());
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(text.contains(u"Page size:       842 x 595 pts (A4)"_s), qPrintable(text));
    }

    // The bank statement of March and its pairing as PDF files: the April statement stays out.
    void bankStatementReports_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("statement") << u"vypis"_s
                                   << QStringList{u"Bankovní výpis"_s, u"Novák Jan"_s,
                                                  u"390,50"_s, u"-80,25"_s, u"310,25"_s};
        QTest::newRow("pairing") << u"parovani"_s
                                 << QStringList{u"Párování výpisu"_s, u"Nespárované platby"_s,
                                                u"-40,25"_s, u"310,25"_s};
    }
    // Turns the PDF back into text with pdftotext; "-" sends the text to standard output. The
    // expected texts must appear, and 500,00 must not.
    void bankStatementReports()
    {
        QFETCH(QString, report);
        QFETCH(QStringList, texts);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(report + u".pdf"_s);
        const TRun run = Run({u"--dsn"_s, m_db.ConnectionString(), u"report"_s, report,
                              u"--from=1.3.2026"_s, u"--to=31.3.2026"_s, u"--pdf"_s, pdf});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QProcess text;
        text.start(u"pdftotext"_s, {pdf, u"-"_s});
        QVERIFY(text.waitForFinished());
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        for (const QString &expected : std::as_const(texts))
            QVERIFY2(printed.contains(expected), qPrintable(expected + u"\n"_s + printed));
        QVERIFY2(!printed.contains(u"500,00"_s), qPrintable(printed));
    }

    // The menu of March on paper: the meals with their allergens by day, the legend at the
    // foot; April's meal stays out; the Saturday's snack gives way to "Nevaří se", as the
    // canteen serves nothing at weekends.
    void menuReport()
    {
        // The dates in the expected texts show that the printed week is the one from Monday 9
        // March to Sunday 15 March.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"jidelnicek.pdf"_s);
        const TRun run = Run({u"--dsn"_s, m_db.ConnectionString(), u"report"_s, u"jidelnicek"_s,
                              u"--from=1.3.2026"_s, u"--to=31.3.2026"_s, u"--pdf"_s, pdf});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QProcess text;
        text.start(u"pdftotext"_s, {pdf, u"-"_s});
        QVERIFY(text.waitForFinished());
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        for (const QString &expected :
             {u"Týden od 9.3.2026 do 15.3.2026"_s, u"Pondělí 9.3.2026"_s,
              u"Svíčková na smetaně, houskový knedlík"_s, u"1, 3, 7, 9"_s,
              u"Hovězí vývar s nudlemi"_s, u"Nevaří se (Sobota)"_s, u"Alergeny :"_s,
              u"Obiloviny obsahující lepek"_s, u"Jádra podzemnice olejné (arašídy)"_s,
              u"Měkkýši"_s})
            QVERIFY2(printed.contains(expected), qPrintable(expected + u"\n"_s + printed));
        // These two texts must be absent from the March menu.
        QVERIFY2(!printed.contains(u"Velikonoční"_s), qPrintable(printed));
        QVERIFY2(!printed.contains(u"Chléb s pomazánkou"_s), qPrintable(printed));
    }

    // Hides the buffet table under another name for one run, to check that the report refuses with
    // status 1 and writes no file.
    void reportWithoutBuffetTables()
    {
        QSqlQuery query(m_db.Connection());
        QVERIFY(query.exec(u"RENAME TABLE bufobj TO bufobj_stranou"_s));
        QTemporaryDir dir;
        const TRun run = Run({u"--dsn"_s, m_db.ConnectionString(), u"report"_s, u"bufet-trzby"_s,
                              u"--from=1.3.2026"_s, u"--to=31.3.2026"_s, u"--pdf"_s,
                              dir.filePath(u"b.pdf"_s)});
        // Puts the table back before any check, so a failing comparison cannot leave later slots
        // without it.
        QVERIFY(query.exec(u"RENAME TABLE bufobj_stranou TO bufobj"_s));
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(u"V databázi nejsou tabulky bufetu; sestavu nelze vytvořit."_s),
                 qPrintable(run.err));
        QVERIFY(!QFile::exists(dir.filePath(u"b.pdf"_s)));
    }

    // Exports meal counts for March. A second run without --replace must refuse and leave the
    // table as it was; with --replace it must rebuild the same figures.
    void counts()
    {
        const QStringList args{u"--dsn"_s, m_db.ConnectionString(), u"counts"_s, u"1.3.2026"_s,
                               u"31.3.2026"_s};
        TRun run = Run(args);
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QCOMPARE(run.out.trimmed(),
                 u"Počty objednávek na období od 1.3.2026 do 31.3.2026 byly exportovány do skladu."_s);
        QSqlQuery query(m_db.Connection());
        // Reads the row count and the two quantity sums of pocty_jidel as one list.
        const auto figures = [&] {
            query.exec(u"SELECT COUNT(*), SUM(Kusu), SUM(VydanoKusu) FROM pocty_jidel"_s);
            query.next();
            return QList<int>{query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt()};
        };
        // The fixture's March orders make 5 rows with 7 pieces ordered and 4 handed out.
        QCOMPARE(figures(), (QList<int>{5, 7, 4}));
        run = Run(args);
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(u"byly již vytvořeny"_s), qPrintable(run.err));
        QCOMPARE(figures(), (QList<int>{5, 7, 4}));
        run = Run(args + QStringList{u"--replace"_s});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QCOMPARE(figures(), (QList<int>{5, 7, 4}));
        // April: Malá's order after her period ends counts under category 0.
        run = Run({u"--dsn"_s, m_db.ConnectionString(), u"counts"_s, u"2026-04-01"_s, u"2026-04-30"_s});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QVERIFY(query.exec(u"SELECT Kategorie_Id, Kusu FROM pocty_jidel WHERE Datum = '2026-04-02'"_s) && query.next());
        QCOMPARE(query.value(0).toInt(), 0);
        QCOMPARE(query.value(1).toInt(), 1);
    }

private:
    // Opened in initTestCase and shared by every slot in declaration order.
    TTestDatabase m_db{u"velimo"_s};
};

// Runs the tests with a non-GUI application object, matching the tool's own lack of a display.
QTEST_GUILESS_MAIN(TstVelimo)
#include "tst_velimo.moc"

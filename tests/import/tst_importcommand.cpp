/*
 * Runs the built command-line tool as a child process, with --seat pointing at a temporary seat
 * folder, so each import goes through its real option parsing, file reading and database writes.
 * initTestCase opens the program database, writes a user-scope ODBC data source that the seat's
 * Set.ini names, and copies MainSet.dat into the seat. Before each test, init rewrites Set.ini and
 * resets the boarder, chip, payment, category and payment-method tables. Tests compare the exit
 * code (2 for a rejected command line, 1 for a refused or failed import, 0 for success), the
 * printed text and the database contents read back with SQL.
 */
#include "TProgramDatabase.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "platform/OdbcInstaller.h"
#include "TTvkFolder.h"
#include "import/TDbfTable.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// "velimo import boarders", "dbf" and "vis" as a technician runs them: the real tool on a
// seat of its own.
class TstImportCommand : public QObject
{
    Q_OBJECT

private:
    // The database the tool writes into, created with its tables in initTestCase and reached by
    // the tool through the velimo_import data source.
    TProgramDatabase m_db{u"importcommand"_s};
    // A second database, opened only by visTemplates as the vis import's source.
    TTestDatabase m_vis{u"importcommandvis"_s};
    // Passed as --seat on every run; holds Set.ini, MainSet.dat and the input files the tests
    // write.
    QTemporaryDir m_seat;
    // Holds a copy of the odbc.ini that ODBCINI named, so the data sources written here go into
    // the copy.
    QTemporaryDir m_odbc;

    struct TResult
    {
        // Stays -1 when the tool did not finish in time or did not exit normally.
        int exit = -1;
        QString out;
        QString err;
    };

    // Each run starts with --seat and the import command, followed by the test's arguments. It
    // waits at most 60 seconds, and both outputs are read as UTF-8 after the process has ended.
    TResult Run(const QStringList &arguments) const
    {
        QProcess tool;
        tool.start(TestPath(VELIMO_TOOL),
                   QStringList{u"--seat"_s, m_seat.path(), u"import"_s} + arguments);
        if (!tool.waitForFinished(60000))
            return {-1, {}, u"the tool did not finish"_s};
        return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
                QString::fromUtf8(tool.readAllStandardOutput()),
                QString::fromUtf8(tool.readAllStandardError())};
    }

    // Writes the bytes to a file in the seat and returns its path, or an empty string when the
    // file cannot be opened or is written short.
    QString File(const QString &name, const QByteArray &bytes) const
    {
        const QString path = m_seat.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }

    // Set.ini is rewritten whole, so each call drops any [Admin] settings a previous test added.
    // The connection string names the data source written in initTestCase.
    void WriteSetIni(const QByteArray &admin) const
    {
        QFile ini(m_seat.filePath(u"Set.ini"_s));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Con]\r\nConnString=Provider=MSDASQL.1;Persist Security Info=False;"
                  "Data Source=velimo_import\r\n" + admin);
    }

    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }
    // One entry per boarder, ordered by id, as surname:category id:payment method:valid from, or
    // "-" when there are none. A method with no row in tzpusobplatby shows its id instead, e.g. 0
    // in saved.
    static QString Boarders()
    {
        // The method by its text: a method the import adds gets whatever id the server gives.
        return Text(u"SELECT IFNULL(GROUP_CONCAT(tss.StravnikPrijmeni, ':', ts.Kategorie_Id, ':', "
                    "IFNULL(zp.ZpusobPlatbyTxt, ts.ZpusobPlatbyMenu_Id), ':', ts.PlatnostOd "
                    "ORDER BY tss.Stravnik_Id), '-') "
                    "FROM tstravnicistat tss JOIN tstravnici ts USING (Stravnik_Id) "
                    "LEFT JOIN tzpusobplatby zp ON zp.ZpusobPlatby_Id = ts.ZpusobPlatbyMenu_Id"_s);
    }

private slots:
    // ODBCINI is copied and then pointed at the copy before any data source is written, and the
    // child processes inherit the changed variable. The data source takes server, port, user and
    // password from the test environment and the database name from m_db.
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        QVERIFY(QFile::copy(qEnvironmentVariable("ODBCINI"), m_odbc.filePath(u"odbc.ini"_s)));
        qputenv("ODBCINI", QFile::encodeName(m_odbc.filePath(u"odbc.ini"_s)));
        OdbcInstaller::SetScope(OdbcInstaller::TScope::UserOnly);
        const QString server = TTestDatabase::DataSourceFromEnvironment();
        QVERIFY(OdbcInstaller::WriteDataSource(
            u"velimo_import"_s, u"MariaDB Unicode"_s,
            {{u"Server"_s, OdbcInstaller::Setting(server, u"SERVER"_s)},
             {u"Port"_s, OdbcInstaller::Setting(server, u"PORT"_s)},
             {u"User"_s, OdbcInstaller::Setting(server, u"UID"_s)},
             {u"Password"_s, OdbcInstaller::Setting(server, u"PWD"_s)},
             {u"Database"_s, m_db.DatabaseName()}}));
        QVERIFY(QFile::copy(m_db.MainSetFile(), m_seat.filePath(u"MainSet.dat"_s)));
    }
    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void init()
    {
        // Empty admin settings plus fixed lookups: payment kind 1, categories 1 Dospělí and 2
        // Děti, payment methods 1 Hotovost and 3 Převod. A negative result from ExecMulti fails
        // the setup.
        WriteSetIni({});
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM tstravnicistat"_s, u"DELETE FROM tstravnici"_s,
                    u"DELETE FROM tcipy"_s, u"DELETE FROM tplatby"_s, u"DELETE FROM tkategorie"_s,
                    u"DELETE FROM tzpusobplatby"_s, u"DELETE FROM tdruhplatby"_s,
                    u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp) VALUES "
                    "(1, 'Stravné', 1)"_s,
                    u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt) VALUES (1, 'Dospělí'), "
                    "(2, 'Děti')"_s,
                    u"INSERT INTO tzpusobplatby (ZpusobPlatby_Id, ZpusobPlatbyTxt, "
                    "ZpusobPlabtyHotovost) VALUES (1, 'Hotovost', 1), (3, 'Převod', 3)"_s})
                >= 0);
    }

    // Command lines the tool must reject with exit code 2; each message concerns the arguments
    // alone, so x.txt and the bank-data files need not exist.
    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no subject") << QStringList{} << u"chybí boarders"_s;
        QTest::newRow("no file") << QStringList{u"boarders"_s, u"--columns"_s, u"1,2"_s}
                                 << u"chybí SOUBOR"_s;
        QTest::newRow("unknown format")
            << QStringList{u"boarders"_s, u"x.txt"_s, u"--format"_s, u"xls"_s}
            << u"--format je delimited, chips, seznam, tarmo nebo strednik"_s;
        QTest::newRow("list with a map")
            << QStringList{u"boarders"_s, u"x.txt"_s, u"--format"_s, u"seznam"_s, u"--columns"_s, u"1,2"_s}
            << u"formát seznam nemá volbu --columns"_s;
        QTest::newRow("bank data without file") << QStringList{u"bank-data"_s} << u"chybí SOUBOR"_s;
        QTest::newRow("bank data, two files")
            << QStringList{u"bank-data"_s, u"a.txt"_s, u"b.txt"_s} << u"nečekaný argument b.txt"_s;
        QTest::newRow("tvk list without folder") << QStringList{u"tvk-list"_s, u"--dry-run"_s}
                                                 << u"chybí SLOŽKA"_s;
    }
    void usage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const TResult result = Run(arguments);
        QCOMPARE(result.exit, 2);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
    }

    // Bad options of a delimited file, with the file there.
    void delimitedUsage_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("message");
        QTest::newRow("no map") << QStringList{} << u"zadejte --columns N,N,… nebo --saved"_s;
        QTest::newRow("join without update")
            << QStringList{u"--columns"_s, u"1,2"_s, u"--join"_s, u"vs"_s}
            << u"--join a --update patří k sobě"_s;
        QTest::newRow("unknown field")
            << QStringList{u"--columns"_s, u"1,2"_s, u"--join"_s, u"vs"_s, u"--update"_s, u"barva"_s}
            << u"neznámé pole barva"_s;
        QTest::newRow("join on an update-only field")
            << QStringList{u"--columns"_s, u"1,2"_s, u"--join"_s, u"ulice"_s, u"--update"_s, u"vs"_s}
            << u"neznámé pole ulice"_s;
        // 31.2.2026 names no real day, so --from is refused.
        QTest::newRow("bad date") << QStringList{u"--columns"_s, u"1,2"_s, u"--from"_s, u"31.2.2026"_s}
                                  << u"chybné datum --from"_s;
    }
    void delimitedUsage()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, message);
        // The file exists, so the failure can only come from the options.
        const QString file = File(u"u.txt"_s, "Jan;Novák\n");
        const TResult result = Run(QStringList{u"boarders"_s, file} + options);
        QCOMPARE(result.exit, 2);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
    }

    // --dry-run prints the preview and writes nothing; without it the same file is written.
    void dryRunThenWrite()
    {
        // The map gives, for each of its fields in turn, the file column to read or 0 for none:
        // columns 1 and 2 fill the first two fields, column 3 the sixth and column 4 the ninth.
        // "dospělí" and " Děti " must match categories 1 and 2 despite case and spaces, and
        // "Kartou" is no payment method yet, so --add-missing must create it.
        const QString file = File(u"s.txt"_s, "Jan;Novák;dospělí;Převod\nEva;Nová; Děti ;Kartou\n");
        const QStringList arguments{u"boarders"_s, file, u"--columns"_s, u"1,2,0,0,0,3,0,0,4"_s,
                                    u"--from"_s, u"1.9.2026"_s, u"--add-missing"_s};
        const TResult dry = Run(arguments + QStringList{u"--dry-run"_s});
        QCOMPARE(dry.exit, 0);
        QVERIFY2(dry.out.contains(u"Přidaní strávníci (2):"_s), qPrintable(dry.out));
        QVERIFY(dry.out.contains(u"Způsob platby: Kartou"_s));
        QCOMPARE(Boarders(), u"-"_s);
        // The dry run has not added Kartou: only the two seeded methods remain.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tzpusobplatby"_s), u"2"_s);
        const TResult written = Run(arguments);
        QVERIFY2(written.exit == 0, qPrintable(written.err));
        // Once written, Nová's method is the added Kartou, and both boarders are valid from the
        // --from day.
        QCOMPARE(Boarders(), u"Novák:1:Převod:2026-09-01,Nová:2:Kartou:2026-09-01"_s);
    }

    // A refusal names line and field, and nothing is written; so does an unmapped text.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("long surname") << QByteArray("Jan;Novák;Dospělí\nJan;Abcdefghijklmnopqrstuvwxyz;Děti\n")
                                      << u"Řádek 2, pole \"Příjmení\": text je delší než 25 znaků."_s;
        // Senioři matches neither seeded category.
        QTest::newRow("unmapped category") << QByteArray("Jan;Novák;Senioři\n")
                                           << u"Kategorie \"Senioři\" nemá položku v číselníku."_s;
    }
    void refusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const TResult result = Run({u"boarders"_s, File(u"r.txt"_s, bytes), u"--columns"_s,
                                    u"1,2,0,0,0,3"_s});
        QCOMPARE(result.exit, 1);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        QCOMPARE(Boarders(), u"-"_s);
    }

    // --saved takes the seat's column map and mappings by the file's texts.
    void saved()
    {
        // ImpForIndex puts file column 2 in the first field and column 1 in the second, the
        // reverse of "Novák;Jan". ImpForKateg maps B to 1 and A to 2, so Novák (A) gets 2 and Nová
        // (B) gets 1. With no payment column both show 0.
        WriteSetIni("[Admin]\r\nImpForIndex=2,1,0,0,0,3\r\nImpForKateg=B=1,A=2\r\n");
        const TResult result = Run({u"boarders"_s, File(u"v.txt"_s, "Novák;Jan;A\nNová;Eva;B\n"),
                                    u"--saved"_s, u"--from"_s, u"2026-09-01"_s});
        QVERIFY2(result.exit == 0, qPrintable(result.err));
        QCOMPARE(Boarders(), u"Novák:2:0:2026-09-01,Nová:1:0:2026-09-01"_s);
    }

    // A file beginning INF01 is read as a chip-and-boarder file.
    void chipFile()
    {
        const QByteArray bytes("INF01,a,b,c\r\nINF02\r\nINF03\r\nADDS1,Jan,Novák,0A000001,1,3,1.9.2026,,\r\n");
        const TResult result = Run({u"boarders"_s, File(u"c.txt"_s, bytes)});
        QVERIFY2(result.exit == 0, qPrintable(result.err));
        QVERIFY2(result.out.contains(u"Importováno řádků: 1"_s), qPrintable(result.out));
        QCOMPARE(Boarders(), u"Novák:1:Převod:2026-09-01"_s);
        const TResult bad = Run({u"boarders"_s, File(u"d.txt"_s, QByteArray(bytes).replace("0A000001", "0A00001"))});
        QCOMPARE(bad.exit, 1);
        QVERIFY2(bad.err.contains(u"Řádek 4, pole \"Kód čipu\": kód čipu má mít právě 8 znaků."_s),
                 qPrintable(bad.err));
    }

    // The printed list of boarders: --dry-run gives its three totals and writes nothing; the
    // import writes it whole; a line whose amount is no number stops it with nothing written.
    void seznam()
    {
        // The same fixture is run three ways: dry, with one damaged amount, and for real.
        const QString list = TestPath(FIXTURES) + u"import/seznam_cp852.txt"_s;
        TResult result = Run({u"boarders"_s, list, u"--format"_s, u"seznam"_s, u"--dry-run"_s});
        QVERIFY2(result.exit == 0, qPrintable(result.err));
        QCOMPARE(result.out, u"200,00 8 3\n"_s);
        QCOMPARE(Boarders(), u"-"_s);

        QFile source(list);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray bad = source.readAll().replace("150.50", "150x50");
        result = Run({u"boarders"_s, File(u"bad.txt"_s, bad), u"--format"_s, u"seznam"_s});
        QCOMPARE(result.exit, 1);
        QVERIFY2(result.err.contains(u"Řádek 5, pole \"Částka\": \"150x50\" není částka."_s),
                 qPrintable(result.err));
        QCOMPARE(Boarders(), u"-"_s);

        result = Run({u"boarders"_s, list, u"--format"_s, u"seznam"_s});
        QVERIFY2(result.exit == 0, qPrintable(result.err));
        QCOMPARE(result.out, u"Přidaní strávníci: 3\nČipy: 2\nPlatby: 2\nOk.\n"_s);
        // Init seeds only Dospělí and Děti, yet the join finds Zaměstnanci and Důchodci, so the
        // write added those categories.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(p.StravnikPrijmeni, ':', k.KategorieTxt, ':', s.PlatnostOd "
                      "ORDER BY p.Stravnik_Id) FROM tstravnicistat AS p JOIN tstravnici AS s USING (Stravnik_Id) "
                      "JOIN tkategorie AS k USING (Kategorie_Id)"_s),
                 u"Řezníček:Zaměstnanci:2005-01-01,Žáková:Důchodci:2005-01-01,Šťastný:Zaměstnanci:2005-01-01"_s);
    }

    // The other systems' lists: the number is personal number and symbol; a trial run writes
    // nothing.
    void numberedLists_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("boarders");
        // Rows give the format name, a one-boarder file and the Boarders() text expected after
        // writing.
        QTest::newRow("tarmo") << u"tarmo"_s << QByteArray("Řezníček\tJiří\t1001\n")
                               << u"Řezníček:1:Hotovost:2005-09-01"_s;
        QTest::newRow("semicolons") << u"strednik"_s << QByteArray("1001;Řezníček;Jiří;;Dílna\n")
                                    << u"Řezníček:1:Hotovost:2005-10-01"_s;
    }

    void numberedLists()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, file);
        QFETCH(QString, boarders);
        const QStringList arguments{u"boarders"_s, File(u"n.txt"_s, file), u"--format"_s, format};
        TResult result = Run(arguments + QStringList{u"--dry-run"_s});
        QVERIFY2(result.exit == 0, qPrintable(result.err));
        QCOMPARE(result.out, u"Nanečisto, nic nebylo zapsáno.\nPřidaní strávníci: 1\nOk.\n"_s);
        QCOMPARE(Boarders(), u"-"_s);
        result = Run(arguments);
        QVERIFY2(result.exit == 0, qPrintable(result.err));
        QCOMPARE(Boarders(), boarders);
        result = Run({u"boarders"_s, File(u"m.txt"_s, "x\n"), u"--format"_s, format});
        QCOMPARE(result.exit, 1);
        QVERIFY2(result.err.contains(u"Řádek 1"_s), qPrintable(result.err));
        QCOMPARE(Boarders(), boarders);
    }

    // Rows whose key is missing or repeated refuse the file, named on standard error with the
    // way out; --skip-bad leaves exactly them out. The update mode's key is its join fields.
    void skipBad_data()
    {
        // Rows give the options, a file, the reason expected for the bad row, and the Boarders()
        // text once --skip-bad has left the bad rows out.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("written");
        QTest::newRow("update mode, symbol twice")
            << QStringList{u"--columns"_s, u"1,2,3"_s, u"--join"_s, u"vs"_s, u"--update"_s,
                           u"jmeno"_s, u"--add-unmatched"_s, u"--from"_s, u"1.9.2026"_s}
            << QByteArray("Jan;Novák;1001\nEva;Nová;1002\nJana;Nová;1002\n")
            << u"Řádek 3: Nová Jana – spojovací pole Variabilní symbol \"1002\" je v souboru "
               "vícekrát (řádky 2, 3)."_s
            << u"Novák:0:0:2026-09-01"_s;
        // The second line's third column is empty, so that boarder has no personal number.
        QTest::newRow("tarmo, no number")
            << QStringList{u"--format"_s, u"tarmo"_s}
            << QByteArray("Novák\tJan\t1001\nNová\tEva\t\n")
            << u"Řádek 2: Nová Eva – chybí osobní číslo."_s << u"Novák:1:Hotovost:2005-09-01"_s;
    }

    void skipBad()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, file);
        QFETCH(QString, listed);
        QFETCH(QString, written);
        const QStringList arguments = QStringList{u"boarders"_s, File(u"k.txt"_s, file)} + options;
        const TResult refused = Run(arguments);
        QCOMPARE(refused.exit, 1);
        QVERIFY2(refused.err.contains(listed) && refused.err.contains(u"--skip-bad"_s),
                 qPrintable(refused.err));
        QCOMPARE(Boarders(), u"-"_s);
        const TResult skipped = Run(arguments + QStringList{u"--skip-bad"_s});
        QVERIFY2(skipped.exit == 0, qPrintable(skipped.err));
        // The skip report must carry the same reason without its leading "Řádek N: " and its final
        // full stop: the text from the first ": " on, minus its last character.
        QVERIFY2(skipped.out.contains(listed.section(u": "_s, 1).chopped(1)), qPrintable(skipped.out));
        QCOMPARE(Boarders(), written);
    }

    // Bank data by variable symbol: the symbol nobody has is listed, an empty chip field keeps
    // the code.
    void bankData()
    {
        // Two boarders with symbols 1001 and 1002 on chips 5 and 6; the fixture's symbol 9999
        // belongs to nobody.
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO tcipy (Cip_Id, CipKod) VALUES (5, '0A0000AA'), (6, '0A0000BB')"_s,
                    u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni) VALUES (1, 'Novák'), (2, 'Nová')"_s,
                    u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, StravnikVarSymbol, Cip_Id) VALUES "
                    "(1, '2025-01-01', '1001', 5), (2, '2025-01-01', '1002', 6)"_s})
                >= 0);
        const QString file = TestPath(FIXTURES) + u"import/bank_data_cp852.txt"_s;
        TResult result = Run({u"bank-data"_s, file, u"--dry-run"_s});
        QVERIFY2(result.exit == 0, qPrintable(result.err));
        QCOMPARE(result.out, u"Nanečisto, nic nebylo zapsáno.\nZměnění strávníci: 2\nČipy: 1\n"
                             "Nenalezené variabilní symboly: 9999\nOk.\n"_s);
        result = Run({u"bank-data"_s, file});
        QVERIFY2(result.exit == 0, qPrintable(result.err));
        // 1001 gains account, bank code and specific symbol and keeps chip 0A0000AA. 1002 gains no
        // bank data, but its chip code becomes 00001234, the one chip counted in the dry run.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(CONCAT_WS(':', s.StravnikVarSymbol, IFNULL(s.StravnikCisloUctu, ''), "
                      "IFNULL(s.StravnikKodBanky, ''), IFNULL(s.StravnikSpecSymbol, ''), c.CipKod) ORDER BY s.Stravnici_Id) "
                      "FROM tstravnici AS s JOIN tcipy AS c USING (Cip_Id)"_s),
                 u"1001:12-456789:0100:77:0A0000AA,1002::::00001234"_s);
    }

    // The predecessor's list of boarders: a personal number that is already a person is left
    // out and named.
    void tvkList()
    {
        const QString folder = m_seat.filePath(u"tvklist"_s);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(TTvkFolder::WriteSample(folder));
        // Person 103 exists before the import, so the sample's record with personal number 103 is
        // skipped and only 101 and 102 reach tstravnici.
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno) VALUES (103, 'Jiný', 'Člověk')"_s})
                >= 0);
        const TResult result = Run({u"tvk-list"_s, folder});
        QVERIFY2(result.exit == 0, qPrintable(result.err));
        QCOMPARE(result.out, u"Přidaní strávníci: 2\nČipy: 1\nVynecháno: 1\n"
                             "Záznam 3: O\"Brien Jan (osobní číslo 103) vynechán, osobní číslo už má Jiný Člověk.\n"
                             "Ok.\n"_s);
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(Stravnik_Id ORDER BY Stravnik_Id) FROM tstravnici"_s),
                 u"101,102"_s);
        // A missing folder fails with exit code 1.
        QCOMPARE(Run({u"tvk-list"_s, m_seat.filePath(u"chybi"_s)}).exit, 1);
    }

    void dbfUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // Months are given here as 2026-03; dbfSteps also uses the 3.2026 form.
        const QStringList months{u"--from"_s, u"2026-03"_s, u"--to"_s, u"2026-04"_s};
        QTest::newRow("prepare without yes")
            << QStringList{u"dbf"_s, u"tvk"_s, u"--prepare"_s} + months
            << u"--prepare nevratně vyprázdní tabulky; potvrďte jej volbou --yes"_s;
        QTest::newRow("no months") << QStringList{u"dbf"_s, u"tvk"_s}
                                   << u"zadejte --from a --to jako měsíce"_s;
        QTest::newRow("to before from")
            << QStringList{u"dbf"_s, u"tvk"_s, u"--from"_s, u"4.2026"_s, u"--to"_s, u"3.2026"_s}
            << u"--to ne před --from"_s;
        QTest::newRow("no folder") << QStringList{u"dbf"_s} + months << u"chybí SLOŽKA"_s;
        QTest::newRow("code page")
            << QStringList{u"dbf"_s, u"tvk"_s, u"--codepage"_s, u"utf8"_s} + months
            << u"--codepage je cp852 nebo cp1250"_s;
    }

    void dbfUsage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        // The snapshot shows that a rejected command line writes no boarders.
        const QString before = Boarders();
        const TResult result = Run(arguments);
        QCOMPARE(result.exit, 2);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        QCOMPARE(Boarders(), before);
    }

    // The predecessor's folder: a dry run writes nothing, the three steps write and sum up, a
    // second run lists every boarder as already there, a damaged journal fails its step alone.
    void dbfSteps()
    {
        const QString folder = m_seat.filePath(u"tvk"_s);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(TTvkFolder::WriteSample(folder));
        const QStringList months{u"--from"_s, u"3.2026"_s, u"--to"_s, u"2026-04"_s};
        // --prepare empties tables only with --yes. It runs before the seeding below, so the
        // courses and the extra payment method are not cleared by it.
        TResult result = Run(QStringList{u"dbf"_s, folder, u"--prepare"_s, u"--yes"_s} + months);
        QVERIFY2(result.exit == 0, qPrintable(result.err));
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM tchody"_s,
                    u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, CisloChodu, "
                    "SymbolTerminalu, VybranySymbol) VALUES (1, 'Oběd', 'OB', 1, 'O', 'a'), "
                    "(2, 'Večeře', 'VE', 1, 'V', 'b'), (3, 'Svačina', 'S', 1, 'H', NULL)"_s,
                    u"INSERT INTO tzpusobplatby (ZpusobPlatbyTxt, ZpusobPlabtyHotovost) "
                    "VALUES ('Srážka ze mzdy', 6)"_s})
                >= 0);

        result = Run(QStringList{u"dbf"_s, folder, u"--dry-run"_s} + months);
        QVERIFY2(result.exit == 0, qPrintable(result.err));
        QVERIFY2(result.out.contains(u"Import S, O, C (nanečisto, nic nezapsáno):\n"
                                     "  Zapsaní strávníci: 3\n"_s),
                 qPrintable(result.out));
        QCOMPARE(Boarders(), u"-"_s);

        // The full run: --valid-from sets the boarders' start day, and the report must match
        // exactly, with each step's counts and skipped items.
        result = Run(QStringList{u"dbf"_s, folder, u"--valid-from"_s, u"1.3.2026"_s} + months);
        QVERIFY2(result.exit == 0, qPrintable(result.err));
        QCOMPARE(result.out,
                 u"Import S, O, C:\n  Zapsaní strávníci: 3\n  Zapsané objednávky: 5\n"
                 "  Zapsané čipy: 1\n  Zapsané platby: 1\n"
                 "Import plateb:\n  Zapsané platby: 1\n  Vynecháno: 1\n"
                 "  Platba ze dne 6.3.2026 (50, osobní číslo 999): strávník v evidenci není.\n"
                 "Volné čipy:\n  Zapsané čipy: 2\n  Upravené čipy: 1\n  Vynecháno: 1\n"
                 "  Čip 0A000201: neznámý stav „X“, zapsán s výchozím stavem.\n"_s);
        // Snapshot for the --boarders rerun, which must report every boarder as present and add
        // nothing.
        const QString written = Boarders();
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby"_s), u"2"_s);

        result = Run(QStringList{u"dbf"_s, folder, u"--boarders"_s} + months);
        QVERIFY2(result.exit == 0, qPrintable(result.err));
        QVERIFY2(result.out.contains(u"  Šťastný Žofie (osobní číslo 101) už je v evidenci.\n"_s),
                 qPrintable(result.out));
        QCOMPARE(Boarders(), written);

        // PDenik.dbf, found in any letter case, is cut to 100 bytes. Its payment step must fail as
        // a whole, so tplatby stays at the 2 rows of the full run.
        QVERIFY(QFile::resize(TDbfTable::FindFile(folder, u"PDenik.dbf"_s), 100));
        result = Run(QStringList{u"dbf"_s, folder, u"--payments"_s} + months);
        QCOMPARE(result.exit, 1);
        QVERIFY2(result.err.contains(u"Import plateb: Import se nezdařil, nic nebylo zapsáno."_s)
                     && result.err.contains(u"není platná tabulka dBASE"_s),
                 qPrintable(result.err));
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby"_s), u"2"_s);
    }

    void visUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // Each row gives a vis command line the tool must reject with exit code 2 and the message
        // it must print.
        QTest::newRow("no join") << QStringList{u"vis"_s, u"velimo_vis"_s, u"templates"_s, u"--yes"_s}
                                 << u"zadejte spojovací pole --join cis,vs,ev"_s;
        QTest::newRow("unknown join")
            << QStringList{u"vis"_s, u"velimo_vis"_s, u"templates"_s, u"--join"_s, u"rc"_s, u"--yes"_s}
            << u"neznámé spojovací pole rc"_s;
        QTest::newRow("no yes")
            << QStringList{u"vis"_s, u"velimo_vis"_s, u"templates"_s, u"--join"_s, u"cis"_s}
            << u"import nahradí data; potvrďte jej volbou --yes"_s;
        QTest::newRow("orders without days")
            << QStringList{u"vis"_s, u"velimo_vis"_s, u"orders"_s, u"--join"_s, u"cis"_s, u"--yes"_s}
            << u"orders potřebuje --from a --to"_s;
        QTest::newRow("unknown import")
            << QStringList{u"vis"_s, u"velimo_vis"_s, u"recipes"_s, u"--join"_s, u"cis"_s, u"--yes"_s}
            << u"neznámý import recipes"_s;
    }

    void visUsage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const TResult result = Run(arguments);
        QCOMPARE(result.exit, 2);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
    }

    // The templates with the seat's links; without links the import is refused.
    void visTemplates()
    {
        // The source table OBV_AKCE gets one row whose ev_cislo V7 equals boarder 9's variable
        // symbol, the field named by --join vs.
        QVERIFY2(m_vis.Open(), qPrintable(m_vis.ErrorText()));
        const QString server = TTestDatabase::DataSourceFromEnvironment();
        QVERIFY(OdbcInstaller::WriteDataSource(
            u"velimo_vis"_s, u"MariaDB Unicode"_s,
            {{u"Server"_s, OdbcInstaller::Setting(server, u"SERVER"_s)},
             {u"Port"_s, OdbcInstaller::Setting(server, u"PORT"_s)},
             {u"User"_s, OdbcInstaller::Setting(server, u"UID"_s)},
             {u"Password"_s, OdbcInstaller::Setting(server, u"PWD"_s)},
             {u"Database"_s, m_vis.DatabaseName()}}));
        {
            QSqlDatabase source = m_vis.Connection();
            QSqlQuery query(source);
            for (const QString &statement :
                 {u"CREATE TABLE OBV_AKCE (druh VARCHAR(10), ev_cislo VARCHAR(20), tyden VARCHAR(14))"_s,
                  u"INSERT INTO OBV_AKCE VALUES ('OB', 'V7', 'ANL')"_s})
                QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
        }
        // tsabl and tchody are emptied first; course 4 exists, but no [Admin] setting links
        // template kinds to it yet.
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM tsabl"_s, u"DELETE FROM tchody"_s,
                    u"INSERT INTO tchody (Chod_Id, ChodTxt) VALUES (4, 'Oběd')"_s,
                    u"INSERT INTO tstravnici (Stravnik_Id, StravnikVarSymbol) VALUES (9, 'V7')"_s})
                >= 0);
        const QStringList arguments{u"vis"_s, u"velimo_vis"_s, u"templates"_s, u"--join"_s,
                                    u"vs"_s, u"--yes"_s};
        // Without SablImpSpoj the import is refused with exit code 1, and tsabl stays empty.
        TResult result = Run(arguments);
        QCOMPARE(result.exit, 1);
        QVERIFY2(result.err.contains(u"Druhy šablon nejsou spojeny s chody"_s), qPrintable(result.err));
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tsabl"_s), u"0"_s);

        // With SablImpSpoj=4 the source row becomes three template rows for boarder 9 and course
        // 4: days 1 to 3 with quantities 1, 0 and 1.
        WriteSetIni("[Admin]\r\nSablImpSpoj=4\r\n");
        result = Run(arguments);
        QVERIFY2(result.exit == 0, qPrintable(result.err));
        QCOMPARE(result.out, u"Zapsáno řádků: 3\n"_s);
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(Stravnik_Id, ':', CisloDne, ':', Kusu, ':', Chod_Id "
                      "ORDER BY CisloDne) FROM tsabl"_s),
                 u"9:1:1:4,9:2:0:4,9:3:1:4"_s);
    }
};

QTEST_GUILESS_MAIN(TstImportCommand)
#include "tst_importcommand.moc"

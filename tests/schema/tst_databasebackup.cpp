/*
 * Exercises TDatabaseBackup, TDumpReader and TServerLogin against a test database. The first tests
 * work without the server: row counting and headers on hand-made dump text, login parsing and the
 * option file. backupThenRestoreEqualsTheOriginal writes the real backup and keeps its path in
 * m_backup; the later restore tests damage it, restore it and replace with it, and check that it
 * is set. So the slots rely on running in declaration order. Every database a test makes is named
 * with the test database's name plus an underscore, and cleanupTestCase drops them all. Checksums
 * and Differences compare two databases table by table.
 */
#include "base/TProgram.h"
#include "data/TDbConnection.h"
#include "platform/ExternalProgram.h"
#include "schema/TDatabaseBackup.h"
#include "schema/TDumpReader.h"
#include "schema/TServerLogin.h"

#include "TDialogScript.h"
#include "TProgramDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

// What a test does to a backup's bytes (compressed or not) to damage it.
using TDamage = std::function<QByteArray(const QByteArray &)>;
// Registered so a QTest data column can carry the damaging lambda.
Q_DECLARE_METATYPE(TDamage)

// Backups of the real database with the real mariadb-dump, client and gzip: written, checked,
// restored into a database of their own and compared table by table with the original.
class TstDatabaseBackup : public QObject
{
    Q_OBJECT

private:
    TProgramDatabase m_db{u"databasebackup"_s};
    // Also the program's folder for the whole run, as set in initTestCase.
    QTemporaryDir m_dir;
    QString m_backup; // the fixture canteen's backup, written once

    // A database of the test's own; every one whose name starts so is dropped at the end.
    QString Restored(const QString &suffix) { return m_db.DatabaseName() + u'_' + suffix; }

    // Also false when the query itself fails.
    bool DatabaseExists(const QString &name)
    {
        QSqlQuery query(m_db.Connection());
        return query.exec(u"SHOW DATABASES LIKE '%1'"_s.arg(name)) && query.next();
    }

    // Every table of the database, by name: its definition and CHECKSUM TABLE.
    QMap<QString, QString> Checksums(const QString &database)
    {
        // When the table list cannot be read, the error goes in under an empty key. The map then
        // differs from any real one instead of looking empty and equal.
        QMap<QString, QString> sums;
        QSqlQuery tables(m_db.Connection());
        QSqlQuery query(m_db.Connection());
        if (!tables.exec(u"SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                         "'%1' AND TABLE_TYPE = 'BASE TABLE'"_s.arg(database)))
            sums.insert(QString(), tables.lastError().text());
        while (tables.next()) {
            const QString table = tables.value(0).toString();
            QString sum;
            // The structure without the next id: the server may recount it from the rows when
            // it opens a renamed table again (under load), which changes no data.
            static const QRegularExpression nextId(u" AUTO_INCREMENT=\\d+"_s);
            // Column 1 of SHOW CREATE TABLE is the CREATE statement itself.
            if (query.exec(u"SHOW CREATE TABLE `%1`.`%2`"_s.arg(database, table)) && query.next())
                sum = query.value(1).toString().remove(nextId);
            // On failure the error text becomes part of the sum, so a table that cannot be read
            // never matches.
            if (query.exec(u"CHECKSUM TABLE `%1`.`%2`"_s.arg(database, table)) && query.next())
                sum += u'\n' + query.value(1).toString();
            else
                sum += query.lastError().text();
            sums.insert(table, sum);
        }
        return sums;
    }

    // The tables whose structure or rows differ between two checksum maps, for a readable
    // failure (a whole map is too long for the test's message).
    static QStringList Differences(const QMap<QString, QString> &a, const QMap<QString, QString> &b)
    {
        // A table missing from b is given a default value no real sum equals, so it is listed. The
        // last 200 characters of both sides are shown.
        QStringList tables;
        for (auto it = a.cbegin(); it != a.cend(); ++it)
            if (b.value(it.key(), u"\x01"_s) != it.value())
                tables.append(it.key() + u": "_s + it.value().right(200) + u" | "_s
                              + b.value(it.key(), u"(chybí)"_s).right(200));
        // Tables only in b are listed as well, so the check runs both ways.
        for (auto it = b.cbegin(); it != b.cend(); ++it)
            if (!a.contains(it.key()))
                tables.append(it.key() + u": (chybí)"_s);
        return tables;
    }

    // The databases of this test whose names start with `prefix`.
    QStringList Databases(const QString &prefix)
    {
        QSqlQuery query(m_db.Connection());
        QStringList names;
        if (query.exec(u"SHOW DATABASES"_s))
            while (query.next())
                if (query.value(0).toString().startsWith(prefix))
                    names.append(query.value(0).toString());
        // Sorted, so lists taken before and after a restore compare with QCOMPARE.
        names.sort();
        return names;
    }

    // A canteen's database restored from the backup, then changed: a row and a table of its own.
    void MakeTarget(const QString &target)
    {
        // Dropped first, so the restore without replacing finds no database of that name. The
        // extra row in users and the extra table make the target differ from the backup, so a kept
        // former copy can be recognised.
        QSqlQuery query(m_db.Connection());
        QVERIFY(query.exec(u"DROP DATABASE IF EXISTS `%1`"_s.arg(target)));
        const TDatabaseBackup::TResult made = TDatabaseBackup().Restore(m_backup, target, false, {}, {});
        QVERIFY2(made.ok, qPrintable(made.message));
        QVERIFY(query.exec(u"INSERT INTO `%1`.users (jmeno) VALUES ('jen v cíli')"_s.arg(target)));
        QVERIFY(query.exec(u"CREATE TABLE `%1`.jen_v_cili (id INT PRIMARY KEY) ENGINE=InnoDB"_s.arg(target)));
        QVERIFY(query.exec(u"INSERT INTO `%1`.jen_v_cili VALUES (1), (2)"_s.arg(target)));
    }

    // A copy of the backup changed before it was written: its header vouches for the change,
    // so the copy checks whole and fails only once loaded.
    QString BackupChangedBy(const TDamage &damage)
    {
        // The text is decompressed and cut after the header's closing "-- end" line, where 7 is
        // that line's length with its newline. Only the body is damaged. The digest of the changed
        // body is computed with TDumpReader and written over the header's "-- sha256" line, and
        // the whole is compressed again. Returns an empty path when compressing fails.
        const QString file = m_dir.filePath(u"zmenena.sql.gz"_s);
        QFile::remove(file);
        const QByteArray text = Decompressed(m_backup);
        const qsizetype body = text.indexOf("-- end\n") + 7;
        const QByteArray changed = damage(text.mid(body));
        TDumpReader reader;
        reader.Feed(changed);
        reader.Finish();
        const QByteArray digest = "-- sha256 " + reader.Digest().toLatin1() + '\n';
        QByteArray header = text.left(body);
        const qsizetype line = header.indexOf("-- sha256 ");
        // Replaces from the start of the digest line through its newline.
        header.replace(line, header.indexOf('\n', line) + 1 - line, digest);
        return Compressed(header + changed, file) ? file : QString();
    }

    // gzip -dc streams the text in chunks; returning true keeps it reading. A failure gives a
    // short or empty text, with no error reported.
    static QByteArray Decompressed(const QString &file)
    {
        QByteArray text;
        ExternalProgram::Run({{u"gzip"_s, {u"-dc"_s, file}}}, {}, {},
                             [&text](const QByteArray &chunk) {
                                 text += chunk;
                                 return true;
                             });
        return text;
    }

    // The text is written beside the target with a ".txt" suffix and given to gzip -c as its
    // input, with the target as output. The plain file is removed whether or not gzip succeeded.
    static bool Compressed(const QByteArray &text, const QString &file)
    {
        const QString plain = file + u".txt"_s;
        QFile out(plain);
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
            return false;
        out.close();
        const bool ok = ExternalProgram::Run({{u"gzip"_s, {u"-c"_s}}}, plain, file).ok;
        QFile::remove(plain);
        return ok;
    }

    // Seven-byte pieces, with the last one shorter: a text of 20 bytes is fed as 7, 7 and 6.
    static TDumpReader Read(const QByteArray &text)
    {
        TDumpReader reader;
        // In pieces, as the stream comes: no line may depend on arriving whole.
        for (qsizetype i = 0; i < text.size(); i += 7)
            reader.Feed(QByteArrayView(text).sliced(i, qMin<qsizetype>(7, text.size() - i)));
        reader.Finish();
        return reader;
    }

private slots:
    void initTestCase()
    {
        // The tests' tables must exist before the inserts below.
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        TProgram::SetFolder(m_dir.path());
        // What a canteen's data hold: quotes, backslashes, Czech letters, line breaks, zero
        // dates, an id 0, NULLs and a binary archive with every byte value.
        QString bytes;
        // 256 two-digit hex pairs, 512 characters, which UNHEX turns into each byte value from 0
        // to 255 once.
        for (int i = 0; i < 256; ++i)
            bytes += u"%1"_s.arg(i, 2, 16, QChar(u'0'));
        QSqlQuery query(m_db.Connection());
        // NO_AUTO_VALUE_ON_ZERO makes id 0 stay 0 instead of taking the next auto value. Doubled
        // backslashes in the C++ literals reach the server as single ones, so the texts hold
        // escaped backslashes, quotes and line breaks. EvCis holds text shaped like SQL to check
        // that the dump quotes it.
        for (const QString &statement :
             {u"SET SESSION sql_mode = 'NO_AUTO_VALUE_ON_ZERO'"_s,
              u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno, "
              "StravnikPoznamka) VALUES (0, 'O''Brien', 'Jiří', 'a\\\\b; (c), \"d\"\\nnový řádek'), "
              "(7, 'Šťastný', NULL, 'tab\\tkonec')"_s,
              u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, PlatnostDo, EvCis) VALUES "
              "(7, '2026-03-01', '0000-00-00', ');DROP TABLE users;--')"_s,
              u"INSERT INTO newver (Zkr, DT, Verze, BLB) VALUES ('str-linux', '2026-03-01 "
              "10:00:00', '1.2.3.4', UNHEX('"_s + bytes + u"'))"_s,
              u"INSERT INTO users (jmeno, heslo, stravne) VALUES ('Účetní', 'x''y', '101')"_s})
            QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
    }

    void cleanupTestCase()
    {
        // The prefix also covers the former databases kept by a replace and any temporary one a
        // failed restore might leave.
        QSqlQuery query(m_db.Connection());
        // The restored databases with the former and temporary ones beside them.
        for (const QString &name : Databases(m_db.DatabaseName() + u'_'))
            query.exec(u"DROP DATABASE IF EXISTS `%1`"_s.arg(name));
        TProgram::SetFolder({});
    }

    // The reader counts rows in the dump's own text; what it must not count as a row, and
    // when a dump is not whole.
    void reader_data()
    {
        // Rows are as the reader counts them, each table=count, joined by commas in the map's
        // order.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("rows"); // table=count,… as counted
        QTest::addColumn<bool>("completed");
        const QByteArray data = "--\n-- Dumping data for table `a`\n--\n\nLOCK TABLES `a` WRITE;\n";
        const QByteArray end = "UNLOCK TABLES;\n-- Dump completed on 2026-03-01 10:00:00\n";
        // Row tuples spread over lines, with an escaped backslash and an escaped quote inside
        // texts, still count as three.
        QTest::newRow("rows on their own lines, brackets and quotes in texts")
            << data + "INSERT INTO `a` VALUES\n(1,'x(y),\\\\'),\n(2,'it\\'s; (\"q\")'),\n(3,NULL);\n" + end
            << u"a=3"_s << true;
        QTest::newRow("one line, two statements")
            << data + "INSERT INTO `a` VALUES (1,'a'),(2,'b');\nINSERT INTO `a` VALUES (3,')');\n" + end
            << u"a=3"_s << true;
        QTest::newRow("empty table") << data + end << u"a=0"_s << true;
        // Inserts between DELIMITER ;; and DELIMITER ; belong to a trigger body and are not rows.
        QTest::newRow("a trigger body's insert is no row")
            << data + "INSERT INTO `a` VALUES (1,'a');\nDELIMITER ;;\nINSERT INTO `a` VALUES (9,'t');;\n"
                      "DELIMITER ;\n" + end
            << u"a=1"_s << true;
        // A doubled backtick inside the name reads as one.
        QTest::newRow("a backtick in the table name")
            << QByteArray("-- Dumping data for table `a``b`\nINSERT INTO `a``b` VALUES (1),(2);\n") + end
            << u"a`b=2"_s << true;
        // The rows seen before the cut are counted, but the dump is not complete.
        QTest::newRow("cut inside an insert")
            << data + "INSERT INTO `a` VALUES\n(1,'a'),\n(2,'b" << u"a=2"_s << false;
        // Complete only with the completion line, and only when nothing follows it.
        QTest::newRow("no completion line") << data + "UNLOCK TABLES;\n" << u"a=0"_s << false;
        QTest::newRow("text after the completion line")
            << data + end + "INSERT INTO `a` VALUES (5);\n" << u"a=1"_s << false;
    }

    void reader()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, rows);
        QFETCH(bool, completed);
        // Read feeds the text in pieces, so each row also checks that no line has to arrive whole.
        const TDumpReader reader = Read(text);
        QStringList counted;
        for (auto it = reader.Rows().cbegin(); it != reader.Rows().cend(); ++it)
            counted.append(u"%1=%2"_s.arg(it.key()).arg(it.value()));
        QCOMPARE(counted.join(u','), rows);
        QCOMPARE(reader.Completed(), completed);
    }

    void headerRoundTrip()
    {
        // The table name with a space and the table with 0 rows check that HeaderText and the
        // reader agree on names and empty tables.
        TDumpReader::THeader header;
        header.present = true;
        header.database = u"jídelna"_s;
        header.charset = u"utf8mb4"_s;
        header.collation = u"utf8mb4_czech_ci"_s;
        header.created = u"2026-03-01 10:00:00"_s;
        header.program = u"1.2.3.4"_s;
        header.rows = {{u"a"_s, 2}, {u"b c"_s, 0}};
        const QByteArray body = "-- Dumping data for table `a`\nINSERT INTO `a` VALUES (1),(2);\n"
                                "-- Dumping data for table `b c`\n-- Dump completed\n";
        const TDumpReader reader = Read(TDumpReader::HeaderText(header) + body);
        QVERIFY(reader.Header().present);
        QCOMPARE(reader.Header().database, header.database);
        QCOMPARE(reader.Header().collation, header.collation);
        QCOMPARE(reader.Header().rows, header.rows);
        QCOMPARE(reader.Problem(), QString());

        // The header now claims 3 rows where the body has 2, so Problem names the table. A body
        // without any header is reported as well.
        header.rows[u"a"_s] = 3;
        QVERIFY(Read(TDumpReader::HeaderText(header) + body).Problem().contains(u"a má 2 řádků místo 3"_s));
        QVERIFY(Read(body).Problem().contains(u"hlavičkou"_s));
    }

    void serverLogin_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("expected"); // host, port, user, password, database
        // The data source from the environment is parsed first as the base; the rows below expect
        // only what their attributes override.
        const QString dsn = TTestDatabase::DataSourceFromEnvironment();
        const TServerLogin odbc = TServerLogin::OfSource(dsn);
        QTest::newRow("the data source alone")
            << dsn << QStringList{odbc.host, odbc.port, odbc.user, odbc.password, QString()};
        // Attributes after the source win for user and password and add the database. The trailing
        // token without '=' changes nothing.
        QTest::newRow("attributes win")
            << dsn + u";DATABASE=jidelna;UID=pokladna;PWD=ta;jne"_s
            << QStringList{odbc.host, odbc.port, u"pokladna"_s, u"ta"_s, u"jidelna"_s};
        // In a braced value "}}" stands for one "}", and semicolons inside the braces stay:
        // {a;b}}c} gives a;b}c.
        QTest::newRow("a braced password keeps its semicolons and braces")
            << u"DSN="_s + dsn + u";PWD={a;b}}c};SERVER=db.skola.cz;PORT=3307"_s
            << QStringList{u"db.skola.cz"_s, u"3307"_s, odbc.user, u"a;b}c"_s, QString()};
    }

    void serverLogin()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, expected);
        const TServerLogin login = TServerLogin::OfSource(source);
        QCOMPARE((QStringList{login.host, login.port, login.user, login.password, login.database}),
                 expected);
    }

    void sourceWithDatabase()
    {
        // Both DATABASE= and db= are removed without regard to letter case. The new DATABASE goes
        // last, and the other attributes keep their order.
        QCOMPARE(TServerLogin::SourceWithDatabase(u"velimo;DATABASE=a;UID=u;db=b"_s, u"c"_s),
                 u"velimo;UID=u;DATABASE=c"_s);
    }

    // The password reaches the programs through a file its owner alone reads.
    void optionFile()
    {
        TServerLogin login;
        login.host = u"127.0.0.1"_s;
        login.user = u"kuchyně"_s;
        login.password = u"a\"b\\c #d"_s;
        QString error;
        // Tested for truth and then dereferenced, so a failure shows as empty with the reason in
        // error.
        const auto file = login.WriteOptionFile(&error);
        QVERIFY2(file, qPrintable(error));
        const QFile::Permissions permissions = QFileInfo(file->fileName()).permissions();
        QVERIFY(permissions & QFile::ReadOwner);
        QCOMPARE(permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther
                                | QFile::WriteOther),
                 QFile::Permissions());
        QFile text(file->fileName());
        QVERIFY(text.open(QIODevice::ReadOnly));
        // Values are double-quoted in a [client] section, with each quote and backslash escaped by
        // a backslash. The # stays inside the quotes.
        QCOMPARE(QString::fromUtf8(text.readAll()),
                 u"[client]\nhost=\"127.0.0.1\"\nuser=\"kuchyně\"\npassword=\"a\\\"b\\\\c #d\"\n"_s);
    }

    // Written, read back whole, restored into a new database: every program table the same.
    void backupThenRestoreEqualsTheOriginal()
    {
        const QString folder = m_dir.filePath(u"zalohy"_s);
        TDatabaseBackup backup;
        QStringList progress;
        backup.SetProgress([&progress](const QString &line) { progress.append(line); });
        // Write creates the file in folder, and the check below expects it to be the folder's only
        // file. Its row counts match initTestCase's inserts: two boarders and one archive row.
        const TDatabaseBackup::TResult written = backup.Write(folder);
        QVERIFY2(written.ok, qPrintable(written.message));
        m_backup = written.file;
        QVERIFY(QFileInfo(written.file).fileName().startsWith(u"velimo-"_s + m_db.DatabaseName() + u'-'));
        QVERIFY(written.file.endsWith(u".sql.gz"_s));
        QCOMPARE(QFileInfo(written.file).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(written.file).fileName()});
        QCOMPARE(written.rows.value(u"tstravnicistat"_s), 2);
        QCOMPARE(written.rows.value(u"newver"_s), 1);
        QVERIFY(!progress.isEmpty());

        // Check reads the file without restoring anything and returns its header.
        const TDatabaseBackup::TCheck check = TDatabaseBackup::Check(written.file);
        QVERIFY2(check.ok, qPrintable(check.problem));
        QCOMPARE(check.header.database, m_db.DatabaseName());
        QCOMPARE(check.header.collation, u"utf8mb4_czech_ci"_s);

        const QString target = Restored(u"obnova"_s);
        // Restore's arguments: the file, the target, whether to replace, the confirming name and
        // the settings for a safety backup. With no replacing, a new database is made.
        const TDatabaseBackup::TResult restored
            = TDatabaseBackup().Restore(written.file, target, false, {}, {});
        QVERIFY2(restored.ok, qPrintable(restored.message));
        const QMap<QString, QString> original = Checksums(m_db.DatabaseName());
        // Compared both ways, so a table missing on either side fails.
        QVERIFY2(Differences(Checksums(target), original).isEmpty(),
                 qPrintable(Differences(Checksums(target), original).join(u'\n')));
        QSqlQuery query(m_db.Connection());
        QVERIFY(query.exec(u"SELECT DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA "
                           "WHERE SCHEMA_NAME = '%1'"_s.arg(target)) && query.next());
        QCOMPARE(query.value(0).toString(), u"utf8mb4_czech_ci"_s);
    }

    // A file that is not the whole backup is refused before any database is made.
    void damagedBackupRefused_data()
    {
        // Without recompress, the damage hits the gzip bytes and gzip's own check catches it. With
        // recompress, the damaged text is compressed again, so only the dump's own checks can
        // catch it.
        QTest::addColumn<TDamage>("damage");
        QTest::addColumn<bool>("recompress");
        QTest::addColumn<QString>("said");
        QTest::newRow("compressed file cut")
            << TDamage([](const QByteArray &file) { return file.left(file.size() * 2 / 3); })
            << false << u"není celý nebo je poškozený"_s;
        QTest::newRow("bytes changed")
            << TDamage([](const QByteArray &file) {
                   QByteArray changed = file;
                   // XOR with 0x55 always changes the byte in the middle.
                   changed[changed.size() / 2] = char(changed.at(changed.size() / 2) ^ 0x55);
                   return changed;
               })
            << false << u"není celý nebo je poškozený"_s;
        QTest::newRow("dump cut, then compressed whole")
            << TDamage([](const QByteArray &text) { return text.left(text.indexOf("`tstravnicistat` VALUES") + 40); })
            << true << u"není celý"_s;
        QTest::newRow("a row taken out")
            << TDamage([](const QByteArray &text) {
                   // The last row of the boarders' insert out, the one before ending it.
                   const qsizetype row = text.indexOf("(7,'Šťastný'");
                   // Relies on each row having its own line: dropping the two bytes before the row
                   // removes the previous row's ",\n", and ";\n" ends that row's insert instead.
                   return text.left(row - 2) + ";\n" + text.mid(text.indexOf('\n', row) + 1);
               })
            << true << u"neodpovídají hlavičce"_s;
        QTest::newRow("a value changed, the rows the same")
            << TDamage([](const QByteArray &text) {
                   QByteArray changed = text;
                   // Same number of rows, different bytes: only the digest can tell.
                   return changed.replace("'Šťastný'", "'Šťastná'");
               })
            << true << u"neodpovídá otisku"_s;
        QTest::newRow("not a backup of the program")
            << TDamage([](const QByteArray &text) { return text.mid(text.indexOf("-- end\n") + 7); })
            << true << u"nezačíná hlavičkou"_s;
    }

    void damagedBackupRefused()
    {
        QFETCH(TDamage, damage);
        QFETCH(bool, recompress);
        QFETCH(QString, said);
        QVERIFY2(!m_backup.isEmpty(), "the backup of the first test");
        const QString file = m_dir.filePath(u"poskozena.sql.gz"_s);
        QFile::remove(file);
        if (recompress) {
            // Either way the damaged file lands at the same path, which is first removed.
            QVERIFY(Compressed(damage(Decompressed(m_backup)), file));
        } else {
            QFile in(m_backup);
            QFile out(file);
            QVERIFY(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
            out.write(damage(in.readAll()));
        }
        const QString target = Restored(u"poskozena"_s);
        const TDatabaseBackup::TResult result = TDatabaseBackup().Restore(file, target, false, {}, {});
        QVERIFY(!result.ok);
        QVERIFY2(result.message.contains(said), qPrintable(result.message));
        QVERIFY2(result.message.contains(u"Nic nebylo vytvořeno."_s), qPrintable(result.message));
        // The refusal comes before any database exists, not after a partial load.
        QVERIFY(!DatabaseExists(target));
    }

    // An existing database is replaced only when asked by its name, and backed up first.
    void existingDatabaseReplacedOnlyWhenConfirmed()
    {
        const QString target = Restored(u"nahrada"_s);
        // The first restore makes the target; the marker row then tells the old content from the
        // backup's.
        QVERIFY(TDatabaseBackup().Restore(m_backup, target, false, {}, {}).ok);
        QSqlQuery query(m_db.Connection());
        QVERIFY(query.exec(u"INSERT INTO `%1`.users (jmeno) VALUES ('jen v cíli')"_s.arg(target)));
        TDatabaseBackup::TSettings before;
        before.folder = m_dir.filePath(u"pred_nahrazenim"_s);
        QStringList logged;
        before.log = [&logged](const QString &line) { logged.append(line); };

        // Refused without replacing, then refused again with a confirming name that differs from
        // the target. Either way the marker row stays and no safety backup is logged.
        TDatabaseBackup::TResult result = TDatabaseBackup().Restore(m_backup, target, false, {}, before);
        QVERIFY(!result.ok);
        QVERIFY2(result.message.contains(u"už existuje"_s), qPrintable(result.message));
        result = TDatabaseBackup().Restore(m_backup, target, true, target + u'x', before);
        QVERIFY(!result.ok);
        QVERIFY2(result.message.contains(u"potvrďte jejím názvem"_s), qPrintable(result.message));
        QVERIFY(query.exec(u"SELECT COUNT(*) FROM `%1`.users WHERE jmeno = 'jen v cíli'"_s.arg(target))
                && query.next());
        QCOMPARE(query.value(0).toInt(), 1);
        QVERIFY(logged.isEmpty());

        // With the exact name, the safety backup is written to before.folder first and then the
        // database is replaced, so the marker row is gone.
        result = TDatabaseBackup().Restore(m_backup, target, true, target, before);
        QVERIFY2(result.ok, qPrintable(result.message));
        QVERIFY(query.exec(u"SELECT COUNT(*) FROM `%1`.users WHERE jmeno = 'jen v cíli'"_s.arg(target))
                && query.next());
        QCOMPARE(query.value(0).toInt(), 0);
        // The replaced database went into a backup of its own first, the row with it.
        const QStringList saved = TDatabaseBackup::Backups(before.folder, target);
        QCOMPARE(saved.size(), 1);
        const TDatabaseBackup::TCheck check = TDatabaseBackup::Check(saved.first());
        // Two users: the one from the backup and the marker row.
        QCOMPARE(check.header.rows.value(u"users"_s), 2);
        QCOMPARE(logged.size(), 1);
        QVERIFY2(logged.first().contains(saved.first()), qPrintable(logged.first()));

        // A name with a hyphen is refused before anything else.
        result = TDatabaseBackup().Restore(m_backup, u"x-y"_s, false, {}, {});
        QVERIFY(!result.ok);
        QVERIFY2(result.message.contains(u"smí obsahovat jen"_s), qPrintable(result.message));
    }

    // A replacing restore that fails before the swap leaves the database exactly as it was and
    // no temporary database behind.
    void replaceFailingBeforeTheSwapChangesNothing_data()
    {
        QTest::addColumn<TDamage>("damage"); // to the backup's text; it still checks whole
        QTest::addColumn<QString>("setup");  // on the database to replace, %1 its name
        QTest::addColumn<QString>("said");
        const TDamage none = [](const QByteArray &text) { return text; };
        QTest::newRow("a statement cut in the middle of the dump")
            << TDamage([](const QByteArray &text) {
                   // The users' table comes after most others: they are loaded by then.
                   const qsizetype create = text.indexOf("CREATE TABLE `users`");
                   // The users table's CREATE is cut 40 bytes in and the rest up to its ";\n" is
                   // dropped. The server fails partway, after most tables have already loaded.
                   return text.left(create + 40) + "\n" + text.mid(text.indexOf(";\n", create) + 2);
               })
            << QString() << u"se nezdařila"_s;
        QTest::newRow("a row over the server's max_allowed_packet")
            << TDamage([this](const QByteArray &text) {
                   QSqlQuery query(m_db.Connection());
                   // The server's global max_allowed_packet is read, with 64 << 20 bytes (64 MiB)
                   // taken when the query fails. The row then gets 1 MiB more than that.
                   const qint64 limit = query.exec(u"SELECT @@global.max_allowed_packet"_s)
                                                && query.next()
                                            ? query.value(0).toLongLong()
                                            : 64 << 20;
                   // Inside the archive row's first text: the same rows, one of them too large.
                   const qsizetype text0 = text.indexOf('\'', text.indexOf("INSERT INTO `newver`")) + 1;
                   return text.left(text0) + QByteArray(limit + (1 << 20), 'x') + text.mid(text0);
               })
            << QString() << u"se nezdařila"_s;
        QTest::newRow("a trigger in the backup")
            << TDamage([](const QByteArray &text) {
                   const qsizetype end = text.indexOf("-- Dump completed");
                   // The trigger block is put just before the completion line, so the dump still
                   // ends correctly.
                   return text.left(end)
                          + "DELIMITER ;;\nCREATE TRIGGER `velka_jmena` BEFORE INSERT ON `users` "
                            "FOR EACH ROW SET NEW.jmeno = UPPER(NEW.jmeno) ;;\nDELIMITER ;\n"
                          + text.mid(end);
               })
            << QString() << u"Záloha obsahuje spoušť velka_jmena"_s;
        // The damage leaves the backup as it is; the view is made in the target by the setup
        // statement.
        QTest::newRow("a view in the database to replace")
            << none << u"CREATE VIEW `%1`.prijmeni AS SELECT StravnikPrijmeni FROM `%1`.tstravnicistat"_s
            << u"obsahuje pohled prijmeni"_s;
    }

    void replaceFailingBeforeTheSwapChangesNothing()
    {
        QFETCH(TDamage, damage);
        QFETCH(QString, setup);
        QFETCH(QString, said);
        QVERIFY2(!m_backup.isEmpty(), "the backup of the first test");
        const QString target = Restored(u"cil"_s);
        MakeTarget(target);
        // The setup's %1 is the target's name.
        if (!setup.isEmpty())
            QVERIFY(QSqlQuery(m_db.Connection()).exec(setup.arg(target)));
        const QString file = BackupChangedBy(damage);
        QVERIFY(!file.isEmpty());
        // The changed file is re-signed by BackupChangedBy, so it must pass Check; only the
        // restore itself can fail.
        QVERIFY2(TDatabaseBackup::Check(file).ok, qPrintable(TDatabaseBackup::Check(file).problem));
        const QMap<QString, QString> before = Checksums(target);
        QVERIFY(before.contains(u"jen_v_cili"_s));
        // The list of this test's databases, to prove that no temporary database is left behind.
        const QStringList databases = Databases(m_db.DatabaseName() + u'_');

        TDatabaseBackup::TSettings noBackup;
        // No safety backup, so a failure can be measured against the state before alone.
        noBackup.skip = true;
        const TDatabaseBackup::TResult result
            = TDatabaseBackup().Restore(file, target, true, target, noBackup);
        QVERIFY(!result.ok);
        QVERIFY2(result.message.contains(said), qPrintable(result.message));
        QVERIFY2(result.message.contains(u"Databáze %1 zůstala beze změny."_s.arg(target)),
                 qPrintable(result.message));
        QVERIFY2(Differences(Checksums(target), before).isEmpty(),
                 qPrintable(Differences(Checksums(target), before).join(u'\n')));
        QCOMPARE(Databases(m_db.DatabaseName() + u'_'), databases);
    }

    // A good replacing restore swaps the backup's tables in and keeps the former ones, all of
    // them, under a dated name, unless told to drop them.
    void replaceSwapsTheBackupIn_data()
    {
        QTest::addColumn<bool>("dropOld");
        QTest::newRow("former tables kept") << false;
        QTest::newRow("former tables dropped") << true;
    }

    void replaceSwapsTheBackupIn()
    {
        QFETCH(bool, dropOld);
        QVERIFY2(!m_backup.isEmpty(), "the backup of the first test");
        const QString target = Restored(u"cil"_s);
        MakeTarget(target);
        const QMap<QString, QString> before = Checksums(target);
        const QStringList databases = Databases(m_db.DatabaseName() + u'_');
        TDatabaseBackup::TSettings noBackup;
        noBackup.skip = true;
        // The sixth argument decides whether the former tables are dropped instead of kept.
        const TDatabaseBackup::TResult result
            = TDatabaseBackup().Restore(m_backup, target, true, target, noBackup, dropOld);
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(result.message, QString());
        QVERIFY2(Differences(Checksums(target), Checksums(m_db.DatabaseName())).isEmpty(),
                 qPrintable(Differences(Checksums(target), Checksums(m_db.DatabaseName())).join(u'\n')));
        QStringList expected = databases;
        if (!dropOld) {
            // The kept database is the target's name, "_stara_", eight and six digits, and an
            // optional numeric suffix. It holds exactly the target's former tables, including
            // jen_v_cili.
            QVERIFY2(QRegularExpression(u"^%1_stara_\\d{8}_\\d{6}(_\\d+)?$"_s.arg(target))
                         .match(result.kept).hasMatch(),
                     qPrintable(result.kept));
            QVERIFY2(Differences(Checksums(result.kept), before).isEmpty(),
                     qPrintable(Differences(Checksums(result.kept), before).join(u'\n')));
            expected.append(result.kept);
            expected.sort();
        } else {
            QCOMPARE(result.kept, QString());
        }
        QCOMPARE(Databases(m_db.DatabaseName() + u'_'), expected);
    }

    // The last N backups of this database stay; others' files are not touched.
    void keepsTheLastBackups()
    {
        const QString folder = m_dir.filePath(u"posledni"_s);
        QVERIFY(QDir().mkpath(folder));
        // A file named for another database, which must survive the pruning.
        const QString foreign = QDir(folder).filePath(u"velimo-jina-20200101-000000.sql.gz"_s);
        // An empty file named as this database's backup with an old timestamp, so it counts among
        // the backups to prune.
        const QString oldest = QDir(folder).filePath(
            TDatabaseBackup::FileName(m_db.DatabaseName(), QDateTime(QDate(2020, 1, 1), QTime(1, 0))));
        for (const QString &file : {foreign, oldest}) {
            QFile make(file);
            QVERIFY(make.open(QIODevice::WriteOnly));
        }
        QStringList written;
        for (int i = 0; i < 3; ++i) {
            // The second argument keeps the last 2 backups of this database. After three writes,
            // the old empty file and the first written one are gone.
            const TDatabaseBackup::TResult result = TDatabaseBackup().Write(folder, 2);
            QVERIFY2(result.ok, qPrintable(result.message));
            written.append(result.file);
        }
        // Backups lists the files in the order they were written, oldest first.
        QCOMPARE(TDatabaseBackup::Backups(folder, m_db.DatabaseName()), written.mid(1));
        QVERIFY(QFile::exists(foreign));
    }

    void unwritableFolderFails()
    {
        // A regular file stands where the folder's parent should be, so the folder cannot be
        // created.
        const QString blocker = m_dir.filePath(u"soubor"_s);
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        TDatabaseBackup::TSettings settings;
        settings.folder = blocker + u"/Zalohy"_s;
        const TDatabaseBackup::TResult result
            = TDatabaseBackup().BeforeStep(u"zkouška"_s, settings);
        QVERIFY(!result.ok);
        // The message names the step in quotes and the folder, and ends with the fixed sentence
        // saying the step was not done.
        QVERIFY2(result.message.contains(u"„zkouška“ nelze vytvořit"_s)
                     && result.message.contains(settings.folder)
                     && result.message.endsWith(u"Krok nebyl proveden."_s),
                 qPrintable(result.message));

        // A skipped backup counts as ok, is marked skipped, and its message carries the given
        // reason.
        settings.skip = true;
        settings.skipReason = u"zadáno --no-backup"_s;
        const TDatabaseBackup::TResult skipped = TDatabaseBackup().BeforeStep(u"zkouška"_s, settings);
        QVERIFY(skipped.ok && skipped.skipped);
        QVERIFY2(skipped.message.contains(u"vynechána: zadáno --no-backup"_s), qPrintable(skipped.message));
    }
};

QTEST_GUILESS_MAIN(TstDatabaseBackup)
#include "tst_databasebackup.moc"

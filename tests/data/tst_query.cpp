/*
 * Exercises TADOQueryX and the free SQL helpers on a test database opened as the program
 * connection. The tests cover quoting of values, the single error box per failure answered by
 * TDialogScript, query notifications, zero dates and NULL, multi-statement batches, writing edited
 * rows back, conflicts with writes from another connection, Latin1 and UTF text, nested
 * transactions, a lost commit and use from a worker thread. initTestCase creates the tables once.
 * init empties the main table and turns service mode off, so each test starts with no rows and no
 * statement logging.
 */
#include "base/TProgram.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TServerErrors.h"
#include "data/TQueryNotifier.h"
#include "data/TTransaction.h"

#include "TDialogScript.h"
#include "TTestDatabase.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

class TstQuery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenAsProgram(), qPrintable(m_db.ErrorText()));
        // Kredit is NOT NULL with a default and Foto is a blob, for the write-back and large-field
        // tests; bezklice has no primary key.
        QCOMPARE(ExecSQL(u"CREATE TABLE tstravnicistat (Stravnik_Id int auto_increment primary key, "
                         "Prijmeni varchar(60), Jmeno varchar(40), Narozen date, Zmena datetime, "
                         "Kredit decimal(10,2) NOT NULL DEFAULT 0, Foto blob)"_s), 0);
        QCOMPARE(ExecSQL(u"CREATE TABLE bezklice (Kod varchar(10), Nazev varchar(40))"_s), 0);
    }

    void cleanupTestCase()
    {
        TDbConnection::SetProgram(nullptr);
    }

    void init()
    {
        // Service mode makes queries write statement logs, so it is switched off in case a test
        // left it on.
        TProgram::SetServiceMode(false);
        // Rows are deleted rather than the table recreated, so ids keep growing across tests and
        // are never reused.
        QVERIFY(ExecSQL(u"DELETE FROM tstravnicistat"_s) >= 0);
    }

    void namesWithQuotesAndBackslashesRoundTrip_data()
    {
        QTest::addColumn<QString>("surname");
        QTest::newRow("double quote") << u"O\"Brien"_s;
        QTest::newRow("single quote") << u"D'Artagnan"_s;
        QTest::newRow("backslash") << u"Nov\\ák\\"_s;
        // This value tries to close the string literal and add a statement; it must be stored as
        // plain text.
        QTest::newRow("closing attempt") << u"x\"); DROP TABLE tstravnicistat; -- "_s;
        // A CR LF inside a value must also survive the round trip.
        QTest::newRow("czech and line break") << u"Řehoř\r\nŽluťoučký"_s;
    }

    void namesWithQuotesAndBackslashesRoundTrip()
    {
        QFETCH(QString, surname);
        // The script expects no box, so any error during the round trip makes Done fail.
        TDialogScript script;
        // The value appears once inside double quotes and once inside single quotes, so escaping
        // has to hold for both kinds of quotes.
        const qint64 id = InsertGetIdFmt(u"INSERT INTO tstravnicistat (Prijmeni, Jmeno) VALUES (\"%0:s\", '%1:s')"_s,
                                         {surname, surname});
        QVERIFY(id > 0);
        TADOQueryX q;
        // A bare %s takes the first argument.
        QVERIFY(q.OpenFormat(u"SELECT * FROM tstravnicistat WHERE Prijmeni = \"%s\""_s, {surname}));
        QCOMPARE(q.RecordCount(), 1);
        QCOMPARE(q.AsString(u"Prijmeni"_s), surname);
        QCOMPARE(q.AsString(u"Jmeno"_s), surname);
        QCOMPARE(q.AsInt64(u"Stravnik_Id"_s), id);
        QVERIFY(script.Done());
    }

    void failingStatementShowsOneBoxAndReturnsMinusOne()
    {
        TDialogScript script;
        script.Expect(u"syntax"_s, u"Ok"_s);
        // The SET without an assignment is a syntax error, and the helper returns −1 instead of a
        // row count.
        QCOMPARE(ExecSQLFmt(u"UPDATE tstravnicistat SET WHERE %d"_s, {1}), -1);
        QCOMPARE(script.LastRequest().caption, u"CHYBA"_s);
        QVERIFY(script.Done());

        script.Expect(u"doesn't exist"_s, u"Ok"_s);
        TADOQueryX q;
        // A failed open leaves the query inactive and without records, and keeps the server's
        // message, which names the missing table.
        QVERIFY(!q.OpenText(u"SELECT * FROM neni_tabulka"_s));
        QVERIFY(!q.Active());
        QVERIFY(!q.HasRecords());
        QVERIFY(!q.Succeeded());
        QVERIFY(q.LastError().contains(u"neni_tabulka"_s));
        QVERIFY(script.Done());

        // An empty statement (a stored text that is missing) is a failure too.
        script.Expect(u"Prázdný"_s, u"Ok"_s);
        // A null statement and a statement of only spaces both count as failures and show a box.
        QVERIFY(!q.OpenText(QString()));
        QVERIFY(!q.Succeeded());
        script.Expect(u"CHYBA"_s, u"Ok"_s);
        QCOMPARE(ExecSQL(u"  "_s), -1);
        QVERIFY(script.Done());
    }

    void emptyResultStaysOpenAndNotifiesZero()
    {
        TADOQueryX q(nullptr, u"qPrazdny"_s);
        // The notifier is a single instance, so a spy on it sees the notifications of any query.
        QSignalSpy spy(&TQueryNotifier::Instance(), &TQueryNotifier::Notified);
        QVERIFY(q.OpenText(u"SELECT * FROM tstravnicistat"_s));
        QVERIFY(q.Active());
        QVERIFY(!q.HasRecords());
        QVERIFY(q.Eof());
        QCOMPARE(q.LastRecordCount(), 0);
        // Opening emits two notifications, 1024 and then 1025. The third argument of the second
        // one is the record count, 0 here.
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(0).at(0).toInt(), 1024);
        QCOMPARE(spy.at(1).at(0).toInt(), 1025);
        QCOMPARE(spy.at(1).at(2).toLongLong(), 0);
    }

    void zeroDateAndNullAreDistinct()
    {
        // The three rows hold server zero dates, NULLs and a real date, and are read in insert
        // order.
        QVERIFY(ExecSQL(u"INSERT INTO tstravnicistat (Prijmeni, Narozen, Zmena) VALUES "
                        "(\"nula\", '0000-00-00', '0000-00-00 00:00:00'), (\"null\", NULL, NULL), "
                        "(\"den\", '2026-02-28', '2026-02-28 13:45:10')"_s) == 3);
        TADOQueryX q;
        QVERIFY(q.OpenText(u"SELECT Prijmeni, Narozen, Zmena FROM tstravnicistat ORDER BY Stravnik_Id"_s));
        // A zero date is not NULL, yet IsZeroDate recognises it. AsSqlDate gives it back as zeros,
        // while a NULL gives an empty string.
        QVERIFY(!q.IsNull(u"Narozen"_s));
        QVERIFY(q.IsZeroDate(u"Narozen"_s));
        QVERIFY(q.IsZeroDate(u"Zmena"_s));
        QCOMPARE(q.AsSqlDate(u"Narozen"_s), u"0000-00-00"_s);
        q.Next();
        QVERIFY(q.IsNull(u"Narozen"_s));
        QVERIFY(!q.IsZeroDate(u"Narozen"_s));
        QCOMPARE(q.AsSqlDate(u"Narozen"_s), QString());
        q.Next();
        QCOMPARE(q.AsDate(u"Narozen"_s), QDate(2026, 2, 28));
        QCOMPARE(q.AsDateTime(u"Zmena"_s), QDateTime(QDate(2026, 2, 28), QTime(13, 45, 10)));
        // AsSqlDate of a datetime keeps only the date part.
        QCOMPARE(q.AsSqlDate(u"Zmena"_s), u"2026-02-28"_s);
    }

    void insertGetIdAfterFailedInsertIsZero()
    {
        TDialogScript script;
        QVERIFY(InsertGetId(u"ok"_s, u"INSERT INTO tstravnicistat (Prijmeni) VALUES (\"A\")"_s) > 0);
        script.Expect(u"Unknown column"_s, u"Ok"_s);
        // After a failed insert, InsertGetId returns 0, not the id of the earlier successful
        // insert.
        QCOMPARE(InsertGetId(u"bad"_s, u"INSERT INTO tstravnicistat (Neni) VALUES (1)"_s), 0);
        QVERIFY(script.Done());
    }

    void templatePartsAndMulti()
    {
        TADOQueryX q;
        // SQLFormat holds a template in parts, and OpenTemplatePart runs a single part counted
        // from 0: part 1 with argument 5 gives 5 + 1 = 6.
        q.SQLFormat = {u"SELECT %0:d AS a;"_s, u"SELECT %0:d + 1 AS a"_s};
        QVERIFY(q.OpenTemplatePart({5}, 1));
        QCOMPARE(q.AsInteger(u"a"_s), 6);
        // Beyond the parts: the previous statement runs again.
        QVERIFY(q.OpenTemplatePart({9}, 2));
        QCOMPARE(q.AsInteger(u"a"_s), 6);
        q.SQLFormat = {u"SELECT %0:d AS a,"_s, u"\"%1:s\" AS b"_s};
        // OpenTemplate runs all parts as one statement, so the arguments span both parts and the
        // quote inside the value stays intact.
        QVERIFY(q.OpenTemplate({3, u"x\"y"_s}));
        QCOMPARE(q.AsString(u"b"_s), u"x\"y"_s);

        QStringList progress;
        // Blank pieces between the separators run nothing. The two inserts add 1 and 2 rows, which
        // gives the sum of 3, and the progress texts end with an empty one.
        const int sum = ExecMulti(u"INSERT INTO tstravnicistat (Prijmeni) VALUES (\"a\");; ;"
                                  "INSERT INTO tstravnicistat (Prijmeni) VALUES (\"b\"),(\"c\")"_s,
                                  u';', [&](const QString &t) { progress << t; });
        QCOMPARE(sum, 3);
        QCOMPARE(progress, (QStringList{u"MultiComm 0 / 3"_s, u"MultiComm 1 / 3"_s, u"MultiComm 2 / 3"_s,
                                        u"MultiComm 3 / 3"_s, QString()}));
    }

    void multiKeepsPerStatementResults()
    {
        TDialogScript script;
        script.Expect(u"Unknown column"_s, u"Ok"_s);
        // A failing statement counts −1 toward the sum and does not stop the ones after it.
        const int sum = ExecMulti({u"INSERT INTO tstravnicistat (Prijmeni) VALUES (\"a\")"_s,
                                   u"INSERT INTO tstravnicistat (Neni) VALUES (1)"_s,
                                   u"INSERT INTO tstravnicistat (Prijmeni) VALUES (\"b\")"_s});
        QCOMPARE(sum, 1 - 1 + 1);
        TADOQueryX q;
        QVERIFY(q.OpenText(u"SELECT COUNT(*) AS n FROM tstravnicistat"_s));
        QCOMPARE(q.AsInteger(u"n"_s), 2);
        QVERIFY(script.Done());

        // A failure deep inside a long batch: every other statement runs exactly once.
        QStringList many;
        for (int i = 0; i < 700; ++i)
            many << (i == 450 ? u"INSERT INTO neni (x) VALUES (1)"_s
                              : u"INSERT INTO tstravnicistat (Prijmeni) VALUES (\"m%1\");"_s.arg(i));
        script.Expect(u"neni"_s, u"Ok"_s);
        // 699 inserted rows minus 1 for the failure gives 698.
        QCOMPARE(ExecMulti(many), 699 - 1);
        QVERIFY(q.OpenText(u"SELECT COUNT(*) AS n, COUNT(DISTINCT Prijmeni) AS d FROM tstravnicistat"_s));
        // The two rows from the first batch plus 699. The distinct count being equal to the total
        // shows that no statement ran twice.
        QCOMPARE(q.AsInteger(u"n"_s), 2 + 699);
        QCOMPARE(q.AsInteger(u"d"_s), 2 + 699);
        QVERIFY(script.Done());
    }

    void editInsertDeleteWriteBackByKey()
    {
        QCOMPARE(ExecSQL(u"INSERT INTO tstravnicistat (Prijmeni, Kredit) VALUES (\"Novák\", 10), (\"Dvořák\", 20)"_s), 2);
        TADOQueryX q;
        // An alias and a computed column must not disturb writing back.
        QVERIFY(q.OpenText(u"SELECT s.Stravnik_Id, s.Prijmeni AS Jmeno2, s.Kredit, 1 + 1 AS dva "
                           "FROM tstravnicistat s ORDER BY s.Stravnik_Id"_s));
        QCOMPARE(q.RecordCount(), 2);
        q.Next();
        // Setting a field starts editing. Post writes the change back by the row's key, and the
        // alias Jmeno2 is mapped back to Prijmeni.
        q.SetAsString(u"Jmeno2"_s, u"Dvořáková \"ml.\""_s);
        QVERIFY(q.IsEditing());
        q.SetAsFloat(u"Kredit"_s, 25.5);
        QVERIFY(q.Post());
        QVERIFY(!q.IsEditing());
        QCOMPARE(q.AsString(u"Jmeno2"_s), u"Dvořáková \"ml.\""_s);

        // Insert followed by Post adds a row, fills in its new key and grows the result to three
        // rows.
        QVERIFY(q.Insert());
        q.SetAsString(u"Jmeno2"_s, u"Svoboda"_s);
        QVERIFY(q.Post());
        QVERIFY(q.AsInt64(u"Stravnik_Id"_s) > 0);
        QCOMPARE(q.RecordCount(), 3);

        TADOQueryX check;
        QVERIFY(check.OpenText(u"SELECT Prijmeni, Kredit FROM tstravnicistat ORDER BY Stravnik_Id"_s));
        QCOMPARE(check.ColumnValues(u"Prijmeni"_s), (QStringList{u"Novák"_s, u"Dvořáková \"ml.\""_s, u"Svoboda"_s}));
        QVERIFY(check.Locate(u"Prijmeni"_s, u"Dvořáková \"ml.\""_s));
        QCOMPARE(check.AsFloat(u"Kredit"_s), 25.5);

        q.First();
        // Delete removes the current row both from the result and from the table.
        QVERIFY(q.Delete());
        QCOMPARE(q.RecordCount(), 2);
        QVERIFY(check.OpenText(u"SELECT COUNT(*) AS n FROM tstravnicistat WHERE Prijmeni = \"Novák\""_s));
        QCOMPARE(check.AsInteger(u"n"_s), 0);

        // The edit and post happen in one call on the row that became first after the delete.
        QVERIFY(q.SetAsIntegerPost(u"Kredit"_s, 7));
        QVERIFY(check.OpenText(u"SELECT Kredit FROM tstravnicistat WHERE Prijmeni LIKE \"Dvořáková%\""_s));
        QCOMPARE(check.AsFloat(u"Kredit"_s), 7.0);
    }

    // Another seat writes the row between reading and saving: a change of a column the operator
    // did not touch, or a deletion, refuses the save with the message (nothing overwritten);
    // the same value written again, or a change of the edited column itself, is no conflict.
    void saveAfterAnotherSeatsWrite_data()
    {
        QTest::addColumn<QString>("otherSeat");
        QTest::addColumn<bool>("conflict");
        QTest::addColumn<QString>("stored");
        // The stored text is the surname and the credit joined by a bar; after a conflict the
        // original values stay.
        QTest::newRow("nothing") << QString() << false << u"Nováková|50.00"_s;
        // Writing Kredit's current value 10 again changes nothing, so there is no conflict.
        QTest::newRow("same value again") << u"UPDATE tstravnicistat SET Kredit = 10"_s << false
                                          << u"Nováková|50.00"_s;
        // A change by another seat to the column being edited is not a conflict; the operator's
        // value wins.
        QTest::newRow("the edited column") << u"UPDATE tstravnicistat SET Prijmeni = 'Malá'"_s << false
                                           << u"Nováková|50.00"_s;
        QTest::newRow("another column") << u"UPDATE tstravnicistat SET Jmeno = 'Eva'"_s << true
                                        << u"Novák|10.00"_s;
        QTest::newRow("date set") << u"UPDATE tstravnicistat SET Narozen = '2010-01-02'"_s << true
                                  << u"Novák|10.00"_s;
        // After the deletion no row remains, and the check reads an empty value.
        QTest::newRow("deleted") << u"DELETE FROM tstravnicistat"_s << true << QString();
    }

    void saveAfterAnotherSeatsWrite()
    {
        QFETCH(QString, otherSeat);
        QFETCH(bool, conflict);
        QFETCH(QString, stored);
        QCOMPARE(ExecSQL(u"INSERT INTO tstravnicistat (Prijmeni, Kredit) VALUES ('Novák', 10)"_s), 1);
        TADOQueryX q;
        QVERIFY(q.OpenText(u"SELECT * FROM tstravnicistat"_s));
        // Two columns are edited before the other connection writes.
        q.SetAsString(u"Prijmeni"_s, u"Nováková"_s);
        q.SetAsFloat(u"Kredit"_s, 50);
        if (!otherSeat.isEmpty()) {
            // A separate query on the test database's connection writes while this query is
            // editing.
            QSqlQuery other(m_db.Connection());
            QVERIFY2(other.exec(otherSeat), qPrintable(other.lastError().text()));
        }
        TDialogScript script;
        if (conflict)
            script.Expect(u"Záznam mezitím změnilo jiné pracoviště."_s, u"Ok"_s);
        QCOMPARE(q.Post(), !conflict);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // After a conflict the query stays in editing mode with the edits, and LastPostConflict
        // reports why Post failed.
        QCOMPARE(q.LastPostConflict(), conflict);
        QCOMPARE(q.IsEditing(), conflict);
        TADOQueryX check;
        QVERIFY(check.OpenText(u"SELECT CONCAT(Prijmeni, '|', Kredit) AS r FROM tstravnicistat"_s));
        QCOMPARE(check.AsString(u"r"_s), stored);
    }

    void tableWithoutKeyUpdatesOneRowByItsValues()
    {
        QCOMPARE(ExecSQL(u"INSERT INTO bezklice VALUES (\"A\", \"jedna\"), (\"A\", \"jedna\"), (\"B\", \"dva\")"_s), 3);
        TADOQueryX q;
        QVERIFY(q.OpenText(u"SELECT * FROM bezklice ORDER BY Kod"_s));
        // Without a key, the row is found by its values. Only one of the two identical rows
        // changes, so one row with the old name remains.
        QVERIFY(q.SetAsStringPost(u"Nazev"_s, u"první"_s));
        TADOQueryX check;
        QVERIFY(check.OpenText(u"SELECT COUNT(*) AS n FROM bezklice WHERE Nazev = \"jedna\""_s));
        QCOMPARE(check.AsInteger(u"n"_s), 1);
    }

    void refreshKeepStaysOnTheRecord()
    {
        QCOMPARE(ExecSQL(u"INSERT INTO tstravnicistat (Prijmeni) VALUES (\"a\"), (\"b\"), (\"c\")"_s), 3);
        TADOQueryX q;
        QVERIFY(q.OpenText(u"SELECT * FROM tstravnicistat ORDER BY Prijmeni"_s));
        q.SetRecNo(2);
        QCOMPARE(ExecSQL(u"UPDATE tstravnicistat SET Jmeno = \"x\""_s), 3);
        // RefreshKeep reopens the query and returns to the same record number, which now shows the
        // update made after opening.
        q.RefreshKeep();
        QCOMPARE(q.RecNo(), 2);
        QCOMPARE(q.AsString(u"Jmeno"_s), u"x"_s);
    }

    void expandRowsAndLargeFields()
    {
        QCOMPARE(ExecSQL(u"INSERT INTO tstravnicistat (Prijmeni, Jmeno, Kredit) VALUES (\"Novák\", \"Jan\", 12.5)"_s), 1);
        TADOQueryX q;
        QVERIFY(q.OpenText(u"SELECT * FROM tstravnicistat"_s));
        // #name# inserts a field by name regardless of case and #$E# a CR LF. Numbers use a
        // decimal comma, so 12.5 becomes 12,5, and each record gives one text.
        QCOMPARE(q.ExpandRows(u"#Jmeno# #PRIJMENI##$E#Kredit: #Kredit#"_s),
                 QStringList{u"Jan Novák\r\nKredit: 12,5"_s});

        QTemporaryDir dir;
        const QString photo = dir.filePath(u"foto.bin"_s);
        // Fourteen bytes, including a zero, a 0xFF, quotes and a backslash. The explicit length
        // keeps the leading zero byte, which would otherwise end the string.
        const QByteArray bytes("\x00\x01\xFF binary \"'\\", 14);
        {
            QFile f(photo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        q.First();
        // The file's bytes go into the current row's Foto field, and Post writes them back.
        QVERIFY(q.LoadFieldFromFile(photo, u"Foto"_s));
        QVERIFY(q.Post());
        TADOQueryX check;
        QVERIFY(check.OpenText(u"SELECT Foto FROM tstravnicistat"_s));
        const QString copy = dir.filePath(u"kopie.bin"_s);
        QVERIFY(check.SaveFieldToFile(copy, u"Foto"_s));
        QFile f(copy);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);

        TDialogScript script;
        script.Expect(u"nenalezen"_s, u"Ok"_s);
        // A missing file shows a box and returns false.
        QVERIFY(!q.LoadFieldFromFile(dir.filePath(u"neni.bin"_s), u"Foto"_s));
        QVERIFY(script.Done());
    }

    void statementLogInServiceMode()
    {
        QTemporaryDir dir;
        TProgram::SetFolder(dir.path());
        TProgram::SetServiceMode(true);
        TADOQueryX q(nullptr, u"qTable"_s);
        QVERIFY(q.OpenText(u"SELECT 1 AS jedna"_s));
        // In service mode, each named query appends to LOGS/<its name>.log inside the program
        // folder.
        const QString log = dir.filePath(u"LOGS/qTable.log"_s);
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(f.readAll());
        f.close();
        // One entry, each line ending in CR LF: a header with the name, date and time, open time
        // in ms and in seconds with a decimal comma, record count and error, then the statement
        // text between rule lines.
        const QRegularExpression entry(
            u"^#\\+{58}\r\n#Command : 'qTable'\r\n#Date / Time : \\d\\d\\.\\d\\d\\.\\d{4} / \\d\\d:\\d\\d:\\d\\d\r\n"
            "#OpenTime : \\d+ ms \\([0-9,]+ s\\)\r\n#RECORDS  : 1\r\n#ERROR  : ''\r\n#\\*{58}\r\n"
            "#CommandText : \r\n\r\nSELECT 1 AS jedna\r\n#-{58}\r\n$"_s);
        QVERIFY2(entry.match(text).hasMatch(), qPrintable(text));

        TDialogScript script;
        script.Expect(u"neni"_s, u"Ok"_s);
        TADOQueryX bad(nullptr, u"qBad"_s);
        QCOMPARE(bad.ExecText(u"DELETE FROM neni"_s), -1);
        QFile badLog(dir.filePath(u"LOGS/qBad.log"_s));
        QVERIFY(badLog.open(QIODevice::ReadOnly));
        const QString badText = QString::fromLatin1(badLog.readAll());
        // The failing statement leaves two entries under its name, and its record count reads n/a.
        QCOMPARE(badText.count(u"#Command : 'qBad'"_s), 2);
        QVERIFY(badText.contains(u"#RECORDS  : n/a"_s));
        QVERIFY(script.Done());
        TProgram::SetServiceMode(false);
        TProgram::SetFolder({});
    }

    void latin1ModeStoresTheBytesOlderSeatsWrote()
    {
        // The column is latin1, so the check through HEX shows exactly the bytes the server
        // stored.
        QVERIFY(ExecSQL(u"CREATE TABLE IF NOT EXISTS stara (Id int primary key, Text varchar(300) CHARACTER SET latin1)"_s) >= 0);
        QVERIFY(ExecSQL(u"DELETE FROM stara"_s) >= 0);
        // Every letter of the CP1250 code page, as an older seat stored it: its byte as such.
        QByteArray bytes;
        for (int b = 0x20; b < 0x100; ++b) {
            if (b != 0x7F && b != 0x81 && b != 0x83 && b != 0x88 && b != 0x90 && b != 0x98)
                bytes.append(char(b));
        }
        const QString text = QStringDecoder("windows-1250").decode(bytes);
        // In Latin1 mode each character goes to the server as its single CP1250 byte, so HEX gives
        // back the original bytes.
        m_db.Program()->SetTextEncoding(TTextEncoding::Latin1);
        QCOMPARE(ExecSQLFmt(u"INSERT INTO stara VALUES (1, \"%s\")"_s, {text}), 1);
        TADOQueryX q;
        QVERIFY(q.OpenText(u"SELECT Text, HEX(Text) AS h FROM stara"_s));
        QCOMPARE(q.AsString(u"h"_s), QString::fromLatin1(bytes.toHex().toUpper()));
        m_db.Program()->SetTextEncoding(TTextEncoding::Latin1);
        const QString back = q.AsString(u"Text"_s);
        // Characters are compared one by one first, so a failure names the first differing byte
        // and both characters in hex.
        for (qsizetype i = 0; i < qMin(back.size(), text.size()); ++i)
            QVERIFY2(back.at(i) == text.at(i), qPrintable(u"byte %1: %2 instead of %3"_s.arg(uchar(bytes.at(i)), 0, 16).arg(back.at(i).unicode(), 0, 16).arg(text.at(i).unicode(), 0, 16)));
        QCOMPARE(back.size(), text.size());
        QCOMPARE(back, text);
        // A condition with Czech letters finds the row too. (The driver refuses a statement of
        // several such LIKE patterns joined by OR on its own, at random, in about one process of
        // ten, with a character conversion error, before sending it to the server.)
        QVERIFY(q.OpenText(u"SELECT Id FROM stara WHERE Text LIKE \"%ř%\" AND Text LIKE \"%Ž%\""_s));
        QCOMPARE(q.RecordCount(), 1);
        // UTF is restored for the tests that follow on the same connection.
        m_db.Program()->SetTextEncoding(TTextEncoding::Utf);
    }

    void longTextsComeBackWhole_data()
    {
        QTest::addColumn<bool>("latin1");
        QTest::newRow("utf") << false;
        QTest::newRow("latin1") << true;
    }

    void longTextsComeBackWhole()
    {
        QFETCH(bool, latin1);
        QVERIFY(ExecSQL(u"CREATE TABLE IF NOT EXISTS dlouhe (Id int primary key, Text mediumtext CHARACTER SET latin1, "
                        "Utf mediumtext)"_s) >= 0);
        QVERIFY(ExecSQL(u"DELETE FROM dlouhe"_s) >= 0);
        // Tens of thousands of characters in both encodings must come back without truncation.
        const QString text = u"Příliš žluťoučký kůň úpěl ďábelské ódy – Ťuk! ˇ˙"_s.repeated(700);
        m_db.Program()->SetTextEncoding(latin1 ? TTextEncoding::Latin1 : TTextEncoding::Utf);
        const QString column = latin1 ? u"Text"_s : u"Utf"_s;
        QCOMPARE(ExecSQLFmt(u"INSERT INTO dlouhe (Id, %0:s) VALUES (1, \"%1:s\")"_s, {column, text}), 1);
        TADOQueryX q;
        QVERIFY(q.OpenFormat(u"SELECT %s FROM dlouhe"_s, {column}));
        const QString back = q.AsString(column);
        // The encoding is restored before the comparisons, so a failed check does not leave Latin1
        // on.
        m_db.Program()->SetTextEncoding(TTextEncoding::Utf);
        QCOMPARE(back.size(), text.size());
        QCOMPARE(back, text);
    }

    void transactionRollsBackUnlessCommitted()
    {
        {
            // A transaction that leaves scope without Commit rolls back, so this row is gone.
            TTransaction t;
            QVERIFY(t.Active());
            QCOMPARE(ExecSQL(u"INSERT INTO tstravnicistat (Prijmeni) VALUES (\"zmizí\")"_s), 1);
        }
        {
            TTransaction outer;
            {
                // Nested in the outer transaction. After the outer commit, both the inner row and
                // the outer row remain.
                TTransaction inner;
                QCOMPARE(ExecSQL(u"INSERT INTO tstravnicistat (Prijmeni) VALUES (\"vnitřní\")"_s), 1);
                QVERIFY(inner.Commit());
            }
            QCOMPARE(ExecSQL(u"INSERT INTO tstravnicistat (Prijmeni) VALUES (\"vnější\")"_s), 1);
            QVERIFY(outer.Commit());
        }
        TADOQueryX q;
        QVERIFY(q.OpenText(u"SELECT Prijmeni FROM tstravnicistat ORDER BY Stravnik_Id"_s));
        QCOMPARE(q.ColumnValues(u"Prijmeni"_s), (QStringList{u"vnitřní"_s, u"vnější"_s}));
    }

    // A commit the server never confirms (the seat's connection was cut) is told, not passed
    // over as success; since the client cannot know whether the server committed before the
    // connection went (a cluster's writer may have), the operator is told to check rather than
    // that nothing was written. Here the server had not: the row is not there.
    void refusedCommitIsSeen()
    {
        // The seat gets its own connection, so killing it does not affect the program connection
        // that the test keeps using.
        std::unique_ptr<TDbConnection> seat = m_db.Connect();
        QVERIFY(seat && seat->IsOpen());
        TADOQueryX q;
        q.SetConnection(seat.get());
        // The seat's server connection id, needed for the KILL sent from the program connection.
        QVERIFY(q.OpenText(u"SELECT CONNECTION_ID() AS Id"_s));
        const qint64 id = q.AsInt64(u"Id"_s);
        TDialogScript script;
        script.Expect(TServerErrors::CommitLostText(), u"Ok"_s);
        {
            TTransaction transaction(seat.get());
            QVERIFY(transaction.Active());
            QCOMPARE(q.ExecText(u"INSERT INTO tstravnicistat (Prijmeni) VALUES ('ztracený')"_s), 1);
            QVERIFY(ExecSQLFmt(u"KILL CONNECTION %0:d"_s, {id}) >= 0);
            // The commit reports failure and shows the box with CommitLostText.
            QVERIFY(!transaction.Commit());
        }
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // The box must not claim that nothing was written.
        QVERIFY(!script.Shown().join(u' ').contains(u"nic nebylo zapsáno"_s));
        TADOQueryX check;
        QVERIFY(check.OpenText(u"SELECT COUNT(*) AS n FROM tstravnicistat WHERE Prijmeni = 'ztracený'"_s));
        QCOMPARE(check.AsInteger(u"n"_s), 0);
    }

    void workerThreadUsesItsOwnConnectionAndReportsOnTheUserInterfaceThread()
    {
        TDialogScript script;
        script.Expect(u"neni_v_praci"_s, u"Ok"_s);
        auto future = QtConcurrent::run([] {
            TADOQueryX good;
            const bool okGood = good.OpenText(u"SELECT COUNT(*) AS n FROM tstravnicistat"_s)
                && good.Connection() != TDbConnection::Program();
            TADOQueryX bad;
            const bool okBad = !bad.OpenText(u"SELECT * FROM neni_v_praci"_s);
            return okGood && okBad;
        });
        future.waitForFinished();
        QVERIFY(future.result());
        // The box comes once the user-interface thread handles its events.
        QTRY_VERIFY(script.Done());
    }

private:
    TTestDatabase m_db{u"query"_s};
};

QTEST_MAIN(TstQuery)
#include "tst_query.moc"

/*
 * Drives TSablony, which writes orders for a date range from the week templates, against one test
 * database filled once in initTestCase. Every run goes through Run, which fixes the range to March
 * 2026 and varies only the scope, overwrite, id and boarder list. The slots run in declaration
 * order and build on what the earlier ones leave. writesTheMonth fills March. listScope deletes
 * boarders 1 and 3 and rewrites boarder 3. failureLeavesNothing leaves boarder 1 without orders
 * and boarder 2's 3 March lunch at 2 pieces. secondRunIsRefused ends by writing boarder 1 again
 * before the command-line rows run.
 */
#include "TDialogScript.h"
#include "TProgramDatabase.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TNamedLock.h"
#include "data/TSQLFuncions.h"
#include "orders/TSablony.h"
#include "TestPaths.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

// The month writing-out of the templates on a small canteen: which orders it makes, what it
// keeps, all or nothing, one run at a time.
class TstSablony : public QObject
{
    Q_OBJECT

private:
    // Returns the query's single value as text through TSQLFuncions::FirstText; the checks compare
    // it with strings such as "2" or "01010".
    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }
    static int Count(const QString &where)
    {
        // The condition is pasted after WHERE as it stands, so it must be a complete SQL boolean
        // expression over tobjednavky's columns.
        return Text(u"SELECT COUNT(*) FROM tobjednavky WHERE "_s + where).toInt();
    }

    TSablony::TResult Run(TSablony::TScope scope, bool overwrite, int id = 0,
                          const QList<int> &boarders = {})
    {
        // Built anew for each run on the main set file of the test database.
        TSablony sablony(m_db.MainSetFile());
        TSablony::TRequest request;
        request.scope = scope;
        request.id = id;
        request.boarders = boarders;
        request.overwrite = overwrite;
        // The range is the whole of March 2026, Sunday 1 to Tuesday 31, which holds 22 weekdays;
        // the expected counts below rely on it.
        request.first = QDate(2026, 3, 1);
        request.last = QDate(2026, 3, 31);
        return sablony.Run(request);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        // Lunch for everybody Monday to Friday; boarder 1's own template orders two in odd
        // weeks; category 2 has soup with zero orders on Monday, Wednesday and Friday. Boarder
        // 2's period ends on 15 March; boarder 3 changes category on 11 March. Boarder 2 has a
        // lunch of 2 on 3 March and a dispensed lunch of 3 on 5 March; boarder 3 a lunch at
        // another serving point on 4 March.
        QVERIFY(ExecMulti(QStringList{
            u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu) VALUES (1, 'Oběd', 'O', 1), (2, 'Polévka', 'P', 2)"_s,
            u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt) VALUES (1, 'Žáci'), (2, 'Učitelé')"_s,
            u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, Cena1VcetneDPH, Cena2VcetneDPH) VALUES "
            "(1, 1, '2026-01-01', 30, 60), (2, 1, '2026-01-01', 35, 70), (2, 2, '2026-01-01', 10, 15)"_s,
            u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, DefaultVydejna) VALUES "
            "(1, 'Adam', 2), (2, 'Bureš', NULL), (3, 'Cibulka', 0), (4, 'Dušek', 1)"_s,
            u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, PlatnostDo, Kategorie_Id) VALUES "
            "(1, '2026-03-01', NULL, 1), (2, '2026-03-01', '2026-03-15', 2), "
            "(3, '2026-01-01', '2026-03-10', 1), (3, '2026-03-11', '0000-00-00', 2), "
            "(4, '2025-01-01', '2025-12-31', 1)"_s,
            u"INSERT INTO tsablony (SablonaTxt, TypSablony, Vlastnik_Id, Chod_Id, LichyTyden, SudyTyden) VALUES "
            "('Obědy', 0, 0, 1, '11111--', '11111--'), ('Adam', 4, 1, 1, '2222200', ''), "
            "('Polévky', 1, 2, 2, '*1*1*--', NULL)"_s,
            u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu, VydanoKusu) VALUES "
            "(2, '2026-03-03', 1, 1, 2, 0), (2, '2026-03-05', 1, 1, 3, 3), (3, '2026-03-04', 1, 2, 1, 0)"_s})
                >= 0);
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void writesTheMonth()
    {
        // One boarder: his period's ten weekdays of lunch (two there already) and of soup.
        TSablony::TResult result = Run(TSablony::TScope::Boarder, false, 2);
        QVERIFY2(result.ok, qPrintable(result.message));
        // 18 comes from boarder 2's ten weekdays, 2 to 13 March: 8 lunches, since 3 and 5 March
        // exist already, plus 10 soups. The soup on Monday, Wednesday and Friday is written with 0
        // pieces, hence "01010" for 2 to 6 March.
        QCOMPARE(result.inserted, 18);
        QCOMPARE(Count(u"Stravnik_Id = 2 AND Datum > '2026-03-15'"_s), 0);
        // Without overwrite the existing lunch of 2 is left as it is.
        QCOMPARE(Text(u"SELECT Kusu FROM tobjednavky WHERE Stravnik_Id = 2 AND Datum = '2026-03-03' AND Chod_Id = 1"_s), u"2"_s);
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(Kusu ORDER BY Datum SEPARATOR '') FROM tobjednavky "
                      "WHERE Stravnik_Id = 2 AND Chod_Id = 2 AND Datum <= '2026-03-08'"_s),
                 u"01010"_s);

        // Everybody: boarder 1 at his serving point with two pieces in odd weeks; boarder 3
        // with each period's own templates; boarder 4's old period nothing.
        result = Run(TSablony::TScope::All, false);
        QVERIFY2(result.ok, qPrintable(result.message));
        // Boarder 1's period, boarder 2's and boarder 3's two; boarder 4's 2025 period lies
        // outside March and is not counted.
        QCOMPARE(result.periods, 4);
        // 58 = boarder 1's 22 lunches + boarder 3's first period, 7 weekdays less the 4 March
        // lunch (6), + his second period, 15 lunches and 15 soups (30). Boarder 2 is already
        // complete.
        QCOMPARE(result.inserted, 58);
        // All 22 of boarder 1's lunches go to his DefaultVydejna 2.
        QCOMPARE(Count(u"Stravnik_Id = 1 AND Vydejna_Id = 2 AND Chod_Id = 1"_s), 22);
        // 2 to 6 March is ISO week 10 (even), taking the general 1s; 9 to 13 March is week 11
        // (odd), taking his own 2s. His empty even pattern leaves the general one in force.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(Kusu ORDER BY Datum SEPARATOR '') FROM tobjednavky "
                      "WHERE Stravnik_Id = 1 AND Datum BETWEEN '2026-03-02' AND '2026-03-13'"_s),
                 u"1111122222"_s);
        // Before 11 March boarder 3 is in category 1, which has no soup template.
        QCOMPARE(Count(u"Stravnik_Id = 3 AND Chod_Id = 2 AND Datum < '2026-03-11'"_s), 0);
        // The 15 weekdays from 11 to 31 March.
        QCOMPARE(Count(u"Stravnik_Id = 3 AND Chod_Id = 2"_s), 15);
        // The lunch at another serving point counts: no second one that day.
        QCOMPARE(Count(u"Stravnik_Id = 3 AND Datum = '2026-03-04' AND Chod_Id = 1"_s), 1);
        QCOMPARE(Count(u"Stravnik_Id = 4"_s), 0);
        // No order falls on a Saturday or Sunday.
        QCOMPARE(Count(u"WEEKDAY(Datum) >= 5"_s), 0);

        // Nothing left to do.
        result = Run(TSablony::TScope::All, false);
        // A repeated run finds every order present.
        QCOMPARE(result.inserted, 0);
        QCOMPARE(result.changed, 0);

        // "Nové": the lunch of 2 becomes 1, the dispensed one keeps its 3.
        result = Run(TSablony::TScope::All, true);
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(result.inserted, 0);
        // The 3 March lunch (2 → 1) is the only row that differs from its template.
        QCOMPARE(result.changed, 1);
        QCOMPARE(Text(u"SELECT Kusu FROM tobjednavky WHERE Stravnik_Id = 2 AND Datum = '2026-03-03' AND Chod_Id = 1"_s), u"1"_s);
        QCOMPARE(Text(u"SELECT Kusu FROM tobjednavky WHERE Stravnik_Id = 2 AND Datum = '2026-03-05' AND Chod_Id = 1"_s), u"3"_s);
        // The split ran for what was written.
        QCOMPARE(Count(u"KusuC1 + KusuC2 <> Kusu"_s), 0);
    }

    // The terminals hold the first two weeks: the boarders written out wait to be given them.
    void listScope()
    {
        // Boarder 3 loses his 4 March lunch too, so his first period needs all 7 weekdays again;
        // boarder 1 stays empty to show that the list scope leaves him out.
        QVERIFY(ExecSQL(u"DELETE FROM tobjednavky WHERE Stravnik_Id IN (1, 3)"_s) >= 0);
        // Source 4 has DataVT 1 and source 5 DataVT 0, both over 2 to 9 March.
        QVERIFY(ExecSQL(u"INSERT INTO tzdrojeobj (ZdrojObj_Id, DataVT, Datum1, Datum2) VALUES "
                        "(4, 1, '2026-03-02', '2026-03-09'), (5, 0, '2026-03-02', '2026-03-09')"_s)
                == 2);
        // Boarder 99 has no period and adds nothing.
        const TSablony::TResult result = Run(TSablony::TScope::List, false, 0, {3, 99});
        // Removed before the checks, so a failing check does not leave the sources behind for
        // later slots.
        QVERIFY(ExecSQL(u"DELETE FROM tzdrojeobj WHERE ZdrojObj_Id IN (4, 5)"_s) >= 0);
        QVERIFY2(result.ok, qPrintable(result.message));
        // Boarder 3 only: 7 lunches in his first period, 15 lunches and 15 soups in the second.
        QCOMPARE(result.inserted, 7 + 15 + 15);
        QCOMPARE(Count(u"Stravnik_Id = 1"_s), 0);
        // Boarder 3 waits for source 4 alone; source 5 gets no waiting row.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(ZdrojObj_Id) FROM tterminalcekajici WHERE Stravnik_Id = 3"_s),
                 u"4"_s);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tterminalcekajici WHERE Stravnik_Id = 1"_s), u"0"_s);
        // Empties the waiting list for the slots that follow.
        QVERIFY(ExecSQL(u"DELETE FROM tterminalcekajici"_s) >= 0);
    }

    // A failing statement leaves nothing of the run, not even the pieces it had changed.
    void failureLeavesNothing()
    {
        // Sets the 3 March lunch back to 2 so the overwriting run has a change to make. Empties
        // boarder 1 so the run must insert for him, where the trigger raises SQLSTATE 45000.
        QVERIFY(ExecMulti(QStringList{
            u"UPDATE tobjednavky SET Kusu = 2 WHERE Stravnik_Id = 2 AND Datum = '2026-03-03' AND Chod_Id = 1"_s,
            u"DELETE FROM tobjednavky WHERE Stravnik_Id = 1"_s,
            u"CREATE TRIGGER tst_sablony_stop BEFORE INSERT ON tobjednavky FOR EACH ROW "
            "BEGIN IF NEW.Stravnik_Id = 1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'stop'; END IF; END"_s})
                >= 0);
        // Row count and total pieces before the run, compared afterwards to show that the run left
        // no trace.
        const QString before = Text(u"SELECT CONCAT(COUNT(*), '/', SUM(Kusu)) FROM tobjednavky"_s);
        TSablony::TResult result;
        {
            // The query component shows the server's reason.
            TDialogScript script;
            // The trigger's MESSAGE_TEXT reaches the user in a dialog, answered Ok.
            script.Expect(u"stop"_s, u"Ok"_s);
            result = Run(TSablony::TScope::All, true);
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QVERIFY(!result.ok);
        QCOMPARE(result.message, u"Rozpis objednávek se nezdařil, nic nebylo zapsáno."_s);
        // Same count and sum: the 2 → 1 change was undone along with the inserts.
        QCOMPARE(Text(u"SELECT CONCAT(COUNT(*), '/', SUM(Kusu)) FROM tobjednavky"_s), before);
        QVERIFY(ExecSQL(u"DROP TRIGGER tst_sablony_stop"_s) >= 0);
    }

    // Another seat's writing-out holds the canteen's lock: this one is refused at once.
    void secondRunIsRefused()
    {
        // A second connection acts as another seat; MySQL named locks belong to the session that
        // takes them.
        QSqlDatabase otherSeat = m_db.Connection();
        QSqlQuery lock(otherSeat);
        // The lock name is pasted into GET_LOCK without quotes, so ServerName's result must
        // already be an SQL expression.
        const QString name = TNamedLock::ServerName(u"velimo_templates"_s);
        // With timeout 0, GET_LOCK returns 1 only if the lock was free.
        QVERIFY(lock.exec(u"SELECT GET_LOCK(%1, 0)"_s.arg(name)) && lock.next()
                && lock.value(0).toInt() == 1);
        // The main connection cannot take the held lock, and the run ends with BusyMessage instead
        // of waiting.
        const TSablony::TResult result = Run(TSablony::TScope::All, false);
        QVERIFY(!result.ok);
        QCOMPARE(result.message, TSablony::BusyMessage);
        QVERIFY(lock.exec(u"SELECT RELEASE_LOCK(%1)"_s.arg(name)));
        // Once the lock is released the run goes through; it writes boarder 1's orders again.
        QVERIFY(Run(TSablony::TScope::All, false).ok);
    }

    // "velimo orders from-templates" as a nightly job runs it.
    void command_data()
    {
        // Exit 2 marks refused arguments and 0 a finished change; says is a piece of text looked
        // for in the tool's combined output.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("says");
        QTest::newRow("no action") << QStringList{} << 2 << u"chybí from-templates, period, move nebo cancel"_s;
        QTest::newRow("move to the same point")
            << QStringList{u"move"_s, u"2026-03-01"_s, u"2026-03-31"_s, u"--from-point"_s, u"1"_s,
                           u"--to-point"_s, u"1"_s}
            << 2 << u"Výdejna, ze které a do které se převádí, musí být různá."_s;
        QTest::newRow("cancel, wrong ids") << QStringList{u"cancel"_s, u"2026-03-01"_s, u"2026-03-31"_s,
                                                          u"--category"_s, u"1,x"_s}
                                           << 2 << u"chybné číslo x ve volbě --category"_s;
        QTest::newRow("move") << QStringList{u"move"_s, u"2026-03-01"_s, u"2026-03-31"_s, u"--from-point"_s,
                                             u"7"_s, u"--to-point"_s, u"8"_s, u"--all"_s}
                              << 0 << u"Objednávky změněny: převedeno 0, sloučeno 0."_s;
        QTest::newRow("fixed cancel of a category")
            << QStringList{u"cancel"_s, u"2026-03-30"_s, u"2026-03-31"_s, u"--fixed"_s, u"--category"_s, u"9"_s}
            << 0 << u"Objednávky změněny: smazáno 0, odhlášeno 0."_s;
        QTest::newRow("period, from after to") << QStringList{u"period"_s, u"2026-03-31"_s, u"2026-03-01"_s}
                                               << 2 << u"Datum od nesmí být po datu do."_s;
        QTest::newRow("period") << QStringList{u"period"_s, u"2026-03-01"_s, u"2026-03-31"_s, u"--delete"_s}
                                << 0 << u"Rozpis období hotov: smazáno 0, vloženo 0."_s;
        QTest::newRow("wrong date") << QStringList{u"from-templates"_s, u"1.3.2026"_s, u"32.3.2026"_s}
                                    << 2 << u"chybné datum 32.3.2026"_s;
        QTest::newRow("from after to") << QStringList{u"from-templates"_s, u"2026-03-31"_s, u"2026-03-01"_s}
                                       << 2 << u"Datum od nesmí být po datu do."_s;
        QTest::newRow("both scopes") << QStringList{u"from-templates"_s, u"2026-03-01"_s, u"2026-03-31"_s,
                                                    u"--boarder"_s, u"1"_s, u"--category"_s, u"2"_s}
                                     << 2 << u"zadejte jen --boarder, nebo jen --category"_s;
        // Category 2 covers boarder 2 and boarder 3's second period; the one change is the 3 March
        // lunch that command sets back to 2 before every row.
        QTest::newRow("a category, overwriting")
            << QStringList{u"from-templates"_s, u"2026-03-01"_s, u"2026-03-31"_s, u"--category"_s,
                           u"2"_s, u"--overwrite"_s}
            << 0 << u"vloženo 0, změněno 1."_s;
    }
    void command()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exit);
        QFETCH(QString, says);
        // Reset before every row, so each row starts with exactly this lunch differing from its
        // template.
        QVERIFY(ExecSQL(u"UPDATE tobjednavky SET Kusu = 2 WHERE Stravnik_Id = 2 AND Datum = '2026-03-03' AND Chod_Id = 1"_s) >= 0);
        QProcess tool;
        // Runs the tool on the same database through its connection string, as "--dsn <string>
        // orders" followed by the row's arguments.
        tool.start(TestPath(VELIMO_TOOL), QStringList{u"--dsn"_s, m_db.ConnectionString(),
                                                            u"orders"_s} + arguments);
        // Waits up to 60 seconds.
        QVERIFY(tool.waitForFinished(60000));
        // A message may go to either stream, so both are searched.
        const QString output = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        QCOMPARE(tool.exitCode(), exit);
        QVERIFY2(output.contains(says), qPrintable(output));
    }

private:
    TProgramDatabase m_db{u"sablony"_s};
};

QTEST_MAIN(TstSablony)
#include "tst_sablony.moc"

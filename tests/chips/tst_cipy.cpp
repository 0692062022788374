/*
 * Runs TCipy's chip commands against a database opened by TProgramDatabase. TDialogScript queues
 * the expected message boxes and inputs with their answers, and its Done reports any that went
 * otherwise. init rewrites the tables before every test, so each test starts from three periods,
 * three chips and counter 42. Context builds a TCipyContext whose callbacks read the fixture's
 * flags and record deposits and list changes, so a test sets those members and then constructs
 * TCipy. Outcomes are read back through Text, ChipOf, States and FreeChips, and terminal traffic
 * through a TSimulatedExecutor behind a queue TIOTerminal.
 */
#include "TDialogScript.h"
#include "TProgramDatabase.h"
#include "TSimulatedExecutor.h"
#include "chips/TCipy.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TLogger.h"
#include "data/TSQLFuncions.h"
#include "terminals/TAktualizaceStrav.h"
#include "terminals/TIOTerminal.h"
#include "users/RightsCatalogue.h"

#include <QSet>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

// The chip commands on a real database with the real terminal layer: numbering, assignment and
// the offers of a chip read at the desk, blocking, unblocking, taking back and the editor's save.
class TstCipy : public QObject
{
    Q_OBJECT

private:
    // Every check reads the database through this one value as text, so numbers compare as strings
    // such as "104" or "0".
    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }
    static QString ChipOf(int periodId)
    {
        // IFNULL turns a NULL chip into the word NULL, which keeps it apart from 0, the value init
        // uses for a period without a chip.
        return Text(u"SELECT IFNULL(Cip_Id, 'NULL') FROM tstravnici WHERE Stravnici_Id = %1"_s.arg(
            periodId));
    }
    // "state" of the chips in id order, "id:state" each.
    static QString States(const QString &ids)
    {
        // With the rows of init this reads "101:0,102:0,104:1". The ids are put into the statement
        // as given.
        return Text(u"SELECT GROUP_CONCAT(Cip_Id, ':', CipStav ORDER BY Cip_Id) FROM tcipy "
                    "WHERE Cip_Id IN (%1)"_s.arg(ids));
    }
    static QString FreeChips()
    {
        TADOQueryX list;
        // A statement that fails to open yields "failed", which no expected list equals, instead
        // of an empty list.
        if (!list.OpenText(TCipy::FreeChipsStatement()))
            return u"failed"_s;
        return list.ColumnValues(u"Cip_Id"_s).join(u',');
    }

    TCipyContext Context()
    {
        // The callbacks capture this and read the members when TCipy calls them. terminals and
        // logger point into the fixture, so the fixture must outlive every TCipy.
        TCipyContext context;
        context.mainSetFile = m_db.MainSetFile();
        context.terminals = &m_terminals;
        context.neblokovatCip = [this] { return m_neblokovat; };
        context.openZadaniPoradCisla = [this] { return m_zadaniCisla; };
        context.openPlatbaCip = [this] { return m_platbaCip; };
        // Each deposit offer is recorded as the boarder's id, for example 1 for period 11.
        context.chipDeposit = [this](int boarder) { m_deposits.append(boarder); };
        context.listChanged = [this] { ++m_listChanges; };
        context.logger = &m_logger;
        // Any right listed in m_refused is denied, and all others are granted.
        context.hasRight = [this](int right) { return !m_refused.contains(right); };
        return context;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        // commandsAreLogged expects this 9 as U_id in every log row.
        m_logger.SetUserIdSource([] { return 9; });
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    // Boarder 1 has a period without a chip; boarder 2 two periods with a chip each; chip 104
    // is in stock.
    void init()
    {
        // ExecMulti gives a negative number on failure. Period 11 belongs to boarder 1 and has
        // Cip_Id 0, meaning no chip. Periods 21 and 22 belong to boarder 2 and hold chips 101 and
        // 102, both in state 0. Chip 104 has state 1 and no period. The counter 42 is where
        // offerUnknownCode's 0042 comes from.
        QVERIFY(
            ExecMulti(QStringList{
                u"DELETE FROM tcipy"_s, u"DELETE FROM tstravnici"_s, u"DELETE FROM tcipylog"_s,
                u"DELETE FROM tstravnicistat"_s, u"DELETE FROM tzdrojeobj WHERE ZdrojObj_Id = 4"_s,
                u"DELETE FROM tnastaveni"_s, u"INSERT INTO tnastaveni (NaslCislo) VALUES (42)"_s,
                u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno) VALUES "
                "(1, 'Novák', 'Jan'), (2, 'Malá', 'Eva')"_s,
                u"INSERT INTO tstravnici (Stravnici_Id, Stravnik_Id, PlatnostOd, PlatnostDo, "
                u"Cip_Id) VALUES "
                "(11, 1, '2024-01-01', NULL, 0), (21, 2, '2024-01-01', '2024-12-31', 101), "
                "(22, 2, '2025-01-01', NULL, 102)"_s,
                u"INSERT INTO tcipy (Cip_Id, CipKod, CipPoradCislo, CipStav) VALUES "
                "(101, 'A0000001', '0101', 0), (102, 'A0000002', '0102', 0), "
                "(104, 'A0000004', '0104', 1)"_s})
            >= 0);
        // Some tests switch to queue mode with a TIOTerminal that dies with the test, so the mode
        // and driver are reset before the next one.
        m_terminals.SetMode(TAktualizaceStrav::Online);
        m_terminals.SetQueueDriver(nullptr);
        // Flags and records go back to their defaults, so no test sees another test's options or
        // counts.
        m_neblokovat = false;
        m_zadaniCisla = false;
        m_platbaCip = false;
        m_deposits.clear();
        m_listChanges = 0;
        m_refused.clear();
    }

    void ordinalNumber_data()
    {
        QTest::addColumn<int>("counter");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("after");
        // The counter is padded to four digits and moves on by one: 42 gives 0042 and then 43. A
        // wider value keeps all its digits, and a counter of zero or below gives no number and
        // does not move.
        QTest::newRow("forty-two") << 42 << u"0042"_s << 43;
        QTest::newRow("one") << 1 << u"0001"_s << 2;
        QTest::newRow("five digits") << 12345 << u"12345"_s << 12346;
        QTest::newRow("zero offers none") << 0 << QString() << 0;
        QTest::newRow("negative offers none") << -3 << QString() << -3;
    }

    void ordinalNumber()
    {
        QFETCH(int, counter);
        QFETCH(QString, number);
        QFETCH(int, after);
        QVERIFY(ExecSQL(u"UPDATE tnastaveni SET NaslCislo = %1"_s.arg(counter)) >= 0);
        TCipy cipy(Context());
        const qint64 id = cipy.AddChip(u"0A0B0C0D"_s);
        QVERIFY(id > 0);
        // A new chip has state 1. For the zero and negative rows the middle field is empty. Since
        // CONCAT_WS skips NULL, this also requires CipPoradCislo to be an empty string, not NULL.
        QCOMPARE(
            Text(
                u"SELECT CONCAT_WS('|', CipKod, CipPoradCislo, CipStav) FROM tcipy WHERE Cip_Id = %1"_s
                    .arg(id)),
            u"0A0B0C0D|%1|1"_s.arg(number));
        QCOMPARE(Text(u"SELECT NaslCislo FROM tnastaveni"_s), QString::number(after));
    }

    // The counter cannot be read (here a trigger refuses its update): no chip is added rather
    // than one without its number.
    void unreadCounterAddsNoChip()
    {
        QVERIFY(ExecSQL(u"UPDATE tnastaveni SET NaslCislo = 42"_s) >= 0);
        // The trigger's SIGNAL makes any update of tnastaveni fail with this message, which the
        // script expects as a box.
        QVERIFY(ExecSQL(u"CREATE TRIGGER citac_odmitnut BEFORE UPDATE ON tnastaveni FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Zkouška: čítač nelze číst'"_s)
                >= 0);
        const QString before = Text(u"SELECT COUNT(*) FROM tcipy"_s);
        TCipy cipy(Context());
        TDialogScript script;
        script.Expect(u"Zkouška: čítač nelze číst"_s, u"Ok"_s);
        const qint64 id = cipy.AddChip(u"0A0B0C0E"_s);
        // The trigger is dropped before any QVERIFY can return, so a failure does not leave it
        // behind for later tests.
        QVERIFY(ExecSQL(u"DROP TRIGGER citac_odmitnut"_s) >= 0);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(id, 0);
        // The row count taken before the call shows that nothing was inserted.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tcipy"_s), before);
    }

    // With "openzadaniporadcisla" the operator may type another number; cancelling keeps the
    // one offered. The counter moves on either way.
    void numberTypedByTheOperator()
    {
        m_zadaniCisla = true;
        TCipy cipy(Context());
        TDialogScript script;
        // The typed " 77 " is stored trimmed as 77.
        script.ExpectInput(u"Zadejte pořadové číslo"_s, u" 77 "_s);
        const qint64 typed = cipy.AddChip(u"0A0B0C01"_s);
        // nullopt cancels the input. The offered 0043 stays, since the first chip used 0042.
        script.ExpectInput(u"Zadejte pořadové číslo"_s, std::nullopt);
        const qint64 cancelled = cipy.AddChip(u"0A0B0C02"_s);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(Text(u"SELECT CipPoradCislo FROM tcipy WHERE Cip_Id = %1"_s.arg(typed)), u"77"_s);
        QCOMPARE(Text(u"SELECT CipPoradCislo FROM tcipy WHERE Cip_Id = %1"_s.arg(cancelled)),
                 u"0043"_s);
        // Both chips moved the counter, from 42 to 44.
        QCOMPARE(Text(u"SELECT NaslCislo FROM tnastaveni"_s), u"44"_s);
    }

    // Two seats adding chips at the same time, each on its own connection, never get the same
    // ordinal number, and the counter counts every chip.
    void twoSeatsNumberApart()
    {
        // Starting at 1, the 80 chips of both seats must leave the counter at 81.
        QVERIFY(ExecSQL(u"UPDATE tnastaveni SET NaslCislo = 1"_s) >= 0);
        constexpr int perSeat = 40;
        auto seat = [this](const QString &prefix) {
            // Each thread builds its own TCipy from Context inside the thread. The codes start
            // with S1- or S2-, so the query below finds only these chips.
            return QThread::create([this, prefix] {
                TCipy cipy(Context());
                for (int i = 0; i < perSeat; ++i)
                    cipy.AddChip(prefix + QString::number(i));
            });
        };
        std::unique_ptr<QThread> first(seat(u"S1-"_s));
        std::unique_ptr<QThread> second(seat(u"S2-"_s));
        first->start();
        second->start();
        // wait gives false after 60 seconds, which fails the test rather than hanging it.
        QVERIFY(first->wait(60000));
        QVERIFY(second->wait(60000));
        TADOQueryX numbers;
        QVERIFY(numbers.OpenText(u"SELECT CipPoradCislo FROM tcipy WHERE CipKod LIKE 'S%'"_s));
        const QStringList taken = numbers.ColumnValues(u"CipPoradCislo"_s);
        QCOMPARE(taken.size(), 2 * perSeat);
        // A set of the numbers as large as the list proves that no number was taken twice.
        QCOMPARE(QSet<QString>(taken.begin(), taken.end()).size(), 2 * perSeat);
        QCOMPARE(Text(u"SELECT NaslCislo FROM tnastaveni"_s), QString::number(1 + 2 * perSeat));
    }

    void assignChip()
    {
        // With the deposit option on, assigning to period 11 offers a deposit for its boarder 1.
        m_platbaCip = true;
        TCipy cipy(Context());
        TDialogScript script;
        script.Expect(u"Čip byl přidán."_s, u"Ok"_s);
        QVERIFY(cipy.AssignChip(11, 104));
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(ChipOf(11), u"104"_s);
        // Chip 104 goes from state 1 in stock to state 0 once assigned.
        QCOMPARE(States(u"104"_s), u"104:0"_s);
        QCOMPARE(m_deposits, QList<int>{1});
    }

    // A period with a chip takes no other; a chip another period holds goes to nobody else.
    void assignmentRefused_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("chip");
        QTest::addColumn<QString>("message");
        // Period 21 already holds chip 101, and chip 102 belongs to period 22.
        QTest::newRow("period has a chip")
            << 21 << 104 << u"Vybraný strávník má čip přiřazen. Operaci nelze provést."_s;
        QTest::newRow("chip handed out")
            << 11 << 102 << u"Vybraný čip je přiřazen jinému strávníkovi. Operaci nelze provést."_s;
    }

    void assignmentRefused()
    {
        QFETCH(int, period);
        QFETCH(int, chip);
        QFETCH(QString, message);
        m_platbaCip = true;
        TCipy cipy(Context());
        TDialogScript script;
        script.Expect(message, u"Ok"_s);
        QVERIFY(!cipy.AssignChip(period, chip));
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // Nothing moved: the periods, the chip states and the deposits are as init left them.
        QCOMPARE(ChipOf(11), u"0"_s);
        QCOMPARE(ChipOf(21), u"101"_s);
        QCOMPARE(States(u"101,102,104"_s), u"101:0,102:0,104:1"_s);
        QVERIFY(m_deposits.isEmpty());
    }

    // While the terminals hold the orders, the boarder with his new chip is sent to them.
    void assignmentWritesTheTerminals()
    {
        // Terminal source 4 is the one the TIOTerminal below is built for.
        QVERIFY(ExecSQL(u"INSERT INTO tzdrojeobj (ZdrojObj_Id, ZdrojObjTxt, DataVT, TOData, TOCom) "
                        "VALUES (4, 'Terminál', 1, 5, 5)"_s)
                >= 0);
        // The executor works on a connection of its own.
        std::unique_ptr<TDbConnection> own = m_db.Connect();
        QVERIFY(own && own->IsOpen());
        TSimulatedExecutor executor(own.get());
        // One scripted result covers the one request expected.
        executor.Script(TSimulatedExecutor::Result(1));
        TIOTerminal queue(4);
        m_terminals.SetMode(TAktualizaceStrav::Queue);
        // In queue mode boarder changes go through this driver, and the executor's Taken list
        // shows what was sent.
        m_terminals.SetQueueDriver(&queue);
        TCipy cipy(Context());
        TDialogScript script;
        script.Expect(u"Čip byl přidán."_s, u"Ok"_s);
        QVERIFY(cipy.AssignChip(11, 104));
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(executor.Taken().size(), 1);
        QCOMPARE(executor.Taken().constFirst().type, int(TIOTerminal::WriteBoarderRequest));
        QCOMPARE(executor.Taken().constFirst().boarderId, 1);
        QVERIFY(m_deposits.isEmpty()); // openplatbacip is off
    }

    void offerRegisteredChip_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("chip");
        QTest::newRow("Ano") << u"Ano"_s << u"104"_s;
        QTest::newRow("Ne") << u"Ne"_s << u"0"_s;
    }

    void offerRegisteredChip()
    {
        QFETCH(QString, answer);
        QFETCH(QString, chip);
        TCipy cipy(Context());
        TDialogScript script;
        // The question names the boarder and shows chip 104 by its code, with its ordinal number
        // in brackets, both taken from init.
        script.Expect(u"Opravdu přiřadit čip vybranému strávníkovi ?\n\nStrávník : Novák Jan\n"
                      "Čip : A0000004 (0104)"_s,
                      answer);
        if (answer == u"Ano"_s)
            script.Expect(u"Čip byl přidán."_s, u"Ok"_s);
        cipy.OfferChip(11, u"Novák Jan"_s, 104);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // The part of the first dialog shown before its first colon must be the caption.
        QCOMPARE(script.Shown().constFirst().section(u':', 0, 0), u"Přiřazení čipu..."_s);
        QCOMPARE(ChipOf(11), chip);
    }

    void offerUnknownCode_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("chip"); // of period 11: "new" for the chip added
        QTest::addColumn<int>("added");
        // Strávník adds the chip and gives it to period 11, Databáze only adds it, and Storno does
        // neither. An added chip takes number 0042 from the counter.
        QTest::newRow("Strávník") << u"Strávník"_s << u"new"_s << 1;
        QTest::newRow("Databáze") << u"Databáze"_s << u"0"_s << 1;
        QTest::newRow("Storno") << u"Storno"_s << u"0"_s << 0;
    }

    void offerUnknownCode()
    {
        QFETCH(QString, answer);
        QFETCH(QString, chip);
        QFETCH(int, added);
        TCipy cipy(Context());
        TDialogScript script;
        script.Expect(u"Čip není v databázi. Vyberte operaci."_s, answer);
        if (answer == u"Strávník"_s)
            script.Expect(u"Čip byl přidán."_s, u"Ok"_s);
        cipy.OfferCode(11, u"0B0C0D0E"_s);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // After Strávník the last box is the confirmation; otherwise it is the choice box itself.
        QCOMPARE(script.LastRequest().caption,
                 answer == u"Strávník"_s ? u"Informace"_s : u"Přidat čip..."_s);
        QCOMPARE(
            Text(
                u"SELECT COUNT(*) FROM tcipy WHERE CipKod = '0B0C0D0E' AND CipPoradCislo = '0042'"_s),
            QString::number(added));
        const QString newId = Text(u"SELECT Cip_Id FROM tcipy WHERE CipKod = '0B0C0D0E'"_s);
        QCOMPARE(ChipOf(11), chip == u"new"_s ? newId : chip);
        // A chip only added keeps the table's default state.
        if (answer == u"Databáze"_s)
            QCOMPARE(Text(u"SELECT CipStav FROM tcipy WHERE CipKod = '0B0C0D0E'"_s), u"1"_s);
    }

    // A chip that could not be added is given to nobody.
    void failedInsertAssignsNothing()
    {
        // With the table renamed, the insert fails and its error box is expected next.
        QVERIFY(ExecSQL(u"RENAME TABLE tcipy TO tcipy_stranou"_s) >= 0);
        TCipy cipy(Context());
        TDialogScript script;
        script.Expect(u"Čip není v databázi. Vyberte operaci."_s, u"Strávník"_s);
        script.Expect(u"tcipy"_s, u"Ok"_s); // the statement's error box
        const TCipy::TOffer offer = cipy.OfferCode(11, u"0B0C0D0F"_s);
        // Done is read before the rename back and checked after it, so a failure still restores
        // tcipy.
        const bool done = script.Done();
        QVERIFY(ExecSQL(u"RENAME TABLE tcipy_stranou TO tcipy"_s) >= 0);
        QVERIFY2(done, qPrintable(script.Failures().join(u'\n')));
        // OfferCode reports Failed, and period 11 keeps no chip.
        QCOMPARE(offer, TCipy::TOffer::Failed);
        QCOMPARE(ChipOf(11), u"0"_s);
    }

    // "Zablokovat čip" blocks the chips of every period of the boarder; "Ne" leaves them.
    void blockEveryChipOfTheBoarder_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("states");
        // Ano sets both chips of boarder 2, 101 and 102, to state 2, while chip 104 stays in state
        // 1.
        QTest::newRow("Ano") << u"Ano"_s << u"101:2,102:2,104:1"_s;
        QTest::newRow("Ne") << u"Ne"_s << u"101:0,102:0,104:1"_s;
    }

    void blockEveryChipOfTheBoarder()
    {
        QFETCH(QString, answer);
        QFETCH(QString, states);
        TCipy cipy(Context());
        TDialogScript script;
        script.Expect(u"Opravdu zablokovat čip ?"_s, answer);
        if (answer == u"Ano"_s)
            script.Expect(u"Čip zablokován."_s, u"Ok"_s);
        QCOMPARE(cipy.Block(2), answer == u"Ano"_s);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(States(u"101,102,104"_s), states);
        // A completed block signals one list change, and a refused one signals none.
        QCOMPARE(m_listChanges, answer == u"Ano"_s ? 1 : 0);
    }

    // Unblocking gives state 0 back to blocked chips only: a lost chip stays lost.
    void unblockOnlyBlockedChips()
    {
        // Chip 101 becomes state 2 and chip 102 state 3, which unblocking must leave alone.
        QVERIFY(
            ExecSQL(
                u"UPDATE tcipy SET CipStav = IF(Cip_Id = 101, 2, 3) WHERE Cip_Id IN (101, 102)"_s)
            >= 0);
        TCipy cipy(Context());
        TDialogScript script;
        script.Expect(u"Opravdu odblokovat čip ?"_s, u"Ano"_s);
        script.Expect(u"Čip odblokován."_s, u"Ok"_s);
        QVERIFY(cipy.Unblock(2));
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(script.Shown().constFirst().section(u':', 0, 0), u"Odblokování čipu..."_s);
        QCOMPARE(States(u"101,102"_s), u"101:0,102:3"_s);
    }

    // A chip taken back is blocked first (both of the boarder's are), is listed free although
    // blocked, and assigning it again makes it "Obsazený".
    void takeBackBlocksAndFrees()
    {
        // The inner scope ends the first script before the second one is made.
        TCipy cipy(Context());
        {
            TDialogScript script;
            script.Expect(u"Opravdu odebrat čip ?"_s, u"Ano"_s);
            script.Expect(u"Čip byl odebrán."_s, u"Ok"_s);
            // Taking chip 101 from period 21 blocks both of boarder 2's chips, while period 22
            // keeps chip 102.
            QVERIFY(cipy.TakeBack(2, 21));
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QCOMPARE(ChipOf(21), u"0"_s);
        QCOMPARE(ChipOf(22), u"102"_s);
        QCOMPARE(States(u"101,102"_s), u"101:2,102:2"_s);
        // Chip 101 is listed free although it is in state 2. Chip 102 is not listed, because
        // period 22 still holds it.
        QCOMPARE(FreeChips(), u"101,104"_s);
        TDialogScript script;
        script.Expect(u"Čip byl přidán."_s, u"Ok"_s);
        QVERIFY(cipy.AssignChip(11, 101));
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // Assigning 101 again sets it to state 0 and takes it off the free list.
        QCOMPARE(States(u"101"_s), u"101:0"_s);
        QCOMPARE(FreeChips(), u"104"_s);
    }

    void takeBackWithoutBlocking()
    {
        // With this option set, the chip leaves period 22 but both chips keep state 0.
        m_neblokovat = true;
        TCipy cipy(Context());
        TDialogScript script;
        script.Expect(u"Opravdu odebrat čip ?"_s, u"Ano"_s);
        script.Expect(u"Čip byl odebrán."_s, u"Ok"_s);
        QVERIFY(cipy.TakeBack(2, 22));
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(ChipOf(22), u"0"_s);
        QCOMPARE(States(u"101,102"_s), u"101:0,102:0"_s);
    }

    // A period without a chip has nothing to take back, and the boarder's other chip is not
    // blocked for it.
    void takeBackFromAPeriodWithoutChip()
    {
        // NULL rather than 0 covers the other form of a period without a chip.
        QVERIFY(ExecSQL(u"UPDATE tstravnici SET Cip_Id = NULL WHERE Stravnici_Id = 22"_s) >= 0);
        TCipy cipy(Context());
        TDialogScript script;
        script.Expect(u"Vybraný strávník nemá čip přiřazen."_s, u"Ok"_s);
        QVERIFY(!cipy.TakeBack(2, 22));
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(States(u"101,102"_s), u"101:0,102:0"_s);
        QCOMPARE(ChipOf(21), u"101"_s);
    }

    // The editor's save: a code or number another chip has is written only after "Ano".
    void saveAsksAboutDuplicates_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("stored");
        // Saving with TCipy::Ztraceny stores state 3. Chip 101's own code and number raise no
        // question. A0000002 is chip 102's code and 0104 is chip 104's number, so both ask. After
        // Ne the row keeps init's values.
        QTest::newRow("own values, no question")
            << u"A0000001"_s << u"0101"_s << QString() << QString() << u"A0000001|0101|3"_s;
        QTest::newRow("code of another, Ne")
            << u"A0000002"_s << u"0101"_s << u"Byl nalezen duplicitní kód čipu"_s << u"Ne"_s
            << u"A0000001|0101|0"_s;
        QTest::newRow("code of another, Ano")
            << u"A0000002"_s << u"0101"_s << u"Byl nalezen duplicitní kód čipu"_s << u"Ano"_s
            << u"A0000002|0101|3"_s;
        QTest::newRow("number of another, Ne")
            << u"A0000001"_s << u"0104"_s << u"Bylo nalezeno duplicitní číslo čipu"_s << u"Ne"_s
            << u"A0000001|0101|0"_s;
        // Quotes and a backslash in the number must reach the column unchanged.
        QTest::newRow("quotes and backslash in the number")
            << u"A0000009"_s << u"1'\"\\"_s << QString() << QString() << u"A0000009|1'\"\\|3"_s;
    }

    void saveAsksAboutDuplicates()
    {
        QFETCH(QString, code);
        QFETCH(QString, number);
        QFETCH(QString, question);
        QFETCH(QString, answer);
        QFETCH(QString, stored);
        TDialogScript script;
        if (!question.isEmpty())
            script.Expect(question, answer);
        const int saved = TCipy(Context()).SaveChip(21, {101, code, number, TCipy::Ztraceny});
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // SaveChip returns the chip id 101, or 0 when the operator answered Ne.
        QCOMPARE(saved, answer == u"Ne"_s ? 0 : 101);
        QCOMPARE(
            Text(
                u"SELECT CONCAT_WS('|', CipKod, CipPoradCislo, CipStav) FROM tcipy WHERE Cip_Id = 101"_s),
            stored);
    }

    // A chip made in the editor is "Obsazený" and belongs to the period.
    void saveNewChip()
    {
        TDialogScript script;
        // The state passed is TCipy::Volny, yet the stored state is 0.
        const int saved = TCipy(Context()).SaveChip(11, {0, u"0C0D0E0F"_s, u"0200"_s, TCipy::Volny});
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QVERIFY(saved > 0);
        QCOMPARE(ChipOf(11), QString::number(saved));
        QCOMPARE(
            Text(
                u"SELECT CONCAT_WS('|', CipKod, CipPoradCislo, CipStav) FROM tcipy WHERE Cip_Id = %1"_s
                    .arg(saved)),
            u"0C0D0E0F|0200|0"_s);
    }

    // The editor refuses a code that is not eight hexadecimal digits, an empty one included:
    // nothing is created or changed.
    void saveRefusesBadCodes_data()
    {
        QTest::addColumn<int>("chipId");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        const QString digits = u"Kód čipu musí mít 8 šestnáctkových číslic (0-9, A-F)."_s;
        // An empty code has its own message. Six digits, nine digits or a G get the digits
        // message.
        QTest::newRow("new, empty") << 0 << QString() << u"Zadejte kód čipu."_s;
        QTest::newRow("new, short") << 0 << u"A00001"_s << digits;
        QTest::newRow("new, nine digits") << 0 << u"A00000001"_s << digits;
        QTest::newRow("new, not hexadecimal") << 0 << u"A000000G"_s << digits;
        QTest::newRow("existing, emptied") << 101 << QString() << u"Zadejte kód čipu."_s;
    }

    void saveRefusesBadCodes()
    {
        QFETCH(int, chipId);
        QFETCH(QString, code);
        QFETCH(QString, message);
        TDialogScript script;
        script.Expect(message, u"Ok"_s);
        // The existing chip 101 is saved for its period 21, and a new chip for period 11.
        QCOMPARE(TCipy(Context()).SaveChip(chipId ? 21 : 11, {chipId, code, u"0300"_s, TCipy::Obsazeny}), 0);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // The three chips of init remain, chip 101 keeps its code and period 11 gets no chip.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tcipy"_s), u"3"_s);
        QCOMPARE(ChipOf(11), u"0"_s);
        QCOMPARE(Text(u"SELECT CipKod FROM tcipy WHERE Cip_Id = 101"_s), u"A0000001"_s);
    }

    // An editor opened on a period without a chip, saved after another seat gave the period a
    // chip: the new chip is refused and not left behind in the stock.
    void newChipForAPeriodGivenOneMeanwhile()
    {
        // TCipy is made before the update, as an editor opened earlier would have been.
        TCipy cipy(Context());
        QVERIFY(ExecSQL(u"UPDATE tstravnici SET Cip_Id = 104 WHERE Stravnici_Id = 11"_s) >= 0);
        TDialogScript script;
        script.Expect(u"Vybraný strávník má čip přiřazen. Operaci nelze provést."_s, u"Ok"_s);
        QCOMPARE(cipy.SaveChip(11, {0, u"0C0D0E0F"_s, QString(), TCipy::Obsazeny}), 0);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(ChipOf(11), u"104"_s);
        // No chip with the new code is left in tcipy.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tcipy WHERE CipKod = '0C0D0E0F'"_s), u"0"_s);
    }

    // The free-chip list shows each chip's state and leaves out lost and damaged chips.
    void freeListShowsStates()
    {
        // These rows add states 3, 5, 4 and 2 to chip 104's state 1.
        QVERIFY(ExecSQL(u"INSERT INTO tcipy (Cip_Id, CipKod, CipPoradCislo, CipStav) VALUES "
                        "(105, 'A0000005', '0105', 3), (106, 'A0000006', '0106', 5), "
                        "(107, 'A0000007', '0107', 4), (108, 'A0000008', '0108', 2)"_s)
                >= 0);
        TADOQueryX list;
        QVERIFY(list.OpenText(TCipy::FreeChipsStatement()));
        // States 1, 4 and 2 are listed by id with their names. Chip 105 in state 3 and chip 106 in
        // state 5 are left out.
        QCOMPARE(list.ColumnValues(u"Cip_Id"_s).join(u','), u"104,107,108"_s);
        QCOMPARE(list.ColumnValues(u"Stav"_s).join(u','), u"Volný,Nefunkční,Zablokovaný"_s);
    }

    // Assigning, blocking, unblocking and taking back write who did what to which chip, when.
    void commandsAreLogged()
    {
        TCipy cipy(Context());
        TDialogScript script;
        // Expect returns the script, so the expectations chain in the order the commands below
        // raise them.
        script.Expect(u"Čip byl přidán."_s, u"Ok"_s)
            .Expect(u"Opravdu zablokovat čip ?"_s, u"Ano"_s)
            .Expect(u"Čip zablokován."_s, u"Ok"_s)
            .Expect(u"Opravdu odblokovat čip ?"_s, u"Ano"_s)
            .Expect(u"Čip odblokován."_s, u"Ok"_s)
            .Expect(u"Opravdu odebrat čip ?"_s, u"Ano"_s)
            .Expect(u"Čip byl odebrán."_s, u"Ok"_s);
        QVERIFY(cipy.AssignChip(11, 104));
        QVERIFY(cipy.Block(2));
        QVERIFY(cipy.Unblock(2));
        QVERIFY(cipy.TakeBack(2, 22));
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // Block and unblock write one row per chip of boarder 2. The take-back writes only its own
        // row and no blocking rows. U_id is 9 from initTestCase, and the DT test gives 1 for a row
        // written within the last minute.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(CONCAT_WS('|', Popis, Stravnik_id, Cip_id, Kod1, U_id, "
                      "DT > NOW() - INTERVAL 1 MINUTE) ORDER BY CipyLog_Id SEPARATOR ',') FROM tcipylog"_s),
                 u"Přiřazení čipu|1|104|A0000004|9|1,"
                 "Zablokování čipu|2|101|A0000001|9|1,Zablokování čipu|2|102|A0000002|9|1,"
                 "Odblokování čipu|2|101|A0000001|9|1,Odblokování čipu|2|102|A0000002|9|1,"
                 "Odebrání čipu|2|102|A0000002|9|1"_s);
    }

    // The chip deposit is offered after every assignment when the option asks for it, the
    // editor's new chip included; an operator without the payment right is told who must take it.
    void depositOffered_data()
    {
        QTest::addColumn<bool>("paymentRight");
        QTest::addColumn<bool>("editor");
        QTest::newRow("assignment, with the right") << true << false;
        QTest::newRow("assignment, without the right") << false << false;
        QTest::newRow("editor, with the right") << true << true;
        QTest::newRow("editor, without the right") << false << true;
    }

    void depositOffered()
    {
        QFETCH(bool, paymentRight);
        QFETCH(bool, editor);
        // The deposit option is on in every row. Without the right, Right::PaymentEntry is
        // refused.
        m_platbaCip = true;
        if (!paymentRight)
            m_refused = {Right::PaymentEntry};
        TCipy cipy(Context());
        TDialogScript script;
        // Without the right, the operator is told who must enter the deposit, and no deposit is
        // recorded.
        if (!paymentRight)
            script.Expect(u"Zálohu za čip musí zapsat pracovník s oprávněním k zápisu plateb."_s,
                          u"Ok"_s);
        // Only the assignment shows its confirmation; the editor's save shows none.
        if (!editor)
            script.Expect(u"Čip byl přidán."_s, u"Ok"_s);
        if (editor)
            QVERIFY(cipy.SaveChip(11, {0, u"0C0D0E0F"_s, QString(), TCipy::Obsazeny}) > 0);
        else
            QVERIFY(cipy.AssignChip(11, 104));
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(m_deposits, paymentRight ? QList<int>{1} : QList<int>{});
    }

    // While the terminals hold the data, a chip that stops being usable reaches them: the
    // editor's lost chip and a chip taken back without blocking send the boarder again, and a
    // boarder about to be deleted has his chips blocked there.
    void terminalsLearnOfUnusableChips_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("requests");
        const int write = int(TIOTerminal::WriteBoarderRequest);
        const int read = int(TIOTerminal::ReadBoarderRequest);
        // A lost chip and a chip taken back without blocking each send one WriteBoarderRequest,
        // and an unchanged save sends nothing. A deleted boarder gives a ReadBoarderRequest and
        // then a WriteBoarderRequest.
        QTest::newRow("editor: lost") << u"lost"_s << QList<int>{write};
        QTest::newRow("editor: same state, same code") << u"unchanged"_s << QList<int>{};
        QTest::newRow("taken back without blocking") << u"takeback"_s << QList<int>{write};
        QTest::newRow("boarder deleted") << u"withdraw"_s << QList<int>{read, write};
    }

    void terminalsLearnOfUnusableChips()
    {
        QFETCH(QString, action);
        QFETCH(QList<int>, requests);
        QVERIFY(ExecSQL(u"INSERT INTO tzdrojeobj (ZdrojObj_Id, ZdrojObjTxt, DataVT, TOData, TOCom) "
                        "VALUES (4, 'Terminál', 1, 5, 5)"_s)
                >= 0);
        std::unique_ptr<TDbConnection> own = m_db.Connect();
        QVERIFY(own && own->IsOpen());
        TSimulatedExecutor executor(own.get());
        // Two scripted results cover the two requests of the withdraw row.
        executor.Script(TSimulatedExecutor::Result(1));
        executor.Script(TSimulatedExecutor::Result(1));
        TIOTerminal queue(4);
        m_terminals.SetMode(TAktualizaceStrav::Queue);
        m_terminals.SetQueueDriver(&queue);
        // The option keeps TakeBack from blocking chips in the takeback row.
        m_neblokovat = true;
        TCipy cipy(Context());
        TDialogScript script;
        if (action == u"lost"_s) {
            QCOMPARE(cipy.SaveChip(22, {102, u"A0000002"_s, u"0102"_s, TCipy::Ztraceny}), 102);
        } else if (action == u"unchanged"_s) {
            QCOMPARE(cipy.SaveChip(22, {102, u"A0000002"_s, u"0102"_s, TCipy::Obsazeny}), 102);
        } else if (action == u"takeback"_s) {
            script.Expect(u"Opravdu odebrat čip ?"_s, u"Ano"_s).Expect(u"Čip byl odebrán."_s, u"Ok"_s);
            QVERIFY(cipy.TakeBack(2, 22));
        } else {
            QVERIFY(cipy.WithdrawBoarder(2));
            // WithdrawBoarder also blocks both of boarder 2's chips in the database.
            QCOMPARE(States(u"101,102"_s), u"101:2,102:2"_s);
        }
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QList<int> taken;
        for (const auto &command : executor.Taken()) {
            taken.append(command.type);
            // Every request concerns boarder 2, whose period 22 holds chip 102.
            QCOMPARE(command.boarderId, 2);
        }
        QCOMPARE(taken, requests);
    }

private:
    // The database named cipy is opened in initTestCase and shared by all tests.
    TProgramDatabase m_db{u"cipy"_s};
    TAktualizaceStrav m_terminals;
    bool m_neblokovat = false;
    bool m_zadaniCisla = false;
    bool m_platbaCip = false;
    QList<int> m_deposits;
    int m_listChanges = 0;
    // These are the rights that Context's hasRight denies; init empties the list.
    QList<int> m_refused;
    TLogger m_logger;
};

QTEST_GUILESS_MAIN(TstCipy)
#include "tst_cipy.moc"

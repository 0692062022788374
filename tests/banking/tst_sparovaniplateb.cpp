/*
 * Exercises TImportPlatby on a test database. ABO statements built with TStatementWriter are
 * imported; their credit items are paired with boarders by variable symbol and booking date, and
 * debits with waiting refund batch rows. The results are read back from timportplatby, tplatby and
 * the batch tables. Statement writes and imports a file and returns the item ids; Pair,
 * UnpairItem, UnpairStatement, AssignItem and RemoveStatement act on those ids with cash desk 3
 * and the user id passed last. init rebuilds boarders, methods and kinds before every test, while
 * m_closing carries the running balance so that consecutive statements of one test chain up.
 * StavImportu reads 0 for an untried item, 1 for a paired item and 2 for an item tried without a
 * match.
 */
#include "TProgramDatabase.h"
#include "TStatementWriter.h"
#include "banking/TImportPlatby.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TNamedLock.h"
#include "data/TSQLFuncions.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The date that selects which imported statement Pair works on.
const QDate kStatement(2026, 3, 2);
// Each item's booking date: it becomes the payment's DatumPlatby and decides which of a shared
// symbol's boarders is in period.
const QDate kBooking(2026, 3, 2);

// Brace initialisation fills symbol, code and hellers in that order; the booking date, account and
// bank code take the defaults below.
struct TEntry
{
    QString symbol;
    QString code; // ABO accounting code
    // The amount in hellers; Statement splits it into whole units and hundredths for the writer.
    qint64 hellers;
    QDate booking = kBooking;
    QString account = QStringLiteral("0000001234567890");
    QString bankCode = QStringLiteral("0100");
};

} // namespace

// Lets TEntry serve as a QTest column.
Q_DECLARE_METATYPE(TEntry)

// Pairing a statement's items with the boarders: which boarder, what is booked, all or nothing.
class TstSparovaniPlateb : public QObject
{
    Q_OBJECT

private:
    // The first value of the query, as text.
    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }

    // Imports an ABO statement of the date with the items; the ids of the items in order.
    QList<qint64> Statement(const QDate &date, const QList<TEntry> &entries)
    {
        // Each statement opens with the balance the one before it closed with.
        TStatementWriter writer(2);
        // The opening balance is the closing balance of the previous statement in this test.
        TStatementWriter::TTotals totals;
        totals.opening = m_closing;
        writer.AddStatement(date, totals);
        qint64 closing = m_closing;
        for (const TEntry &entry : entries) {
            // Codes 1 and 5 lower the closing balance and every other code raises it: from 0, a
            // 10000 credit and a 1000 debit close at 9000.
            closing
                += entry.code == u"1"_s || entry.code == u"5"_s ? -entry.hellers : entry.hellers;
            // 2550 hellers become 25 units and 50 hundredths; the code set next decides whether
            // the item is a credit or a debit.
            auto item = writer.Credit(entry.hellers / 100, int(entry.hellers % 100));
            item.code = entry.code;
            item.symbol = entry.symbol;
            item.booking = entry.booking;
            item.account = entry.account;
            item.bankCode = entry.bankCode;
            writer.AddItem(item);
        }
        // Each statement gets a new file, v1.gpc, v2.gpc and so on, so several imports in one test
        // never overwrite each other.
        const QString name = m_dir.filePath(u"v%1.gpc"_s.arg(++m_files));
        // An empty list on any failure; callers that compare the size catch it.
        if (!writer.Save(name))
            return {};
        const auto result = TImportPlatby(m_db.MainSetFile()).ImportStatement(2, name,
                                                                              QDate(2026, 12, 13));
        if (!result.ok)
            return {};
        // m_closing moves only after a successful import, so a refused statement does not shift
        // the next opening balance.
        m_closing = closing;
        QList<qint64> ids;
        // The Typ 1 rows of this statement date in id order, which the tests take as the order of
        // the items.
        const QStringList texts =
            Text(FormatSql(u"SELECT GROUP_CONCAT(ImportPlatby_Id ORDER BY ImportPlatby_Id) "
                           "FROM timportplatby WHERE Typ = 1 AND VypisDatum = '%0:s'"_s,
                           {date}))
                .split(u',', Qt::SkipEmptyParts);
        for (const QString &id : texts)
            ids.append(id.toLongLong());
        return ids;
    }

    TImportPlatby::TPairResult Pair(const QDate &date = kStatement, bool retry = false)
    {
        // Desk 3 and user 7 show up as Pokladna_id and U_id of every payment; without retry, items
        // in state 2 are left alone.
        return TImportPlatby(m_db.MainSetFile()).PairStatement(date, retry, 3, 7);
    }

    static QString States()
    {
        // The states of all Typ 1 items, comma-joined in id order, e.g. "1,2,1,2".
        return Text(u"SELECT GROUP_CONCAT(StavImportu ORDER BY ImportPlatby_Id) FROM timportplatby "
                    "WHERE Typ = 1"_s);
    }
    static QString Payments()
    {
        // "boarder:amount" in Platba_Id order, separated by spaces; IFNULL turns "no payments"
        // into an empty string.
        return Text(u"SELECT IFNULL(GROUP_CONCAT(CONCAT(Stravnik_Id, ':', FORMAT(Castka, 2)) "
                    "ORDER BY Platba_Id SEPARATOR ' '), '') FROM tplatby"_s);
    }

private slots:
    void initTestCase() { QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText())); }
    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    // A small canteen: boarders with their symbols and periods, the methods and kinds.
    void init()
    {
        // timportplatby is emptied below, so the first statement of each test opens at 0.
        m_closing = 0;
        // Method 2 numbers its payments from NextNum 10 with format B%Nm1 (B10, B11); kind 3, type
        // 1 counted into the account, is the kind of every paired payment. Boarder 3 has an empty
        // symbol, 4 and 5 share 777 in February and March periods, 6 and 7 share 888 with no
        // period on 2 March, and boarder 8 has two rows of 99, neither of them covering 2 March.
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM timportplatby"_s, u"DELETE FROM tplatby"_s,
                    u"DELETE FROM tstravnici"_s, u"DELETE FROM tzpusobplatby"_s,
                    u"DELETE FROM tdruhplatby"_s,
                    u"INSERT INTO tzpusobplatby (ZpusobPlatby_Id, ZpusobPlatbyTxt, "
                    "ZpusobPlabtyHotovost, NextNum, Format) VALUES (1, 'Hotově', 1, 1, 'H%Nm1'), "
                    "(2, 'Banka', 4, 10, 'B%Nm1'), (3, 'Banka 2', 4, 1, 'X%Nm1')"_s,
                    u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp, "
                    "DruhPlatbyKonto) VALUES (1, 'Čip', 2, 0), (2, 'Stravné mimo konto', 1, 0), "
                    "(3, 'Stravné', 1, 1), (4, 'Stravné 2', 1, 1)"_s,
                    u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, PlatnostDo, "
                    "StravnikVarSymbol) VALUES "
                    "(1, '2026-01-01', NULL, '815'), "
                    "(2, '2026-01-01', NULL, '0000000042'), "
                    "(3, '2026-01-01', NULL, ''), "
                    "(4, '2026-01-01', '2026-02-28', '777'), (5, '2026-03-01', NULL, '777'), "
                    "(6, '2025-01-01', '2025-12-31', '888'), (7, '2026-06-01', NULL, '888'), "
                    "(8, '2020-01-01', '2020-12-31', '99'), (8, '2026-05-01', NULL, '99')"_s})
                >= 0);
    }

    void boarder_data()
    {
        QTest::addColumn<TEntry>("entry");
        QTest::addColumn<QString>("payments"); // boarder:amount, empty when not paired
        // Leading zeros and blanks are dropped on both sides before comparing: 0000000815 finds
        // 815, 42 finds 0000000042 and " 08 15" finds 815.
        QTest::newRow("symbol with leading zeros") << TEntry{u"0000000815"_s, u"2"_s, 10000}
                                                   << u"1:100.00"_s;
        QTest::newRow("boarder's symbol with zeros") << TEntry{u"42"_s, u"2"_s, 5050}
                                                     << u"2:50.50"_s;
        QTest::newRow("blanks inside and around") << TEntry{u" 08 15"_s, u"2"_s, 100}
                                                  << u"1:1.00"_s;
        // Blank and all-zero symbols pair with nobody, not even with boarder 3's empty symbol.
        QTest::newRow("empty symbol, boarder with empty symbol")
            << TEntry{u"          "_s, u"2"_s, 100} << QString();
        QTest::newRow("zeros only") << TEntry{u"0000000000"_s, u"2"_s, 100} << QString();
        QTest::newRow("unknown symbol") << TEntry{u"123"_s, u"2"_s, 100} << QString();
        // 777 belongs to two boarders, so the booking date decides: 2 March lies in boarder 5's
        // period and 10 February in boarder 4's.
        QTest::newRow("shared symbol, period on the booking date")
            << TEntry{u"777"_s, u"2"_s, 100} << u"5:1.00"_s;
        QTest::newRow("shared symbol, the other period")
            << TEntry{u"777"_s, u"2"_s, 100, QDate(2026, 2, 10)} << u"4:1.00"_s;
        // Neither owner of 888 has a period on 2 March, so the item stays unpaired.
        QTest::newRow("shared symbol, neither period") << TEntry{u"888"_s, u"2"_s, 100}
                                                       << QString();
        // A symbol that belongs to a single boarder pairs even when no period of his covers the
        // date.
        QTest::newRow("one boarder, no period on the day") << TEntry{u"99"_s, u"2"_s, 100}
                                                           << u"8:1.00"_s;
        // Debits never pair by symbol: a supplier's invoice or a salary may carry it.
        QTest::newRow("storno of a credit") << TEntry{u"815"_s, u"5"_s, 2000} << QString();
        QTest::newRow("debit with the boarder's symbol")
            << TEntry{u"815"_s, u"1"_s, 2000} << QString();
        // A zero amount is never paid.
        QTest::newRow("zero amount") << TEntry{u"815"_s, u"2"_s, 0} << QString();
    }

    void boarder()
    {
        QFETCH(TEntry, entry);
        QFETCH(QString, payments);
        QCOMPARE(Statement(kStatement, {entry}).size(), 1);
        const auto result = Pair();
        QVERIFY2(result.ok, qPrintable(result.message + result.detail));
        QCOMPARE(Payments(), payments);
        // A paired item counts once and ends in state 1; any other item ends in state 2.
        QCOMPARE(result.count, payments.isEmpty() ? 0 : 1);
        QCOMPARE(States(), payments.isEmpty() ? u"2"_s : u"1"_s);
        if (!payments.isEmpty()) {
            // Method 2, kind 3, user 7, desk 3 and the item's booking date.
            QCOMPARE(Text(u"SELECT CONCAT(ZpusobPlatby_Id, ' ', DruhPlatby_Id, ' ', U_id, ' ', "
                          "Pokladna_id, ' ', DatumPlatby) FROM tplatby"_s),
                     u"2 3 7 3 "_s + entry.booking.toString(u"yyyy-MM-dd"_s));
        }
    }

    // Numbers of the bank method, consecutive in item order; the counter moves by the count.
    void numbersAndTotal()
    {
        // 815 and 42 pair; 123 is unknown, and the 815 debit never pairs by symbol.
        const auto ids = Statement(kStatement, {{u"815"_s, u"2"_s, 10000},
                                                {u"123"_s, u"2"_s, 500},
                                                {u"42"_s, u"2"_s, 2550},
                                                {u"815"_s, u"1"_s, 1000}});
        QCOMPARE(ids.size(), 4);
        const auto result = Pair();
        QVERIFY2(result.ok, qPrintable(result.message + result.detail));
        QCOMPARE(result.count, 2);
        // Only paired items count: 10000 + 2550 = 12550.
        QCOMPARE(result.hellers, qint64(10000 + 2550));
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(CisloDokladu ORDER BY ImportPlatby_Id) FROM tplatby"_s),
                 u"B10,B11"_s);
        QCOMPARE(Text(u"SELECT NextNum FROM tzpusobplatby WHERE ZpusobPlatby_Id = 2"_s), u"12"_s);
        QCOMPARE(Text(u"SELECT COUNT(DISTINCT CasPlatby) FROM tplatby"_s), u"1"_s);
        QCOMPARE(States(), u"1,2,1,2"_s);
    }

    // The operator's state 0 does not pay an item twice; the run marks it paired again.
    void itemWithPaymentNotPaidAgain()
    {
        Statement(kStatement, {{u"815"_s, u"2"_s, 10000}});
        QCOMPARE(Pair().count, 1);
        // Stands for an operator resetting the item to 0; exactly one row must change.
        QVERIFY(ExecSQL(u"UPDATE timportplatby SET StavImportu = 0 WHERE Typ = 1"_s) == 1);
        const auto again = Pair();
        QVERIFY(again.ok);
        // The item's existing payment is found, so nothing new is paid, yet the state returns to
        // 1.
        QCOMPARE(again.count, 0);
        QCOMPARE(Payments(), u"1:100.00"_s);
        QCOMPARE(States(), u"1"_s);
    }

    // A run touches the selected statement's items only; a retry returns its unpaired ones.
    void retry()
    {
        // Two statements on consecutive days, each with an unknown symbol.
        Statement(QDate(2026, 3, 1), {{u"123"_s, u"2"_s, 100}});
        Statement(kStatement, {{u"124"_s, u"2"_s, 200}});
        QVERIFY(Pair(QDate(2026, 3, 1)).ok);
        // Pairing 1 March tries only its own item (2); the 2 March item stays at 0.
        QCOMPARE(States(), u"2,0"_s);
        // Gives both symbols to boarders 1 and 2, so both items could now pair.
        QVERIFY(ExecMulti(QStringList{
                    u"UPDATE tstravnici SET StravnikVarSymbol = '123' WHERE Stravnik_Id = 1"_s,
                    u"UPDATE tstravnici SET StravnikVarSymbol = '124' WHERE Stravnik_Id = 2"_s})
                >= 0);
        // Without retry, the tried item in state 2 is not tried again.
        QCOMPARE(Pair(QDate(2026, 3, 1), false).count, 0);
        QCOMPARE(States(), u"2,0"_s);
        // A retry tries it again and pays boarder 1 the 1.00.
        const auto retried = Pair(QDate(2026, 3, 1), true);
        QCOMPARE(retried.count, 1);
        QCOMPARE(Payments(), u"1:1.00"_s);
        QCOMPARE(States(), u"1,0"_s);
        // The 2 March item was never tried, so it pairs without retry and goes to boarder 2.
        QCOMPARE(Pair(kStatement, false).count, 1);
        QCOMPARE(States(), u"1,1"_s);
    }

    // Pairing one statement of a file that holds two leaves the other's items untried.
    void twoStatementFile()
    {
        TStatementWriter writer(2);
        // The first statement opens at the writer's default totals and holds one 1.00 credit for
        // 815.
        writer.AddStatement(QDate(2026, 3, 1));
        auto first = writer.Credit(1);
        first.symbol = u"815"_s;
        writer.AddItem(first);
        TStatementWriter::TTotals second;
        // 100 hellers, the closing of the first statement after its single 1.00 credit.
        second.opening = 100;
        writer.AddStatement(kStatement, second);
        auto unknown = writer.Credit(2);
        unknown.symbol = u"4711"_s;
        writer.AddItem(unknown);
        // The same 815 credit again, now in the second statement, after an unknown 4711 of 2.00.
        writer.AddItem(first);
        const QString name = m_dir.filePath(u"dva.gpc"_s);
        QVERIFY(writer.Save(name));
        const auto imported
            = TImportPlatby(m_db.MainSetFile()).ImportStatement(2, name, QDate(2026, 12, 13));
        QVERIFY2(imported.ok, qPrintable(imported.message));
        QCOMPARE(Pair(QDate(2026, 3, 1)).count, 1);
        // Only the 1 March item is tried; both 2 March items stay at 0.
        QCOMPARE(States(), u"1,0,0"_s);
        QCOMPARE(Pair(kStatement).count, 1);
        // The second run tries the rest: 4711 fails (2) and 815 pays (1), so boarder 1 has two
        // payments of 1.00.
        QCOMPARE(States(), u"1,2,1"_s);
        QCOMPARE(Payments(), u"1:1.00 1:1.00"_s);
    }

    // A debit pays out a waiting refund batch row when exactly one row has its account, bank
    // code and amount, whatever its symbol; the batch is then paired.
    void refund_data()
    {
        QTest::addColumn<TEntry>("entry");
        QTest::addColumn<QString>("payments");
        QTest::addColumn<QString>("batches"); // batch state : row settled, by row
        // A 20.00 debit from account 0000190000000123 at bank 0800, the same account as row 1's
        // 19-123; the symbol 0 plays no part.
        const TEntry refund{u"0"_s, u"1"_s, 2000, kBooking, u"0000190000000123"_s, u"0800"_s};
        // Row 1 belongs to boarder 4, so a negative payment is booked for him; batch 1 is closed
        // with its row settled, and batch 2 is untouched.
        QTest::newRow("account and amount") << refund << u"4:-20.00"_s << u"1:1,0:0"_s;
        TEntry otherAmount = refund;
        otherAmount.hellers = 1999;
        // One heller short is no longer the same amount.
        QTest::newRow("amount differs") << otherAmount << QString() << u"0:0,0:0"_s;
        TEntry otherBank = refund;
        otherBank.bankCode = u"0100"_s;
        QTest::newRow("bank code differs") << otherBank << QString() << u"0:0,0:0"_s;
        TEntry shared = refund;
        shared.account = u"0000000000000777"_s;
        shared.hellers = 500;
        // 777 at 0100 for 5.00 fits both rows of batch 2, so neither one is chosen.
        QTest::newRow("two rows of that account and amount") << shared << QString() << u"0:0,0:0"_s;
        TEntry credit = refund;
        credit.code = u"2"_s;
        // Only debits settle refund rows.
        QTest::newRow("a credit from that account") << credit << QString() << u"0:0,0:0"_s;
    }

    void refund()
    {
        QFETCH(TEntry, entry);
        QFETCH(QString, payments);
        QFETCH(QString, batches);
        // Two waiting batches of type 2: batch 1 with one row, batch 2 with two rows of the same
        // account and amount.
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM tdavky"_s, u"DELETE FROM tdavkyradky"_s,
                    u"INSERT INTO tdavky (Davka_Id, Typ, Stav) VALUES (1, 2, 0), (2, 2, 0)"_s,
                    u"INSERT INTO tdavkyradky (DavkaRadek_Id, Davka_Id, Stravnik_Id, Castka, Ucet, "
                    "KodBanky) VALUES (1, 1, 4, 20, '19-123', '0800'), "
                    "(2, 2, 5, 5, '777', '0100'), (3, 2, 6, 5, '777', '0100')"_s})
                >= 0);
        QCOMPARE(Statement(kStatement, {entry}).size(), 1);
        QVERIFY(Pair().ok);
        QCOMPARE(Payments(), payments);
        // Per batch, its state and MIN over its rows of "has a payment": 1 only when every row is
        // settled.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(b ORDER BY id) FROM (SELECT d.Davka_Id AS id, "
                      "CONCAT(d.Stav, ':', MIN(r.Platba_Id IS NOT NULL)) AS b FROM tdavky d "
                      "JOIN tdavkyradky r ON r.Davka_Id = d.Davka_Id "
                      "GROUP BY d.Davka_Id, d.Stav) t"_s),
                 batches);
        // Unmatched rows end here; only the matched refund is undone.
        if (payments.isEmpty())
            return;
        // Undone, the refund row and its batch wait again.
        const qint64 item
            = Text(u"SELECT ImportPlatby_Id FROM timportplatby WHERE Typ = 1"_s).toLongLong();
        QVERIFY(TImportPlatby(m_db.MainSetFile()).UnpairItem(item, 3, 7).ok);
        QCOMPARE(Payments(), QString());
        // Read per row this time: every row has lost its payment and both batches are back at 0.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(CONCAT(d.Stav, ':', r.Platba_Id IS NOT NULL) ORDER BY "
                      "r.DavkaRadek_Id) FROM tdavky d JOIN tdavkyradky r ON "
                      "r.Davka_Id = d.Davka_Id"_s),
                 u"0:0,0:0,0:0"_s);
    }

    // A statement none of whose items was ever paid goes whole, from any of its lines, and can
    // be imported again; one with a paid item stays.
    void removeStatement()
    {
        // Two unknown items, so pairing leaves both in state 2 and nothing is paid.
        const auto ids
            = Statement(kStatement, {{u"4711"_s, u"2"_s, 100}, {u"4712"_s, u"2"_s, 200}});
        QVERIFY(Pair().ok);
        QCOMPARE(States(), u"2,2"_s);
        // Any item's id, here the last, names its statement.
        const auto removed = TImportPlatby(m_db.MainSetFile()).RemoveStatement(ids.last());
        QVERIFY2(removed.ok, qPrintable(removed.message + removed.detail));
        QCOMPARE(removed.count, 2);
        // 100 + 200 hellers.
        QCOMPARE(removed.hellers, qint64(300));
        // Every row of timportplatby goes, not only the two items.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM timportplatby"_s), u"0"_s);
        // The removed statement no longer comes before the next import, so the opening balance
        // starts again from 0.
        m_closing = 0;
        const auto again
            = Statement(kStatement, {{u"815"_s, u"2"_s, 100}, {u"4712"_s, u"2"_s, 200}});
        QCOMPARE(again.size(), 2);
        QVERIFY(Pair().ok);
        // 815 is now paired, so removal is refused and the message names the statement date.
        const auto refused = TImportPlatby(m_db.MainSetFile()).RemoveStatement(again.last());
        QVERIFY(!refused.ok);
        QCOMPARE(
            refused.message,
            u"Výpis ze dne 2.3.2026 má spárované položky; nejdříve zrušte jejich spárování."_s);
        // Counts every row of timportplatby, not only the Typ 1 items, so two items give 3.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM timportplatby"_s), u"3"_s);
        // An id that does not exist gets its own message.
        QCOMPARE(TImportPlatby(m_db.MainSetFile()).RemoveStatement(999999).message,
                 u"Výpis 999999 neexistuje."_s);
    }

    // Undoing a pairing, of one item or of the statement, gives every boarder back the balance
    // he had: the payment deleted in an open day, reversed today where a printed hand-over
    // closed the day. The item is unpaired and a retry pays it once again.
    void unpair_data()
    {
        QTest::addColumn<bool>("wholeStatement");
        QTest::addColumn<bool>("closedDay");
        QTest::newRow("item, open day") << false << false;
        QTest::newRow("item, closed day") << false << true;
        QTest::newRow("statement, open day") << true << false;
        QTest::newRow("statement, closed day") << true << true;
    }

    void unpair()
    {
        QFETCH(bool, wholeStatement);
        QFETCH(bool, closedDay);
        // Desk 3 has to exist in bufpokladny for this test; the row is removed at the end.
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM bufpokladny"_s,
                                      u"INSERT INTO bufpokladny (id, nazev) VALUES (3, 'Banka')"_s})
                >= 0);
        const auto ids = Statement(
            kStatement,
            {{u"815"_s, u"2"_s, 10000}, {u"42"_s, u"2"_s, 2550}, {u"4711"_s, u"2"_s, 300}});
        // Balances of boarders above 0 only, so the boarder-0 hand-over row below stays out.
        const QString balances = u"SELECT IFNULL(GROUP_CONCAT(CONCAT(Stravnik_Id, ':', b) ORDER BY "
                                 "Stravnik_Id), '') FROM (SELECT Stravnik_Id, FORMAT(SUM(Castka), "
                                 "2) AS b FROM tplatby WHERE Stravnik_Id > 0 GROUP BY "
                                 "Stravnik_Id) t"_s;
        QCOMPARE(Pair().count, 2);
        QCOMPARE(Text(balances), u"1:100.00,2:25.50"_s);
        // A printed (PRN 1) row of boarder 0 at desk 3, dated 31 March, stands for the hand-over
        // that closes the day.
        if (closedDay)
            QVERIFY(ExecSQL(u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, Castka, "
                            "ZpusobPlatby_Id, Pokladna_id, PRN) VALUES (0, '2026-03-31', -50, 1, "
                            "3, 1)"_s)
                    == 1);

        TImportPlatby banking(m_db.MainSetFile());
        // The first item's id also names the whole statement; user 9 differs from the pairing user
        // 7, so reversals can be told apart.
        const auto undone = wholeStatement ? banking.UnpairStatement(ids.first(), 3, 9)
                                           : banking.UnpairItem(ids.first(), 3, 9);
        QVERIFY2(undone.ok, qPrintable(undone.message + undone.detail));
        QCOMPARE(undone.count, wholeStatement ? 2 : 1);
        // Whole statement: 10000 + 2550 = 12550; one item: the first, 10000. The unknown 4711 was
        // never paid.
        QCOMPARE(undone.hellers, wholeStatement ? qint64(12550) : qint64(10000));
        // A reversed boarder keeps both payments, summing to nothing.
        if (closedDay)
            QCOMPARE(Text(balances), wholeStatement ? u"1:0.00,2:0.00"_s : u"1:0.00,2:25.50"_s);
        else
            QCOMPARE(Text(balances), wholeStatement ? QString() : u"2:25.50"_s);
        // Reversals exist only in a closed day: one per undone payment, booked by user 9 at desk
        // 3.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby WHERE Castka < 0 AND Stravnik_Id > 0 AND "
                      "U_id = 9 AND Pokladna_id = 3"_s),
                 closedDay ? QString::number(undone.count) : u"0"_s);
        // Undone items go back to 2; when only the first item is undone, the 42 item stays at 1.
        QCOMPARE(States(), wholeStatement ? u"2,2,2"_s : u"2,1,2"_s);
        const auto again = wholeStatement ? banking.UnpairStatement(ids.first(), 3, 9)
                                          : banking.UnpairItem(ids.first(), 3, 9);
        // A second undo of the same thing is refused.
        QVERIFY(!again.ok);
        QCOMPARE(again.message, wholeStatement
                                    ? u"Výpis %1 nemá spárované položky."_s.arg(ids.first())
                                    : u"Položka %1 není spárována."_s.arg(ids.first()));

        // A retry pays the undone items again; in a closed day the reversal and the new payment
        // add up to 100.00 once more.
        const auto retried = Pair(kStatement, true);
        QCOMPARE(retried.count, wholeStatement ? 2 : 1);
        QCOMPARE(States(), u"1,1,2"_s);
        QCOMPARE(Text(balances), u"1:100.00,2:25.50"_s);
        QVERIFY(ExecSQL(u"DELETE FROM bufpokladny"_s) >= 0);
    }

    // The operator pays an unpaired item to a boarder, once: a credit as his payment, a debit
    // as a refund that settles his waiting refund row.
    void assign()
    {
        // An unknown 3.00 credit and a 2.00 debit with symbol 815; pairing pays neither.
        const auto ids = Statement(kStatement, {{u"4711"_s, u"2"_s, 300}, {u"815"_s, u"1"_s, 200}});
        QVERIFY(Pair().ok);
        TImportPlatby banking(m_db.MainSetFile());
        // Gives the credit to boarder 2 at desk 3, booked by user 7.
        const auto assigned = banking.AssignItem(ids.first(), 2, 3, 7);
        QVERIFY2(assigned.ok, qPrintable(assigned.message + assigned.detail));
        QCOMPARE(Payments(), u"2:3.00"_s);
        // The payment is linked to the item, takes the next number B10 and the booking date.
        QCOMPARE(Text(u"SELECT CONCAT(ImportPlatby_Id = %1, ' ', CisloDokladu, ' ', U_id, ' ', "
                      "Pokladna_id, ' ', DatumPlatby) FROM tplatby"_s.arg(ids.first())),
                 u"1 B10 7 3 2026-03-02"_s);
        QCOMPARE(States(), u"1,2"_s);
        // An assigned item, an unknown item and an unknown boarder are each refused, and Payments
        // stays as it was.
        QCOMPARE(banking.AssignItem(ids.first(), 1, 3, 7).message,
                 u"Položka %1 je již spárována."_s.arg(ids.first()));
        QCOMPARE(banking.AssignItem(ids.first() + 100, 1, 3, 7).message,
                 u"Položka %1 neexistuje."_s.arg(ids.first() + 100));
        QCOMPARE(banking.AssignItem(ids.last(), 99, 3, 7).message, u"Strávník 99 neexistuje."_s);
        QCOMPARE(Payments(), u"2:3.00"_s);
        // Undone, it can go to another boarder.
        QVERIFY(banking.UnpairItem(ids.first(), 3, 7).ok);
        QVERIFY(banking.AssignItem(ids.first(), 1, 3, 7).ok);
        QCOMPARE(Payments(), u"1:3.00"_s);

        // The debit, which matched no refund row, was refunded to boarder 1 by hand transfer.
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM tdavky"_s, u"DELETE FROM tdavkyradky"_s,
                    u"INSERT INTO tdavky (Davka_Id, Typ, Stav) VALUES (1, 2, 0)"_s,
                    u"INSERT INTO tdavkyradky (DavkaRadek_Id, Davka_Id, Stravnik_Id, Castka, Ucet, "
                    "KodBanky) VALUES (1, 1, 1, 2, '19-555', '0800')"_s})
                >= 0);
        // Assigning the debit books a -2.00 refund and settles the row: the batch goes to state 1
        // and the row holds that payment.
        const auto refund = banking.AssignItem(ids.last(), 1, 3, 7);
        QVERIFY2(refund.ok, qPrintable(refund.message + refund.detail));
        QCOMPARE(Payments(), u"1:3.00 1:-2.00"_s);
        QCOMPARE(Text(u"SELECT CONCAT(d.Stav, ':', r.Platba_Id = p.Platba_Id) FROM tdavky d JOIN "
                      "tdavkyradky r ON r.Davka_Id = d.Davka_Id JOIN tplatby p ON "
                      "p.ImportPlatby_Id = %1"_s.arg(ids.last())),
                 u"1:1"_s);
        QCOMPARE(States(), u"1,1"_s);
    }

    void noPayment()
    {
        // Two unknown symbols: nothing is paid.
        Statement(kStatement, {{u"555"_s, u"2"_s, 100}, {u"556"_s, u"2"_s, 100}});
        const auto result = Pair();
        QVERIFY(result.ok);
        QCOMPARE(result.count, 0);
        QCOMPARE(result.hellers, 0);
        QCOMPARE(States(), u"2,2"_s);
        // With nothing paid, NextNum stays at 10.
        QCOMPARE(Text(u"SELECT NextNum FROM tzpusobplatby WHERE ZpusobPlatby_Id = 2"_s), u"10"_s);
    }

    void missingBookingRefused()
    {
        Statement(kStatement, {{u"815"_s, u"2"_s, 100}});
        // With no kind counted into the account, pairing refuses before touching anything: items
        // stay at 0 and no payment exists.
        QVERIFY(ExecSQL(u"UPDATE tdruhplatby SET DruhPlatbyKonto = 0"_s) >= 0);
        const auto result = Pair();
        QVERIFY(!result.ok);
        QCOMPARE(result.message,
                 u"Chybí způsob platby typu Banka nebo druh platby Stravné započítávaný do konta."_s);
        QCOMPARE(States(), u"0"_s);
        QCOMPARE(Payments(), QString());
    }

    // A payment the database refuses leaves every item, payment and counter as it was.
    void failureMidRun()
    {
        QList<TEntry> entries;
        // Enough payments for several statements, the refused one in a later one.
        for (int i = 0; i < 2500; ++i)
            entries.append({u"815"_s, u"2"_s, i == 2300 ? 1313 : 20000 + i});
        entries.append({u"123"_s, u"2"_s, 100});
        QCOMPARE(Statement(kStatement, entries).size(), 2501);
        // The trigger refuses exactly the 13.13 payment, the 2300th item.
        QVERIFY(ExecSQL(u"CREATE TRIGGER tst_refuse BEFORE INSERT ON tplatby FOR EACH ROW "
                        "BEGIN IF NEW.Castka = 13.13 THEN SIGNAL SQLSTATE '45000' "
                        "SET MESSAGE_TEXT = 'refused by the test'; END IF; END"_s)
                >= 0);
        const auto failed = Pair();
        // Dropped right after the run, so the retry below can insert.
        QVERIFY(ExecSQL(u"DROP TRIGGER tst_refuse"_s) >= 0);
        QVERIFY(!failed.ok);
        QCOMPARE(failed.message, u"Spárování plateb se nezdařilo, nic nebylo zapsáno."_s);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby"_s), u"0"_s);
        // No item is left paired or tried, and numbering is untouched.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM timportplatby WHERE StavImportu <> 0"_s), u"0"_s);
        QCOMPARE(Text(u"SELECT NextNum FROM tzpusobplatby WHERE ZpusobPlatby_Id = 2"_s), u"10"_s);
        const auto retried = Pair();
        // Without the trigger all 2500 credits pay; the unknown item does not.
        QCOMPARE(retried.count, 2500);
    }

    // Two seats pairing one statement at once pay each item once.
    void twoSeatsAtOnce()
    {
        Statement(kStatement, {{u"815"_s, u"2"_s, 100}, {u"42"_s, u"2"_s, 200}});
        QSqlQuery holder(m_db.Connection());
        // The test takes the lock first on its own connection, so both threads start and wait on
        // it, then compete once it is released.
        const QString lockName = TNamedLock::ServerName(TImportPlatby::LockName());
        QVERIFY(holder.exec(u"SELECT GET_LOCK(%1, 5)"_s.arg(lockName)));
        // Both threads add to these counters.
        std::atomic<int> paid = 0;
        std::atomic<int> succeeded = 0;
        auto seat = [&] {
            return QThread::create([&] {
                const auto result = Pair();
                paid += result.count;
                succeeded += result.ok ? 1 : 0;
            });
        };
        std::unique_ptr<QThread> first(seat());
        std::unique_ptr<QThread> second(seat());
        first->start();
        second->start();
        // 300 ms gives both threads time to reach the lock.
        QTest::qWait(300);
        QVERIFY(holder.exec(u"SELECT RELEASE_LOCK(%1)"_s.arg(lockName)));
        QVERIFY(first->wait(30000));
        QVERIFY(second->wait(30000));
        QCOMPARE(succeeded.load(), 2);
        // Both runs succeed, yet only two payments are made between them: each item is paid once.
        QCOMPARE(paid.load(), 2);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby"_s), u"2"_s);
        QCOMPARE(States(), u"1,1"_s);
    }

    // Two seats undoing one pairing at the same moment: one undoes it, the other is told.
    void twoSeatsUnpair()
    {
        const auto ids = Statement(kStatement, {{u"815"_s, u"2"_s, 100}});
        QCOMPARE(Pair().count, 1);
        QSqlQuery holder(m_db.Connection());
        const QString lockName = TNamedLock::ServerName(TImportPlatby::LockName());
        QVERIFY(holder.exec(u"SELECT GET_LOCK(%1, 5)"_s.arg(lockName)));
        // Each thread writes only its own slot.
        QStringList messages(2);
        std::atomic<int> succeeded = 0;
        auto seat = [&](int index) {
            return QThread::create([&, index] {
                const auto result = TImportPlatby(m_db.MainSetFile()).UnpairItem(ids.first(), 3, 7);
                messages[index] = result.message;
                succeeded += result.ok ? 1 : 0;
            });
        };
        std::unique_ptr<QThread> first(seat(0));
        std::unique_ptr<QThread> second(seat(1));
        first->start();
        second->start();
        QTest::qWait(300);
        QVERIFY(holder.exec(u"SELECT RELEASE_LOCK(%1)"_s.arg(lockName)));
        QVERIFY(first->wait(30000));
        QVERIFY(second->wait(30000));
        // Exactly one undoes the pairing; the other receives the "not paired" message.
        QCOMPARE(succeeded.load(), 1);
        QVERIFY(messages.contains(u"Položka %1 není spárována."_s.arg(ids.first())));
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby"_s), u"0"_s);
        QCOMPARE(States(), u"2"_s);
    }

private:
    // The test database that TImportPlatby reaches through MainSetFile.
    TProgramDatabase m_db{u"sparovani"_s};
    // Holds the written statement files.
    QTemporaryDir m_dir;
    // Numbers the statement files so that names never repeat within a run.
    int m_files = 0;
    qint64 m_closing = 0; // hellers: the balance the last imported statement closed with
};

QTEST_GUILESS_MAIN(TstSparovaniPlateb)
#include "tst_sparovaniplateb.moc"

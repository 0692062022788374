/*
 * Tests the cash-desk logic without widgets on a test database. TPokladna writes receipts and
 * hand-overs, TCashDesk reports closed desks, TZapisPlatby saves boarder payments, and
 * TPlatebniDenik lists and deletes rows. The Odvod1 and Odvod2 print statements produce the
 * hand-over document. initTestCase fills the code lists once, and each test that needs rows first
 * clears tplatby or calls LoadFixture. The last two tests follow state across operations: a
 * printed hand-over locking its desk, and two threads writing to one desk while a third reads.
 */
#include "data/SqlRoutines.h"
#include "data/TADOQueryTorvik.h"
#include "data/TDbConnection.h"
#include "data/TMoneyLog.h"
#include "data/TSQLFuncions.h"
#include "ledger/TCashDesk.h"
#include "payments/TPlatebniDenik.h"
#include "payments/TPokladna.h"
#include "payments/TZapisPlatby.h"

#include "TDialogScript.h"
#include "TProgramDatabase.h"

#include <QThread>
#include <QTest>

#include <atomic>

using namespace Qt::StringLiterals;

// The cash desks on a real database: the rows the desk operations write, the states of the
// desks, the six lines of a hand-over document, and two seats writing on one desk at once.
class TstPokladna : public QObject
{
    Q_OBJECT

private:
    // Returns the first column of the first row of sql as text, used to check what the database
    // holds.
    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }

    // This seat is desk 1 and user 9. Write calls pass their own desk, and that desk is what the
    // rows get.
    TPaymentContext Context()
    {
        TPaymentContext context;
        context.mainSetFile = m_mainSet;
        context.pokladnaId = [] { return 1; };
        context.userId = [] { return 9; };
        context.userName = [] { return u"pokladni"_s; };
        return context;
    }

    // The lines of Odvod2 for a hand-over row and a period, as "label=amount".
    QStringList Odvod2(qint64 row, const QDate &from, const QDate &to)
    {
        // The arguments fill the statement's placeholders in order, each label followed by the
        // dates and row id its figure needs. A failed open returns the single line failed, so the
        // comparison shows it.
        TADOQueryTorvik query(nullptr, u"Odvod2"_s);
        const TFmtArgs args
            = {u"Počáteční stav :"_s, from, row, u"Příjem za odbobí :"_s, from, to, row,
               u"Výdej za období :"_s, from, to, row, u"Zůstatek před odvodem :"_s, row,
               u"Odvod z pokladny :"_s, row, u"Stav pokladny po odvodu :"_s, row};
        if (!query.DataSQLOpen(m_mainSet, u"SQLPrint"_s, int(args.size()), args, u"Odvod2"_s))
            return {u"failed"_s};
        QStringList lines;
        // Each line is TXT, an equals sign, and Castka with two decimals and a dot.
        for (query.First(); !query.Eof(); query.Next())
            lines << query.AsString(u"TXT"_s) + u'='
                         + QString::number(query.AsFloat(u"Castka"_s), 'f', 2);
        return lines;
    }

    // The fixture: desk 1 with rows of its own and of seats without a desk (0), desk 2, a bank
    // payment that is no cash, and a hand-over (8) with rows before and after it on its day.
    void LoadFixture()
    {
        // Rows 2 and 7 (desk 0) count towards desk 1, row 3 uses the bank method and row 6 belongs
        // to desk 2. Row 8 is the -1000 hand-over on 15 March, with row 7 before it and row 9
        // after it by id.
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM tplatby"_s,
                    u"INSERT INTO tplatby (Platba_Id, Stravnik_Id, DatumPlatby, Pokladna_id, "
                    "ZpusobPlatby_Id, DruhPlatby_Id, Castka) VALUES "
                    "(1, 0, '2024-02-10', 1, 1, 4, 1000), (2, 5, '2024-02-20', 0, 1, 1, 200), "
                    "(3, 5, '2024-02-25', 1, 4, 1, 5000), (4, 5, '2024-03-05', 1, 1, 1, 300), "
                    "(5, 0, '2024-03-08', 1, 1, 4, -150), (6, 0, '2024-03-10', 2, 1, 4, 700), "
                    "(7, 0, '2024-03-15', 0, 1, 4, 50.5), (8, 0, '2024-03-15', 1, 1, 4, -1000), "
                    "(9, 0, '2024-03-15', 1, 1, 4, 80), (10, 0, '2024-03-20', 1, 1, 4, -20)"_s})
                >= 0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        m_mainSet = m_db.MainSetFile();
        // Method 7 is a second cash method and kind 6 a second hand-over kind. Boarder 5 is valid
        // from 2020 with no end, so he is current on every date used here.
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO bufpokladny (id, nazev) VALUES (1, 'Hlavní pokladna'), "
                    "(2, 'Bufet')"_s,
                    u"INSERT INTO tzpusobplatby (ZpusobPlatby_Id, ZpusobPlatbyTxt, "
                    "ZpusobPlabtyHotovost) VALUES (1, 'Hotovost', 1), (4, 'Bankovní převod', 4), "
                    "(7, 'Pokladna 2', 1)"_s,
                    u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp) VALUES "
                    "(1, 'Stravné', 1), (4, 'Odvody, příjmy', 4), (6, 'Jiné odvody', 4)"_s,
                    u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikJmeno, StravnikPrijmeni) "
                    "VALUES (5, 'Jan', 'Novák')"_s,
                    u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, PlatnostDo) VALUES "
                    "(5, '2020-01-01', NULL)"_s})
                >= 0);
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    // What an operation writes for what was typed: the sign follows the operation, the amount
    // is rounded to hellers from its text, and text that is no number writes nothing.
    void writeAmount_data()
    {
        QTest::addColumn<bool>("odvod");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written"); // empty: nothing written
        // Written is the stored Castka as text. The operation sets the sign whatever was typed, so
        // -500 typed as a receipt stores 500.
        QTest::newRow("hand-over of 500") << true << u"500"_s << u"-500"_s;
        QTest::newRow("receipt of -500") << false << u"-500"_s << u"500"_s;
        QTest::newRow("hand-over of -500") << true << u"-500"_s << u"-500"_s;
        QTest::newRow("zero") << false << u"0"_s << u"0"_s;
        // Halves round away from zero from the typed decimal text: 0,005 gives 0.01 and 1,005
        // gives 1.01, which rounding the double 1.005 would not. Comma and dot both act as decimal
        // separators, and spaces group digits.
        QTest::newRow("half a heller") << false << u"0,005"_s << u"0.01"_s;
        QTest::newRow("1,005 rounds up") << false << u"1,005"_s << u"1.01"_s;
        QTest::newRow("below half") << true << u"2.344"_s << u"-2.34"_s;
        QTest::newRow("digit groups") << false << u"12 345,678"_s << u"12345.68"_s;
        QTest::newRow("letters") << false << u"abc"_s << QString();
        QTest::newRow("two commas") << false << u"1,2,3"_s << QString();
        QTest::newRow("sign alone") << false << u"-"_s << QString();
    }

    void writeAmount()
    {
        QFETCH(bool, odvod);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        // Each case starts from an empty table, so the count and the written row belong to this
        // case alone.
        QVERIFY(ExecSQL(u"DELETE FROM tplatby"_s) >= 0);
        // A hand-over needs the money in the desk.
        if (odvod)
            QVERIFY(TPokladna(Context()).Write(TPokladna::TOperation::Prijem, 2, QDate(2024, 4, 1),
                                               u"1000"_s)
                    > 0);
        TDialogScript script;
        // Text that is no number must raise exactly this one message.
        if (written.isEmpty())
            script.Expect(u"Částka musí být číslo."_s, u"Ok"_s);
        TPokladna desk(Context());
        const auto operation = odvod ? TPokladna::TOperation::Odvod : TPokladna::TOperation::Prijem;
        const qint64 id = desk.Write(operation, 2, QDate(2024, 4, 2), typed);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        if (written.isEmpty()) {
            // Refused input returns id 0 and leaves the table empty.
            QCOMPARE(id, 0);
            QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby"_s), u"0"_s);
            return;
        }
        QVERIFY(id > 0);
        // The row records no boarder, the given date, desk 2 rather than the seat's desk 1, user
        // 9, the operation name as its note, method 1 and kind 4.
        QCOMPARE(Text(FormatSql(u"SELECT CONCAT_WS('|', Stravnik_Id, DatumPlatby, Pokladna_id, "
                                "U_id, Poznamka, ZpusobPlatby_Id, DruhPlatby_Id) FROM tplatby "
                                "WHERE Platba_Id = %0:d"_s,
                                {id})),
                 u"0|2024-04-02|2|9|"_s + TPokladna::OperationName(operation) + u"|1|4"_s);
        QCOMPARE(Text(FormatSql(u"SELECT CAST(Castka AS CHAR) FROM tplatby WHERE Platba_Id = %0:d"_s, {id})),
                 written);
    }

    void unknownDeskWritesNothing()
    {
        QVERIFY(ExecSQL(u"DELETE FROM tplatby"_s) >= 0);
        TDialogScript script;
        // Desk 77 is not in bufpokladny, so the write is refused and nothing is written.
        script.Expect(u"Pokladna 77 neexistuje."_s, u"Ok"_s);
        QCOMPARE(TPokladna(Context()).Write(TPokladna::TOperation::Prijem, 77, QDate(2024, 4, 2),
                                            u"10"_s),
                 0);
        QVERIFY(script.Done());
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby"_s), u"0"_s);
    }

    // A look-up of the cash methods that fails (here the code list cannot be read) is the
    // server's failure, not a code list without cash: only the failure is told.
    void failedLookUpIsNoMissingCashMethod()
    {
        QVERIFY(ExecSQL(u"DELETE FROM tplatby"_s) >= 0);
        // Renaming the table makes the cash-method look-up fail. It is renamed back before any
        // check can stop the test, so later tests find the table.
        QVERIFY(ExecSQL(u"RENAME TABLE tzpusobplatby TO tzpusobplatby_pryc"_s) >= 0);
        TDialogScript script;
        script.Expect(u"tzpusobplatby"_s, u"Ok"_s);
        const qint64 id = TPokladna(Context()).Write(TPokladna::TOperation::Prijem, 1,
                                                     QDate(2024, 4, 2), u"10"_s);
        QVERIFY(ExecSQL(u"RENAME TABLE tzpusobplatby_pryc TO tzpusobplatby"_s) >= 0);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(id, 0);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby"_s), u"0"_s);
    }

    // "Tisk dokladu": a boarder's row prints his receipt, a hand-over its document, a receipt
    // into the desk nothing.
    void documentOfRow_data()
    {
        // A row with a boarder prints a receipt whatever its sign; without a boarder, only a
        // negative amount is a hand-over.
        QTest::addColumn<qint64>("boarder");
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("document");
        QTest::newRow("boarder's payment") << qint64(5) << 120.0 << int(TPokladna::TDocument::Receipt);
        QTest::newRow("boarder's refund") << qint64(5) << -40.0 << int(TPokladna::TDocument::Receipt);
        QTest::newRow("hand-over") << qint64(0) << -500.0 << int(TPokladna::TDocument::Transfer);
        QTest::newRow("receipt into the desk") << qint64(0) << 500.0 << int(TPokladna::TDocument::Nothing);
        QTest::newRow("zero without boarder") << qint64(0) << 0.0 << int(TPokladna::TDocument::Nothing);
    }

    void documentOfRow()
    {
        QFETCH(qint64, boarder);
        QFETCH(double, amount);
        QFETCH(int, document);
        QCOMPARE(int(TPokladna::DocumentOf(boarder, amount)), document);
    }

    // The six lines against figures worked out by hand from the fixture.
    void handOverDocument()
    {
        LoadFixture();
        // Period 1 to 15 March for row 8. The start is 1000 + 200 before March = 1200, since row 3
        // is bank. Income is 300 + 50,50 = 350,50, because row 9 comes after row 8 by id. Outflow
        // is -150, the balance 1400,50, and after the -1000 hand-over 400,50.
        QCOMPARE(Odvod2(8, QDate(2024, 3, 1), QDate(2024, 3, 15)),
                 (QStringList{u"Počáteční stav :=1200.00"_s, u"Příjem za odbobí :=350.50"_s,
                              u"Výdej za období :=-150.00"_s,
                              u"Zůstatek před odvodem :=1400.50"_s,
                              u"Odvod z pokladny :=-1000.00"_s,
                              u"Stav pokladny po odvodu :=400.50"_s}));
        // The first hand-over of a desk: nothing before it.
        QVERIFY(ExecSQL(u"INSERT INTO tplatby (Platba_Id, Stravnik_Id, DatumPlatby, Pokladna_id, "
                        "ZpusobPlatby_Id, DruhPlatby_Id, Castka) VALUES "
                        "(11, 0, '2024-01-01', 2, 1, 4, -30)"_s)
                >= 0);
        // Row 11 is desk 2's earliest row, so every figure before it is zero and only its own -30
        // shows.
        QCOMPARE(Odvod2(11, QDate(2024, 1, 1), QDate(2024, 1, 1)),
                 (QStringList{u"Počáteční stav :=0.00"_s, u"Příjem za odbobí :=0.00"_s,
                              u"Výdej za období :=0.00"_s, u"Zůstatek před odvodem :=0.00"_s,
                              u"Odvod z pokladny :=-30.00"_s,
                              u"Stav pokladny po odvodu :=-30.00"_s}));
        TADOQueryTorvik odvod1(nullptr, u"Odvod1"_s);
        // Odvod1 takes only the row id and gives the hand-over's single header row.
        QVERIFY(odvod1.DataSQLOpen(m_mainSet, u"SQLPrint"_s, 1, {8}, u"Odvod1"_s));
        QCOMPARE(odvod1.Rows().size(), 1);
        QCOMPARE(odvod1.AsDate(u"DatumPlatby"_s), QDate(2024, 3, 15));
        QCOMPARE(odvod1.AsFloat(u"Castka"_s), -1000.0);
        QCOMPARE(odvod1.AsInteger(u"PlatbaID"_s), 8);
    }

    // The journal's cash total, the desks' states and one day of each desk.
    void deskStates()
    {
        LoadFixture();
        // All cash rows, desk 0 included and bank row 3 left out: 1160,50 Kč, or 116050 hellers.
        QCOMPARE(TPokladna::CashTotal(), std::optional<qint64>(116050));
        const auto desks = TPokladna::Desks();
        QVERIFY(desks);
        QCOMPARE(desks->size(), 2);
        // Desk 1 with the desk 0 rows: 1000 + 200 + 300 - 150 + 50,50 - 1000 + 80 - 20 = 460,50.
        // Desk 2 holds row 6's 700.
        QCOMPARE(desks->at(0).state, 46050);
        QCOMPARE(desks->at(1).state, 70000);
        QCOMPARE(desks->at(1).name, u"Bufet"_s);
        const auto day = TPokladna::Day(QDate(2024, 3, 15));
        QVERIFY(day);
        QCOMPARE(day->size(), 2);
        // On 15 March desk 1 starts at 1350 from the rows before that day, takes 50,50 + 80 in and
        // -1000 out, and ends at 480,50.
        QCOMPARE(day->at(0).start, 135000);
        QCOMPARE(day->at(0).income, 13050);
        QCOMPARE(day->at(0).outflow, -100000);
        QCOMPARE(day->at(0).end(), 48050);
        QCOMPARE(day->at(1).end(), 70000);
        // The cash total up to a day is the sum of that day's desk ends.
        QCOMPARE(TPokladna::CashTotal(QDate(2024, 3, 15)),
                 std::optional<qint64>(day->at(0).end() + day->at(1).end()));
        // A second argument limits the day to one desk.
        QCOMPARE(TPokladna::Day(QDate(2024, 3, 15), 2)->size(), 1);
        QCOMPARE(TPokladna::AmountText(-5), u"-0,05"_s);
        QCOMPARE(TPokladna::AmountText(0), u"0,00"_s);
    }

    void journalRange()
    {
        LoadFixture();
        TADOQueryX list;
        // Both ends of the range are inclusive, so 8 to 15 March gives rows 5 to 9; an open end
        // runs to the last row.
        QVERIFY(list.OpenText(TPlatebniDenik::ListStatement(QDate(2024, 3, 8), QDate(2024, 3, 15))));
        QCOMPARE(list.ColumnValues(u"Platba_Id"_s), (QStringList{u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s}));
        QVERIFY(list.OpenText(TPlatebniDenik::ListStatement(QDate(2024, 3, 15), {})));
        QCOMPARE(list.ColumnValues(u"Platba_Id"_s), (QStringList{u"7"_s, u"8"_s, u"9"_s, u"10"_s}));
        list.First();
        // Row 7 has no boarder, so the Stravnik column is empty.
        QCOMPARE(list.AsString(u"Stravnik"_s), QString());
        // The default start is the first of the previous month, crossing the year in January.
        QCOMPARE(TPlatebniDenik::DefaultFrom(QDate(2024, 1, 20)), QDate(2023, 12, 1));
        // A second delete of the same id reports Gone.
        QVERIFY(TPlatebniDenik::DeletePayment(9).outcome == TPlatebniDenik::TDeletion::Deleted);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby WHERE Platba_Id = 9"_s), u"0"_s);
        QVERIFY(TPlatebniDenik::DeletePayment(9).outcome == TPlatebniDenik::TDeletion::Gone);
    }

    // Two seats on desk 1 at once, 100 rows each (hand-overs, receipts into the desk, cash
    // payments of a boarder), while a third reads a hand-over document again and again.
    // A printed hand-over closes its desk up to its day: no cash row of that desk dated on or
    // before it is written or deleted; other desks, other methods and later days go on. A
    // hand-over larger than the desk holds is refused. Each operation leaves one money-log line.
    void printedHandOverClosesTheDesk()
    {
        LoadFixture();
        QStringList logged;
        TMoneyLog::SetSink([&logged](const QString &line) { logged << line; });
        TMoneyLog::SetOperatorSource([] { return u"pokladni"_s; });
        // Marking row 8 printed closes desk 1 up to 15 March.
        QVERIFY(TPokladna::MarkHandOverPrinted(8));
        const QString closed
            = u"Pokladna Hlavní pokladna je k 15.3.2024 uzavřena předávacím dokladem 8."_s;
        QCOMPARE(TCashDesk::ClosedBy(1, QDate(2024, 3, 15)), std::optional<QString>(closed));
        // Desk 0 is the desk with the lowest id.
        QCOMPARE(TCashDesk::ClosedBy(0, QDate(2024, 3, 1)), std::optional<QString>(closed));
        // An empty string means the desk is open on that day: here the day after the closing, or
        // desk 2.
        QCOMPARE(TCashDesk::ClosedBy(1, QDate(2024, 3, 16)), std::optional<QString>(QString()));
        QCOMPARE(TCashDesk::ClosedBy(2, QDate(2024, 3, 1)), std::optional<QString>(QString()));

        TPokladna desk(Context());
        {
            TDialogScript script;
            script.Expect(closed, u"Ok"_s);
            // A receipt on 14 March falls within the closed period, so it is refused with the
            // closing message and id 0.
            QCOMPARE(desk.Write(TPokladna::TOperation::Prijem, 1, QDate(2024, 3, 14), u"10"_s), 0);
            // Desk 1 holds 460,50 (see deskStates), so a hand-over of 2000 on an open day is
            // refused for its size.
            script.Expect(u"Odvod 2000,00 Kč je vyšší než stav pokladny 460,50 Kč."_s, u"Ok"_s);
            QCOMPARE(desk.Write(TPokladna::TOperation::Odvod, 1, QDate(2024, 3, 21), u"2000"_s), 0);
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        // Handing over exactly the desk's state is allowed; this is the first logged operation.
        QVERIFY(desk.Write(TPokladna::TOperation::Odvod, 1, QDate(2024, 3, 21), u"460,50"_s) > 0);
        // Desk 2 is not closed, so its earlier day still takes a receipt.
        QVERIFY(desk.Write(TPokladna::TOperation::Prijem, 2, QDate(2024, 3, 14), u"10"_s) > 0);

        const auto boarder = TZapisPlatby::ReadBoarder(5);
        QVERIFY(boarder.has_value());
        TZapisPlatby payments(Context());
        TZapisPlatby::TPayment payment;
        payment.date = QDate(2024, 3, 15);
        payment.amountText = u"20"_s;
        payment.methodId = 1;
        payment.kindId = 1;
        {
            TDialogScript script;
            script.Expect(closed, u"Ok"_s);
            // A cash payment on the closed day is refused with the same closing message as a desk
            // operation.
            QVERIFY(payments.Save(*boarder, payment, false).result != TZapisPlatby::TResult::Saved);
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        // Not in cash: no desk's document counts it.
        payment.methodId = 4;
        // The bank payment is saved, because the closing covers only cash rows.
        QVERIFY(payments.Save(*boarder, payment, false).result == TZapisPlatby::TResult::Saved);

        // Row 4 is desk 1 cash on 5 March, inside the closed period, so its deletion is refused
        // with the same text and the row stays. Row 3 is a bank payment and is deleted.
        const TPlatebniDenik::TDeleteResult refused = TPlatebniDenik::DeletePayment(4);
        QVERIFY(refused.outcome == TPlatebniDenik::TDeletion::Refused);
        QCOMPARE(refused.refusal, closed);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby WHERE Platba_Id = 4"_s), u"1"_s);
        QVERIFY(TPlatebniDenik::DeletePayment(3).outcome == TPlatebniDenik::TDeletion::Deleted);

        // Pending events are processed first. Then the sink and the operator source are cleared,
        // so later tests log nothing into logged.
        QCoreApplication::processEvents();
        TMoneyLog::SetSink({});
        TMoneyLog::SetOperatorSource({});
        // Four lines: the 460,50 hand-over, the desk 2 receipt, the bank payment and the deletion
        // of row 3; refused operations add none.
        QCOMPARE(logged.size(), 4);
        for (const QString &line : std::as_const(logged))
            QVERIFY2(line.startsWith(u"Operátor pokladni: "_s), qPrintable(line));
        QVERIFY2(logged.at(0).contains(u"Odvod z pokladny -460,50 Kč, pokladna 1"_s),
                 qPrintable(logged.at(0)));
        QVERIFY2(logged.at(3).contains(u"platba 3 smazána, strávník 5, 5000,00 Kč"_s),
                 qPrintable(logged.at(3)));
    }

    void twoSeatsOnOneDesk()
    {
        QVERIFY(ExecSQL(u"DELETE FROM tplatby"_s) >= 0);
        // 10000 in the desk covers every hand-over below: 34 + 33 hand-overs of 7,25 make 485,75.
        QVERIFY(TPokladna(Context()).Write(TPokladna::TOperation::Prijem, 1, QDate(2024, 4, 30),
                                           u"10000"_s)
                > 0);
        const qint64 first = TPokladna(Context()).Write(TPokladna::TOperation::Odvod, 1,
                                                        QDate(2024, 5, 1), u"1"_s);
        QVERIFY(first > 0);
        std::atomic<bool> running{true};
        std::atomic<int> failures{0};
        QStringList during;
        // Each seat cycles through a hand-over, a receipt and a boarder's cash payment on one day.
        // which shifts the cycle, so the two seats do different operations at the same step. Any
        // refused operation, or a boarder that could not be read, counts as a failure.
        auto seat = [&](int which) {
            return QThread::create([&, which] {
                TPokladna desk(Context());
                const auto boarder = TZapisPlatby::ReadBoarder(5);
                TZapisPlatby payments(Context());
                for (int i = 0; i < 100; ++i) {
                    bool ok = true;
                    switch ((i + which) % 3) {
                    case 0:
                        ok = desk.Write(TPokladna::TOperation::Odvod, 1, QDate(2024, 5, 1),
                                        u"7,25"_s)
                             > 0;
                        break;
                    case 1:
                        ok = desk.Write(TPokladna::TOperation::Prijem, 1, QDate(2024, 5, 1),
                                        u"11"_s)
                             > 0;
                        break;
                    default: {
                        TZapisPlatby::TPayment payment;
                        payment.date = QDate(2024, 5, 1);
                        payment.amountText = u"3,5"_s;
                        payment.methodId = 1;
                        payment.kindId = 1;
                        ok = boarder
                             && payments.Save(*boarder, payment, false).result
                                    == TZapisPlatby::TResult::Saved;
                    }
                    }
                    if (!ok)
                        ++failures;
                }
            });
        };
        // The third seat watches the fortieth row once it is there.
        qint64 watched = 0;
        std::unique_ptr<QThread> reader(QThread::create([&] {
            while (running) {
                // LIMIT 40, 1 skips forty rows, so the forty-first row by id is watched. Until the
                // seats have written it, watched stays 0.
                if (watched == 0)
                    watched = Text(u"SELECT Platba_Id FROM tplatby ORDER BY Platba_Id "
                                   "LIMIT 40, 1"_s)
                                  .toLongLong();
                // Each pass reads the whole document of the watched row, joined by bars, for
                // comparison at the end.
                if (watched > 0)
                    during << Odvod2(watched, QDate(2024, 5, 1), QDate(2024, 5, 1)).join(u'|');
                QThread::msleep(5);
            }
        }));
        std::unique_ptr<QThread> one(seat(0));
        std::unique_ptr<QThread> two(seat(1));
        reader->start();
        one->start();
        two->start();
        QVERIFY(one->wait(180000));
        QVERIFY(two->wait(180000));
        // The reader is stopped only after both seats have finished.
        running = false;
        QVERIFY(reader->wait(60000));
        QCOMPARE(failures.load(), 0);
        // The two rows written first plus 2 × 100.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby"_s), u"202"_s);
        const auto desks = TPokladna::Desks();
        QVERIFY(desks);
        // Every row is cash on desk 1, so the desk's state equals the whole table's sum in
        // hellers.
        QCOMPARE(desks->at(0).state,
                 Text(u"SELECT CAST(ROUND(SUM(Castka) * 100) AS SIGNED) FROM tplatby"_s).toLongLong());
        // Every hand-over's state before it is the state after the row before it.
        TADOQueryX handOvers;
        // Hand-overs are the rows without a boarder and with a negative amount, the one written
        // before the threads included.
        QVERIFY(handOvers.OpenText(u"SELECT Platba_Id FROM tplatby WHERE Stravnik_Id = 0 AND "
                                   "Castka < 0 ORDER BY Platba_Id"_s));
        for (const QString &id : handOvers.ColumnValues(u"Platba_Id"_s)) {
            const QStringList lines = Odvod2(id.toLongLong(), QDate(2024, 5, 1), QDate(2024, 5, 1));
            const qint64 hellers = Text(FormatSql(u"SELECT CAST(ROUND(IFNULL(SUM(Castka), 0) * 100) "
                                                  "AS SIGNED) FROM tplatby WHERE Platba_Id < %0:d"_s,
                                                  {id.toLongLong()}))
                                       .toLongLong();
            const QString expected = QString::number(double(hellers) / 100, 'f', 2);
            QCOMPARE(lines.value(3), u"Zůstatek před odvodem :="_s + expected);
        }
        // A document read while the seats wrote is the one read now.
        QVERIFY(watched > 0);
        QVERIFY(!during.isEmpty());
        const QString after = Odvod2(watched, QDate(2024, 5, 1), QDate(2024, 5, 1)).join(u'|');
        for (const QString &read : std::as_const(during))
            QCOMPARE(read, after);
    }

private:
    TProgramDatabase m_db{u"pokladna"_s};
    QString m_mainSet;
};

QTEST_GUILESS_MAIN(TstPokladna)
#include "tst_pokladna.moc"

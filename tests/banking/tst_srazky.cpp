/*
 * Exercises TSrazky's entitlement import, deduction booking, cancellation and payroll files
 * against one test database that all tests share, and Qt Test runs them in the order declared.
 * initTestCase inserts one course, one category, two groups, a price list, two boarders and their
 * orders. The imports then leave boarder 1 an entitlement of 11, which the split, overview and
 * booking tests rely on. Each booking test deletes tplatby, tsrazky and tsrazkyradky at its end,
 * so the next one starts with none. Small helpers read the results back through plain SQL as
 * compact strings that are compared whole.
 */
#include "banking/TSrazky.h"
#include "prices/TDotCeny.h"
#include "base/CodePage.h"
#include "ledger/TLedger.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryTorvik.h"
#include "data/TDbConnection.h"
#include "data/TMoneyLog.h"
#include "data/TSQLFuncions.h"

#include "TDialogScript.h"
#include "TProgramDatabase.h"

#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

// Booking the deductions, the payroll file read from the stored statements and the import of
// the employer's entitlements, on the program's own tables.
class TstSrazky : public QObject
{
    Q_OBJECT

private:
    // Builds a fresh TSrazky on each call, on the test database's main set file. The payments
    // booked in these tests all carry Pokladna_id 3, the same number passed here.
    TSrazky Srazky() const { return TSrazky({m_db.MainSetFile(), false, 3}); }

    // Gives the parameters each booking test starts from: the whole of March 2026, paid on its
    // last day, with source 0, method 4 and kind 1. Tests change single fields on the copy they
    // get.
    static TSrazky::TParams March()
    {
        TSrazky::TParams params;
        params.datumPlatby = QDate(2026, 3, 31);
        params.od = QDate(2026, 3, 1);
        params.doDne = QDate(2026, 3, 31);
        params.source = 0;
        params.zpusobPlatbyId = 4;
        params.druhPlatbyId = 1;
        return params;
    }

    // "boarder:amount" of the payments of the day, by boarder.
    static QString Payments()
    {
        TADOQueryX query;
        // Each row comes out as boarder:amount:cash desk:method, ordered by boarder and then by
        // payment, so a boarder paid twice shows twice in booking order. A failed query gives
        // "failed", which no expected string equals.
        if (!query.OpenText(u"SELECT Stravnik_Id, Castka, Pokladna_id, ZpusobPlatby_Id FROM tplatby "
                            "WHERE DatumPlatby = '2026-03-31' ORDER BY Stravnik_Id, Platba_Id"_s))
            return u"failed"_s;
        QStringList rows;
        for (query.First(); !query.Eof(); query.Next())
            rows << u"%1:%2:%3:%4"_s.arg(query.AsString(u"Stravnik_Id"_s), query.AsString(u"Castka"_s),
                                        query.AsString(u"Pokladna_id"_s),
                                        query.AsString(u"ZpusobPlatby_Id"_s));
        return rows.join(u' ');
    }

    // "c1/c2" of the boarder's orders by date.
    static QString Split(int boarder)
    {
        TADOQueryX query;
        // Gives one "C1/C2" pair per order, by date and then by course. With the single course,
        // boarder 1 gives three pairs, one for each of 2, 3 and 4 March.
        if (!query.OpenFormat(u"SELECT KusuC1, KusuC2 FROM tobjednavky WHERE Stravnik_Id = %0:d "
                              "ORDER BY Datum, Chod_Id"_s,
                              {boarder}))
            return u"failed"_s;
        QStringList rows;
        for (query.First(); !query.Eof(); query.Next())
            rows << query.AsString(u"KusuC1"_s) + u'/' + query.AsString(u"KusuC2"_s);
        return rows.join(u' ');
    }

    static int Count(const QString &table)
    {
        TADOQueryX query;
        // A failed query gives -1, so a missing table cannot pass for an empty one.
        return query.OpenText(u"SELECT COUNT(*) AS n FROM "_s + table) ? query.AsInteger(u"n"_s) : -1;
    }

    // Encodes the text in the program's code page, as an entitlement file read from disk would be.
    static QByteArray Csv(const QString &text) { return ToProgramCodePage(text); }

    static QString Text(const QString &sql)
    {
        TADOQueryX query;
        // Reads the first column of the first row by the field's own name, so any SQL expression
        // works. It gives "failed" when the query fails or returns no row.
        return query.OpenText(sql) && query.HasRecords() ? query.AsString(query.Field(0).name)
                                                         : u"failed"_s;
    }

private slots:
    void initTestCase()
    {
        // Every order starts wholly at C2 (KusuC1 0, KusuC2 4), so any split that the import or a
        // recomputation writes shows in Split. These rows are inserted once and shared by every
        // test.
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        // Four subsidised pieces a day at 30, the rest at 60. Boarder 1 (symbol 0815) orders
        // 4 lunches on three days, boarder 2 (symbol 200, another group) one day.
        QVERIFY(ExecMulti(QStringList{
            u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu, TypChodu) VALUES "
            "(1, 'Oběd', 'O', 1, 1)"_s,
            u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt, PocetDot, DM) VALUES (1, 'Zaměstnanci', 4, 0)"_s,
            u"INSERT INTO tskupiny (Skupina_Id, SkupinaTxt) VALUES (1, 'Dílna'), (2, 'Kancelář')"_s,
            u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, DotChod, PocetKusuDo, "
            "Cena1VcetneDPH, Cena2VcetneDPH) VALUES (1, 1, '2026-01-01', 1, 4, 30, 60)"_s,
            u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno) VALUES "
            "(1, 'Adam', 'Jan'), (2, 'Bureš', 'Petr')"_s,
            u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, Kategorie_Id, Skupina_Id, StravnikVarSymbol) "
            "VALUES (1, '2026-01-01', 1, 1, '0815'), (2, '2026-01-01', 1, 2, '200')"_s,
            u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Kusu, KusuC1, KusuC2) VALUES "
            "(1, '2026-03-02', 1, 4, 0, 4), (1, '2026-03-03', 1, 4, 0, 4), (1, '2026-03-04', 1, 4, 0, 4), "
            "(2, '2026-03-02', 1, 4, 0, 4)"_s}) >= 0);
    }

    // Runs after the last test and clears the program set on TDbConnection before the test object,
    // with m_db, is destroyed.
    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    // Refused before anything runs.
    void refusedFields_data()
    {
        // Runs before anything is imported or booked. A dny of -1 leaves pocetDnu unset; the other
        // columns overwrite March()'s source, category and group.
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("kategorie");
        QTest::addColumn<int>("skupina");
        QTest::addColumn<int>("dny"); // -1: empty
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<QString>("message");
        const QString missing = u"Pro zvolený zdroj srážky chybí kategorie, skupina nebo počet dnů."_s;
        QTest::newRow("dates reversed") << 0 << 0 << 0 << -1 << true
                                        << u"Datum od je pozdější než datum do."_s;
        // Source 2 is refused without a category. Source 3 is refused with a category but no
        // group, and with a category and group but no days.
        QTest::newRow("Kelto without category") << 2 << 0 << 0 << -1 << false << missing;
        QTest::newRow("Rast without group") << 3 << 1 << 0 << 20 << false << missing;
        QTest::newRow("Rast without days") << 3 << 1 << 1 << -1 << false << missing;
    }
    void refusedFields()
    {
        QFETCH(int, source);
        QFETCH(int, kategorie);
        QFETCH(int, skupina);
        QFETCH(int, dny);
        QFETCH(bool, reversed);
        QFETCH(QString, message);
        TSrazky::TParams params = March();
        params.source = source;
        params.kategorieId = kategorie;
        params.skupinaId = skupina;
        // Only a non-negative dny sets pocetDnu, so -1 keeps it empty.
        if (dny >= 0)
            params.pocetDnu = dny;
        // The swap makes od 31 March and doDne 1 March.
        if (reversed)
            std::swap(params.od, params.doDne);
        // Book and Export must refuse with the same text, and the payment count of 0 shows that
        // Book wrote nothing.
        QCOMPARE(Srazky().Book(params).message, message);
        QCOMPARE(Srazky().Export(params, TSrazkyExport::TFormat::Vema, {}, {}).refusal, message);
        QCOMPARE(Count(u"tplatby"_s), 0);
    }

    // The entitlement caps the subsidised pieces: 10 over three orders of 4 keeps 4, 4 and 2;
    // the boarder without entitlement keeps his split; an unknown symbol is counted.
    void import()
    {
        // The first data line ends in ";" and still gives 10. Symbol 815 matches boarder 1's
        // stored '0815', while 999 matches no boarder. Capping 10 over orders of 4, 4 and 4 gives
        // 4, 4 and 10 − 8 = 2 subsidised, with the last day's other 2 at C2.
        const TSrazky::TImportResult result = Srazky().Import(
            Csv(u"Osobní číslo,Nárok\r\n815,10;\r\n999,3\r\n"_s), QDate(2026, 3, 1), QDate(2026, 3, 31),
            false);
        QVERIFY2(result.message.isEmpty(), qPrintable(result.message));
        QCOMPARE(result.naroky, 2);
        QCOMPARE(result.bezStravnika, QStringList{u"999"_s});
        QCOMPARE(Split(1), u"4/0 4/0 2/2"_s);
        // Boarder 2 has no entitlement, yet he moves from 0/4 to 4/0: the category's 4 subsidised
        // pieces a day fill his order.
        QCOMPARE(Split(2), u"4/0"_s);
        // Both lines are stored, the unmatched 999 as well.
        QCOMPARE(Count(u"timport"_s), 2);
    }

    // A second import of the period only with replace; a bad file and an overlapping period
    // change nothing; replacing splits from the limits again.
    void importAgain()
    {
        const QDate od(2026, 3, 1), doDne(2026, 3, 31);
        // Without replace, an already imported period is reported and nothing changes, even though
        // the entitlement in the file is now 6.
        TSrazky::TImportResult result = Srazky().Import(Csv(u"h\n815,6\n"_s), od, doDne, false);
        QVERIFY(result.alreadyImported);
        QCOMPARE(result.message, u"Import byl již proveden."_s);
        QCOMPARE(Split(1), u"4/0 4/0 2/2"_s);

        result = Srazky().Import(Csv(u"h\n815,6\n815,2\n"_s), od, doDne, true);
        QCOMPARE(result.message, u"Řádek 3: variabilní symbol „815“ je uveden podruhé."_s);
        // 15 March to 15 April overlaps the stored March import without matching it, so it is
        // refused even with replace.
        result = Srazky().Import(Csv(u"h\n815,6\n"_s), QDate(2026, 3, 15), QDate(2026, 4, 15), true);
        QCOMPARE(result.message, u"Období se překrývá s importem 1.3.2026 – 31.3.2026."_s);
        QCOMPARE(Split(1), u"4/0 4/0 2/2"_s);
        QCOMPARE(Count(u"timport"_s), 2);

        // Replacing with 11 over 4, 4 and 4 gives 4, 4 and 3 subsidised. The two old rows, 999
        // among them, give way to this single one.
        result = Srazky().Import(Csv(u"h\n0815,11\n"_s), od, doDne, true);
        QVERIFY2(result.message.isEmpty(), qPrintable(result.message));
        QCOMPARE(Split(1), u"4/0 4/0 3/1"_s);
        QCOMPARE(Count(u"timport"_s), 1);
    }

    // A statement refused in the middle of an import leaves the earlier import and the split
    // as they were.
    void importFailsWhole()
    {
        // The trigger refuses only the row for symbol 666, not the one for 815. The check below
        // shows that none of the new file's rows remain.
        QVERIFY(ExecSQL(u"CREATE TRIGGER timport_refuse BEFORE INSERT ON timport FOR EACH ROW "
                        "BEGIN IF NEW.StravnikVarSymbol = '666' THEN SIGNAL SQLSTATE '45000' SET "
                        "MESSAGE_TEXT = 'odmítnuto'; END IF; END"_s)
                >= 0);
        {
            TDialogScript script;
            // The database error reaches the operator as a dialog containing "odmítnuto". The
            // script answers it with Ok so the test does not block, and Done() checks that the
            // dialog came.
            script.Expect(u"odmítnuto"_s, u"Ok"_s);
            const TSrazky::TImportResult result = Srazky().Import(
                Csv(u"h\n815,1\n666,1\n"_s), QDate(2026, 3, 1), QDate(2026, 3, 31), true);
            QCOMPARE(result.message, u"Import nároků se nezdařil, nic nebylo zapsáno."_s);
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        // Dropping the trigger lets later inserts through. The stored entitlement is still
        // 0815=11, and the split is still the one importAgain left.
        QVERIFY(ExecSQL(u"DROP TRIGGER timport_refuse"_s) >= 0);
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(CONCAT(StravnikVarSymbol, '=', Pocet)) FROM timport"_s),
                 u"0815=11"_s);
        QCOMPARE(Split(1), u"4/0 4/0 3/1"_s);
    }

    // Every later split keeps the cap: an order saved (its day split for its boarder), the
    // period recomputed; pieces come back when orders shrink; the boarder without entitlement
    // is split from the limits alone.
    void laterSplitsKeepEntitlement()
    {
        // Starts from importAgain's entitlement of 11 for boarder 1.
        QCOMPARE(Split(1), u"4/0 4/0 3/1"_s);
        const QString m_mainSet = m_db.MainSetFile();
        // save writes a new piece count for boarder 1 on one day, then recomputes boarder 1 for
        // that day only.
        const auto save = [&](const QString &day, int kusu) {
            return ExecSQLFmt(u"UPDATE tobjednavky SET Kusu = %1:d WHERE Stravnik_Id = 1 AND "
                              "Datum = '%0:s'"_s,
                              {day, kusu})
                       >= 0
                   && TDotCeny(m_mainSet).Prepare(1, QDate::fromString(day, Qt::ISODate),
                                                       QDate::fromString(day, Qt::ISODate));
        };
        // Rewriting the same 4 changes nothing.
        QVERIFY(save(u"2026-03-04"_s, 4));
        QCOMPARE(Split(1), u"4/0 4/0 3/1"_s);
        // With 5 on 3 March, the day's limit of 4 stays subsidised and the fifth piece goes to C2.
        // The subsidised total 4 + 4 + 3 still uses all 11.
        QVERIFY(save(u"2026-03-03"_s, 5));
        QCOMPARE(Split(1), u"4/0 4/1 3/1"_s);
        // Cutting 2 March to 1 frees 3 of the 11 pieces. Although only 2 March is recomputed, 4
        // March rises from 3/1 to 4/0: 11 − 1 − 4 leaves 6, capped at 4 a day.
        QVERIFY(save(u"2026-03-02"_s, 1));
        QCOMPARE(Split(1), u"1/0 4/1 4/0"_s);
        // Recomputing all of March with 0 as the first argument leaves boarder 1's split as it
        // was. Boarder 2, who has no entitlement, stays at the daily limit.
        QVERIFY(TDotCeny(m_mainSet).Prepare(0, QDate(2026, 3, 1), QDate(2026, 3, 31)));
        QCOMPARE(Split(1), u"1/0 4/1 4/0"_s);
        QCOMPARE(Split(2), u"4/0"_s);
        // Restoring 4 on both days brings back 4/0 4/0 3/1.
        QVERIFY(save(u"2026-03-02"_s, 4));
        QVERIFY(save(u"2026-03-03"_s, 4));
        QCOMPARE(Split(1), u"4/0 4/0 3/1"_s);
        TDotCeny again(m_mainSet);
        // A one-day recompute on 10 March is widened to the imported period of 1 to 31 March.
        // Since every split is already right, no row changes.
        QVERIFY(again.Prepare(0, QDate(2026, 3, 10), QDate(2026, 3, 10)));
        QCOMPARE(again.LastFirst(), QDate(2026, 3, 1));
        QCOMPARE(again.LastLast(), QDate(2026, 3, 31));
        QCOMPARE(again.LastStats().changed, 0);
    }

    // The entitlement overview of the period, narrowed by the category.
    void entitlementOverview()
    {
        // Opens the SQLPrint query of the VarnoDoklad section from the main set file. The two
        // dates and the condition fill the query's parameters, and the condition narrows the rows
        // by category.
        TADOQueryTorvik query(nullptr, u"VarnoDoklad"_s);
        QVERIFY(query.DataSQLOpen(m_db.MainSetFile(), u"SQLPrint"_s, 3,
                                  {QDate(2026, 3, 1), QDate(2026, 3, 31),
                                   TSqlFragment{u"AND ts.Kategorie_id = 1"_s}},
                                  u"VarnoDoklad"_s));
        // Both boarders are in category 1, but only boarder 1 has an imported entitlement, and a
        // single row comes back.
        QCOMPARE(query.RecordCount(), 1);
        QStringList values;
        for (const QString &field : {u"SkupinaTxt"_s, u"StravJm"_s, u"StravnikVarSymbol"_s,
                                     u"Pocet"_s, u"Cena1VcetneDPH"_s, u"KusuC1"_s, u"KusuC1xC1"_s,
                                     u"Cena2VcetneDPH"_s, u"KusuC2"_s, u"KusuC2xC2"_s})
            values << query.AsString(field);
        // Derived from the split 4/0 4/0 3/1: 11 pieces at 30 make 330, and 1 piece at 60 makes
        // 60. Pocet is the entitlement of 11.
        QCOMPARE(values.join(u'|'), u"Dílna|Adam Jan|0815|11|30|11|330|60|1|60"_s);
        QVERIFY(query.DataSQLOpen(m_db.MainSetFile(), u"SQLPrint"_s, 3,
                                  {QDate(2026, 3, 1), QDate(2026, 3, 31),
                                   TSqlFragment{u"AND ts.Kategorie_id = 2"_s}},
                                  u"VarnoDoklad"_s));
        // No boarder is in category 2, so the overview is empty.
        QCOMPARE(query.RecordCount(), 0);
    }

    // The deductions of the period booked, one payment a boarder at the seat's cash desk; the
    // same month with the same method and kind is refused on any later day, another method is
    // another booking; a cancelled booking is reversed and may be booked again.
    void book()
    {
        QStringList log;
        // Every money log line is appended to log until the sink is reset below.
        TMoneyLog::SetSink([&log](const QString &line) { log << line; });
        // Boarder 1 owes 4·30 + 4·30 + 3·30 + 60 = 390, and boarder 2 owes 4·30 = 120. Together
        // that is 510 crowns, or 51000 hellers.
        TSrazky::TBookResult result = Srazky().Book(March());
        QVERIFY2(result.message.isEmpty(), qPrintable(result.message));
        QCOMPARE(result.count, 2);
        QCOMPARE(result.hellers, qint64(4 * 30 * 2 + 3 * 30 + 60 + 4 * 30) * 100);
        QCOMPARE(Payments(), u"1:390:3:4 2:120:3:4"_s);

        TSrazky::TParams again = March();
        // Another payment day in the same month counts as the same booking, so it is refused with
        // the latest Srazka_Id named.
        again.datumPlatby = QDate(2026, 4, 1);
        result = Srazky().Book(again);
        QCOMPARE(result.message,
                 u"Srážky za období 3/2026 s tímto způsobem a druhem platby jsou již zapsány "
                 "(zápis č. %1). Znovu je lze zapsat až po zrušení tohoto zápisu."_s
                     .arg(Text(u"SELECT MAX(Srazka_Id) FROM tsrazky"_s)));
        QCOMPARE(Count(u"tplatby"_s), 2);

        // The same month by another method would credit the boarders a second time: only when
        // the operator says so.
        TSrazky::TParams params = March();
        // Method 5 for group 2 only, which holds boarder 2 alone.
        params.zpusobPlatbyId = 5;
        params.skupinaId = 2;
        result = Srazky().Book(params);
        QVERIFY2(result.message.startsWith(u"Srážky za období 3/2026 jsou již zapsány jiným "
                                           "způsobem nebo druhem platby"_s),
                 qPrintable(result.message));
        QCOMPARE(Count(u"tplatby"_s), 2);
        // With again set, the second method books, and only boarder 2's 120.
        params.again = true;
        result = Srazky().Book(params);
        QCOMPARE(result.count, 1);
        QCOMPARE(Payments(), u"1:390:3:4 2:120:3:4 2:120:3:5"_s);

        TSrazky::TBookResult cancelled;
        // Cancelling the method-4 booking writes one negative payment per boarder on the
        // cancellation date. A second cancel then finds no booking left.
        QCOMPARE(Srazky().Cancel(March(), QDate(2026, 4, 2), &cancelled), QString());
        QCOMPARE(cancelled.count, 2);
        QCOMPARE(Srazky().Cancel(March(), QDate(2026, 4, 2)),
                 u"Srážky za období 3/2026 s tímto způsobem a druhem platby nejsou zapsány."_s);
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(CONCAT(Stravnik_Id, ':', Castka) ORDER BY Platba_Id) "
                      "FROM tplatby WHERE DatumPlatby = '2026-04-02'"_s),
                 u"1:-390,2:-120"_s);
        // Method 5's booking of the month still stands.
        again.again = true;
        // Booking method 4 again after the cancellation still needs again, because method 5's
        // booking of March stands. This leaves three bookings, of which the cancelled one is no
        // longer Platna.
        result = Srazky().Book(again);
        QVERIFY2(result.message.isEmpty(), qPrintable(result.message));
        QCOMPARE(result.count, 2);
        QCOMPARE(Count(u"tsrazky"_s), 3);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tsrazky WHERE Platna = 1"_s), u"2"_s);

        // Booked, booked, cancelled, booked: one line each, naming the operator and the amount.
        QTRY_COMPARE(log.size(), 4);
        // QTRY_COMPARE above waits until the four lines have arrived. The first line carries the
        // 510 crowns booked, and the third carries them negative.
        QVERIFY2(log.at(0).startsWith(u"Operátor "_s)
                     && log.at(0).contains(u"srážky za období 3/2026 zapsány"_s)
                     && log.at(0).contains(u"510,00 Kč"_s),
                 qPrintable(log.at(0)));
        QVERIFY2(log.at(2).contains(u"zrušeny"_s) && log.at(2).contains(u"-510,00 Kč"_s),
                 qPrintable(log.at(2)));
        // Resets the sink, then empties payments and bookings so that bookingRefused starts from
        // empty tables.
        TMoneyLog::SetSink({});
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM tplatby"_s, u"DELETE FROM tsrazky"_s,
                                      u"DELETE FROM tsrazkyradky"_s})
                >= 0);
    }

    // A booking without method or kind, or one that moves nothing, is refused.
    void bookingRefused_data()
    {
        QTest::addColumn<int>("zpusob");
        QTest::addColumn<int>("druh");
        QTest::addColumn<int>("kategorie");
        QTest::addColumn<QString>("message");
        // Method and kind are checked first. Category 7 has no boarders, so nothing is found to
        // book.
        const QString choose = u"Zvolte způsob platby a druh platby."_s;
        QTest::newRow("no method") << 0 << 1 << 0 << choose;
        QTest::newRow("no kind") << 4 << 0 << 0 << choose;
        QTest::newRow("nothing found") << 4 << 1 << 7 << u"Nebyl nalezen žádný záznam."_s;
    }
    void bookingRefused()
    {
        QFETCH(int, zpusob);
        QFETCH(int, druh);
        QFETCH(int, kategorie);
        QFETCH(QString, message);
        TSrazky::TParams params = March();
        params.zpusobPlatbyId = zpusob;
        params.druhPlatbyId = druh;
        params.kategorieId = kategorie;
        // Neither refusal may leave a payment or a booking row.
        QCOMPARE(Srazky().Book(params).message, message);
        QCOMPARE(Count(u"tplatby"_s), 0);
        QCOMPARE(Count(u"tsrazky"_s), 0);
    }

    // Booked with the payroll file in one run: the payments sum to what the file deducts in
    // every format (Tarmo at 45 %, Vema whole crowns, Fonda rounded up), the stored booking
    // writes the same file again, and another format is refused for it.
    void bookingEqualsFile_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("source");
        QTest::addColumn<qint64>("hellers");
        // Tarmo rows expect 45 % of 390 and of 120, which is 175.5 rounded to 176 plus 54, in
        // hellers. Kelto rows expect the full 390 + 120.
        QTest::newRow("nugget tarmo") << int(TSrazkyExport::TFormat::Nugget) << 1 << qint64(17600 + 5400);
        QTest::newRow("vema tarmo") << int(TSrazkyExport::TFormat::Vema) << 1 << qint64(17600 + 5400);
        QTest::newRow("fonda kelto") << int(TSrazkyExport::TFormat::Fonda) << 2 << qint64(39000 + 12000);
        QTest::newRow("pelvo tarmo") << int(TSrazkyExport::TFormat::Pelvo) << 1 << qint64(17600 + 5400);
        QTest::newRow("sirbo kelto") << int(TSrazkyExport::TFormat::Sirbo) << 2 << qint64(39000 + 12000);
    }
    void bookingEqualsFile()
    {
        QFETCH(int, format);
        QFETCH(int, source);
        QFETCH(qint64, hellers);
        QTemporaryDir dir;
        TSrazky::TParams params = March();
        params.source = source;
        params.kategorieId = 1;
        TSrazky::TPayrollFile file;
        file.format = TSrazkyExport::TFormat(format);
        file.page = {u"12"_s, u"032026"_s, u"990"_s, u"10"_s};
        // The file goes into a temporary folder that is removed when dir goes out of scope.
        file.target = dir.filePath(u"srazky.txt"_s);
        // Books and writes the file in one call. On failure, both the message and the warning are
        // shown.
        const TSrazky::TBookResult result = Srazky().Book(params, file);
        QVERIFY2(result.message.isEmpty(), qPrintable(result.message + result.warning));
        QCOMPARE(result.hellers, hellers);
        // The stored payments, summed and scaled to hellers, must equal the file's total.
        QCOMPARE(Text(u"SELECT ROUND(SUM(Castka) * 100) FROM tplatby"_s), QString::number(hellers));
        QFile written(file.target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Writing the file from the stored booking must give, byte for byte, what Book wrote.
        const TSrazkyExport::TFile again = Srazky().ExportBooked(params, *file.format, file.page);
        QVERIFY2(again.Ok(), qPrintable(again.refusal));
        QCOMPARE(again.bytes, written.readAll());
        QCOMPARE(again.hellers, hellers);
        // Picks a format other than the booked one: Fonda for a Vema booking, Vema otherwise.
        const auto other = format == int(TSrazkyExport::TFormat::Vema) ? TSrazkyExport::TFormat::Fonda
                                                                       : TSrazkyExport::TFormat::Vema;
        QCOMPARE(Srazky().ExportBooked(params, other, file.page).refusal,
                 u"Srážky za období 3/2026 byly zapsány pro jiný formát souboru."_s);
        // Empties payments and bookings for the next test.
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM tplatby"_s, u"DELETE FROM tsrazky"_s,
                                      u"DELETE FROM tsrazkyradky"_s})
                >= 0);
    }

    // A booked payment reversed since is deducted no more: the export written again and the
    // cancellation work from the payments that stand, and say what they did.
    void reversedPaymentLeavesTheBooking()
    {
        QTemporaryDir dir;
        TSrazky::TParams params = March();
        params.source = 2;
        params.kategorieId = 1;
        TSrazky::TPayrollFile file;
        file.format = TSrazkyExport::TFormat::Fonda;
        file.page = {u"12"_s, u"032026"_s, u"990"_s, u"10"_s};
        file.target = dir.filePath(u"srazky.txt"_s);
        const TSrazky::TBookResult booked = Srazky().Book(params, file);
        QVERIFY2(booked.message.isEmpty(), qPrintable(booked.message + booked.warning));
        QCOMPARE(booked.count, 2);
        // Reads the latest payment's id, and its amount in hellers, before reversing it.
        const qint64 second = Text(u"SELECT MAX(Platba_Id) FROM tplatby"_s).toLongLong();
        const qint64 secondHellers
            = Text(u"SELECT ROUND(Castka * 100) FROM tplatby WHERE Platba_Id = %1"_s.arg(second))
                  .toLongLong();
        TLedger::TReversal reversal;
        reversal.date = QDate(2026, 4, 1);
        // Reverses that one payment through the ledger on 1 April. Reverse returns how many
        // payments it reversed.
        QCOMPARE(TLedger().Reverse({second}, reversal), 1);

        // The booking still stands, but the file now totals only the payment that was not
        // reversed.
        const TSrazkyExport::TFile again = Srazky().ExportBooked(params, *file.format, file.page);
        QVERIFY2(again.Ok(), qPrintable(again.refusal));
        QCOMPARE(again.hellers, booked.hellers - secondHellers);
        TSrazky::TBookResult cancelled;
        // Cancellation reverses only the payment still standing, so it counts 1 and gives the same
        // reduced total.
        QCOMPARE(Srazky().Cancel(params, QDate(2026, 4, 2), &cancelled), QString());
        QCOMPARE(cancelled.count, 1);
        QCOMPARE(cancelled.hellers, booked.hellers - secondHellers);
        // The two payments, the ledger's reversal of one and the cancellation of the other sum to
        // 0.
        QCOMPARE(Text(u"SELECT ROUND(SUM(Castka), 2) FROM tplatby"_s), u"0"_s);
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM tplatby"_s, u"DELETE FROM tsrazky"_s,
                                      u"DELETE FROM tsrazkyradky"_s})
                >= 0);
    }

    // A file that cannot be written leaves nothing booked.
    void fileFailsBooking()
    {
        TSrazky::TParams params = March();
        params.source = 2;
        params.kategorieId = 1;
        TSrazky::TPayrollFile file;
        file.format = TSrazkyExport::TFormat::Vema;
        // A folder that does not exist makes the write fail. Book reports it and writes neither
        // payments nor the booking.
        file.target = u"/nonexistent/folder/srazky.txt"_s;
        QVERIFY(!Srazky().Book(params, file).message.isEmpty());
        QCOMPARE(Count(u"tplatby"_s), 0);
        QCOMPARE(Count(u"tsrazky"_s), 0);
    }

    // A statement refused in the middle of the run leaves no payment behind.
    void bookingFailsWhole()
    {
        // Only boarder 2's payment is refused, so boarder 1's may already be written when the run
        // fails. The zero count afterwards shows it was undone.
        QVERIFY(ExecSQL(u"CREATE TRIGGER tplatby_refuse BEFORE INSERT ON tplatby FOR EACH ROW "
                        "BEGIN IF NEW.Stravnik_Id = 2 THEN SIGNAL SQLSTATE '45000' SET "
                        "MESSAGE_TEXT = 'odmítnuto'; END IF; END"_s)
                >= 0);
        {
            TDialogScript script;
            // As in importFailsWhole, the error dialog is answered so the run can go on.
            script.Expect(u"odmítnuto"_s, u"Ok"_s);
            const TSrazky::TBookResult result = Srazky().Book(March());
            QCOMPARE(result.message, u"Zápis plateb se nezdařil, nic nebylo zapsáno."_s);
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QVERIFY(ExecSQL(u"DROP TRIGGER tplatby_refuse"_s) >= 0);
        QCOMPARE(Count(u"tplatby"_s), 0);
    }

    // Two seats booking the same at the same moment: one books, the other is refused.
    void twoSeatsBookOnce()
    {
        // Starts with no payments, as bookingFailsWhole left them.
        QCOMPARE(Count(u"tplatby"_s), 0);
        std::atomic<int> booked{0};
        std::atomic<int> asked{0};
        // Each thread builds its own TSrazky and books March. A success must book both boarders,
        // and a refusal must be the already-booked message for 3/2026.
        auto seat = [&] {
            const TSrazky::TBookResult result = Srazky().Book(March());
            if (result.message.isEmpty() && result.count == 2)
                ++booked;
            else if (result.message.startsWith(u"Srážky za období 3/2026"_s))
                ++asked;
        };
        // unique_ptr deletes each thread object after the waits below.
        std::unique_ptr<QThread> first(QThread::create(seat));
        std::unique_ptr<QThread> second(QThread::create(seat));
        first->start();
        second->start();
        // Each thread gets up to 60 seconds, so a deadlock fails the test instead of hanging it.
        QVERIFY(first->wait(60000));
        QVERIFY(second->wait(60000));
        // Exactly one success, one refusal and only two payments: the second seat did not book
        // alongside the first.
        QCOMPARE(booked.load(), 1);
        QCOMPARE(asked.load(), 1);
        QCOMPARE(Count(u"tplatby"_s), 2);
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM tplatby"_s, u"DELETE FROM tsrazky"_s,
                                      u"DELETE FROM tsrazkyradky"_s})
                >= 0);
    }

    // The payroll file from the stored statements: Kelto at the orders' value, Tarmo through
    // Set.ini's values.
    void exportFromStatements()
    {
        TSrazky::TParams params = March();
        params.source = 2;
        params.kategorieId = 1;
        // Export without a booking works from the orders themselves. Kelto deducts their value,
        // 390 and 120, and writes the symbol as 815.
        TSrazkyExport::TFile file = Srazky().Export(params, TSrazkyExport::TFormat::Vema, {}, {});
        QVERIFY2(file.Ok(), qPrintable(file.refusal + file.warning));
        QCOMPARE(FromProgramCodePage(file.bytes),
                 TSrazkyExport::VemaHeader + u"\r\n815,40,8,100,390,;\r\n200,40,8,100,120,;\r\n"_s);
        params.source = 1;
        // The Tarmo lines write the symbol as 0815.
        file = Srazky().Export(params, TSrazkyExport::TFormat::Vema, {}, {});
        QVERIFY2(file.Ok(), qPrintable(file.refusal + file.warning));
        // 390 / 50 × 22,5 = 175,5 → 176; 120 → 54; by name.
        QCOMPARE(FromProgramCodePage(file.bytes),
                 TSrazkyExport::VemaHeader + u"\r\n0815,40,8,100,176,;\r\n200,40,8,100,54,;\r\n"_s);
    }

    // Source Rast: the buffet settlement booked and written, the category and group narrowing
    // both (the booking's condition has a leading blank, the file's none).
    void rast()
    {
        // These buffet tables exist only for this test. Boarder 1 bought 2 coffees at 45.255 and
        // boarder 2 bought one at 30, both on 5 March.
        QVERIFY(ExecMulti(QStringList{
                    u"CREATE TABLE bufjidla (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, nazev "
                    "VARCHAR(50), dph INT DEFAULT 0, dotovano SMALLINT DEFAULT 0)"_s,
                    u"CREATE TABLE bufobj (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, datum DATE, "
                    "stravnik_id INT DEFAULT 0)"_s,
                    u"CREATE TABLE bufobjpol (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, bufobj_id "
                    "INT NOT NULL, bufjidla_id INT NOT NULL, mnozstvi DOUBLE DEFAULT 0, cena "
                    "DOUBLE DEFAULT 0, dph INT DEFAULT 0)"_s,
                    u"INSERT INTO bufjidla (id, nazev, dph, dotovano) VALUES (1, 'Káva', 15, 0)"_s,
                    u"INSERT INTO bufobj (id, datum, stravnik_id) VALUES (1, '2026-03-05', 1), "
                    "(2, '2026-03-05', 2)"_s,
                    u"INSERT INTO bufobjpol (bufobj_id, bufjidla_id, mnozstvi, cena, dph) VALUES "
                    "(1, 1, 2, 45.255, 15), (2, 1, 1, 30, 15)"_s})
                >= 0);
        TSrazky::TParams params = March();
        params.source = 3;
        params.kategorieId = 1;
        // Group 1 leaves boarder 1 alone, and pocetDnu must be set for source 3.
        params.skupinaId = 1;
        params.pocetDnu = 20;
        TSrazky::TPayrollFile payroll;
        payroll.format = TSrazkyExport::TFormat::Fonda;
        // Only the page number is set, and the Fonda line below carries it as 5631.
        payroll.page.number = u"5631"_s;
        const TSrazky::TBookResult booked = Srazky().Book(params, payroll);
        QVERIFY2(booked.message.isEmpty(), qPrintable(booked.message));
        QCOMPARE(booked.count, 1);
        // 90,51 rounded up as the Fonda line deducts it.
        QCOMPARE(Payments(), u"1:91:3:4"_s);
        // The file written from the stored booking deducts the same 91 as the payment.
        const TSrazkyExport::TFile file
            = Srazky().ExportBooked(params, TSrazkyExport::TFormat::Fonda, payroll.page);
        QVERIFY2(file.Ok(), qPrintable(file.refusal + file.warning));
        QCOMPARE(file.bytes, QByteArray("815||5631|91||||||||||||||\r\n"));
    }

private:
    // The test database that every test shares, opened in initTestCase.
    TProgramDatabase m_db{u"srazky"_s};
};

// Runs the tests without a GUI application, and the included moc file supplies TstSrazky's
// meta-object code.
QTEST_GUILESS_MAIN(TstSrazky)
#include "tst_srazky.moc"

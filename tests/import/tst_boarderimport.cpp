/*
 * Runs TBoarderImport against a real test database. init() resets the boarder tables and seeds the
 * code lists with fixed ids, so the checks can name those ids. Each test builds a
 * semicolon-delimited file, plans it as the preview does (parse, map each code list by text,
 * Plan), writes the plan with a new TBoarderImport, and then checks the tables through
 * single-value queries. Register() takes a snapshot of every table the import writes; comparing it
 * before and after a refused or failed write proves that nothing was kept. A second seat works
 * through m_db.Connection().
 */
#include "TProgramDatabase.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TNamedLock.h"
#include "data/TSQLFuncions.h"
#include "import/TBoarderImport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using F = TImportField;

// Columns of the test files: Jméno, Příjmení, VS, Číslo čipu, Kód čipu, Kategorie, Skupina,
// Třída, Způsob platby, Zůstatek, Ulice.
TDelimitedImport::TOptions Options()
{
    // Column numbers count from 1, matching the file order given above; fields not in the map keep
    // TOptions' own settings.
    TDelimitedImport::TOptions options;
    const QList<std::pair<F, int>> map{{F::Jmeno, 1},     {F::Prijmeni, 2}, {F::VarSymbol, 3},
                                       {F::CisloCipu, 4}, {F::KodCipu, 5},  {F::Kategorie, 6},
                                       {F::Skupina, 7},   {F::Trida, 8},    {F::ZpusobPlatby, 9},
                                       {F::Zustatek, 10}, {F::Ulice, 11}};
    // options.columns is indexed by the field's enum value.
    for (const auto &[field, column] : map)
        options.columns[int(field)] = column;
    return options;
}

QString Text(const QString &sql)
{
    // Returns the first value of the query's result as text.
    return TSQLFuncions().FirstText(sql);
}

// Every row of the register the import writes, as one text, to compare before and after.
QString Register()
{
    // CONCAT_WS skips NULL arguments, so an empty table would drop its part and shift the others;
    // IFNULL puts '-' in its place. The payment methods are included so that an item added by a
    // write that was then undone would still show.
    return Text(u"SELECT CONCAT_WS(' / ', "
                "(SELECT IFNULL(GROUP_CONCAT(Stravnik_Id, StravnikJmeno, StravnikPrijmeni, "
                "DatumNarozeni, DefaultVydejna ORDER BY Stravnik_Id), '-') FROM tstravnicistat), "
                "(SELECT IFNULL(GROUP_CONCAT(Stravnici_Id, Stravnik_Id, PlatnostOd, "
                "IFNULL(PlatnostDo, 'open'), Kategorie_Id, Trida_Id, Cip_Id, "
                "IFNULL(StravnikVarSymbol, '') ORDER BY Stravnici_Id), '-') FROM tstravnici), "
                "(SELECT IFNULL(GROUP_CONCAT(Cip_Id, CipKod, CipStav ORDER BY Cip_Id), '-') FROM tcipy), "
                "(SELECT IFNULL(GROUP_CONCAT(Stravnik_Id, Castka ORDER BY Platba_Id), '-') FROM tplatby), "
                "(SELECT GROUP_CONCAT(ZpusobPlatbyTxt ORDER BY ZpusobPlatby_Id) FROM tzpusobplatby))"_s);
}

} // namespace

// The writer of the boarder import on the real database: add and update runs, all or nothing,
// the duplicate checks and a second seat writing between the preview and the write.
class TstBoarderImport : public QObject
{
    Q_OBJECT

private:
    // The database behind every test here; initTestCase opens it with the program's tables.
    TProgramDatabase m_db{u"boarderimport"_s};

    // Keeps the plan next to the result, so tests can read its notes, preview and per-row reasons
    // after writing.
    struct TRun
    {
        TBoarderImport::TPlan plan;
        TBoarderImport::TResult result;
    };

    // The file parsed, each code-list text mapped to the item of the same text (payment
    // methods added when missing), planned.
    TBoarderImport::TPlan Plan(const QString &text, const TBoarderImport::TSettings &settings)
    {
        // The file is parsed from its UTF-8 bytes with the fixed column map.
        const TDelimitedImport::TResult parsed = TDelimitedImport::Parse(text.toUtf8(), Options());
        TImportMapping mapping;
        // When the code lists cannot be loaded, the plan is default-constructed.
        if (!TBoarderImport::LoadCodeLists(mapping))
            return {};
        // Walks every code list by its number; codeTexts is indexed the same way, and the last
        // argument says whether the list's field is among the file's columns.
        for (int list = 0; list < kCodeListCount; ++list) {
            const TCodeList code(static_cast<TCodeList>(list));
            mapping.SetFileTexts(code, parsed.codeTexts[list],
                                 parsed.gridFields.contains(TDelimitedImport::FieldOf(code)));
            // Payment methods not found by text are added to the list, which is how Kartou becomes
            // an item in addRun. The mode is set before MapByText.
            if (code == TCodeList::ZpusobPlatby)
                mapping.Map(code).mode = TImportMapping::AddToList;
            mapping.MapByText(code);
        }
        // Each call builds its own writer on the main set file.
        return TBoarderImport(m_db.MainSetFile()).Plan(parsed, mapping, settings);
    }

    // Plans, then writes with a second TBoarderImport, the way a preview followed by a write
    // would.
    TRun Run(const QString &text, const TBoarderImport::TSettings &settings)
    {
        TRun run;
        run.plan = Plan(text, settings);
        run.result = TBoarderImport(m_db.MainSetFile()).Write(run.plan);
        return run;
    }

    // The opening payment is dated settings.from and carries the operator as U_id, as addRun
    // checks (2026-03-01 and 1).
    static TBoarderImport::TSettings AddMode()
    {
        TBoarderImport::TSettings settings;
        settings.from = QDate(2026, 3, 1);
        settings.operatorId = 1;
        return settings;
    }

    // Update mode: not incremental, unmatched rows are not added, and join and update are flag
    // arrays indexed by the J… and U… enumerators.
    static TBoarderImport::TSettings UpdateMode(QList<int> joins, QList<int> updates)
    {
        TBoarderImport::TSettings settings = AddMode();
        settings.incremental = false;
        settings.addUnmatched = false;
        for (const int join : joins)
            settings.join[join] = true;
        for (const int update : updates)
            settings.update[update] = true;
        return settings;
    }

private slots:
    void initTestCase() { QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText())); }

    // Drops the program's connection after the last test.
    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    // The trigger from failureMidway is dropped first so a failed run cannot block later inserts.
    // The fixed ids matter: 3 is the lowest payment method of class 3, and kind 1 is of type 1.
    void init()
    {
        QVERIFY(ExecMulti(QStringList{
                    u"DROP TRIGGER IF EXISTS tplatby_fail"_s,
                    u"DELETE FROM tstravnicistat"_s, u"DELETE FROM tstravnici"_s,
                    u"DELETE FROM tcipy"_s, u"DELETE FROM tplatby"_s,
                    u"DELETE FROM tzpusobplatby"_s, u"DELETE FROM tdruhplatby"_s,
                    u"INSERT INTO tzpusobplatby (ZpusobPlatby_Id, ZpusobPlatbyTxt, "
                    "ZpusobPlabtyHotovost) VALUES (1, 'Hotovost', 1), (3, 'Převod zůstatku', 3), "
                    "(4, 'Bankovní převod', 3)"_s,
                    u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp) "
                    "VALUES (1, 'Stravné', 1), (2, 'Záloha za čip', 2)"_s,
                    u"DELETE FROM tkategorie"_s, u"DELETE FROM tskupiny"_s, u"DELETE FROM ttridy"_s,
                    u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt) VALUES (1, 'Dospělí'), "
                    "(2, 'Děti')"_s,
                    u"INSERT INTO tskupiny (Skupina_Id, SkupinaTxt) VALUES (1, 'A'), (2, 'B')"_s,
                    u"INSERT INTO ttridy (Trida_Id, TridaTxt) VALUES (1, '1.A'), (2, '2.B')"_s})
                >= 0);
    }

    // New boarders: persons, periods from "Platnost od", chips in state 0, the opening
    // payment, a payment method added once for several rows; texts as written.
    void addRun()
    {
        // Row 2's surname ends in a backslash and must be stored as written; 150,5 uses a decimal
        // comma; row 3 has no chip and no balance, so no chip or payment is made for it.
        const TRun run = Run(u"Jan;Novák;1001;11;0A000001;Dospělí;A;1.A;Kartou;150,5;Dlouhá 1\n"
                             "Eva;O'Neil\\;1002;12;0A000002;Děti;B;2.B;Kartou;0;\n"
                             "Petr;Malý;;;;Děti;B;2.B;Hotovost;;\n"_s,
                             AddMode());
        // The run's message is printed when it fails, to show why.
        QVERIFY2(run.result.done, qPrintable(run.result.message));
        // All three file rows become new boarders.
        QCOMPARE(run.result.added, 3);
        // Persons get birth date 1900-01-01 and DefaultVydejna 1, which the file does not supply.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(StravnikPrijmeni, ':', DefaultVydejna, ':', DatumNarozeni "
                      "ORDER BY Stravnik_Id) FROM tstravnicistat"_s),
                 u"Novák:1:1900-01-01,O'Neil\\:1:1900-01-01,Malý:1:1900-01-01"_s);
        // Row 3 has no chip, so the LEFT JOIN gives '-' for its code and state.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(ts.PlatnostOd, ':', ts.Kategorie_Id, ':', ts.Skupina_Id, "
                      "':', ts.Trida_Id, ':', zp.ZpusobPlatbyTxt, ':', IFNULL(tc.CipKod, '-'), ':', "
                      "IFNULL(tc.CipStav, '-'), ':', ts.StravnikUliceCislo ORDER BY ts.Stravnici_Id) "
                      "FROM tstravnici ts JOIN tzpusobplatby zp ON zp.ZpusobPlatby_Id = "
                      "ts.ZpusobPlatbyMenu_Id LEFT JOIN tcipy tc ON tc.Cip_Id = ts.Cip_Id"_s),
                 u"2026-03-01:1:1:1:Kartou:0A000001:0:Dlouhá 1,2026-03-01:2:2:2:Kartou:0A000002:0:,"
                 "2026-03-01:2:2:2:Hotovost:-:-:"_s);
        // Two rows name Kartou, yet it is added to the payment methods only once.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tzpusobplatby WHERE ZpusobPlatbyTxt = 'Kartou'"_s),
                 u"1"_s);
        // The lowest method of class 3 and kind of type 1, the operator, the day.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(tss.StravnikPrijmeni, ':', FORMAT(Castka, 2), ':', "
                      "ZpusobPlatby_Id, ':', DruhPlatby_Id, ':', U_id, ':', DatumPlatby) FROM tplatby "
                      "JOIN tstravnicistat tss USING (Stravnik_Id)"_s),
                 u"Novák:150.50:3:1:1:2026-03-01"_s);
        // The preview counts the items added to the code lists, here Kartou alone.
        QVERIFY(run.plan.Preview().contains(u"Položky přidané do číselníků (1):"_s));
    }

    // The server hands out ids with gaps (the test server counts in threes): each new boarder's
    // period, chip and opening payment belong to him, also where only every other row has a chip,
    // and where a packet of long names makes a long statement.
    void newBoardersKeepTheirOwnRows_data()
    {
        // returned chooses, through SetKeysReturned, whether the writer gets the new ids back or
        // inserts one row at a time; count and firstName vary the size of the statements.
        QTest::addColumn<bool>("returned");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("firstName");
        QTest::newRow("keys returned") << true << 50 << u"Jan"_s;
        QTest::newRow("one insert per row") << false << 50 << u"Jan"_s;
        // 600 rows with a long first name make the longest statements.
        QTest::newRow("long names") << true << 600 << u"Žofie-Řehořová-Šťastná-Čá"_s;
    }
    void newBoardersKeepTheirOwnRows()
    {
        QFETCH(bool, returned);
        QFETCH(int, count);
        QFETCH(QString, firstName);
        QString file;
        // For i = 2 the row reads "<first
        // name>;Novák2;20002;2;0B000002;Dospělí;A;1.A;Hotovost;2;", because .arg(i) fills %1 and
        // the last call fills %4 and %5. Odd rows leave the chip number and code empty.
        for (int i = 1; i <= count; ++i) {
            // Only even-numbered rows carry a chip.
            const bool chip = i % 2 == 0;
            file += u"%5;Novák%1;%2;%3;%4;Dospělí;A;1.A;Hotovost;%1;\n"_s.arg(i)
                        .arg(20000 + i)
                        .arg(chip ? QString::number(i) : QString())
                        .arg(chip ? u"0B%1"_s.arg(i, 6, 10, QChar(u'0')) : QString(), firstName);
        }
        const TBoarderImport::TPlan plan = Plan(file, AddMode());
        TBoarderImport writer(m_db.MainSetFile());
        writer.SetKeysReturned(returned);
        const TBoarderImport::TResult result = writer.Write(plan);
        QVERIFY2(result.done, qPrintable(result.message));
        QCOMPARE(result.added, count);
        // "Novák" has 5 characters, so SUBSTRING from 6 is the row number. Each boarder's symbol
        // must be 20000 plus it, his payment must equal it, and his chip's number must be it, or
        // Cip_Id must be 0 when the number is odd. The count must reach every row.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tstravnicistat s "
                      "JOIN tstravnici ts ON ts.Stravnik_Id = s.Stravnik_Id "
                      "JOIN tplatby p ON p.Stravnik_Id = s.Stravnik_Id "
                      "LEFT JOIN tcipy c ON c.Cip_Id = ts.Cip_Id "
                      "WHERE ts.StravnikVarSymbol = 20000 + SUBSTRING(s.StravnikPrijmeni, 6) "
                      "AND p.Castka = SUBSTRING(s.StravnikPrijmeni, 6) "
                      "AND IF(SUBSTRING(s.StravnikPrijmeni, 6) % 2 = 0, "
                      "c.CipPoradCislo = SUBSTRING(s.StravnikPrijmeni, 6), ts.Cip_Id = 0)"_s),
                 QString::number(count));
        // Half the rows carry a chip: 50 rows give 25 chips, and 600 give 300.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tcipy"_s), QString::number(count / 2));
    }

    // Without the payment method or kind of the opening payments nothing is written.
    void missingPaymentMethodOrKind_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("refusal");
        // Removes every payment method of type 3, so the opening payment has no method.
        QTest::newRow("method") << u"DELETE FROM tzpusobplatby WHERE ZpusobPlabtyHotovost = 3"_s
                                << u"V číselníku způsobů plateb chybí způsob typu Převod."_s;
        // Removes every payment kind of type 1, so the opening payment has no kind.
        QTest::newRow("kind") << u"DELETE FROM tdruhplatby WHERE DruhPlatbyTyp = 1"_s
                              << u"V číselníku druhů plateb chybí druh typu Stravné."_s;
    }
    void missingPaymentMethodOrKind()
    {
        QFETCH(QString, statement);
        QFETCH(QString, refusal);
        QVERIFY(ExecSQL(statement) >= 0);
        // The snapshot is taken after the deletion, so only the import's own writes would change
        // it.
        const QString before = Register();
        const TRun run = Run(u"Jan;Novák;1001;;;;;;;150;\n"_s, AddMode());
        QVERIFY(!run.result.done);
        QCOMPARE(run.result.message, refusal);
        QCOMPARE(Register(), before);
    }

    // A statement failing midway leaves every table as it was, the added item too.
    void failureMidway()
    {
        // Every payment insert now fails; Jan's balance of 150 needs one, after persons, periods
        // and the Kartou item are already written in the same run.
        QVERIFY(ExecSQL(u"CREATE TRIGGER tplatby_fail BEFORE INSERT ON tplatby FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'platba odmitnuta'"_s)
                >= 0);
        const QString before = Register();
        const TRun run = Run(u"Jan;Novák;1001;11;0A000001;Dospělí;A;1.A;Kartou;150;\n"
                             "Eva;Nová;1002;12;0A000002;Děti;B;2.B;Kartou;;\n"_s,
                             AddMode());
        QVERIFY(!run.result.done);
        // The message starts with the fixed refusal and goes on with the server's text.
        QVERIFY2(run.result.message.startsWith(u"Import se nezdařil, nic nebylo zapsáno.\n"_s),
                 qPrintable(run.result.message));
        QVERIFY2(run.result.message.contains(u"platba odmitnuta"_s), qPrintable(run.result.message));
        // Register lists the payment methods too, so a Kartou left behind would fail this check.
        QCOMPARE(Register(), before);
    }

    // "Platnost od" 1 March: a period begun earlier ends on 28 February and a new one takes
    // the new category and class (one split for both); a period begun on 1 March is changed in
    // place; an unmapped category changes nothing.
    void updateMode()
    {
        // Boarder 1's period began before 1 March and ends 30 June with chip 5; boarder 2's begins
        // on 1 March; boarder 3 has category 1.
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikJmeno, StravnikPrijmeni) "
                    "VALUES (1, 'Jan', 'Novák'), (2, 'Eva', 'Nová'), (3, 'Petr', 'Malý')"_s,
                    u"INSERT INTO tcipy (Cip_Id, CipKod, CipStav) VALUES (5, '0A000005', 0)"_s,
                    u"INSERT INTO tstravnici (Stravnici_Id, Stravnik_Id, PlatnostOd, PlatnostDo, "
                    "StravnikVarSymbol, Kategorie_Id, Trida_Id, Cip_Id) VALUES "
                    "(10, 1, '2026-01-01', '2026-06-30', '1001', 1, 1, 5), "
                    "(20, 2, '2026-03-01', NULL, '1002', 1, 1, 0), "
                    "(30, 3, '2026-01-01', NULL, '1003', 1, 1, 0)"_s}) >= 0);
        using B = TBoarderImport;
        // Rows are joined by variable symbol, and only category and class are updated.
        const TRun run = Run(u"Jan;Novák;1001;;;Děti;;2.B;;;\n"
                             "Eva;Nová;1002;;;Děti;;2.B;;;\n"
                             "Petr;Malý;1003;;;Neznámá;;1.A;;;\n"_s,
                             UpdateMode({B::JVarSymbol}, {B::UKategorie, B::UTrida}));
        // The message is printed if the write fails.
        QVERIFY2(run.result.done, qPrintable(run.result.message));
        // Petr counts as updated although his category is unmapped.
        QCOMPARE(run.result.updated, 3);
        // The split's new period by its place: its id is the server's.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(IF(Stravnici_Id IN (10, 20, 30), Stravnici_Id, 'new'), ':', Stravnik_Id, ':', PlatnostOd, ':', "
                      "IFNULL(PlatnostDo, 'open'), ':', Kategorie_Id, ':', Trida_Id, ':', Cip_Id "
                      "ORDER BY Stravnik_Id, PlatnostOd) FROM tstravnici"_s),
                 u"10:1:2026-01-01:2026-02-28:1:1:0,new:1:2026-03-01:2026-06-30:2:2:5,"
                 "20:2:2026-03-01:open:2:2:0,30:3:2026-01-01:open:1:1:0"_s);
        // The note numbers file rows from 1.
        QVERIFY(run.plan.notes.join(u'\n').contains(
            u"Řádek 3: Kategorie \"Neznámá\" nemá položku v číselníku, zůstává beze změny."_s));
        // Lists the boarders whose category changed, which PrepareChangedPrices takes from the
        // result.
        QCOMPARE(run.result.categoryChanged, (QList<qint64>{1, 2}));
        const QString preview = run.plan.Preview().join(u'\n');
        // An update's preview line gives each changed field's old and new item with its id.
        QVERIFY2(preview.contains(u"řádek 1: Novák Jan (ID 1): Kategorie: Dospělí (1) → Děti (2); "
                                  "Třída: 1.A (1) → 2.B (2)"_s),
                 qPrintable(preview));
        // The split's preview line gives the old period's end and the new one's start in d.M.yyyy.
        QVERIFY(preview.contains(u"Novák Jan: platnost od 1.1.2026 končí 28.2.2026, nová od 1.3.2026"_s));
    }

    // After a category change the subsidised-price split is prepared again from "Platnost od"
    // to the boarder's last order, so his orders are charged by the new category.
    void categoryChangePreparesPrices()
    {
        // Category 2 gets PocetDot 3 and DM 1 and a price valid from 1 January; Jan has orders on
        // 27 February, 2 March and 20 March, all with KusuC1 0 and KusuC2 1.
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM tchody"_s, u"DELETE FROM tcenik"_s, u"DELETE FROM tobjednavky"_s,
                    u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu, TypChodu) "
                    "VALUES (2, 'Oběd', 'Ob', 1, 2)"_s,
                    u"UPDATE tkategorie SET PocetDot = 3, DM = 1 WHERE Kategorie_Id = 2"_s,
                    u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, DotChod, PocetKusuDo, PlatnostCenyOd) "
                    "VALUES (2, 2, 1, 9, '2026-01-01')"_s,
                    u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikJmeno, StravnikPrijmeni) "
                    "VALUES (1, 'Jan', 'Novák')"_s,
                    u"INSERT INTO tstravnici (Stravnici_Id, Stravnik_Id, PlatnostOd, "
                    "StravnikVarSymbol, Kategorie_Id) VALUES (10, 1, '2026-01-01', '1001', 1)"_s,
                    u"INSERT INTO tobjednavky (Objednavka_Id, Stravnik_Id, Datum, Chod_Id, Kusu, "
                    "KusuC1, KusuC2) VALUES (1, 1, '2026-02-27', 2, 1, 0, 1), "
                    "(2, 1, '2026-03-02', 2, 1, 0, 1), (3, 1, '2026-03-20', 2, 1, 0, 1)"_s}) >= 0);
        using B = TBoarderImport;
        // Only the category is updated, from 1 to Děti (2), on 1 March.
        const TRun run = Run(u"Jan;Novák;1001;;;Děti;;;;;\n"_s,
                             UpdateMode({B::JVarSymbol}, {B::UKategorie}));
        QVERIFY2(run.result.done, qPrintable(run.result.message));
        // Runs after the write, from AddMode's 1 March.
        QVERIFY(TBoarderImport(m_db.MainSetFile()).PrepareChangedPrices(run.result, AddMode().from));
        // The February order keeps 0/1; the two March orders become 1/0.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(Objednavka_Id, ':', KusuC1, '/', KusuC2 "
                      "ORDER BY Objednavka_Id) FROM tobjednavky"_s),
                 u"1:0/1,2:1/0,3:1/0"_s);
    }

    // An update of the chip code: the period's chip changed, a chip made for a period without
    // one (state 0), a code another chip has left out.
    void chipCodeUpdate()
    {
        // Chip 5 belongs to boarder 1; chip 6, in state 1, belongs to no period.
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni) VALUES (1, 'Novák'), "
                    "(2, 'Nová'), (3, 'Malý')"_s,
                    u"INSERT INTO tcipy (Cip_Id, CipKod, CipPoradCislo, CipStav) VALUES "
                    "(5, '0A000005', '5', 0), (6, '0A000006', '6', 1)"_s,
                    u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, StravnikVarSymbol, Cip_Id) "
                    "VALUES (1, '2026-01-01', '1001', 5), (2, '2026-01-01', '1002', 0), "
                    "(3, '2026-01-01', '1003', 0)"_s}) >= 0);
        using B = TBoarderImport;
        // Row 3's code is in lower case and still matches chip 6, so the comparison ignores case.
        const TRun run = Run(u";;1001;15;0A000015;;;;;;\n"
                             ";;1002;16;0A000016;;;;;;\n"
                             ";;1003;17;0a000006;;;;;;\n"_s,
                             UpdateMode({B::JVarSymbol}, {B::UKodCipu, B::UCisloCipu}));
        QVERIFY2(run.result.done, qPrintable(run.result.message));
        // Boarder 3's row is left out, so only two rows count as updated.
        QCOMPARE(run.result.updated, 2);
        // The reason gives the code in upper case, whatever case the file used.
        QCOMPARE(run.plan.rows.at(2).reason, u"kód čipu 0A000006 už má jiný čip v databázi"_s);
        // Boarder 1's period now has code 0A000015 and number 15, boarder 2 has a new chip in
        // state 0, and boarder 3 still has none.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(ts.StravnikVarSymbol, ':', IFNULL(tc.CipKod, '-'), ':', "
                      "IFNULL(tc.CipPoradCislo, '-'), ':', IFNULL(tc.CipStav, '-') "
                      "ORDER BY ts.Stravnik_Id) FROM tstravnici ts "
                      "LEFT JOIN tcipy tc ON tc.Cip_Id = ts.Cip_Id"_s),
                 u"1001:0A000015:15:0,1002:0A000016:16:0,1003:-:-:-"_s);
    }

    // A row matching two periods, or a period another row already matched, is left out. The
    // file's texts differ ("Nova", "Nová"), so the file's own check passes them; the server's
    // collation takes them for one name.
    void ambiguousAndRepeated()
    {
        // Two boarders share the surname Novák; Eva Nová is the only one of her name.
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikJmeno, StravnikPrijmeni) "
                    "VALUES (1, 'Jan', 'Novák'), (2, 'Josef', 'Novák'), (3, 'Eva', 'Nová')"_s,
                    u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, StravnikVarSymbol, "
                    "StravnikUliceCislo) VALUES (1, '2026-01-01', '1001', ''), "
                    "(2, '2026-01-01', '1002', ''), (3, '2026-01-01', '1003', '')"_s}) >= 0);
        using B = TBoarderImport;
        // The rows are joined by surname alone: row 1 matches two periods, and row 3's "Nova" is
        // the same name as "Nová" to the server.
        const TRun run = Run(u";Novák;;;;;;;;;Dlouhá 1\n"
                             "Eva;Nová;;;;;;;;;Krátká 2\n"
                             "Eva;Nova;;;;;;;;;Široká 3\n"_s,
                             UpdateMode({B::JPrijmeni}, {B::UUlice}));
        QVERIFY2(run.result.done, qPrintable(run.result.message));
        // Only row 2 is written.
        QCOMPARE(run.result.updated, 1);
        // Reasons are indexed from 0 in plan.rows, but the text names file rows from 1.
        QCOMPARE(run.plan.rows.at(0).reason, u"odpovídá 2 platnostem, nelze určit strávníka"_s);
        QCOMPARE(run.plan.rows.at(2).reason, u"strávníka už mění řádek 2"_s);
        // Boarders 1 and 2 keep their empty street.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(StravnikUliceCislo ORDER BY Stravnik_Id) FROM tstravnici"_s),
                 u",,Krátká 2"_s);
    }

    // Update mode: a row whose join fields are empty, or the same as another row's (case and
    // outer blanks aside), could change the wrong boarder or make one of two people. The plan
    // names those rows and refuses the import with nothing written; left out on request, they
    // change nobody and add nobody, and the other rows are written.
    void badJoinKeys_data()
    {
        // byName joins on first name and surname instead of the symbol; listed holds the expected
        // refusal texts; skipped is the register once the bad rows are left out.
        QTest::addColumn<bool>("byName");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("skipped");
        // Row 2 has an empty symbol; once it is left out, only Novák gets a street.
        QTest::newRow("symbol missing")
            << false << u"Jan;Novák;1001;;;;;;;;Dlouhá 1\nEva;Nová;;;;;;;;;Krátká 2\n"_s
            << QStringList{u"Řádek 2: Nová Eva – chybí Variabilní symbol (spojovací pole)."_s}
            << u"Novák:Dlouhá 1,Nová:,Malý:"_s;
        // Both rows with 1002 are listed, each naming rows 2 and 3; neither changes Eva.
        QTest::newRow("symbol twice")
            << false
            << u"Jan;Novák;1001;;;;;;;;Dlouhá 1\nEva;Nová;1002;;;;;;;;Krátká 2\n"
               "Jana;Nová;1002;;;;;;;;Široká 3\n"_s
            << QStringList{u"Řádek 2: Nová Eva – spojovací pole Variabilní symbol \"1002\" je v "
                           "souboru vícekrát (řádky 2, 3)."_s,
                           u"Řádek 3: Nová Jana – spojovací pole Variabilní symbol \"1002\" je v "
                           "souboru vícekrát (řádky 2, 3)."_s}
            << u"Novák:Dlouhá 1,Nová:,Malý:"_s;
        // Nobody has the symbol: without the check both rows would become boarders.
        QTest::newRow("new symbol twice")
            << false << u"Karel;Nový;2001;;;;;;;;Nová 1\nKarla;Nová;2001;;;;;;;;Nová 2\n"_s
            << QStringList{u"Řádek 1: Nový Karel – spojovací pole Variabilní symbol \"2001\" je v "
                           "souboru vícekrát (řádky 1, 2)."_s,
                           u"Řádek 2: Nová Karla – spojovací pole Variabilní symbol \"2001\" je v "
                           "souboru vícekrát (řádky 1, 2)."_s}
            << u"Novák:,Nová:,Malý:"_s;
        // " eva " and "NOVÁ" match "Eva" and "Nová" once case and outer blanks are ignored; the
        // message shows the trimmed text and keeps its case.
        QTest::newRow("name twice, case and blanks")
            << true
            << u"Eva;Nová;;;;;;;;;Krátká 2\n eva ;NOVÁ;;;;;;;;;Široká 3\nJan;Novák;;;;;;;;;Dlouhá 1\n"_s
            << QStringList{u"Řádek 1: Nová Eva – spojovací pole Jméno \"Eva\", Příjmení \"Nová\" je "
                           "v souboru vícekrát (řádky 1, 2)."_s,
                           u"Řádek 2: NOVÁ eva – spojovací pole Jméno \"eva\", Příjmení \"NOVÁ\" je "
                           "v souboru vícekrát (řádky 1, 2)."_s}
            << u"Novák:Dlouhá 1,Nová:,Malý:"_s;
        // Boarder 3 has an empty first name in the register, yet an empty join field in the file
        // is still refused.
        QTest::newRow("first name missing")
            << true << u";Malý;;;;;;;;;Úzká 4\nJan;Novák;;;;;;;;;Dlouhá 1\n"_s
            << QStringList{u"Řádek 1: Malý – chybí Jméno (spojovací pole)."_s}
            << u"Novák:Dlouhá 1,Nová:,Malý:"_s;
    }
    void badJoinKeys()
    {
        QFETCH(bool, byName);
        QFETCH(QString, file);
        QFETCH(QStringList, listed);
        QFETCH(QString, skipped);
        // Boarders 1 and 2 hold symbols 1001 and 1002; boarder 3 has neither a first name nor a
        // symbol.
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikJmeno, StravnikPrijmeni) "
                    "VALUES (1, 'Jan', 'Novák'), (2, 'Eva', 'Nová'), (3, '', 'Malý')"_s,
                    u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, StravnikVarSymbol, "
                    "StravnikUliceCislo) VALUES (1, '2026-01-01', '1001', ''), "
                    "(2, '2026-01-01', '1002', ''), (3, '2026-01-01', '', '')"_s}) >= 0);
        using B = TBoarderImport;
        // addUnmatched is on, so a bad row that reached the write could add a person.
        B::TSettings settings = byName ? UpdateMode({B::JJmeno, B::JPrijmeni}, {B::UUlice})
                                       : UpdateMode({B::JVarSymbol}, {B::UUlice});
        settings.addUnmatched = true;
        const QString before = Register();
        // Without skipBadKeys the plan refuses the whole import and the write keeps nothing.
        const TRun refused = Run(file, settings);
        QStringList messages;
        for (const TImportRefusal &refusal : refused.plan.keyRefusals)
            messages.append(refusal.Message());
        // Refusals come in file order, one for each bad row.
        QCOMPARE(messages, listed);
        QCOMPARE(refused.plan.refusal,
                 u"Strávníky uvedených řádků nelze jednoznačně určit (chybí spojovací pole nebo "
                 "jej má více řádků); nic nebude zapsáno. Tyto řádky lze vynechat."_s);
        // The preview heading counts the bad rows.
        QVERIFY(refused.plan.Preview().contains(
            u"Strávníci s chybným spojovacím polem (%1):"_s.arg(listed.size())));
        QVERIFY(!refused.result.done);
        QCOMPARE(Register(), before);

        // The same file again, now with the listed rows left out.
        settings.skipBadKeys = true;
        const TRun run = Run(file, settings);
        QVERIFY2(run.result.done, qPrintable(run.result.message));
        // The bad rows are still listed in the plan.
        QCOMPARE(run.plan.keyRefusals.size(), listed.size());
        // Compared with skipped: in no case does a new boarder appear.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(tss.StravnikPrijmeni, ':', ts.StravnikUliceCislo "
                      "ORDER BY ts.Stravnik_Id) FROM tstravnici ts "
                      "JOIN tstravnicistat tss USING (Stravnik_Id)"_s),
                 skipped);
    }

    // A mapping loaded from the saved one leaves the texts it does not know unmapped: the plan
    // refuses them by name until each has an item, or the list takes one item for every row.
    void unmappedSavedTexts_data()
    {
        // mend names the texts mapped to item 2 by hand, or "selected" to use one item for every
        // row; refusal is the plan's expected refusal, empty when the plan passes.
        QTest::addColumn<QString>("mend");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("left unmapped")
            << QString() << u"Uložené přiřazení nezná tyto texty souboru; přiřaďte je položkám "
                            "číselníku, nic nebude zapsáno.\nKategorie: \"Senioři\", \"Hosté\""_s;
        QTest::newRow("one mapped by hand")
            << u"Senioři"_s << u"Uložené přiřazení nezná tyto texty souboru; přiřaďte je "
                               "položkám číselníku, nic nebude zapsáno.\nKategorie: \"Hosté\""_s;
        QTest::newRow("both mapped by hand") << u"Senioři,Hosté"_s << QString();
        QTest::newRow("one item for all rows") << u"selected"_s << QString();
    }
    void unmappedSavedTexts()
    {
        QFETCH(QString, mend);
        QFETCH(QString, refusal);
        const TDelimitedImport::TResult parsed = TDelimitedImport::Parse(
            u"Jan;Novák;;;;Dospělí\nEva;Nová;;;;Senioři\nPetr;Malý;;;;Hosté\n"_s.toUtf8(), Options());
        TImportMapping mapping;
        QVERIFY(TBoarderImport::LoadCodeLists(mapping));
        // codeTexts[0] is handed over as the category list's file texts.
        mapping.SetFileTexts(TCodeList::Kategorie, parsed.codeTexts[0], true);
        // LoadIds returns the file texts the saved mapping does not cover.
        QCOMPARE(mapping.LoadIds(TCodeList::Kategorie, u"Dosp%C4%9Bl%C3%AD=1"_s),
                 (QStringList{u"Senioři"_s, u"Hosté"_s}));
        if (mend == u"selected"_s) {
            // UseSelected with item 2 gives every row that item, so no text is left unmapped.
            mapping.Map(TCodeList::Kategorie).mode = TImportMapping::UseSelected;
            mapping.Map(TCodeList::Kategorie).selectedId = 2;
        } else {
            // Each named text is found by its place in the file texts and mapped to item 2.
            for (const QString &text : mend.split(u',', Qt::SkipEmptyParts))
                mapping.SetId(TCodeList::Kategorie, int(parsed.codeTexts[0].indexOf(text)), 2);
        }
        const TBoarderImport writer(m_db.MainSetFile());
        const TBoarderImport::TPlan plan = writer.Plan(parsed, mapping, AddMode());
        QCOMPARE(plan.refusal, refusal);
        const QString before = Register();
        // The write runs even for a refused plan.
        const TBoarderImport::TResult result = writer.Write(plan);
        // A refused plan must not be written, and the register is then unchanged.
        QCOMPARE(result.done, refusal.isEmpty());
        if (!result.done)
            QCOMPARE(Register(), before);
    }

    // The preview's table: each row with what happens to it and the category, group and class
    // the boarder has afterwards; an update shows what it had before.
    void previewLines()
    {
        // Boarder 1 has Dospělí, A and 1.A from 1 January; boarder 2 has Děti, B and 2.B from 1
        // March.
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikJmeno, StravnikPrijmeni) "
                    "VALUES (1, 'Jan', 'Novák'), (2, 'Petr', 'Malý')"_s,
                    u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, StravnikVarSymbol, "
                    "Kategorie_Id, Skupina_Id, Trida_Id) VALUES "
                    "(1, '2026-01-01', '1001', 1, 1, 1), (2, '2026-03-01', '1003', 2, 2, 2)"_s}) >= 0);
        using B = TBoarderImport;
        // The class is not among the updates, so Novák's line shows 1.A although the file says
        // 2.B.
        B::TSettings settings = UpdateMode({B::JVarSymbol}, {B::UKategorie, B::USkupina});
        settings.addUnmatched = true;
        settings.skipBadKeys = true;
        // Row 2's symbol matches nobody, so it is added; row 3 has no symbol and is skipped; row 4
        // matches Malý with nothing different.
        const B::TPlan plan = Plan(u"Jan;Novák;1001;;;Děti;A;2.B;;;\n"
                                   "Eva;Nová;2002;;;Děti;B;;;;\n"
                                   ";Bez;;;;Děti;B;1.A;;;\n"
                                   "Petr;Malý;1003;;;Děti;B;;;;\n"_s,
                                   settings);
        QStringList lines;
        // Each preview line is joined with | so the whole table compares as one list.
        for (const B::TPreviewLine &line : plan.Lines())
            lines.append(QStringList{QString::number(line.line), line.person, line.action,
                                     line.kategorie, line.skupina, line.trida, line.note}
                             .join(u'|'));
        // Novák's period began before 1 March, so his line notes a new period; the added row shows
        // (žádná) for its empty class.
        QCOMPARE(lines,
                 (QStringList{
                     u"1|Novák Jan|změnit|Děti (dosud Dospělí)|A|1.A|Kategorie; nová platnost od 1.3.2026"_s,
                     u"2|Nová Eva|přidat|Děti|B|(žádná)|"_s,
                     u"3|Bez|vynechat||||chybí Variabilní symbol (spojovací pole)"_s,
                     u"4|Malý Petr|změnit|Děti|B|2.B|beze změny"_s}));
    }

    // The balance of an update run is written once; the second run lists it instead.
    void secondUpdateRunPaysOnce()
    {
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikJmeno, StravnikPrijmeni) "
                    "VALUES (1, 'Jan', 'Novák')"_s,
                    u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, StravnikVarSymbol) "
                    "VALUES (1, '2026-01-01', '1001')"_s}) >= 0);
        using B = TBoarderImport;
        // A balance with a space between thousands and a decimal comma is read as 1250.
        const QString file = u"Jan;Novák;1001;;;;;;;1 250,00;\n"_s;
        const TRun first = Run(file, UpdateMode({B::JVarSymbol}, {B::UZustatek}));
        QVERIFY2(first.result.done, qPrintable(first.result.message));
        QCOMPARE(first.result.payments, 1);
        // The same file again.
        const TRun second = Run(file, UpdateMode({B::JVarSymbol}, {B::UZustatek}));
        QVERIFY2(second.result.done, qPrintable(second.result.message));
        // The second run writes no payment.
        QCOMPARE(second.result.payments, 0);
        // A single payment of 1250 remains.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(Castka) FROM tplatby"_s), u"1250"_s);
        // The second run's balance appears among the notes instead.
        QVERIFY(second.plan.notes.join(u'\n').contains(u"už je zapsána"_s));
    }

    // Chip codes twice in the file or already in the register, and a symbol of another
    // boarder's valid period, leave their rows out; the symbol only until the operator allows it.
    void duplicates_data()
    {
        // allowDuplicateVs says whether row D may reuse 7777, the symbol of Stará's valid period;
        // surnames is the expected register.
        QTest::addColumn<bool>("allowDuplicateVs");
        QTest::addColumn<QString>("surnames");
        QTest::newRow("duplicate VS left out") << false << u"Stará,Malý"_s;
        QTest::newRow("duplicate VS allowed") << true << u"Stará,Nový,Malý"_s;
    }
    void duplicates()
    {
        QFETCH(bool, allowDuplicateVs);
        QFETCH(QString, surnames);
        // Stará's valid period holds symbol 7777 and chip 0A000005.
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni) VALUES (1, 'Stará')"_s,
                    u"INSERT INTO tcipy (Cip_Id, CipKod, CipStav) VALUES (5, '0A000005', 0)"_s,
                    u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, StravnikVarSymbol, Cip_Id) "
                    "VALUES (1, '2026-01-01', '7777', 5)"_s}) >= 0);
        TBoarderImport::TSettings settings = AddMode();
        settings.allowDuplicateVs = allowDuplicateVs;
        // Rows A and B share a code apart from case; C's code is already in the register; D reuses
        // 7777; E has no chip.
        const TRun run = Run(u"A;Dvojí;1;;0a000001;;;;;;\n"
                             "B;Dvojí;2;;0A000001;;;;;;\n"
                             "C;Obsazený;3;;0a000005;;;;;;\n"
                             "D;Nový;7777;;0A000009;;;;;;\n"
                             "E;Malý;4;;;;;;;;\n"_s,
                             settings);
        QVERIFY2(run.result.done, qPrintable(run.result.message));
        // A, B and C are never added; D is added only when allowed.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(StravnikPrijmeni ORDER BY Stravnik_Id) FROM tstravnicistat"_s),
                 surnames);
        const QString preview = run.plan.Preview().join(u'\n');
        QVERIFY2(preview.contains(u"řádek 1: Dvojí A – kód čipu 0A000001 je v souboru vícekrát"_s),
                 qPrintable(preview));
        QVERIFY(preview.contains(u"řádek 3: Obsazený C – kód čipu 0A000005 už má jiný čip v databázi"_s));
        // The symbol note is checked in both cases.
        QCOMPARE(preview.contains(u"variabilní symbol 7777 má jiný strávník"_s), true);
    }

    // A chip another seat writes between the preview and the write stops the import whole.
    void secondSeatBetweenPreviewAndWrite()
    {
        // Two new boarders, each with a chip code.
        const TBoarderImport::TPlan plan = Plan(u"Jan;Novák;1001;;0A000001;;;;;;\n"
                                                "Eva;Nová;1002;;0A000002;;;;;;\n"_s,
                                                AddMode());
        // The plan passes, so the later refusal can only come from the write.
        QVERIFY(plan.refusal.isEmpty());
        QCOMPARE(plan.Count(TBoarderImport::TRow::Add), 2);
        {
            // In its own scope, so the second seat's query ends before the write.
            QSqlDatabase second = m_db.Connection();
            QSqlQuery query(second);
            // Writes the second row's chip code through another connection after the plan is made.
            QVERIFY2(query.exec(u"INSERT INTO tcipy (CipKod, CipStav) VALUES ('0A000002', 1)"_s),
                     qPrintable(query.lastError().text()));
        }
        const QString before = Register();
        // The write checks again and refuses the whole import, Jan included.
        const TBoarderImport::TResult result = TBoarderImport(m_db.MainSetFile()).Write(plan);
        QVERIFY(!result.done);
        // The message names the chip code that was written in the meantime.
        QCOMPARE(result.message, u"Import se nezdařil, nic nebylo zapsáno.\n"
                                 "Čip s kódem 0A000002 mezitím zapsalo jiné pracoviště."_s);
        QCOMPARE(Register(), before);
    }

    // Update mode: another seat splits a matched boarder's period after the preview; the write
    // refuses the whole import naming him, rather than copy a period over the new one.
    void periodChangedAfterThePreview()
    {
        // Boarder 1 has one open period with id 10.
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikJmeno, StravnikPrijmeni) "
                    "VALUES (1, 'Jan', 'Novák')"_s,
                    u"INSERT INTO tstravnici (Stravnici_Id, Stravnik_Id, PlatnostOd, PlatnostDo, "
                    "StravnikVarSymbol, Kategorie_Id, Trida_Id, Cip_Id) VALUES "
                    "(10, 1, '2026-01-01', NULL, '1001', 1, 1, 0)"_s}) >= 0);
        using B = TBoarderImport;
        const B::TPlan plan = Plan(u"Jan;Novák;1001;;;Děti;;2.B;;;\n"_s,
                                   UpdateMode({B::JVarSymbol}, {B::UKategorie}));
        // The plan passes, with the row planned as an update.
        QVERIFY(plan.refusal.isEmpty());
        QCOMPARE(plan.Count(B::TRow::Update), 1);
        {
            QSqlDatabase second = m_db.Connection();
            QSqlQuery query(second);
            // The other seat ends period 10 on 30 April and opens a new one from 1 May.
            QVERIFY(query.exec(u"UPDATE tstravnici SET PlatnostDo = '2026-04-30' WHERE "
                               "Stravnici_Id = 10"_s));
            QVERIFY(query.exec(u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, Kategorie_Id, "
                               "Trida_Id, StravnikVarSymbol) VALUES (1, '2026-05-01', 1, 1, "
                               "'1001')"_s));
        }
        const QString before = Register();
        const B::TResult result = TBoarderImport(m_db.MainSetFile()).Write(plan);
        // The write sees that the boarder's periods differ from the planned ones and refuses.
        QVERIFY(!result.done);
        // The message names the boarder's id, name and file row.
        QCOMPARE(result.message, u"Import se nezdařil, nic nebylo zapsáno.\n"
                                 "Platnosti strávníka 1 (Novák Jan, řádek 1) mezitím změnilo jiné "
                                 "pracoviště; načtěte náhled importu znovu."_s);
        QCOMPARE(Register(), before);
    }

    // While another seat writes its import, a second one waits and then gives up with nothing
    // written; the chip-and-boarder file likewise.
    void anotherSeatImporting()
    {
        // Another connection holds the import's named lock, taken under TNamedLock's server name
        // with no wait.
        QSqlDatabase second = m_db.Connection();
        QSqlQuery query(second);
        QVERIFY2(query.exec(u"SELECT GET_LOCK(%1, 0)"_s.arg(TNamedLock::ServerName(
                     TBoarderImport::LockName()))) && query.next() && query.value(0).toInt() == 1,
                 qPrintable(query.lastError().text()));
        const QString before = Register();
        TBoarderImport writer(m_db.MainSetFile());
        // With no lock wait the write gives up at once instead of waiting.
        writer.SetLockWait(0);
        const TBoarderImport::TResult result
            = writer.Write(Plan(u"Jan;Novák;1001;;0A000001;;;;;;\n"_s, AddMode()));
        QVERIFY(!result.done);
        QCOMPARE(result.message, u"Import se nezdařil, nic nebylo zapsáno.\nJiné pracoviště právě "
                                 "importuje strávníky; spusťte import za chvíli znovu."_s);
        const QStringList lines{u"INF01,a,b,c"_s, u"INF02"_s, u"INF03"_s,
                                u"ADDS1,Jan,Novák,0A000001,1,3,1.9.2026,,"_s};
        // The chip-and-boarder file's writer is refused too while the lock is held.
        QVERIFY(!TBoarderImport::WriteChipFile(TChipBoarderFile::Check(lines, 4, 0), {}, 0).done);
        // Neither refused write left anything.
        QCOMPARE(Register(), before);
        // Releases the other seat's lock so later tests can import.
        QVERIFY(query.exec(u"SELECT RELEASE_ALL_LOCKS()"_s));
    }

    // The chip-and-boarder file: a code already in the register skips its line only; the
    // rest is written in one go with chips in state 0.
    void chipFile()
    {
        // Chip 0A000005 is already in the register.
        QVERIFY(ExecSQL(u"INSERT INTO tcipy (Cip_Id, CipKod, CipStav) VALUES (5, '0A000005', 1)"_s) >= 0);
        // Three header lines, then one line each for Jan, Eva and Petr; Eva's code is taken, and
        // Petr's category 9 is not in the list.
        const QStringList lines{u"INF01,a,b,c"_s, u"INF02"_s, u"INF03"_s,
                                u"ADDS1,Jan,Novák,0A000001,1,3,1.9.2026,,"_s,
                                u"ADDS1,Eva,Nová,0A000005,2,3,1.9.2026,,"_s,
                                u"ADDS1,Petr,Malý,0A000003,9,3,1.9.2026,,"_s};
        // The second argument is the number of lines given.
        TChipBoarderFile::TCheck check = TChipBoarderFile::Check(lines, 6, 0);
        QVERIFY(check.Passed());
        // Marks lines whose ids have no item; 5, counted from 0, is Petr's line.
        TBoarderImport::CheckChipFileIds(check);
        QCOMPARE(check.errorLines, QList<int>{5});
        // Checked again without Petr's line before writing.
        check = TChipBoarderFile::Check(lines.mid(0, 5), 5, 0);
        const TBoarderImport::TChipFileResult result = TBoarderImport::WriteChipFile(check);
        QVERIFY2(result.done, qPrintable(result.message));
        QCOMPARE(result.imported, 1);
        // Eva's line, 4 counted from 0, is skipped for its code; Jan's is still written.
        QCOMPARE(result.skippedLines, QList<int>{4});
        // Jan is written with category 1, payment method 3, a start of 1 September 2026 and his
        // chip in state 0.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(tss.StravnikPrijmeni, ':', ts.Kategorie_Id, ':', "
                      "ts.ZpusobPlatbyMenu_Id, ':', ts.PlatnostOd, ':', tc.CipKod, ':', tc.CipStav) "
                      "FROM tstravnici ts JOIN tstravnicistat tss USING (Stravnik_Id) "
                      "JOIN tcipy tc ON tc.Cip_Id = ts.Cip_Id"_s),
                 u"Novák:1:3:2026-09-01:0A000001:0"_s);
    }
};

QTEST_GUILESS_MAIN(TstBoarderImport)
#include "tst_boarderimport.moc"

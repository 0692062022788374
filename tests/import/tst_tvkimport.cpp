#include "TProgramDatabase.h"
#include "TTvkFolder.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TNamedLock.h"
#include "data/TSQLFuncions.h"
#include "import/TTvkImport.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString Text(const QString &sql)
{
    return TSQLFuncions().FirstText(sql);
}

// Every row the migration writes, as one text, to compare before and after.
QString Register()
{
    return Text(u"SELECT CONCAT_WS(' / ', "
                "(SELECT IFNULL(GROUP_CONCAT(Stravnik_Id, StravnikJmeno, StravnikPrijmeni ORDER BY Stravnik_Id), '-') FROM tstravnicistat), "
                "(SELECT IFNULL(GROUP_CONCAT(Stravnik_Id, StravnikCis, Cip_Id, Kategorie_Id, Trida_Id ORDER BY Stravnici_Id), '-') FROM tstravnici), "
                "(SELECT IFNULL(GROUP_CONCAT(Cip_Id, CipKod, CipStav ORDER BY Cip_Id), '-') FROM tcipy), "
                "(SELECT IFNULL(GROUP_CONCAT(Stravnik_Id, Castka ORDER BY Platba_Id), '-') FROM tplatby), "
                "(SELECT IFNULL(GROUP_CONCAT(Stravnik_Id, Datum, Chod_Id, Kusu ORDER BY Objednavka_Id), '-') FROM tobjednavky), "
                "(SELECT COUNT(*) FROM tcipylog), "
                "(SELECT GROUP_CONCAT(KategorieTxt ORDER BY Kategorie_Id) FROM tkategorie))"_s);
}

// The orders as "personal number:date:course:pieces:dispensed:source", in that order.
QString Orders()
{
    return Text(u"SELECT GROUP_CONCAT(CONCAT_WS(':', s.StravnikCis, o.Datum, o.Chod_Id, o.Kusu, "
                "o.VydanoKusu, o.ZdrojObj_Id) ORDER BY s.StravnikCis, o.Datum, o.Chod_Id "
                "SEPARATOR ' ') FROM tobjednavky AS o JOIN tstravnici AS s USING (Stravnik_Id)"_s);
}

} // namespace

// The migration from the predecessor's .dbf tables on the real database: boarders with chips,
// code-list items, orders and carried balances, the payment journal, the chip stock; all or
// nothing per step, a second run and a second seat.
class TstTvkImport : public QObject
{
    Q_OBJECT

private:
    TProgramDatabase m_db{u"tvkimport"_s};
    QTemporaryDir m_folder;

    TTvkImport Import() const { return TTvkImport(m_db.MainSetFile()); }

    TTvkImport::TSettings Settings() const
    {
        TTvkImport::TSettings settings;
        settings.folder = m_folder.path();
        settings.validFrom = QDate(2026, 3, 1);
        settings.importFrom = QDate(2026, 3, 15);
        settings.importTo = QDate(2026, 4, 30);
        settings.operatorId = 7;
        return settings;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        QVERIFY(TTvkFolder::WriteSample(m_folder.path()));
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void init()
    {
        QVERIFY(TTvkImport::Prepare().done);
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM tcipylog"_s, u"DELETE FROM tchody"_s,
                    u"INSERT INTO tzpusobplatby (ZpusobPlatbyTxt, ZpusobPlabtyHotovost) "
                    "VALUES ('Srážka ze mzdy', 6), ('Hotově', 1)"_s,
                    u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, CisloChodu, "
                    "SymbolTerminalu, VybranySymbol) VALUES (1, 'Oběd', 'OB', 1, 'O', 'a'), "
                    "(2, 'Večeře', 'VE', 1, 'V', 'b'), (3, 'Svačina', 'S', 1, 'H', NULL)"_s})
                >= 0);
    }

    void monthList()
    {
        QCOMPARE(TTvkImport::MonthList(QDate(2025, 11, 20), QDate(2026, 2, 1)),
                 u"\"1125\",\"1225\",\"0126\",\"0226\""_s);
        QCOMPARE(TTvkImport::MonthList(QDate(2026, 3, 1), QDate(2026, 2, 1)), QString());
        QCOMPARE(TTvkImport::ChipState(u"b"_s), std::optional<int>(2));
        QCOMPARE(TTvkImport::ChipState(u"X"_s), std::nullopt);
    }

    // The joined rows: one per boarder, month and course, March and April only, the boarder
    // without orders once; the grid shows them.
    void joinedRows()
    {
        const TTvkImport::TJoined joined = Import().ReadJoined(Settings());
        QVERIFY2(joined.error.isEmpty(), qPrintable(joined.error));
        const int oscis = int(joined.columns.indexOf(u"Oscis"_s));
        const int chod = int(joined.columns.indexOf(u"Chod"_s));
        QVERIFY(oscis >= 0 && chod >= 0);
        QStringList rows;
        for (const QVariantList &row : joined.rows)
            rows.append(row.at(oscis).toString() + u':' + row.at(chod).toString());
        QCOMPARE(rows, (QStringList{u"101:O"_s, u"101:V"_s, u"102:S"_s, u"103:"_s}));
    }

    // The edge cases of one run: February brings nothing, two courses of one boarder give one
    // boarder with both, "(" and "2" order 10 pieces of a bulk boarder, "b" is chip state 2,
    // "12,50" is the carried balance, the boarder without orders comes all the same.
    void boarders()
    {
        const TTvkImport::TResult result = Import().ImportBoarders(Settings());
        QVERIFY2(result.done, qPrintable(result.message));
        QCOMPARE(result.boarders, 3);
        QCOMPARE(result.chips, 1);
        QCOMPARE(result.payments, 1);
        QCOMPARE(result.orders, 5);
        QCOMPARE(result.leftOut, QStringList());

        QCOMPARE(Text(u"SELECT GROUP_CONCAT(StravnikPrijmeni, ' ', StravnikJmeno ORDER BY Stravnik_Id) FROM tstravnicistat"_s),
                 u"Šťastný Žofie,Kuchyně Závod,O\"Brien Jan"_s);
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(s.StravnikCis, k.KategorieTxt, t.TridaTxt, z.ZpusobPlatbyTxt, "
                      "s.PlatnostOd, IFNULL(s.StravnikVarSymbol, '') ORDER BY s.StravnikCis) FROM tstravnici AS s "
                      "JOIN tkategorie AS k USING (Kategorie_Id) JOIN ttridy AS t USING (Trida_Id) "
                      "JOIN tzpusobplatby AS z ON z.ZpusobPlatby_Id = s.ZpusobPlatbyMenu_Id"_s),
                 u"101Dospělí1.AHotovost2026-03-019101,102Firmy2.BPřevodem2026-03-019102,"
                 "103Dospělí1.AHotovost2026-03-019103"_s);
        QCOMPARE(Text(u"SELECT CONCAT(c.CipKod, ':', c.CipPoradCislo, ':', c.CipStav, ':', s.StravnikCis) "
                      "FROM tcipy AS c JOIN tstravnici AS s USING (Cip_Id)"_s),
                 u"0A000101:101:2:101"_s);
        QCOMPARE(Text(u"SELECT CONCAT(Kod1, ':', U_id, ':', Popis) FROM tcipylog"_s),
                 u"0A000101:7:Import TVK ("_s + QDate::currentDate().toString(u"d.M.yyyy"_s) + u')');
        QCOMPARE(Orders(), u"101:2026-03-01:1:1:0:1 101:2026-03-01:2:1:0:1 101:2026-03-02:1:0:0:1 "
                           "101:2026-03-03:1:1:1:1 102:2026-03-01:3:10:0:7"_s);
        QCOMPARE(Text(u"SELECT CONCAT(s.StravnikCis, ':', p.DatumPlatby, ':', p.Castka, ':', "
                      "z.ZpusobPlabtyHotovost, ':', d.DruhPlatbyTyp) FROM tplatby AS p "
                      "JOIN tstravnici AS s USING (Stravnik_Id) "
                      "JOIN tzpusobplatby AS z USING (ZpusobPlatby_Id) "
                      "JOIN tdruhplatby AS d USING (DruhPlatby_Id)"_s),
                 u"101:2026-03-01:12.5:3:1"_s);
        QCOMPARE(result.logLines.size(), 4);
    }

    // A personal number missing, or shared by two people, would make one boarder of them: the
    // import names them and writes nothing, or leaves exactly them out when asked to.
    void badPersonalNumbers_data()
    {
        QTest::addColumn<bool>("skip");
        QTest::newRow("refused") << false;
        QTest::newRow("left out") << true;
    }
    void badPersonalNumbers()
    {
        QFETCH(bool, skip);
        QTemporaryDir folder;
        QVERIFY(TTvkFolder::WriteSample(folder.path()));
        const QStringList empty(18, QString());
        auto boarder = [&empty](const QString &number, const QString &surname,
                                const QString &name) {
            QStringList row = empty;
            row[0] = number;
            row[1] = surname;
            row[2] = name;
            row[3] = u"Dospělí"_s;
            row[4] = u"1.A"_s;
            row[11] = u"Hotovost"_s;
            row[17] = u"F"_s;
            return row;
        };
        QVERIFY(TTvkFolder::WriteTable(
            QDir(folder.path()).filePath(u"SezStrav.dbf"_s),
            {{"OSCIS", 'N', 6}, {"PRIJM", 'C', 20}, {"JMENO", 'C', 15}, {"KATEG", 'C', 15},
             {"SKUP", 'C', 10}, {"UCET", 'C', 20}, {"PSC", 'C', 6}, {"ULICE", 'C', 30},
             {"OBEC", 'C', 30}, {"CIP", 'C', 10}, {"PCIP", 'C', 8}, {"TYPPL", 'C', 15},
             {"SSYMB", 'C', 10}, {"RCIS", 'C', 10}, {"KODB", 'C', 4}, {"DATNAR", 'D', 8},
             {"TELEFON", 'C', 15}, {"HROMAD", 'L', 1}},
            {boarder(u"101"_s, u"Šťastný"_s, u"Žofie"_s), boarder(u"102"_s, u"Kuchyně"_s, u"Závod"_s),
             boarder(u"102"_s, u"Novák"_s, u"Petr"_s), boarder({}, u"Prázdný"_s, u"Karel"_s),
             boarder(u"103"_s, u"Malý"_s, u"Jan"_s)}));
        TTvkImport::TSettings settings = Settings();
        settings.folder = folder.path();
        settings.skipBadKeys = skip;
        const QString before = Register();
        const TTvkImport::TResult result = Import().ImportBoarders(settings);
        const QString shared = u"Osobní číslo 102 mají dva strávníci: Kuchyně Závod a Novák Petr."_s;
        const QString missing = u"Prázdný Karel: chybí osobní číslo."_s;
        if (!skip) {
            QVERIFY(!result.done);
            QVERIFY2(result.message.contains(shared) && result.message.contains(missing),
                     qPrintable(result.message));
            QCOMPARE(Register(), before);
            return;
        }
        QVERIFY2(result.done, qPrintable(result.message));
        QCOMPARE(result.boarders, 2);
        QVERIFY(result.leftOut.contains(shared + u" Vynecháno."_s));
        QVERIFY(result.leftOut.contains(missing + u" Vynecháno."_s));
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(StravnikCis ORDER BY StravnikCis) FROM tstravnici"_s),
                 u"101,103"_s);
        // Nothing of 102's orders landed on anybody.
        QVERIFY(!Orders().contains(u"102:"_s));
    }

    // A second run without preparing writes nothing and lists every boarder as already there;
    // a dry run reads and counts everything and writes nothing.
    void secondRunAndDryRun()
    {
        TTvkImport::TSettings dry = Settings();
        dry.dryRun = true;
        const QString empty = Register();
        const TTvkImport::TResult counted = Import().ImportBoarders(dry);
        QVERIFY2(counted.done, qPrintable(counted.message));
        QCOMPARE(counted.boarders, 3);
        QCOMPARE(Register(), empty);

        QVERIFY(Import().ImportBoarders(Settings()).done);
        const QString before = Register();
        const TTvkImport::TResult again = Import().ImportBoarders(Settings());
        QVERIFY2(again.done, qPrintable(again.message));
        QCOMPARE(again.boarders, 0);
        QCOMPARE(again.orders, 0);
        QCOMPARE(again.leftOut,
                 (QStringList{u"Šťastný Žofie (osobní číslo 101) už je v evidenci."_s,
                              u"Kuchyně Závod (osobní číslo 102) už je v evidenci."_s,
                              u"O\"Brien Jan (osobní číslo 103) už je v evidenci."_s}));
        QCOMPARE(Register(), before);
    }

    // "Storno" midway, a failing statement and another seat's migration leave every table as
    // it was.
    void nothingWrittenOnStop()
    {
        const QString before = Register();
        int rows = 0;
        const TTvkImport::TResult stopped
            = Import().ImportBoarders(Settings(), {}, [&rows] { return ++rows > 2; });
        QVERIFY(stopped.cancelled);
        QVERIFY(!stopped.done);
        QCOMPARE(stopped.message, u"Import byl přerušen, nic nebylo zapsáno."_s);
        QCOMPARE(Register(), before);

        QVERIFY(ExecSQL(u"CREATE TRIGGER tplatby_fail BEFORE INSERT ON tplatby FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'platby zamceny'"_s) >= 0);
        const TTvkImport::TResult failed = Import().ImportBoarders(Settings());
        QVERIFY(ExecSQL(u"DROP TRIGGER tplatby_fail"_s) >= 0);
        QVERIFY(!failed.done);
        QVERIFY2(failed.message.startsWith(u"Import se nezdařil, nic nebylo zapsáno.\n"_s)
                     && failed.message.contains(u"platby zamceny"_s),
                 qPrintable(failed.message));
        QCOMPARE(Register(), before);

        QSqlDatabase second = m_db.Connection();
        QSqlQuery query(second);
        QVERIFY2(query.exec(u"SELECT GET_LOCK(%1, 0)"_s.arg(
                     TNamedLock::ServerName(TTvkImport::LockName())))
                     && query.next() && query.value(0).toInt() == 1,
                 qPrintable(query.lastError().text()));
        TTvkImport import = Import();
        import.SetLockWait(0);
        const TTvkImport::TResult busy = import.ImportPayments(Settings());
        QVERIFY(!busy.done);
        QCOMPARE(busy.message, u"Import se nezdařil, nic nebylo zapsáno.\nJiné pracoviště právě "
                               "provádí převod z programu TVK; spusťte jej za chvíli znovu."_s);
        QVERIFY(query.exec(u"DO RELEASE_LOCK(%1)"_s.arg(
            TNamedLock::ServerName(TTvkImport::LockName()))));
        QCOMPARE(Register(), before);
    }

    // The journal from the first day of "Import od :": "DS" is a deduction from wages, a
    // decimal comma reads, an unknown boarder is listed and not written, a zero is skipped.
    void payments()
    {
        QVERIFY(Import().ImportBoarders(Settings()).done);
        const TTvkImport::TResult result = Import().ImportPayments(Settings());
        QVERIFY2(result.done, qPrintable(result.message));
        QCOMPARE(result.payments, 1);
        QCOMPARE(result.leftOut,
                 QStringList{u"Platba ze dne 6.3.2026 (50, osobní číslo 999): strávník v evidenci není."_s});
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(CONCAT(s.StravnikCis, ':', p.DatumPlatby, ':', p.Castka, ':', "
                      "z.ZpusobPlatbyTxt, ':', d.DruhPlatbyTyp) ORDER BY p.Platba_Id) FROM tplatby AS p "
                      "JOIN tstravnici AS s USING (Stravnik_Id) "
                      "JOIN tzpusobplatby AS z USING (ZpusobPlatby_Id) "
                      "JOIN tdruhplatby AS d USING (DruhPlatby_Id)"_s),
                 u"101:2026-03-01:12.5:Převod zůstatku:1,101:2026-03-05:100.5:Srážka ze mzdy:1"_s);

        // The same journal again adds nothing and says so.
        const TTvkImport::TResult again = Import().ImportPayments(Settings());
        QVERIFY2(again.done, qPrintable(again.message));
        QCOMPARE(again.payments, 0);
        QVERIFY(again.leftOut.contains(u"1 plateb již bylo importováno."_s));
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby"_s), u"2"_s);
    }

    // A payment code the import does not know refuses the whole journal, naming the code.
    void unknownPaymentCode()
    {
        QTemporaryDir folder;
        QVERIFY(TTvkFolder::WriteSample(folder.path()));
        QVERIFY(TTvkFolder::WriteTable(QDir(folder.path()).filePath(u"Pdenik.dbf"_s),
                                       {{"OSCIS", 'N', 6}, {"DATUM", 'D', 8}, {"TYP", 'C', 2},
                                        {"ZPUS", 'C', 2}, {"CASTKA", 'C', 10}},
                                       {{u"101"_s, u"20260305"_s, u"S"_s, u"H"_s, u"20"_s},
                                        {u"101"_s, u"20260306"_s, u"S"_s, u"XY"_s, u"30"_s}}));
        TTvkImport::TSettings settings = Settings();
        settings.folder = folder.path();
        QVERIFY(Import().ImportBoarders(settings).done);
        const QString before = Text(u"SELECT COUNT(*) FROM tplatby"_s);
        const TTvkImport::TResult result = Import().ImportPayments(settings);
        QVERIFY(!result.done);
        QVERIFY2(result.message.contains(u"Platba ze dne 6.3.2026 (30, osobní číslo 101): "
                                         "neznámý kód platby „XY“"_s),
                 qPrintable(result.message));
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby"_s), before);
    }

    // The chip stock: a known code gets the state of its letter, a new one is added, an unknown
    // letter gives a new chip the table's default and is listed; each with a history row.
    void freeChips()
    {
        QVERIFY(ExecSQL(u"INSERT INTO tcipy (CipKod, CipPoradCislo, CipStav) VALUES ('0A000101', '101', 0)"_s) >= 0);
        const TTvkImport::TResult result = Import().ImportFreeChips(Settings());
        QVERIFY2(result.done, qPrintable(result.message));
        QCOMPARE(result.chipsUpdated, 1);
        QCOMPARE(result.chips, 2);
        QCOMPARE(result.leftOut,
                 QStringList{u"Čip 0A000201: neznámý stav „X“, zapsán s výchozím stavem."_s});
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(CipKod, ':', CipPoradCislo, ':', CipStav ORDER BY CipKod) FROM tcipy"_s),
                 u"0A000101:101:2,0A000200:200:1,0A000201:201:1"_s);
        const QString today = QDate::currentDate().toString(u"d.M.yyyy"_s);
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(Kod1, ':', Popis ORDER BY Kod1) FROM tcipylog"_s),
                 u"0A000101:UPDATE cipu podle TVK (%1),0A000200:Import TVK (%1),"
                 "0A000201:Import TVK (%1)"_s.arg(today));
    }

    // A chip code the register already has: a free chip is given to the boarder with the state
    // of his row; one that another boarder's period holds is left out and listed.
    void existingChip_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("chips");
        QTest::addColumn<QStringList>("leftOut");
        QTest::newRow("free") << false << u"0A000101:2:101"_s << QStringList();
        QTest::newRow("held by another")
            << true << u"0A000101:0:999"_s
            << QStringList{u"Čip 0A000101 strávníka Šťastný Žofie už patří jinému strávníkovi; "
                           "strávník je zapsán bez čipu."_s};
    }

    void existingChip()
    {
        QFETCH(bool, held);
        QFETCH(QString, chips);
        QFETCH(QStringList, leftOut);
        QVERIFY(ExecSQL(u"INSERT INTO tcipy (Cip_Id, CipKod, CipPoradCislo, CipStav) VALUES (50, '0A000101', '7', 0)"_s) >= 0);
        if (held)
            QVERIFY(ExecSQL(u"INSERT INTO tstravnici (Stravnik_Id, StravnikCis, Cip_Id) VALUES (900, 999, 50)"_s) >= 0);
        const TTvkImport::TResult result = Import().ImportBoarders(Settings());
        QVERIFY2(result.done, qPrintable(result.message));
        QCOMPARE(result.leftOut, leftOut);
        QCOMPARE(result.chips, 0);
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(c.CipKod, ':', c.CipStav, ':', s.StravnikCis) FROM tcipy AS c "
                      "JOIN tstravnici AS s USING (Cip_Id)"_s),
                 chips);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tcipy"_s), u"1"_s);
    }

    // A damaged table stops the step before anything is written.
    void damagedTable()
    {
        QTemporaryDir folder;
        QVERIFY(TTvkFolder::WriteSample(folder.path()));
        QVERIFY(QFile::resize(folder.filePath(u"Prihl.dbf"_s), 300));
        TTvkImport::TSettings settings = Settings();
        settings.folder = folder.path();
        const QString before = Register();
        const TTvkImport::TResult result = Import().ImportBoarders(settings);
        QVERIFY(!result.done);
        QVERIFY2(result.message.contains(u"není platná tabulka dBASE"_s), qPrintable(result.message));
        QCOMPARE(Register(), before);
        QVERIFY(!TTvkImport::HasBoarderTables(m_folder.filePath(u"chybi"_s)));
        QVERIFY(TTvkImport::HasBoarderTables(m_folder.path()));
    }
};

QTEST_GUILESS_MAIN(TstTvkImport)
#include "tst_tvkimport.moc"

#include "TProgramDatabase.h"
#include "TTvkFolder.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TNamedLock.h"
#include "data/TSQLFuncions.h"
#include "import/TBankDataImport.h"
#include "import/TBoarderImport.h"
#include "import/TNumberedListImport.h"
#include "import/TSezStravImport.h"
#include "import/TSeznamImport.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString Text(const QString &sql)
{
    return TSQLFuncions().FirstText(sql);
}

// Every row the list imports write or change, as one text, to compare before and after.
QString Register()
{
    return Text(
        u"SELECT CONCAT_WS(' / ', "
        "(SELECT IFNULL(GROUP_CONCAT(Stravnik_Id, StravnikPrijmeni, StravnikJmeno ORDER BY "
        "Stravnik_Id), '-') FROM tstravnicistat), "
        "(SELECT IFNULL(GROUP_CONCAT(CONCAT_WS(':', Stravnik_Id, PlatnostOd, IFNULL(PlatnostDo, "
        "'open'), StravnikCis, StravnikVarSymbol, "
        "Cip_Id, Kategorie_Id, Skupina_Id, Trida_Id, StravnikCisloUctu, StravnikKodBanky, "
        "StravnikSpecSymbol) ORDER BY Stravnici_Id), '-') FROM tstravnici), "
        "(SELECT IFNULL(GROUP_CONCAT(Cip_Id, CipKod, CipPoradCislo ORDER BY Cip_Id), '-') FROM "
        "tcipy), "
        "(SELECT IFNULL(GROUP_CONCAT(Stravnik_Id, Castka ORDER BY Platba_Id), '-') FROM tplatby), "
        "(SELECT IFNULL(GROUP_CONCAT(SkupinaTxt ORDER BY Skupina_Id), '-') FROM tskupiny), "
        "(SELECT IFNULL(GROUP_CONCAT(TridaTxt ORDER BY Trida_Id), '-') FROM ttridy), "
        "(SELECT IFNULL(GROUP_CONCAT(KategorieTxt ORDER BY Kategorie_Id), '-') FROM tkategorie))"_s);
}

// The boarders with their period, code-list texts and chip, by surname.
QString Boarders()
{
    return Text(u"SELECT GROUP_CONCAT(CONCAT_WS('|', p.StravnikPrijmeni, p.StravnikJmeno, "
                "s.PlatnostOd, IFNULL(s.PlatnostDo, 'open'), IFNULL(s.StravnikCis, ''), "
                "s.StravnikVarSymbol, IFNULL(k.KategorieTxt, ''), IFNULL(g.SkupinaTxt, ''), "
                "IFNULL(t.TridaTxt, ''), IFNULL(c.CipPoradCislo, ''), IFNULL(c.CipKod, '')) "
                "ORDER BY p.StravnikPrijmeni SEPARATOR '\\n') FROM tstravnicistat AS p "
                "JOIN tstravnici AS s USING (Stravnik_Id) "
                "LEFT JOIN tkategorie AS k ON k.Kategorie_Id = s.Kategorie_Id "
                "LEFT JOIN tskupiny AS g ON g.Skupina_Id = s.Skupina_Id "
                "LEFT JOIN ttridy AS t ON t.Trida_Id = s.Trida_Id "
                "LEFT JOIN tcipy AS c ON c.Cip_Id = s.Cip_Id"_s);
}

// A line of a printed list: "|", then each text at its position (from 1), in CP852.
QByteArray ListLine(const QList<std::pair<int, QString>> &fields, int width = 240)
{
    QString line(width, u' ');
    line[0] = u'|';
    for (const auto &[position, text] : fields)
        line.replace(position - 1, text.size(), text);
    QStringEncoder encoder("IBM852");
    return QByteArray(encoder.encode(line)) + "\r\n";
}

// A boarder line of the list of boarders.
QByteArray SeznamLine(const QString &group, const QString &category, const QString &className,
                      const QString &ordinal, const QString &surname, const QString &first,
                      const QString &second, const QString &symbol, const QString &amount)
{
    return ListLine({{3, group},
                     {23, category},
                     {43, className},
                     {83, ordinal},
                     {123, surname},
                     {143, first},
                     {163, second},
                     {183, symbol},
                     {223, amount}});
}

// The list of boarders: a heading and rulings (not taken), two boarders, one with a group and
// class the register lacks, a chip and an opening payment, one with a group written otherwise.
QByteArray SeznamFile()
{
    return "SEZNAM STRAVNIKU\r\n+--------------+\r\n"
           + ListLine({{5, u"Skupina"_s}, {25, u"Kategorie"_s}})
           + SeznamLine(u"Dílna"_s, u"Zaměstnanci"_s, u"Třída Ř"_s, u"0042"_s, u"Řezníček"_s,
                        u"Jiří"_s, u"Ondřej"_s, u"1001"_s, u"150.50"_s)
           + SeznamLine(u"KANCELÁŘ"_s, u"Důchodci"_s, {}, {}, u"Žáková"_s, u"Eva"_s, u"\"\""_s,
                        u"1002"_s, u"0"_s)
           + "+--------------+\r\n";
}

// A line of the bank data list: a number at 2, the symbol, the bank data and the chip number.
QByteArray BankLine(const QString &number, const QString &symbol, const QString &bank,
                    const QString &chip)
{
    return ListLine({{2, number}, {123, symbol}, {143, bank}, {163, chip}}, 180);
}

} // namespace

// The boarder lists of the service page on the real database: the printed list of boarders
// and its totals, the bank data by variable symbol, the other systems' lists and the
// predecessor's list of boarders; every failure leaves the tables as they were.
class TstListImports : public QObject
{
    Q_OBJECT

private:
    TProgramDatabase m_db{u"listimports"_s};
    QTemporaryDir m_folder;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        QVERIFY(TTvkFolder::WriteSample(m_folder.path()));
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void init()
    {
        QVERIFY(
            ExecMulti(QStringList{
                u"DELETE FROM tstravnici"_s, u"DELETE FROM tstravnicistat"_s,
                u"DELETE FROM tcipy"_s, u"DELETE FROM tplatby"_s, u"DELETE FROM tskupiny"_s,
                u"DELETE FROM ttridy"_s, u"DELETE FROM tkategorie"_s,
                u"DELETE FROM tzpusobplatby"_s, u"DELETE FROM tdruhplatby"_s,
                u"INSERT INTO tzpusobplatby (ZpusobPlatby_Id, ZpusobPlatbyTxt, "
                u"ZpusobPlabtyHotovost) "
                "VALUES (2, 'Převodem', 4), (3, 'Hotově', 1)"_s,
                u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp) VALUES "
                "(1, 'Čip', 2), (2, 'Stravné', 1)"_s,
                u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt) VALUES (1, 'Zaměstnanci'), (2, 'Dospělí')"_s,
                u"INSERT INTO tskupiny (Skupina_Id, SkupinaTxt) VALUES (1, 'Kancelář')"_s,
                u"INSERT INTO ttridy (Trida_Id, TridaTxt) VALUES (1, '1.A')"_s})
            >= 0);
    }

    // Czech letters from CP852, the code lists looked up (case ignored) or added, the chip by
    // its ordinal number, the open period from 1.1.2005, a payment only for a non-zero amount.
    void seznam()
    {
        const TSeznamImport::TParsed parsed = TSeznamImport::Parse(SeznamFile());
        QCOMPARE(parsed.refusals.size(), 0);
        QCOMPARE(parsed.rows.size(), 2);
        QCOMPARE(parsed.rows.at(0).line, 4);
        const TListImportResult result
            = TSeznamImport().Write(parsed, {QDate(2005, 1, 1), QDate(2026, 3, 2), false});
        QVERIFY2(result.done, qPrintable(result.message));
        QCOMPARE(result.boarders, 2);
        QCOMPARE(result.chips, 1);
        QCOMPARE(result.payments, 1);
        QCOMPARE(result.Summary().last(), u"Ok."_s);
        QCOMPARE(Boarders(),
                 u"Řezníček|Jiří Ondřej|2005-01-01|open||1001|Zaměstnanci|Dílna|Třída Ř|0042|\n"
                 "Žáková|Eva|2005-01-01|open||1002|Důchodci|Kancelář|||"_s);
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(KategorieTxt ORDER BY Kategorie_Id) FROM tkategorie"_s),
                 u"Zaměstnanci,Dospělí,Důchodci"_s);
        QCOMPARE(Text(u"SELECT CONCAT_WS(':', p.StravnikPrijmeni, t.DatumPlatby, t.Castka, "
                      "t.ZpusobPlatby_Id, t.DruhPlatby_Id) FROM tplatby AS t "
                      "JOIN tstravnicistat AS p USING (Stravnik_Id)"_s),
                 u"Řezníček:2026-03-02:150.5:3:2"_s);
    }

    // The three figures: the sum of the amounts, the file's lines, the lines taken.
    void totals_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("figures");
        QTest::addColumn<int>("refusedLine");
        QTest::newRow("list") << SeznamFile() << u"150,50 6 2"_s << 0;
        QTest::newRow("decimal comma, empty amount")
            << SeznamLine(u"A"_s, {}, {}, {}, u"X"_s, {}, {}, {}, u"10,25"_s)
                   + SeznamLine(u"B"_s, {}, {}, {}, u"Y"_s, {}, {}, {}, {})
                   + SeznamLine(u"C"_s, {}, {}, {}, u"Z"_s, {}, {}, {}, u"0.10"_s)
            << u"10,35 3 3"_s << 0;
        QTest::newRow("no number")
            << SeznamFile() + SeznamLine(u"A"_s, {}, {}, {}, u"X"_s, {}, {}, {}, u"12x"_s)
            << u"150,50 7 3"_s << 7;
        QTest::newRow("empty file") << QByteArray() << u"0,00 0 0"_s << 0;
    }

    void totals()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, figures);
        QFETCH(int, refusedLine);
        const TSeznamImport::TTotals totals = TSeznamImport::Totals(file);
        QCOMPARE(totals.Text(), figures);
        QCOMPARE(totals.refusals.isEmpty() ? 0 : totals.refusals.first().line, refusedLine);
    }

    // A malformed line of each list is refused with its line and field, and nothing is written.
    void refusals_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("seznam amount")
            << u"seznam"_s
            << SeznamFile() + SeznamLine(u"A"_s, {}, {}, {}, u"X"_s, {}, {}, u"1"_s, u"12x"_s)
            << u"Řádek 7, pole \"Částka\": \"12x\" není částka."_s;
        QTest::newRow("seznam symbol")
            << u"seznam"_s << SeznamLine(u"A"_s, {}, {}, {}, u"X"_s, {}, {}, u"12A"_s, {})
            << u"Řádek 1, pole \"Var. symbol\": \"12A\" není číslo."_s;
        QTest::newRow("seznam no surname")
            << u"seznam"_s << SeznamLine(u"A"_s, {}, {}, {}, {}, u"Eva"_s, {}, u"1"_s, {})
            << u"Řádek 1, pole \"Příjmení\": chybí."_s;
        QTest::newRow("bank chip")
            << u"bank"_s << BankLine(u"1"_s, u"1001"_s, {}, u"12AB"_s)
            << u"Řádek 1, pole \"Číslo čipu\": \"12AB\" není desítkové číslo čipu."_s;
        QTest::newRow("bank data")
            << u"bank"_s << BankLine(u"1"_s, u"1001"_s, u"1/0100/2/3"_s, {})
            << u"Řádek 1, pole \"Bankovní spojení\": \"1/0100/2/3\" není účet/kód banky/specifický symbol v délce 20/4/10 znaků."_s;
        QTest::newRow("bank no symbol") << u"bank"_s << BankLine(u"1"_s, {}, u"123/0100"_s, {})
                                        << u"Řádek 1, pole \"Var. symbol\": chybí."_s;
        QTest::newRow("tarmo number")
            << u"tarmo"_s << QByteArray("Novák\tJan\t1001\nNová\tEva\tx12\n")
            << u"Řádek 2, pole \"Číslo\": \"x12\" není číslo do 9 číslic."_s;
        QTest::newRow("tarmo fields")
            << u"tarmo"_s << QByteArray("Novák;Jan;1001\n")
            << u"Řádek 1: čekám příjmení, jméno a číslo oddělené tabulátorem."_s;
        QTest::newRow("strednik surname") << u"strednik"_s << QByteArray("1001;;Jan;x;A\n")
                                          << u"Řádek 1, pole \"Příjmení\": chybí."_s;
    }

    void refusals()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        const QString before = Register();
        TListImportResult result;
        if (format == u"seznam"_s)
            result = TSeznamImport().Write(TSeznamImport::Parse(file), {});
        else if (format == u"bank"_s)
            result = TBankDataImport().Write(TBankDataImport::Parse(file));
        else
            result = TNumberedListImport().Write(TNumberedListImport::Parse(
                file, format == u"tarmo"_s ? TNumberedListImport::TFormat::Tarmo
                                           : TNumberedListImport::TFormat::Strednik));
        QVERIFY(!result.done);
        QCOMPARE(result.refusals.size(), 1);
        QCOMPARE(result.refusals.first().Message(), message);
        QCOMPARE(result.message, u"Soubor obsahuje chybné řádky, nic nebylo zapsáno."_s);
        QCOMPARE(Register(), before);
    }

    // Bank data and chip codes by variable symbol: an empty chip field keeps the code, a
    // boarder without a chip gets none, an empty bank field keeps the account, a symbol no
    // boarder has is listed; all periods of the symbol get the bank data.
    void bankData()
    {
        QVERIFY(
            ExecMulti(QStringList{
                u"INSERT INTO tcipy (Cip_Id, CipKod, CipPoradCislo) VALUES (5, '0A0000AA', '0005'), (6, '0A0000BB', '0006'), (7, '00003039', '0007')"_s,
                u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni) VALUES (1, 'Novák'), (2, 'Nová'), (3, 'Malý')"_s,
                u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, StravnikVarSymbol, Cip_Id, "
                u"StravnikCisloUctu) VALUES "
                "(1, '2025-01-01', '1001', 5, 'stary'), (1, '2026-01-01', '1001', 5, 'stary'), "
                "(2, '2025-01-01', '1002', 6, 'stary'), (3, '2025-01-01', '1003', 0, 'stary')"_s})
            >= 0);
        const QByteArray file = "|Cislo |\r\n" + ListLine({{2, u"Číslo"_s}}, 180)
                                + BankLine(u"1"_s, u"1001"_s, u"12-456789/0100/77"_s, {})
                                + BankLine(u"2"_s, u"1002"_s, {}, u"4660"_s)
                                + BankLine(u"3"_s, u"1003"_s, u"//"_s, u"4661"_s)
                                + BankLine(u"4"_s, u"9999"_s, u"1/0800"_s, {})
                                + BankLine(u"5"_s, u"1002"_s, u"\"\""_s, u"12345"_s);
        const TBankDataImport::TParsed parsed = TBankDataImport::Parse(file);
        QCOMPARE(parsed.refusals.size(), 0);
        QCOMPARE(parsed.rows.size(), 5);
        const TListImportResult result = TBankDataImport().Write(parsed);
        QVERIFY2(result.done, qPrintable(result.message));
        QCOMPARE(result.notFound, QStringList{u"9999"_s});
        QCOMPARE(result.updated, 2);
        QCOMPARE(result.chips, 1);
        QCOMPARE(
            result.leftOut,
            (QStringList{
                u"Řádek 5: strávník s variabilním symbolem 1003 nemá čip, kód 00001235 nezapsán."_s,
                u"Řádek 7: kód čipu 00003039 už má jiný čip, čip strávníka s variabilním symbolem 1002 nezměněn."_s}));
        QCOMPARE(
            Text(
                u"SELECT GROUP_CONCAT(CONCAT_WS(':', StravnikVarSymbol, StravnikCisloUctu, "
                "IFNULL(StravnikKodBanky, ''), IFNULL(StravnikSpecSymbol, ''), Cip_Id) ORDER BY Stravnici_Id) FROM tstravnici"_s),
            u"1001:12-456789:0100:77:5,1001:12-456789:0100:77:5,1002:stary:::6,1003:stary:::0"_s);
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(Cip_Id, '=', CipKod ORDER BY Cip_Id) FROM tcipy"_s),
                 u"5=0A0000AA,6=00001234,7=00003039"_s);
    }

    // The predecessor's list: a personal number that is already a person is left out and named
    // (its period would have gone to that person); the others come with their id, class,
    // category, chip and symbol.
    void tvkList()
    {
        QVERIFY(
            ExecMulti(QStringList{
                u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno) VALUES (102, 'Jiný', 'Člověk')"_s,
                u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, StravnikVarSymbol) VALUES (102, '2024-01-01', '5555')"_s})
            >= 0);
        const TSezStravImport::TParsed parsed = TSezStravImport::Read(m_folder.path());
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        QCOMPARE(parsed.rows.size(), 3);
        const TListImportResult result = TSezStravImport().Write(parsed);
        QVERIFY2(result.done, qPrintable(result.message));
        QCOMPARE(result.boarders, 2);
        QCOMPARE(result.chips, 1);
        QCOMPARE(
            result.leftOut,
            QStringList{
                u"Záznam 2: Kuchyně Závod (osobní číslo 102) vynechán, osobní číslo už má Jiný Člověk."_s});
        QCOMPARE(
            Text(
                u"SELECT GROUP_CONCAT(CONCAT_WS(':', s.Stravnik_Id, p.StravnikPrijmeni, "
                u"p.StravnikJmeno, "
                "s.PlatnostOd, IFNULL(s.PlatnostDo, 'open'), s.StravnikVarSymbol, "
                "s.ZpusobPlatbyMenu_Id, "
                "IFNULL(k.KategorieTxt, '-'), IFNULL(t.TridaTxt, '-'), IFNULL(c.CipKod, '-')) "
                "ORDER BY s.Stravnici_Id) "
                "FROM tstravnici AS s JOIN tstravnicistat AS p USING (Stravnik_Id) "
                "LEFT JOIN tkategorie AS k ON k.Kategorie_Id = s.Kategorie_Id "
                "LEFT JOIN ttridy AS t ON t.Trida_Id = s.Trida_Id LEFT JOIN tcipy AS c ON c.Cip_Id = s.Cip_Id"_s),
            u"102:Jiný:Člověk:2024-01-01:open:5555:0:-:-:-,"
            "101:Šťastný:Žofie:2005-01-01:open:9101:1:Dospělí:1.A:0A000101,"
            "103:O\"Brien:Jan:2005-01-01:open:9103:1:Dospělí:1.A:-"_s);

        // A second run finds every number taken and writes nothing.
        const QString before = Register();
        const TListImportResult again
            = TSezStravImport().Write(TSezStravImport::Read(m_folder.path()));
        QVERIFY(again.done);
        QCOMPARE(again.boarders, 0);
        QCOMPARE(again.leftOut.size(), 3);
        QCOMPARE(Register(), before);

        QTemporaryDir empty;
        QCOMPARE(TSezStravImport().Write(TSezStravImport::Read(empty.path())).message,
                 u"Ve složce %1 chybí tabulka sezstrav.dbf."_s.arg(
                     QDir::toNativeSeparators(empty.path())));
    }

    // The other systems' lists: the number is personal number and symbol, the period opens on
    // the format's date, the semicolon list's group is looked up or added.
    void numbered_data()
    {
        QTest::addColumn<bool>("tarmo");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("boarders");
        QTest::newRow("tarmo") << true
                               << QByteArray("Řezníček\tJiří\t1001\r\n\r\nO\"Brien\tJan\t1002\r\n")
                               << u"O\"Brien|Jan|2005-09-01|open|1002|1002|Zaměstnanci||1.A||\n"
                                  "Řezníček|Jiří|2005-09-01|open|1001|1001|Zaměstnanci||1.A||"_s;
        QTest::newRow("semicolons")
            << false
            << QByteArray("1001;Řezníček;Jiří;x;kancelář\n1002;Žáková;Eva;;Dílna\n1003;Malý;Petr\n")
            << u"Malý|Petr|2005-10-01|open|1003|1003|Zaměstnanci||||\n"
               "Řezníček|Jiří|2005-10-01|open|1001|1001|Zaměstnanci|Kancelář|||\n"
               "Žáková|Eva|2005-10-01|open|1002|1002|Zaměstnanci|Dílna|||"_s;
    }

    void numbered()
    {
        QFETCH(bool, tarmo);
        QFETCH(QByteArray, file);
        QFETCH(QString, boarders);
        const TNumberedListImport::TParsed parsed
            = TNumberedListImport::Parse(file, tarmo ? TNumberedListImport::TFormat::Tarmo
                                                     : TNumberedListImport::TFormat::Strednik);
        QCOMPARE(parsed.refusals.size(), 0);
        const TListImportResult result = TNumberedListImport().Write(parsed);
        QVERIFY2(result.done, qPrintable(result.message));
        QCOMPARE(result.Summary().last(), u"Ok."_s);
        QCOMPARE(Boarders(), boarders);
    }

    // A number already in the register, as personal number or as variable symbol, leaves its
    // person out and names the line; a list imported again adds nothing.
    void numberedAgain_data()
    {
        QTest::addColumn<bool>("tarmo");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("tarmo") << true
                               << QByteArray("Řezníček\tJiří\t1001\r\nMalý\tPetr\t1003\r\n"
                                             "Žáková\tEva\t0042\r\n");
        QTest::newRow("semicolons")
            << false
            << QByteArray("1001;Řezníček;Jiří;x;Dílna\n1003;Malý;Petr;;\n0042;Žáková;Eva;;Dílna\n");
    }

    void numberedAgain()
    {
        QFETCH(bool, tarmo);
        QFETCH(QByteArray, file);
        // Entered at the desk before: symbol 1003, no personal number.
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno) "
                    "VALUES (7, 'Malý', 'Pavel')"_s,
                    u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, StravnikVarSymbol) VALUES "
                    "(7, '2024-01-01', '1003')"_s})
                >= 0);
        const auto write = [&] {
            return TNumberedListImport().Write(
                TNumberedListImport::Parse(file, tarmo ? TNumberedListImport::TFormat::Tarmo
                                                       : TNumberedListImport::TFormat::Strednik));
        };
        const TListImportResult first = write();
        QVERIFY2(first.done, qPrintable(first.message));
        QCOMPARE(first.boarders, 2);
        QCOMPARE(
            first.leftOut,
            QStringList{u"Řádek 2: číslo 1003 je již v evidenci (Malý Pavel), řádek vynechán."_s});

        const QString before = Register();
        const TListImportResult again = write();
        QVERIFY2(again.done, qPrintable(again.message));
        QCOMPARE(again.boarders, 0);
        QCOMPARE(again.payments, 0);
        QCOMPARE(again.leftOut,
                 (QStringList{
                     u"Řádek 1: číslo 1001 je již v evidenci (Řezníček Jiří), řádek vynechán."_s,
                     u"Řádek 2: číslo 1003 je již v evidenci (Malý Pavel), řádek vynechán."_s,
                     u"Řádek 3: číslo 0042 je již v evidenci (Žáková Eva), řádek vynechán."_s}));
        QCOMPARE(again.Summary().mid(0, 2),
                 (QStringList{u"Vynecháno: 3"_s, again.leftOut.first()}));
        QCOMPARE(Register(), before);
    }

    // A row without its key, or with a key another row has, would give two people one symbol
    // or personal number: the list is refused naming the rows, with nothing written; asked to,
    // the import leaves exactly those rows out and writes the others.
    void badKeys_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("written");
        QTest::newRow("printed list, no symbol")
            << u"seznam"_s
            << SeznamLine(u"A"_s, {}, {}, {}, u"Bez"_s, u"Symbolu"_s, {}, {}, u"10"_s)
                   + SeznamLine(u"A"_s, {}, {}, {}, u"Dobrý"_s, u"Jan"_s, {}, u"1001"_s, {})
            << QStringList{u"Řádek 1: Bez Symbolu – chybí variabilní symbol."_s} << u"Dobrý"_s;
        QTest::newRow("printed list, symbol twice")
            << u"seznam"_s
            << SeznamLine(u"A"_s, {}, {}, u"0042"_s, u"Novák"_s, u"Jan"_s, {}, u"1001"_s, u"5"_s)
                   + SeznamLine(u"A"_s, {}, {}, {}, u"Nová"_s, u"Eva"_s, {}, u"1001"_s, u"7"_s)
                   + SeznamLine(u"A"_s, {}, {}, {}, u"Malý"_s, u"Petr"_s, {}, u"1003"_s, {})
            << QStringList{u"Řádek 1: Novák Jan – variabilní symbol 1001 je v souboru vícekrát "
                           "(řádky 1, 2)."_s,
                           u"Řádek 2: Nová Eva – variabilní symbol 1001 je v souboru vícekrát "
                           "(řádky 1, 2)."_s}
            << u"Malý"_s;
        QTest::newRow("tarmo, number twice")
            << u"tarmo"_s << QByteArray("Novák\tJan\t1001\nMalý\tPetr\t1003\nNová\tEva\t1001\n")
            << QStringList{u"Řádek 1: Novák Jan – osobní číslo 1001 je v souboru vícekrát (řádky "
                           "1, 3)."_s,
                           u"Řádek 3: Nová Eva – osobní číslo 1001 je v souboru vícekrát (řádky "
                           "1, 3)."_s}
            << u"Malý"_s;
        QTest::newRow("semicolons, no number")
            << u"strednik"_s << QByteArray(";Nová;Eva;;A\n1003;Malý;Petr;;A\n")
            << QStringList{u"Řádek 1: Nová Eva – chybí osobní číslo."_s} << u"Malý"_s;
        QTest::newRow("predecessor's list, number shared and missing")
            << u"tvk"_s << QByteArray("101;Šťastný;Žofie\n102;Kuchyně;Závod\n102;Novák;Petr\n"
                                      ";Prázdný;Karel\n103;Malý;Jan\n")
            << QStringList{u"Řádek 2: Kuchyně Závod – osobní číslo 102 je v souboru vícekrát "
                           "(řádky 2, 3)."_s,
                           u"Řádek 3: Novák Petr – osobní číslo 102 je v souboru vícekrát "
                           "(řádky 2, 3)."_s,
                           u"Řádek 4: Prázdný Karel – chybí osobní číslo."_s}
            << u"Malý,Šťastný"_s;
    }

    void badKeys()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, listed);
        QFETCH(QString, written);
        QTemporaryDir folder;
        if (format == u"tvk"_s) {
            QList<QStringList> rows;
            for (const QByteArray &line : file.trimmed().split('\n'))
                rows.append(QString::fromUtf8(line).split(u';'));
            QVERIFY(TTvkFolder::WriteTable(QDir(folder.path()).filePath(u"SezStrav.dbf"_s),
                                           {{"OSCIS", 'N', 6}, {"PRIJM", 'C', 20},
                                            {"JMENO", 'C', 15}},
                                           rows));
        }
        auto write = [&](bool skip) {
            if (format == u"seznam"_s) {
                TSeznamImport import;
                import.SetSkipBadKeys(skip);
                return import.Write(TSeznamImport::Parse(file), {});
            }
            if (format == u"tvk"_s) {
                TSezStravImport import;
                import.SetSkipBadKeys(skip);
                return import.Write(TSezStravImport::Read(folder.path()));
            }
            TNumberedListImport import;
            import.SetSkipBadKeys(skip);
            return import.Write(TNumberedListImport::Parse(
                file, format == u"tarmo"_s ? TNumberedListImport::TFormat::Tarmo
                                           : TNumberedListImport::TFormat::Strednik));
        };
        const QString before = Register();
        const TListImportResult refused = write(false);
        QVERIFY(!refused.done);
        QVERIFY(refused.keysRefused);
        QStringList messages;
        for (const TImportRefusal &refusal : refused.refusals)
            messages.append(refusal.Message());
        QCOMPARE(messages, listed);
        QVERIFY2(refused.message.contains(u"nic nebylo zapsáno"_s), qPrintable(refused.message));
        QCOMPARE(Register(), before);

        const TListImportResult skipped = write(true);
        QVERIFY2(skipped.done, qPrintable(skipped.message));
        QStringList leftOut;
        for (const QString &message : std::as_const(listed))
            leftOut.append(message + u" Vynecháno."_s);
        QCOMPARE(skipped.leftOut, leftOut);
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(StravnikPrijmeni ORDER BY StravnikPrijmeni) "
                      "FROM tstravnicistat"_s),
                 written);
        // Nothing of a left-out row went anywhere: no chip, no payment.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby"_s), u"0"_s);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tcipy"_s), u"0"_s);
    }

    // A statement the server refuses midway, the operator's stop and a trial run leave every
    // table as it was, for each list.
    void nothingWrittenOnFailure_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("table");
        QTest::newRow("seznam") << u"seznam"_s << u"tplatby"_s;
        QTest::newRow("bank data") << u"bank"_s << u"tcipy"_s;
        QTest::newRow("tarmo") << u"tarmo"_s << u"tstravnici"_s;
        QTest::newRow("semicolons") << u"strednik"_s << u"tstravnici"_s;
        QTest::newRow("tvk list") << u"tvk"_s << u"tstravnici"_s;
    }

    void nothingWrittenOnFailure()
    {
        QFETCH(QString, format);
        QFETCH(QString, table);
        QVERIFY(
            ExecMulti(QStringList{
                u"INSERT INTO tcipy (Cip_Id, CipKod) VALUES (5, '0A0000AA')"_s,
                u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni) VALUES (1, 'Novák')"_s,
                u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, StravnikVarSymbol, Cip_Id) VALUES (1, '2025-01-01', '1001', 5)"_s})
            >= 0);
        const QString event = table == u"tcipy"_s ? u"UPDATE"_s : u"INSERT"_s;
        auto run = [&](bool dryRun, const TListImportResult::TCancelled &cancelled) {
            if (format == u"seznam"_s)
                return TSeznamImport().Write(TSeznamImport::Parse(SeznamFile()),
                                             {QDate(2005, 1, 1), QDate(2026, 3, 2), dryRun}, {},
                                             cancelled);
            if (format == u"bank"_s)
                return TBankDataImport().Write(
                    TBankDataImport::Parse(BankLine(u"1"_s, u"1001"_s, u"1/0100"_s, u"99"_s)
                                           + BankLine(u"2"_s, u"1001"_s, u"2/0100"_s, {})),
                    dryRun, {}, cancelled);
            if (format == u"tvk"_s)
                return TSezStravImport().Write(TSezStravImport::Read(m_folder.path()), dryRun, {},
                                               cancelled);
            return TNumberedListImport().Write(
                TNumberedListImport::Parse(
                    format == u"tarmo"_s ? QByteArray("A\tB\t7\nC\tD\t8\n")
                                         : QByteArray("7;A;B;;G\n8;C;D;;H\n"),
                    format == u"tarmo"_s ? TNumberedListImport::TFormat::Tarmo
                                         : TNumberedListImport::TFormat::Strednik),
                dryRun, {}, cancelled);
        };
        const QString before = Register();

        const TListImportResult trial = run(true, {});
        QVERIFY2(trial.done, qPrintable(trial.message));
        QVERIFY(trial.boarders + trial.updated > 0);
        QCOMPARE(Register(), before);

        int rows = 0;
        const TListImportResult stopped = run(false, [&rows] { return ++rows > 1; });
        QVERIFY(stopped.cancelled);
        QCOMPARE(stopped.message, u"Import byl přerušen, nic nebylo zapsáno."_s);
        QCOMPARE(Register(), before);

        QVERIFY(ExecSQL(u"CREATE TRIGGER list_fail BEFORE %1 ON %2 FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'tabulka zamcena'"_s.arg(event,
                                                                                             table))
                >= 0);
        const TListImportResult failed = run(false, {});
        QVERIFY(ExecSQL(u"DROP TRIGGER list_fail"_s) >= 0);
        QVERIFY(!failed.done);
        QVERIFY2(failed.message.startsWith(u"Import se nezdařil, nic nebylo zapsáno.\n"_s)
                     && failed.message.contains(u"tabulka zamcena"_s),
                 qPrintable(failed.message));
        QCOMPARE(Register(), before);
    }

    // Another seat's import holds the boarder imports' lock: this one waits, then stops with
    // nothing written.
    void secondSeatWaits()
    {
        QSqlDatabase second = m_db.Connection();
        QSqlQuery query(second);
        QVERIFY2(query.exec(u"SELECT GET_LOCK(%1, 0)"_s.arg(
                     TNamedLock::ServerName(TBoarderImport::LockName())))
                     && query.next() && query.value(0).toInt() == 1,
                 qPrintable(query.lastError().text()));
        const QString before = Register();
        TNumberedListImport import;
        import.SetLockWait(1);
        const TListImportResult busy = import.Write(
            TNumberedListImport::Parse("A\tB\t7\n", TNumberedListImport::TFormat::Tarmo));
        QVERIFY(query.exec(
            u"DO RELEASE_LOCK(%1)"_s.arg(TNamedLock::ServerName(TBoarderImport::LockName()))));
        QVERIFY(!busy.done);
        QCOMPARE(busy.message, u"Import se nezdařil, nic nebylo zapsáno.\nJiné pracoviště právě "
                               "importuje strávníky; spusťte import za chvíli znovu."_s);
        QCOMPARE(Register(), before);
    }
};

QTEST_GUILESS_MAIN(TstListImports)
#include "tst_listimports.moc"

/*
 * Checks TSrazkyExport::Assemble and ProposedName without a database. Whole files are compared
 * byte for byte with fixture files, and single rows are turned into one decoded line each through
 * LineOf. Bad input is checked to give a warning or a refusal with empty bytes. Every case starts
 * from the Page() fields and may override one of them. Assemble takes the format, the page fields,
 * a deduction source number, the rows and the TTarmo settings, and returns a TFile holding the
 * bytes, a line count and either a warning or a refusal text.
 */
#include "banking/TSrazkyExport.h"
#include "base/CodePage.h"
#include "TestPaths.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using TFormat = TSrazkyExport::TFormat;
using TRow = TSrazkyExport::TRow;

// Reads a fixture from the FIXTURES test directory. A file that can't be opened yields an empty
// array, which files() reports as a missing expected file rather than as a byte mismatch.
QByteArray Fixture(const QString &name)
{
    QFile in(TestPath(FIXTURES) + name);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Default page fields shared by every case. Tests overwrite single fields, such as number for the
// Fonda, Pelvo and Sirbo files or one widened field in refusals.
TSrazkyExport::TPage Page()
{
    TSrazkyExport::TPage page;
    page.company = u"12"_s;
    page.period = u"012026"_s;
    page.component = u"301"_s;
    page.number = u"5631"_s;
    return page;
}

// Three boarders of source 2: one whose deduction is 0 and writes no line.
QList<TRow> Rows()
{
    // Source 2 takes each amount as it is, so the row with 0 is dropped and files() expects 2
    // lines from these 3 rows.
    return {{1, {}, u"0815"_s, 123.45}, {2, {}, u"42"_s, 0}, {3, {}, u" 7"_s, 50}};
}

// The line of one row, or "refused: …".
QString LineOf(TFormat format, int source, const TRow &row,
               const TSrazkyExport::TTarmo &tarmo = {}, TSrazkyExport::TPage page = Page())
{
    // The two prefixes keep warnings apart from refusals, so a table row can expect either one in
    // its single string column.
    const TSrazkyExport::TFile file = TSrazkyExport::Assemble(format, page, source, {row}, tarmo);
    if (!file.warning.isEmpty())
        return u"warning: "_s + file.warning;
    if (!file.refusal.isEmpty())
        return u"refused: "_s + file.refusal;
    // Decoding with the program code page lets the expected lines be written as ordinary QString
    // literals with Czech letters.
    QString text = FromProgramCodePage(file.bytes);
    // The Vema heading precedes every Vema file, so it is stripped to leave only the row's line.
    if (format == TFormat::Vema)
        text.remove(TSrazkyExport::VemaHeader + u"\r\n"_s);
    // Drops the CR LF that ends every line.
    return text.chopped(2);
}

} // namespace

// The payroll lines, values and files of every format, without a database.
class TstSrazkyExport : public QObject
{
    Q_OBJECT

private slots:
    // Whole files byte for byte: CP1250, CR LF after every line, the Vema heading first.
    void files_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("fixture");
        QTest::newRow("Nugget") << int(TFormat::Nugget) << QString() << u"srazky_nugget.txt"_s;
        QTest::newRow("Vema") << int(TFormat::Vema) << QString() << u"srazky_vema.txt"_s;
        QTest::newRow("Fonda") << int(TFormat::Fonda) << u"5631"_s << u"srazky_fonda.txt"_s;
        QTest::newRow("Pelvo") << int(TFormat::Pelvo) << u"10"_s << u"srazky_pelvo.txt"_s;
        QTest::newRow("Sirbo") << int(TFormat::Sirbo) << u"70"_s << u"srazky_sirbo.txt"_s;
    }
    void files()
    {
        QFETCH(int, format);
        QFETCH(QString, page);
        QFETCH(QString, fixture);
        TSrazkyExport::TPage fields = Page();
        // An empty page column keeps the default number 5631.
        if (!page.isEmpty())
            fields.number = page;
        const TSrazkyExport::TFile file
            = TSrazkyExport::Assemble(TFormat(format), fields, 2, Rows(), {});
        // Ok() is false on a warning as well as on a refusal, so both texts are joined into the
        // failure message.
        QVERIFY2(file.Ok(), qPrintable(file.refusal + file.warning));
        // Three rows go in and two lines come out, because the source 2 row with amount 0 writes
        // nothing.
        QCOMPARE(file.lines, 2);
        const QByteArray expected = Fixture(fixture);
        QVERIFY2(!expected.isEmpty(), qPrintable(u"expected file missing: "_s + fixture));
        // Raw bytes are compared, so the code page, the line ends and the Vema heading must all
        // match the fixture exactly.
        QCOMPARE(file.bytes, expected);
    }

    // Each row's line: the value by its source and the format's rounding.
    void lines_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("neg");
        QTest::addColumn<int>("pos");
        QTest::addColumn<QString>("line");
        // With default TTarmo settings, source 1 yields 45 % of the amount: 100 gives 45 and 110
        // gives 49.5. In these rows the neg value decides how that positive value rounds: neg 1
        // gives 50, neg 2 gives 49, and neg 0 keeps 49.500000.
        QTest::newRow("Tarmo 100 is 45") << int(TFormat::Vema) << 1 << u"A12"_s << 100.0 << 1 << 1
                                         << u"A12,40,8,100,45,;"_s;
        QTest::newRow("Tarmo 110 is 49,5, mode 1 gives 50")
            << int(TFormat::Nugget) << 1 << u"12"_s << 110.0 << 1 << 1
            << u"  12  012026         0      12   301      50,00      ,00 0                0       0"_s;
        QTest::newRow("keys swapped: Neg rounds a positive value")
            << int(TFormat::Fonda) << 1 << u"12"_s << 110.0 << 2 << 1
            << u"12||5631|49||||||||||||||"_s;
        QTest::newRow("mode 0 keeps the hellers")
            << int(TFormat::Sirbo) << 1 << u"12"_s << 110.0 << 0 << 1
            << u"56300012      49.500000"_s;
        // Source 2 values are the amount itself. Vema writes whole crowns, rounding half up:
        // 123.45 becomes 123 and 123.5 becomes 124.
        QTest::newRow("Vema 123,45 is 123") << int(TFormat::Vema) << 2 << u"5"_s << 123.45 << 1 << 1
                                            << u"5,40,8,100,123,;"_s;
        QTest::newRow("Vema 123,5 is 124") << int(TFormat::Vema) << 2 << u"5"_s << 123.5 << 1 << 1
                                           << u"5,40,8,100,124,;"_s;
        // Fonda with source 2 also rounds half up: 49.5 becomes 50 and 49.49 becomes 49.
        QTest::newRow("Fonda mode 3 rounds half up") << int(TFormat::Fonda) << 2 << u"5"_s << 49.5
                                                     << 1 << 1 << u"5||5631|50||||||||||||||"_s;
        QTest::newRow("Fonda mode 3 below a half") << int(TFormat::Fonda) << 2 << u"5"_s << 49.49
                                                   << 1 << 1 << u"5||5631|49||||||||||||||"_s;
        // Source 3 rounds to hellers first, so 12.345 becomes 12.35, and Pelvo then prints six
        // decimals. The symbol 005 comes out as 5.
        QTest::newRow("Rast rounds to hellers first")
            << int(TFormat::Pelvo) << 3 << u"005"_s << 12.345 << 1 << 1
            << u"563    5      12,350000"_s;
    }
    void lines()
    {
        QFETCH(int, format);
        QFETCH(int, source);
        QFETCH(QString, symbol);
        QFETCH(double, amount);
        QFETCH(int, neg);
        QFETCH(int, pos);
        QFETCH(QString, line);
        TSrazkyExport::TTarmo tarmo;
        tarmo.neg = neg;
        tarmo.pos = pos;
        TSrazkyExport::TPage page = Page();
        // Pelvo refuses a page number longer than 3 characters, so the default 5631 is replaced.
        // Sirbo starts its line with the number followed by the symbol padded to 5 digits: 563
        // then 00012.
        if (format == int(TFormat::Pelvo) || format == int(TFormat::Sirbo))
            page.number = u"563"_s;
        QCOMPARE(LineOf(TFormat(format), source, {1, u"Adam Jan"_s, symbol, amount}, tarmo, page),
                 line);
    }

    // What stops the file, with nothing to write.
    void refusals_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("field"); // a page field to widen, "castka" for Set.ini
        QTest::addColumn<QString>("message");
        // Source 1 turns -1 into -0.45. The warning quotes that unrounded value, so the sign is
        // tested before rounding could make it zero.
        QTest::newRow("negative, before rounding")
            << int(TFormat::Vema) << 1 << u"1"_s << -1.0 << QString()
            << u"warning: Nalezena záporná srážka ze mzdy !!!\n\nAdam Jan\n-0,45\n\nExportní "
               "soubor nemůže být vytvořen."_s;
        // With source 3, even -0.001, which shows as 0,00, still triggers the negative-deduction
        // warning.
        QTest::newRow("negative Rast") << int(TFormat::Fonda) << 3 << u"1"_s << -0.001 << QString()
                                       << u"warning: Nalezena záporná srážka ze mzdy !!!\n\n\n"
                                          "0,00\n\nExportní soubor nemůže být vytvořen."_s;
        // In Vema, 0.4 rounds to 0, so no line is written, and with no other row the file has no
        // record at all.
        QTest::newRow("zero only") << int(TFormat::Vema) << 2 << u"1"_s << 0.4 << QString()
                                   << u"refused: Nebyl nalezen žádný záznam."_s;
        QTest::newRow("symbol not a number") << int(TFormat::Fonda) << 2 << u"12A"_s << 10.0
                                             << QString()
                                             << u"refused: Strávník Adam Jan: variabilní symbol "
                                                "„12A“ není číslo."_s;
        QTest::newRow("Nugget needs a number for Tarmo too")
            << int(TFormat::Nugget) << 1 << u"X"_s << 100.0 << QString()
            << u"refused: Strávník Adam Jan: variabilní symbol „X“ není číslo."_s;
        // A zero TTarmo castka refuses a source 1 export.
        QTest::newRow("Castka 0") << int(TFormat::Vema) << 1 << u"1"_s << 100.0 << u"castka"_s
                                  << u"refused: V Set.ini je v sekci Tarmo nulová Castka."_s;
        // Source 0 is refused, and the message names the three sources that do have an export.
        QTest::newRow("source 0") << int(TFormat::Vema) << 0 << u"1"_s << 100.0 << QString()
                                  << u"refused: Export pro zvolený zdroj srážky neexistuje. "
                                     "Zvolte Tarmo, Kelto nebo Rast."_s;
        // Width limits are checked on the formatted text. For example, 123456789 as an amount
        // becomes 123456789,00, which is 12 characters and over Nugget's 11.
        QTest::newRow("Nugget symbol 8") << int(TFormat::Nugget) << 2 << u"123456789"_s << 1.0
                                         << QString()
                                         << u"refused: Strávník Adam Jan: variabilní symbol "
                                            "„123456789“ se nevejde do 8 znaků."_s;
        QTest::newRow("Nugget amount 11") << int(TFormat::Nugget) << 2 << u"1"_s << 123456789.0
                                          << QString()
                                          << u"refused: Strávník Adam Jan: částka „123456789,00“ "
                                             "se nevejde do 11 znaků."_s;
        QTest::newRow("Nugget company 4") << int(TFormat::Nugget) << 2 << u"1"_s << 1.0
                                          << u"company"_s
                                          << u"refused: Podnik „12345“ se nevejde do 4 znaků."_s;
        QTest::newRow("Nugget period 8") << int(TFormat::Nugget) << 2 << u"1"_s << 1.0
                                         << u"period"_s
                                         << u"refused: Období „123456789“ se nevejde do 8 znaků."_s;
        QTest::newRow("Nugget component 6")
            << int(TFormat::Nugget) << 2 << u"1"_s << 1.0 << u"component"_s
            << u"refused: Mzdová složka „1234567“ se nevejde do 6 znaků."_s;
        QTest::newRow("Pelvo company 3") << int(TFormat::Pelvo) << 2 << u"1"_s << 1.0 << u"number"_s
                                         << u"refused: Číslo podniku „1234“ se nevejde do 3 znaků."_s;
        QTest::newRow("Sirbo symbol 5") << int(TFormat::Sirbo) << 2 << u"123456"_s << 1.0
                                        << QString()
                                        << u"refused: Strávník Adam Jan: variabilní symbol "
                                           "„123456“ se nevejde do 5 znaků."_s;
        // Pelvo's six decimals make the same amount 16 characters long, which is over its limit of
        // 15.
        QTest::newRow("Pelvo amount 15") << int(TFormat::Pelvo) << 2 << u"1"_s << 123456789.0
                                         << QString()
                                         << u"refused: Strávník Adam Jan: částka "
                                            "„123456789,000000“ se nevejde do 15 znaků."_s;
    }
    void refusals()
    {
        QFETCH(int, format);
        QFETCH(int, source);
        QFETCH(QString, symbol);
        QFETCH(double, amount);
        QFETCH(QString, field);
        QFETCH(QString, message);
        TSrazkyExport::TPage page = Page();
        // A 2-character number keeps Pelvo's 3-character limit from firing in every row except the
        // one that widens number.
        page.number = u"10"_s;
        TSrazkyExport::TTarmo tarmo;
        if (field == u"castka")
            tarmo.castka = 0;
        else if (field == u"company")
            page.company = u"12345"_s;
        else if (field == u"period")
            page.period = u"123456789"_s;
        else if (field == u"component")
            page.component = u"1234567"_s;
        else if (field == u"number")
            page.number = u"1234"_s;
        // A good row before the bad one: the refusal still writes nothing.
        QList<TRow> rows = {{9, u"Bureš Petr"_s, u"9"_s, 10}, {1, u"Adam Jan"_s, symbol, amount}};
        // If the valid row stayed, the file would have a record, and the no-record refusal could
        // not appear.
        if (message.contains(u"Nebyl nalezen"))
            rows.removeFirst();
        const TSrazkyExport::TFile file
            = TSrazkyExport::Assemble(TFormat(format), page, source, rows, tarmo);
        QVERIFY(!file.Ok());
        QVERIFY(file.bytes.isEmpty());
        // A non-empty warning wins over a refusal here, using the same prefixes as LineOf.
        const QString shown = file.warning.isEmpty() ? u"refused: "_s + file.refusal
                                                     : u"warning: "_s + file.warning;
        QCOMPARE(shown, message);
    }

    void proposedNames()
    {
        // Nugget and Vema start the name with the date as yyMMdd, so 2026-03-09 gives 260309. The
        // other three names don't depend on the date.
        const QDate day(2026, 3, 9);
        QCOMPARE(TSrazkyExport::ProposedName(TFormat::Nugget, day), u"260309MSrazky.txt"_s);
        QCOMPARE(TSrazkyExport::ProposedName(TFormat::Vema, day), u"260309MSrazky.txt"_s);
        QCOMPARE(TSrazkyExport::ProposedName(TFormat::Fonda, day), u"Fonda_.txt"_s);
        QCOMPARE(TSrazkyExport::ProposedName(TFormat::Pelvo, day), u"Inco.txt"_s);
        QCOMPARE(TSrazkyExport::ProposedName(TFormat::Sirbo, day), u"SLU.txt"_s);
    }
};

// Generates a main that runs the slots under QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstSrazkyExport)
#include "tst_srazkyexport.moc"

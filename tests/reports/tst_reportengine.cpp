/*
 * Tests the report engine from definition to output. Each test builds a TReportDefinition, passes
 * it named data sets and fixed texts through TReportEngine::Build, and inspects the TBuiltReport
 * that comes back. The checks look at the pages' placed text and line items, the sheet rows that
 * mirror the printed table, the CSV text written from them, or the model text compared against
 * golden files. The helpers in the anonymous namespace build a one-part amount report and find
 * printed texts by exact match, so most assertions count or place strings as they would appear on
 * paper. Fonts are registered first, because text widths and line heights come from them.
 */
#include "GoldenText.h"
#include "reports/TCsvWriter.h"
#include "reports/TReportEngine.h"
#include "reports/TReportFonts.h"
#include "reports/TReportNumber.h"
#include "reports/forms/PrehledNaroku.h"
#include "reports/forms/TqrPrehledObj.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a column whose heading and field share one name, so a test can find a column's printed
// heading by its field name, as pageBreaks does with "castka". Every non-text type is
// right-aligned; a text column keeps TReportColumn's default alignment.
TReportColumn Column(const QString &field, TColumnType type, double width,
                     const QString &format = {})
{
    TReportColumn c;
    c.heading = field;
    c.field = field;
    c.type = type;
    c.widthMm = width;
    c.format = format;
    if (type != TColumnType::Text)
        c.align = TColumnAlign::Right;
    return c;
}

// One part over "rows" with a name and an amount, summed.
TReportDefinition AmountReport()
{
    TReportDefinition report;
    report.title = u"Zkouška"_s;
    TReportPart part;
    part.dataSet = u"rows"_s;
    // The summary label becomes the first cell of the total row, as totalIsTheSumOfPrintedValues
    // checks.
    part.summaryLabel = u"Celkem"_s;
    TReportColumn amount = Column(u"castka"_s, TColumnType::Decimal, 30, u"0.00"_s);
    // Summing this column is what produces the total row and the group footer values that several
    // tests count.
    amount.total = TTotalKind::Sum;
    part.columns << Column(u"jmeno"_s, TColumnType::Text, 60) << amount;
    report.parts << part;
    return report;
}

// Wraps the fields and rows into the single data set named "rows", which is the set AmountReport's
// part reads.
QHash<QString, TReportDataSet> Rows(const QStringList &fields, const QVector<QVector<QVariant>> &rows)
{
    return {{u"rows"_s, TReportDataSet{fields, rows}}};
}

// Every text is fixed, including the printed time, so a built report's model text comes out the
// same on every run, which the golden comparison depends on.
TReportTexts FixedTexts()
{
    TReportTexts texts;
    texts.dateFrom = u"1.3.2024"_s;
    texts.dateTo = u"31.3.2024"_s;
    texts.address = u"Jídelna Zelená\nPolní 12\nHorní Ves 123 45"_s;
    texts.filter = u"Kategorie : Žáci, Učitelé"_s;
    texts.printed = QDateTime(QDate(2024, 4, 2), QTime(10, 15, 30));
    texts.version = u"Obrisk 1.0.0.0"_s;
    return texts;
}

// Returns pointers into the report's own pages, so they stay valid only while the report lives.
// The match is exact, so counting the results checks rules about printing a value only once.
QVector<const TPageItem *> TextsOf(const TBuiltReport &report, const QString &text)
{
    QVector<const TPageItem *> found;
    for (const TReportPage &page : report.pages)
        for (const TPageItem &item : page.items)
            if (item.kind == TPageItem::Text && item.text == text)
                found << &item;
    return found;
}

// Returns the index of the first page that holds the text, or -1 if no page holds it. Later
// occurrences are ignored.
int PageOf(const TBuiltReport &report, const QString &text)
{
    for (qsizetype p = 0; p < report.pages.size(); ++p)
        for (const TPageItem &item : report.pages.at(p).items)
            if (item.kind == TPageItem::Text && item.text == text)
                return int(p);
    return -1;
}

// The lowest edge of the body: the footer's rule.
int BodyBottom(const TReportPage &page)
{
    // A page with no line item counts its whole height as body.
    int bottom = TBuiltReport::PageHeight;
    for (const TPageItem &item : page.items)
        if (item.kind == TPageItem::Line)
            bottom = item.y; // the footer's rule is the last line of a page
    return bottom;
}

} // namespace

class TstReportEngine : public QObject
{
    Q_OBJECT

private slots:
    // Registration must succeed before any test runs, because every layout measurement depends on
    // the registered fonts.
    void initTestCase() { QVERIFY(TReportFonts::Register()); }

    // Checks that the normal role resolves to the embedded family and that the title role takes
    // more vertical space than normal text.
    void fontsAreTheEmbeddedOnes()
    {
        const QFontInfo info(TReportFonts::Font(TFontRole::Normal));
        QCOMPARE(info.family(), u"Liberation Sans"_s);
        QVERIFY(TReportFonts::LineHeight(TFontRole::Title) > TReportFonts::LineHeight(TFontRole::Normal));
    }

    // Rounding is half away from zero on the value's shortest decimal text, so 2.675 gives 2,68
    // even though the nearest double lies just below it. The decimal mark is a comma. Digits are
    // grouped only when "#,##0" asks for it, and then with no-break spaces. The decimal count
    // comes from the zeros after the point.
    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("half up on the shortest text") << 2.675 << u"0.00"_s << 2 << u"2,68"_s;
        QTest::newRow("negative half away from zero") << -2.675 << u"0.00"_s << 2 << u"-2,68"_s;
        QTest::newRow("half a heller") << 0.005 << u"0.00"_s << 2 << u"0,01"_s;
        QTest::newRow("below half") << 0.0049 << u"0.00"_s << 2 << u"0,00"_s;
        QTest::newRow("crowns") << 100.0 << u"0.00 Kč"_s << 2 << u"100,00 Kč"_s;
        QTest::newRow("no thousands separator") << 12345678.9 << u"0.00"_s << 2 << u"12345678,90"_s;
        QTest::newRow("parentheses") << 7.0 << u"(0)"_s << 0 << u"(7)"_s;
        QTest::newRow("rate") << 21.0 << u"0 %"_s << 0 << u"21 %"_s;
        QTest::newRow("four decimals") << 1.00005 << u"0.0000"_s << 4 << u"1,0001"_s;
        QTest::newRow("whole half") << 0.5 << u"0"_s << 0 << u"1"_s;
        QTest::newRow("whole negative half") << -0.5 << u"0"_s << 0 << u"-1"_s;
        QTest::newRow("small negative") << -0.04 << u"0.00"_s << 2 << u"-0,04"_s;
        QTest::newRow("empty format, decimal default") << 3.1 << QString() << 2 << u"3,10"_s;
        QTest::newRow("thousands apart")
            << 12345678.9 << u"#,##0.00"_s << 2 << u"12\u00A0345\u00A0678,90"_s;
        QTest::newRow("grouped, negative, with currency")
            << -4450.0 << u"#,##0.00 Kč"_s << 2 << u"-4\u00A0450,00 Kč"_s;
        QTest::newRow("grouped below a thousand") << 999.0 << u"#,##0"_s << 0 << u"999"_s;
    }
    void numbers()
    {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        // The 2 is the decimal count used when the format gives none, as the empty-format row
        // shows.
        const TReportNumberFormat f = TReportNumberFormat::Parse(format, 2);
        QCOMPARE(f.decimals, decimals);
        // ToUnits turns the value into an integer count of the smallest printed unit, for example
        // 0.005 at two decimals becomes 1. Text then formats that count.
        QCOMPARE(TReportNumber::Text(TReportNumber::ToUnits(value, f.decimals), f), text);
    }

    // Each of the three rows rounds to 0,01 when printed, and the total is the sum of those
    // printed units, 3, giving 0,03. Rounding the raw sum 0.015 would not be what the test
    // expects.
    void totalIsTheSumOfPrintedValues()
    {
        const TBuiltReport report = TReportEngine::Build(
            AmountReport(),
            Rows({u"jmeno"_s, u"castka"_s},
                 {{u"A"_s, 0.005}, {u"B"_s, 0.005}, {u"C"_s, 0.005}}),
            FixedTexts());
        QCOMPARE(TextsOf(report, u"0,01"_s).size(), 3);
        QCOMPARE(TextsOf(report, u"0,03"_s).size(), 1);
        // The total row is the last sheet row. Its amount is kept as units together with the
        // column's format, not as text.
        const TSheetRow &total = report.sheetRows.last();
        QCOMPARE(total.kind, TSheetRow::Total);
        QCOMPARE(total.cells.at(1).units, 3);
        QCOMPARE(total.cells.at(1).numberFormat, u"0.00"_s);
        QCOMPARE(total.cells.at(0).text, u"Celkem"_s);
    }

    void pageBreaks_data()
    {
        QTest::addColumn<int>("pageColumns");
        QTest::newRow("one column") << 1;
        QTest::newRow("two columns") << 2;
    }
    void pageBreaks()
    {
        QFETCH(int, pageColumns);
        TReportDefinition report = AmountReport();
        report.pageColumns = pageColumns;
        QVector<QVector<QVariant>> rows;
        // With 300 rows the report is sure to span several pages. The amounts 1 to 300 also give
        // the known sum checked at the end.
        for (int i = 1; i <= 300; ++i)
            rows << QVector<QVariant>{u"Strávník %1"_s.arg(i), i};
        const TBuiltReport built =
            TReportEngine::Build(report, Rows({u"jmeno"_s, u"castka"_s}, rows), FixedTexts());
        QVERIFY(built.pages.size() > 1);
        // Every row once, in order: down the left column, then the right, then the next page.
        int previousPage = 0;
        int previousX = 0;
        int previousY = 0;
        // Each row is compared with the one before. On the same page in the same column it must
        // stand lower. On the same page at another x it must be the right-hand column, which only
        // two columns allow. Anything else must be the next page.
        for (int i = 1; i <= 300; ++i) {
            const auto found = TextsOf(built, u"Strávník %1"_s.arg(i));
            QCOMPARE(found.size(), 1);
            const int page = PageOf(built, u"Strávník %1"_s.arg(i));
            const TPageItem *item = found.first();
            // No row may reach below the footer's rule.
            QVERIFY(item->y + item->h <= BodyBottom(built.pages.at(page)));
            if (i == 1)
                QCOMPARE(page, 0);
            else if (page == previousPage && item->x == previousX)
                QVERIFY(item->y > previousY);
            else if (page == previousPage)
                QVERIFY2(pageColumns == 2 && item->x > previousX, qPrintable(item->text));
            else
                QCOMPARE(page, previousPage + 1);
            previousPage = page;
            previousX = item->x;
            previousY = item->y;
        }
        // The headings stand at the top of every page column.
        QCOMPARE(TextsOf(built, u"castka"_s).size(), built.pages.size() * pageColumns);
        // "Strana N z M" with the right count.
        const int count = int(built.pages.size());
        // Using the page count for both numbers means the last page reads "Strana M z M", and only
        // one item does.
        QCOMPARE(TextsOf(built, u"Strana %1 z %1"_s.arg(count)).size(), 1);
        // 300 * 301 / 2 = 45150, printed as "45150,00" once, with no grouping because the format
        // is "0.00".
        QCOMPARE(TextsOf(built, u"%1"_s.arg(300 * 301 / 2) + u",00"_s).size(), 1);
    }

    // The table a spreadsheet sums: every detail row carries its group keys, a value printed once
    // per run stays once, totals are marked, a formula-like text is quoted; the separator decides
    // the decimal mark.
    void csvOfGroupsAndTotals_data()
    {
        // Each expected line starts with the row kind, "položka" for a detail and "součet" for a
        // total, followed by one column per group key, then the part's columns.
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QStringList>("lines");
        // The formula-like "=SUM(A1)" and "-b" get a leading apostrophe. "Jan" is left empty on
        // its repeated second row. A field holding the separator is quoted. Totals run 1,50 + 2,00
        // = 3,50 for the first inner group, -4,25 for the second, and -0,75 for the outer group
        // and the report.
        QTest::newRow("semicolon, decimal comma")
            << QChar(u';')
            << QStringList{u"Řádek;Skupina 1;Skupina 2;osoba;jmeno;castka"_s,
                           u"položka;Žáci;Oběd;Jan;'=SUM(A1);1,50"_s,
                           u"položka;Žáci;Oběd;;'-b;2,00"_s,
                           u"součet;Žáci;Oběd;Za skupinu;;3,50"_s,
                           u"položka;Žáci;\"Večeře; pozdní\";Eva;c;-4,25"_s,
                           u"součet;Žáci;\"Večeře; pozdní\";Za skupinu;;-4,25"_s,
                           u"součet;Žáci;;Za skupinu;;-0,75"_s,
                           u"součet;;;Celkem;;-0,75"_s};
        // With a comma separator the decimal mark becomes a point, and "Večeře; pozdní" needs no
        // quotes because it no longer holds the separator.
        QTest::newRow("comma, decimal point")
            << QChar(u',')
            << QStringList{u"Řádek,Skupina 1,Skupina 2,osoba,jmeno,castka"_s,
                           u"položka,Žáci,Oběd,Jan,'=SUM(A1),1.50"_s,
                           u"položka,Žáci,Oběd,,'-b,2.00"_s,
                           u"součet,Žáci,Oběd,Za skupinu,,3.50"_s,
                           u"položka,Žáci,Večeře; pozdní,Eva,c,-4.25"_s,
                           u"součet,Žáci,Večeře; pozdní,Za skupinu,,-4.25"_s,
                           u"součet,Žáci,,Za skupinu,,-0.75"_s,
                           u"součet,,,Celkem,,-0.75"_s};
    }
    void csvOfGroupsAndTotals()
    {
        QFETCH(QChar, separator);
        QFETCH(QStringList, lines);
        TReportDefinition report = AmountReport();
        // The person column repeats on key "osoba", so consecutive equal persons print once.
        // Prepended, it becomes the first column, which is where the group footer label lands.
        TReportColumn person = Column(u"osoba"_s, TColumnType::Text, 30);
        person.repeatKey = u"osoba"_s;
        report.parts[0].columns.prepend(person);
        // Appended in this order, "kat" is the outer group and "chod" the inner one. The expected
        // lines show the "Žáci" total after both inner totals.
        for (const QString &key : {u"kat"_s, u"chod"_s}) {
            TReportGroup group;
            group.keyFields = {key};
            group.footerLabel = u"Za skupinu"_s;
            report.parts[0].groups << group;
        }
        const TBuiltReport built = TReportEngine::Build(
            report,
            Rows({u"kat"_s, u"chod"_s, u"osoba"_s, u"jmeno"_s, u"castka"_s},
                 {{u"Žáci"_s, u"Oběd"_s, u"Jan"_s, u"=SUM(A1)"_s, 1.5},
                  {u"Žáci"_s, u"Oběd"_s, u"Jan"_s, u"-b"_s, 2},
                  {u"Žáci"_s, u"Večeře; pozdní"_s, u"Eva"_s, u"c"_s, -4.25}}),
            FixedTexts());
        TCsvWriter::TOptions options;
        options.separator = separator;
        // Every line, the last one included, ends with CRLF.
        QString expected = lines.join(u"\r\n"_s) + u"\r\n"_s;
        QCOMPARE(TCsvWriter::Text(built, options), expected);
    }

    void groupKeys_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("groups");
        // The base is exactly 30 characters long, the key length set in groupKeys.
        const QString base = u"Kategorie s dlouhým názvem ŽŽŽ"_s; // 30 characters
        QTest::newRow("differs after 30 characters") << base + u" B"_s << 1;
        QTest::newRow("differs within 30 characters") << u"Jiná kategorie"_s << 2;
    }
    void groupKeys()
    {
        QFETCH(QString, second);
        QFETCH(int, groups);
        // The first key is the base plus " A", so only its first 30 characters take part in
        // grouping.
        const QString first = u"Kategorie s dlouhým názvem ŽŽŽ A"_s;
        QCOMPARE(first.left(30).size(), 30);
        TReportDefinition report = AmountReport();
        TReportGroup group;
        group.keyFields = {u"kat"_s};
        // Only the first 30 characters of the key are compared, and the header prints the key cut
        // to that length.
        group.keyChars = 30;
        group.footerLabel = u"Za skupinu"_s;
        report.parts[0].groups << group;
        const TBuiltReport built = TReportEngine::Build(
            report,
            Rows({u"kat"_s, u"jmeno"_s, u"castka"_s},
                 {{first, u"A"_s, 1}, {second, u"B"_s, 2}}),
            FixedTexts());
        QCOMPARE(TextsOf(built, u"Za skupinu"_s).size(), groups);
        QCOMPARE(TextsOf(built, first.left(30)).size(), 1);
        int groupRows = 0;
        for (const TSheetRow &row : built.sheetRows)
            groupRows += row.kind == TSheetRow::Group;
        QCOMPARE(groupRows, groups);
        // With one group, 3,00 appears as the group footer and as the report total. With two
        // groups, 1,00 appears as row A's amount and as the first group's footer. Either way the
        // count is 2.
        QCOMPARE(TextsOf(built, groups == 1 ? u"3,00"_s : u"1,00"_s).size(), groups == 1 ? 2 : 2);
    }

    void groupHeaderKeepsWithItsRow()
    {
        // Many small groups: wherever a page or column ends, no header is the last line of it.
        TReportDefinition report = AmountReport();
        report.pageColumns = 2;
        TReportGroup group;
        group.keyFields = {u"kat"_s};
        report.parts[0].groups << group;
        QVector<QVector<QVariant>> rows;
        // Rows fall into groups of three (i / 3), so group boundaries land throughout many page
        // and column ends.
        for (int i = 0; i < 400; ++i)
            rows << QVector<QVariant>{u"Skupina %1"_s.arg(i / 3), u"Řádek %1"_s.arg(i), 1};
        const TBuiltReport built = TReportEngine::Build(
            report, Rows({u"kat"_s, u"jmeno"_s, u"castka"_s}, rows), FixedTexts());
        QVERIFY(built.pages.size() > 2);
        // 400 / 3 = 133, so the check covers groups 0 to 132, which are the complete groups of
        // three.
        for (int g = 0; g < 400 / 3; ++g) {
            const QString header = u"Skupina %1"_s.arg(g);
            const QString firstRow = u"Řádek %1"_s.arg(g * 3);
            QCOMPARE(PageOf(built, header), PageOf(built, firstRow));
            const TPageItem *h = TextsOf(built, header).first();
            const TPageItem *r = TextsOf(built, firstRow).first();
            // The first row must stand below its header and within 50 units of it across, which
            // means the same page column.
            QVERIFY2(r->y > h->y && r->x > h->x - 50 && r->x < h->x + 50, qPrintable(header));
        }
    }

    void groupContinuesOnTheNextPage()
    {
        TReportDefinition report = AmountReport();
        TReportGroup group;
        group.keyFields = {u"kat"_s};
        report.parts[0].groups << group;
        QVector<QVector<QVariant>> rows;
        // A hundred rows of one group are enough to overflow the first page. The single last row
        // starts a new group.
        for (int i = 0; i < 100; ++i)
            rows << QVector<QVariant>{u"Dílna"_s, u"Řádek %1"_s.arg(i), 1};
        rows << QVector<QVariant>{u"Kancelář"_s, u"Poslední"_s, 1};
        const TBuiltReport built = TReportEngine::Build(
            report, Rows({u"kat"_s, u"jmeno"_s, u"castka"_s}, rows), FixedTexts());
        QCOMPARE(built.pages.size(), 2);
        QCOMPARE(PageOf(built, u"Dílna"_s), 0);
        const auto continued = TextsOf(built, u"Dílna (pokračování)"_s);
        QCOMPARE(continued.size(), 1);
        QCOMPARE(PageOf(built, u"Dílna (pokračování)"_s), 1);
        // Under the repeated column titles, above the page's first row.
        const TPageItem *heading = TextsOf(built, u"castka"_s).last();
        QCOMPARE(TextsOf(built, u"castka"_s).size(), 2);
        QVERIFY(continued.first()->y > heading->y);
        // Starts from the page height, so the minimum over the second page's rows gives the top
        // row's y.
        int firstRowY = TBuiltReport::PageHeight;
        for (const TPageItem &item : built.pages.at(1).items)
            if (item.text.startsWith(u"Řádek"_s))
                firstRowY = std::min(firstRowY, item.y);
        QVERIFY(continued.first()->y < firstRowY);
        // A group that starts on a page of its own is not continued.
        QVERIFY(TextsOf(built, u"Kancelář (pokračování)"_s).isEmpty());
    }

    void partOpeningKeepsWithItsFirstRow()
    {
        // Wherever the first part ends, the second's title and headings stand on the page of
        // its first row and above the footer.
        TReportDefinition report = AmountReport();
        // Without a summary the first part ends on its last row, so the second part's opening
        // directly follows it.
        report.parts[0].summaryLabel.clear();
        TReportPart second = report.parts[0];
        second.dataSet = u"second"_s;
        second.title = u"Druhá část"_s;
        // The renamed heading makes the second part's headings distinguishable from the first
        // part's "castka".
        second.columns[1].heading = u"Druhá částka"_s;
        report.parts << second;
        // Lengths from 60 to 80 rows move the first part's end across the page end, so at some
        // length the second part's opening would fall at the bottom of a page.
        for (int n = 60; n <= 80; ++n) {
            QVector<QVector<QVariant>> rows;
            for (int i = 0; i < n; ++i)
                rows << QVector<QVariant>{u"Řádek %1"_s.arg(i), 1};
            QHash<QString, TReportDataSet> sets = Rows({u"jmeno"_s, u"castka"_s}, rows);
            sets.insert(u"second"_s, {{u"jmeno"_s, u"castka"_s}, {{u"První druhé"_s, 2}}});
            const TBuiltReport built = TReportEngine::Build(report, sets, FixedTexts());
            const int page = PageOf(built, u"První druhé"_s);
            QCOMPARE(PageOf(built, u"Druhá část"_s), page);
            QCOMPARE(PageOf(built, u"Druhá částka"_s), page);
            // Texts that are not footer texts (version, printed time, page number) must all stay
            // above the footer's rule.
            for (const TReportPage &p : built.pages)
                for (const TPageItem &item : p.items)
                    if (item.kind == TPageItem::Text && item.text != u"Obrisk 1.0.0.0"_s
                        && !item.text.startsWith(u"Vytištěno"_s) && !item.text.startsWith(u"Strana"_s))
                        QVERIFY2(item.y + item.h <= BodyBottom(p), qPrintable(item.text));
        }
    }

    void landscapePages()
    {
        TReportDefinition report = AmountReport();
        report.landscape = true;
        QVector<QVector<QVariant>> rows;
        for (int i = 0; i < 80; ++i)
            rows << QVector<QVariant>{u"Řádek %1"_s.arg(i), 1};
        const TBuiltReport built =
            TReportEngine::Build(report, Rows({u"jmeno"_s, u"castka"_s}, rows), FixedTexts());
        QVERIFY(built.landscape);
        // Landscape swaps the sides, so the sheet's width equals the portrait page height.
        QCOMPARE(built.Width(), TBuiltReport::PageHeight);
        // Fewer rows to a page across: 80 take two pages, every item within the sheet.
        QCOMPARE(built.pages.size(), 2);
        for (const TReportPage &page : built.pages)
            for (const TPageItem &item : page.items) {
                // Every item must stay inside the right and bottom margins of the wide sheet.
                QVERIFY(item.x + item.w <= built.Width() - TReportEngine::Margin);
                QVERIFY(item.y + item.h <= built.Height() - TReportEngine::Margin);
            }
        // The page number stands at the right margin of the wide sheet.
        const TPageItem *number = TextsOf(built, u"Strana 1 z 2"_s).first();
        QCOMPARE(number->x + number->w, built.Width() - TReportEngine::Margin);
    }

    void bandTallerThanAPage()
    {
        TReportDefinition report = AmountReport();
        // The memo field turns its newline-separated text into lines of the row's band. With 250
        // lines that band is taller than a page.
        report.parts[0].memoField = u"memo"_s;
        QStringList lines;
        for (int i = 1; i <= 250; ++i)
            lines << u"Řádek poznámky %1"_s.arg(i);
        const TBuiltReport built = TReportEngine::Build(
            report,
            Rows({u"jmeno"_s, u"castka"_s, u"memo"_s},
                 {{u"Dlouhý"_s, 1, lines.join(u'\n')}, {u"Další"_s, 2, QVariant()}}),
            FixedTexts());
        // The single tall band must spread over several pages, yet a bounded number of them.
        QVERIFY(built.pages.size() >= 2);
        QVERIFY(built.pages.size() <= 5);
        // Each memo line must print exactly once, and the row after it must still print.
        for (const QString &line : lines)
            QCOMPARE(TextsOf(built, line).size(), 1);
        QCOMPARE(TextsOf(built, u"Další"_s).size(), 1);
        for (const TReportPage &page : built.pages)
            for (const TPageItem &item : page.items)
                QVERIFY(item.y + item.h <= TBuiltReport::PageHeight - TReportEngine::Margin);
    }

    // A cell's text on a line of two columns, the first `nameMm` wide: widened into the width
    // the line leaves, wrapped, shrunk to the floor, and only then cut with "…".
    void cellTextFits_data()
    {
        QTest::addColumn<double>("nameMm");
        QTest::addColumn<double>("widthMm");
        QTest::addColumn<bool>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("cut");
        QTest::newRow("number fits") << 60.0 << 20.0 << true << u"12,50"_s << int(TFontRole::Normal) << 1 << false;
        QTest::newRow("number widens into spare width") << 60.0 << 8.0 << true << u"123456789012,34"_s << int(TFontRole::Normal) << 1 << false;
        QTest::newRow("number shrinks on a full line") << 176.0 << 14.0 << true << u"123456,78"_s << int(TFontRole::Shrunk) << 1 << false;
        QTest::newRow("number cut on a full line") << 182.0 << 8.0 << true << u"123456789012,34"_s << int(TFontRole::Shrunk) << 1 << true;
        QTest::newRow("text widens into spare width") << 60.0 << 10.0 << false << u"Bankovní převod"_s << int(TFontRole::Normal) << 1 << false;
        QTest::newRow("text wraps on a full line") << 174.0 << 16.0 << false << u"Bankovní převod"_s << int(TFontRole::Normal) << 2 << false;
        QTest::newRow("long word shrinks") << 174.0 << 16.0 << false << u"Sborovnička"_s << int(TFontRole::Shrunk) << 1 << false;
        QTest::newRow("text cut on a full line") << 180.0 << 10.0 << false << u"Odvody, příjmy a výdaje pokladny"_s << int(TFontRole::Shrunk) << 1 << true;
    }
    void cellTextFits()
    {
        QFETCH(double, nameMm);
        QFETCH(double, widthMm);
        QFETCH(bool, number);
        QFETCH(QString, text);
        QFETCH(int, role);
        QFETCH(int, lines);
        QFETCH(bool, cut);
        TReportDefinition report = AmountReport();
        TReportPart &part = report.parts[0];
        part.summaryLabel.clear();
        // In the "full line" rows the two widths add up to 190 mm, which leaves the cell no spare
        // width. A 60 mm name column leaves room to widen into.
        part.columns[0].widthMm = nameMm;
        part.columns[1].widthMm = widthMm;
        // Without a heading, the only texts in the cell's area are the cell's own lines.
        part.columns[1].heading.clear();
        QVariant value = text;
        if (number) {
            // The number is parsed from its Czech text by turning the comma into a point.
            value = QString(text).replace(u',', u'.').toDouble();
        } else {
            part.columns[1].type = TColumnType::Text;
            part.columns[1].align = TColumnAlign::Left;
        }
        const TBuiltReport built = TReportEngine::Build(
            report, Rows({u"jmeno"_s, u"castka"_s}, {{u"A"_s, value}}), FixedTexts());
        QVector<const TPageItem *> cell;
        for (const TPageItem &item : built.pages.first().items)
            if (item.kind == TPageItem::Text && item.x > TReportEngine::Margin + nameMm * 10 - 1
                && item.y > 300 && item.y < 2800)
                cell << &item;
        QCOMPARE(cell.size(), lines);
        QStringList printed;
        for (const TPageItem *item : cell) {
            QCOMPARE(int(item->role), role);
            // Every printed piece must fit its item's width in its own font role.
            QVERIFY2(TReportFonts::TextWidth(item->role, item->text) <= item->w, qPrintable(item->text));
            printed << item->text;
        }
        QCOMPARE(printed.last().endsWith(u"…"_s), cut);
        if (!cut)
            QCOMPARE(printed.join(u' '), text);
    }

    void repeatedValuesPrintAndAddOnce()
    {
        TReportDefinition report = AmountReport();
        // Both columns repeat on "id", so the three rows for id 1 print the name and the amount
        // once.
        report.parts[0].columns[0].repeatKey = u"id"_s;
        report.parts[0].columns[1].repeatKey = u"id"_s;
        report.parts[0].lineAboveRun = true;
        report.parts[0].columns << Column(u"chod"_s, TColumnType::Text, 30);
        const TBuiltReport built = TReportEngine::Build(
            report,
            Rows({u"id"_s, u"jmeno"_s, u"castka"_s, u"chod"_s},
                 {{1, u"Novák"_s, 50.5, u"Oběd"_s},
                  {1, u"Novák"_s, 50.5, u"Večeře"_s},
                  {1, u"Novák"_s, 50.5, u"Snídaně"_s},
                  {2, u"Malá"_s, 10, u"Oběd"_s}}),
            FixedTexts());
        QCOMPARE(TextsOf(built, u"Novák"_s).size(), 1);
        QCOMPARE(TextsOf(built, u"50,50"_s).size(), 1);
        // The total counts the repeated amount once: 50,50 + 10,00 = 60,50, not three times 50,50.
        QCOMPARE(TextsOf(built, u"60,50"_s).size(), 1);
        // "chod" has no repeat key, so "Oběd" prints on both rows that hold it.
        QCOMPARE(TextsOf(built, u"Oběd"_s).size(), 2);
        // The sheet mirrors the print: repeated cells stay empty.
        int empty = 0;
        for (const TSheetRow &row : built.sheetRows)
            if (row.kind == TSheetRow::Detail && row.cells.at(1).type == TSheetCell::Empty)
                ++empty;
        // Rows two and three of id 1 leave the amount cell empty.
        QCOMPARE(empty, 2);
    }

    void emptyDataSetPrintsHeadingsAndZeroTotals()
    {
        const TBuiltReport built =
            TReportEngine::Build(AmountReport(), Rows({u"jmeno"_s, u"castka"_s}, {}), FixedTexts());
        // Even with no rows, a page is built with the headings, the title and a 0,00 total.
        QCOMPARE(built.pages.size(), 1);
        QCOMPARE(TextsOf(built, u"castka"_s).size(), 1);
        QCOMPARE(TextsOf(built, u"0,00"_s).size(), 1);
        QCOMPARE(TextsOf(built, u"Zkouška"_s).size(), 1);
    }

    void golden_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("empty");
        QTest::newRow("prehled naroku") << u"prehlednaroku.txt"_s << false;
        QTest::newRow("prehled naroku empty") << u"prehlednaroku_empty.txt"_s << true;
        QTest::newRow("prehled objednavek") << u"prehledobj.txt"_s << false;
        QTest::newRow("prehled objednavek empty") << u"prehledobj_empty.txt"_s << true;
    }
    void golden()
    {
        QFETCH(QString, file);
        QFETCH(bool, empty);
        TReportTexts texts = FixedTexts();
        TReportDefinition report;
        QHash<QString, TReportDataSet> data;
        // The file name's prefix chooses the form. An empty row selects the same columns with no
        // rows.
        if (file.startsWith(u"prehlednaroku"_s)) {
            report = PrehledNaroku();
            TReportDataSet set{{u"SkupinaTxt"_s, u"StravJm"_s, u"StravnikVarSymbol"_s, u"Pocet"_s,
                                u"Cena1VcetneDPH"_s, u"KusuC1"_s, u"KusuC1xC1"_s,
                                u"Cena2VcetneDPH"_s, u"KusuC2"_s, u"KusuC2xC2"_s},
                               {}};
            if (!empty)
                set.rows = {{u"Dílna"_s, u"Novák Jan"_s, u"0012345"_s, 20, 25.5, 18, 459, 60.0, 2, 120},
                            {u"Dílna"_s, u"Dvořák Petr"_s, u"0012346"_s, 20, 25.5, 20, 510, 60.0, 0, 0},
                            {u"Kancelář"_s, u"Šťastná Eva"_s, u"77"_s, 21, 25.5, 21, 535.5, 60.0, 1, 60}};
            data.insert(u"Naroky"_s, set);
        } else {
            report = TqrPrehledObj();
            TReportDataSet set{{u"Datum"_s, u"stravjm"_s, u"chodtxt"_s, u"kusu"_s}, {}};
            if (!empty)
                set.rows = {{QDate(2024, 3, 4), u"Novák Jan"_s, u"Oběd"_s, 1},
                            {QDate(2024, 3, 4), u"Říha Ondřej"_s, u"Večeře"_s, 2},
                            {QDate(2024, 3, 5), u"Novák Jan"_s, u"Oběd"_s, -1}};
            data.insert(u"PrehlObj"_s, set);
        }
        const TBuiltReport built = TReportEngine::Build(report, data, texts);
        // CompareGolden returns an empty string when the model text matches the file, and
        // otherwise describes the difference.
        const QString difference = CompareGolden(file, built.ModelText());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
};

QTEST_MAIN(TstReportEngine)
#include "tst_reportengine.moc"

#include "reports/TReportEngine.h"
#include "reports/TXlsxWriter.h"
#include "TestPaths.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>


using namespace Qt::StringLiterals;

namespace {

// One entry of the workbook, unpacked by QuaZip in a process of its own (see unzip_entry.cpp).
QByteArray Entry(const QString &xlsx, const QString &name)
{
    QProcess process;
    process.start(TestPath(UNZIP_ENTRY), {xlsx, name});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

struct TCell
{
    QString type; // "n" number, "s" shared string, "inlineStr", "d"
    QString value;
    int style = 0;
};

// The cells of the first sheet by reference, with strings resolved.
QHash<QString, TCell> Cells(const QString &xlsx)
{
    QStringList shared;
    QXmlStreamReader strings(Entry(xlsx, u"xl/sharedStrings.xml"_s));
    while (!strings.atEnd())
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == u"t"_s)
            shared << strings.readElementText();
    QHash<QString, TCell> cells;
    QXmlStreamReader xml(Entry(xlsx, u"xl/worksheets/sheet1.xml"_s));
    QString ref;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"c"_s) {
            ref = xml.attributes().value(u"r"_s).toString();
            TCell cell;
            cell.type = xml.attributes().value(u"t"_s).toString();
            if (cell.type.isEmpty())
                cell.type = u"n"_s;
            cell.style = xml.attributes().value(u"s"_s).toInt();
            cells.insert(ref, cell);
        } else if (xml.name() == u"v"_s) {
            TCell &cell = cells[ref];
            cell.value = xml.readElementText();
            if (cell.type == u"s"_s) {
                cell.value = shared.value(cell.value.toInt());
                cell.type = u"str"_s;
            }
        } else if (xml.name() == u"t"_s) {
            TCell &cell = cells[ref];
            cell.value = xml.readElementText();
            cell.type = u"str"_s;
        }
    }
    return cells;
}

// Each style's number format code and boldness.
QVector<QPair<QString, bool>> Styles(const QString &xlsx)
{
    QHash<int, QString> formats{{0, u"General"_s}, {1, u"0"_s}, {2, u"0.00"_s}};
    QVector<bool> fontsBold;
    QVector<QPair<QString, bool>> styles;
    QXmlStreamReader xml(Entry(xlsx, u"xl/styles.xml"_s));
    bool inXfs = false;
    bool inFonts = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == u"cellXfs"_s)
                inXfs = false;
            if (xml.name() == u"fonts"_s)
                inFonts = false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == u"numFmt"_s)
            formats.insert(a.value(u"numFmtId"_s).toInt(), a.value(u"formatCode"_s).toString());
        else if (xml.name() == u"fonts"_s)
            inFonts = true;
        else if (inFonts && xml.name() == u"font"_s)
            fontsBold << false;
        else if (inFonts && xml.name() == u"b"_s)
            fontsBold.last() = true;
        else if (xml.name() == u"cellXfs"_s)
            inXfs = true;
        else if (inXfs && xml.name() == u"xf"_s)
            styles << qMakePair(formats.value(a.value(u"numFmtId"_s).toInt()),
                                fontsBold.value(a.value(u"fontId"_s).toInt()));
    }
    return styles;
}

// A closure-like report: a boarder's name, variable symbol and balance printed once per run,
// course rows under it, a date, and the totals.
TBuiltReport Fixture(TReportTexts &texts)
{
    TReportDefinition report;
    report.title = u"Uzávěrka: strávníci [březen]/2024 a jejich zůstatky"_s;
    TReportPart part;
    part.dataSet = u"rows"_s;
    part.summaryLabel = u"Celkem"_s;
    auto column = [](const QString &field, TColumnType type, const QString &format = {}) {
        TReportColumn c;
        c.heading = field;
        c.field = field;
        c.type = type;
        c.format = format;
        return c;
    };
    TReportColumn name = column(u"Strávník"_s, TColumnType::Text);
    name.repeatKey = u"id"_s;
    TReportColumn symbol = column(u"V.symbol"_s, TColumnType::Text);
    symbol.repeatKey = u"id"_s;
    TReportColumn balance = column(u"Zůstatek"_s, TColumnType::Decimal, u"0.00"_s);
    balance.repeatKey = u"id"_s;
    balance.total = TTotalKind::Sum;
    TReportColumn pieces = column(u"Kusů"_s, TColumnType::Whole, u"0"_s);
    pieces.total = TTotalKind::Sum;
    part.columns << name << symbol << column(u"Datum"_s, TColumnType::Date) << pieces << balance
                 << column(u"Sazba"_s, TColumnType::Whole, u"0 %"_s);
    report.parts << part;
    TReportDataSet set{{u"id"_s, u"Strávník"_s, u"V.symbol"_s, u"Datum"_s, u"Kusů"_s,
                        u"Zůstatek"_s, u"Sazba"_s},
                       {{1, u"Čermák Řehoř"_s, u"0012345"_s, QDate(2024, 3, 1), 2, 150.255, 12},
                        {1, u"Čermák Řehoř"_s, u"0012345"_s, QDate(2024, 3, 2), 1, 150.255, QVariant()},
                        {2, u"Nová Eva"_s, u"77"_s, QVariant(), 3, -20, 21}}};
    texts.dateFrom = u"1.3.2024"_s;
    texts.dateTo = u"31.3.2024"_s;
    texts.filter = u"Kategorie : Žáci"_s;
    texts.info = u"Zůstatek = 0"_s;
    return TReportEngine::Build(report, {{u"rows"_s, set}}, texts);
}

} // namespace

class TstReportXlsx : public QObject
{
    Q_OBJECT

private slots:
    void sheetName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << u"Přehled plateb"_s << u"Přehled plateb"_s;
        QTest::newRow("forbidden characters") << u"a[b]c:d*e?f/g\\h"_s << u"abcdefgh"_s;
        QTest::newRow("long") << QString(40, u'Ž') << QString(31, u'Ž');
        QTest::newRow("empty") << QString() << u"Sestava"_s;
    }
    void sheetName()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(TXlsxWriter::SheetName(title), name);
    }

    void cellsAreTypedByTheirColumn()
    {
        TReportTexts texts;
        const TBuiltReport report = Fixture(texts);
        QTemporaryDir dir;
        const QString xlsx = dir.filePath(u"uzávěrka.xlsx"_s);
        QCOMPARE(TXlsxWriter::Write(report, texts, xlsx), QString());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

        const QHash<QString, TCell> cells = Cells(xlsx);
        const QVector<QPair<QString, bool>> styles = Styles(xlsx);
        QVERIFY(!styles.isEmpty());
        struct TExpected
        {
            const char *ref;
            const char *type;
            QString value;
            const char *format;
            bool bold;
        };
        // Title, period, the two filter lines, a blank row, the headings on row 6.
        const QVector<TExpected> expected{
            {"A1", "str", u"Uzávěrka: strávníci [březen]/2024 a jejich zůstatky"_s, "General", true},
            {"A2", "str", u"Od : 1.3.2024"_s, "General", false},
            {"B2", "str", u"Do : 31.3.2024"_s, "General", false},
            {"A3", "str", u"Kategorie : Žáci"_s, "General", false},
            {"A4", "str", u"Zůstatek = 0"_s, "General", false},
            {"A6", "str", u"Strávník"_s, "General", true},
            {"E6", "str", u"Zůstatek"_s, "General", true},
            {"A7", "str", u"Čermák Řehoř"_s, "General", false},
            {"B7", "str", u"0012345"_s, "General", false},
            {"C7", "n", u"45352"_s, "d.m.yyyy", false},
            {"D7", "n", u"2"_s, "0", false},
            {"E7", "n", u"150.26"_s, "0.00", false},
            {"F7", "n", u"12"_s, "0\" %\"", false},
            {"C8", "n", u"45353"_s, "d.m.yyyy", false},
            {"A9", "str", u"Nová Eva"_s, "General", false},
            {"E9", "n", u"-20"_s, "0.00", false},
            {"A10", "str", u"Celkem"_s, "General", true},
            {"D10", "n", u"6"_s, "0", true},
            {"E10", "n", u"130.26"_s, "0.00", true},
        };
        for (const TExpected &e : expected) {
            const QString ref = QString::fromLatin1(e.ref);
            QVERIFY2(cells.contains(ref), e.ref);
            const TCell cell = cells.value(ref);
            QCOMPARE(cell.type, QString::fromLatin1(e.type));
            QCOMPARE(cell.value, e.value);
            QCOMPARE(styles.value(cell.style).first, QString::fromUtf8(e.format));
            QCOMPARE(styles.value(cell.style).second, e.bold);
        }
        // A value printed only on a run's first row, and NULL, leave their cells empty.
        for (const char *ref : {"A8", "B8", "E8", "F8", "C9"})
            QVERIFY2(!cells.contains(QString::fromLatin1(ref)), ref);

        const QByteArray sheet = Entry(xlsx, u"xl/worksheets/sheet1.xml"_s);
        QVERIFY2(sheet.contains("ySplit=\"6\"") && sheet.contains("state=\"frozen\""),
                 sheet.left(800).constData());
        QVERIFY(Entry(xlsx, u"xl/workbook.xml"_s)
                    .contains(u"name=\"Uzávěrka strávníci březen2024 a\""_s.toUtf8()));
    }

    void tooManyRowsWriteNothing()
    {
        TBuiltReport report;
        report.title = u"Velká"_s;
        report.sheetRows.resize(TXlsxWriter::MaxRows);
        QTemporaryDir dir;
        const QString xlsx = dir.filePath(u"velka.xlsx"_s);
        const QString message = TXlsxWriter::Write(report, {}, xlsx);
        QVERIFY2(message.startsWith(u"Soubor %1 nelze zapsat: "_s.arg(xlsx)), qPrintable(message));
        QVERIFY(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
};

QTEST_MAIN(TstReportXlsx)
#include "tst_reportxlsx.moc"

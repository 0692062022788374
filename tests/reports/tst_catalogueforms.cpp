#include "reports/TCatalogueReport.h"
#include "reports/TDataExports.h"
#include "reports/TReportEngine.h"
#include "reports/TReportFonts.h"
#include "reports/TarmoAmount.h"
#include "reports/forms/FormParts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TstCatalogueForms : public QObject
{
    Q_OBJECT

private slots:
    void tarmo_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("negativeMode");
        QTest::addColumn<int>("positiveMode");
        QTest::addColumn<double>("expected");
        QTest::newRow("100 is 45") << 100.0 << 1 << 1 << 45.0;
        QTest::newRow("110 is 49.5, up to 50") << 110.0 << 1 << 1 << 50.0;
        QTest::newRow("220 is exactly 99") << 220.0 << 1 << 1 << 99.0;
        QTest::newRow("0.1 steps stay exact") << 0.3 << 1 << 1 << 1.0;
        QTest::newRow("negative away from zero") << -110.0 << 1 << 1 << -50.0;
        QTest::newRow("negative toward zero") << -110.0 << 2 << 1 << -49.0;
        QTest::newRow("positive by its own mode") << 110.0 << 1 << 2 << 49.0;
        QTest::newRow("half up") << 110.0 << 1 << 3 << 50.0;
        QTest::newRow("half up below the half") << 101.0 << 1 << 3 << 45.0;
        QTest::newRow("as it is") << 110.0 << 1 << 0 << 49.5;
        QTest::newRow("an unknown mode gives 0") << 110.0 << 1 << 7 << 0.0;
        QTest::newRow("zero") << 0.0 << 1 << 1 << 0.0;
    }
    void tarmo()
    {
        QFETCH(double, amount);
        QFETCH(int, negativeMode);
        QFETCH(int, positiveMode);
        QFETCH(double, expected);
        TTarmoSettings settings;
        settings.negativeMode = negativeMode;
        settings.positiveMode = positiveMode;
        QCOMPARE(TarmoAmount(amount, settings), expected);
    }

    void tarmoWithoutBase()
    {
        TTarmoSettings settings;
        settings.base = 0;
        QCOMPARE(TarmoAmount(100, settings), 0.0);
    }

    void paymentSums()
    {
        const TReportDataSet payments{{u"Castka"_s}, {{100.0}, {-30.0}, {0.0}, {0.005}}};
        const TReportDataSet sums = TCatalogueReport::PaymentSums(payments);
        QCOMPARE(sums.rows.size(), 3);
        QCOMPARE(sums.Value(0, 0).toString(), u"Příjmy :"_s);
        // 0.005 prints as 0,01 and so counts as income, as it is printed.
        QCOMPARE(sums.Value(0, 1).toDouble(), 100.01);
        QCOMPARE(sums.Value(1, 1).toDouble(), -30.0);
        QCOMPARE(sums.Value(2, 1).toDouble(), 70.01);
    }

    void paymentsPrintTheirSumLines()
    {
        QHash<QString, TReportDataSet> sets{
            {u"Platby"_s, {{u"DatumPlatby"_s, u"Castka"_s},
                           {{QDate(2026, 3, 2), 100.0}, {QDate(2026, 3, 5), -30.0},
                            {QDate(2026, 3, 5), 0.0}}}}};
        const TCatalogueEntry *entry = TReportCatalogue::Find(u"platby"_s);
        TCatalogueReport::Prepare(*entry, sets, {});
        const TBuiltReport built =
            TReportEngine::Build(TCatalogueReport::Definition(*entry, {}), sets, {});
        const QString model = built.ModelText();
        QVERIFY2(model.contains(u"|Příjmy :|"_s), qPrintable(model));
        QVERIFY(model.contains(u"|100,00 Kč|"_s));
        QVERIFY(model.contains(u"|-30,00 Kč|"_s));
        QVERIFY(model.contains(u"|70,00 Kč|"_s));
    }

    void emptyReportsStillPrintTheirFrame()
    {
        // Without rows: headings and zero totals, no failure, for every form.
        for (const TCatalogueEntry &entry : TReportCatalogue::Entries()) {
            if (entry.Has(GeneralPath))
                continue;
            QHash<QString, TReportDataSet> sets;
            TCatalogueReport::Prepare(entry, sets, {});
            const TReportDefinition definition = TCatalogueReport::Definition(entry, {});
            QVERIFY2(!definition.parts.isEmpty(), qPrintable(entry.command));
            const TBuiltReport built = TReportEngine::Build(definition, sets, {});
            // The settlement has a page of its own.
            QCOMPARE(built.pages.size(), entry.form == u"TqrRast" ? 2 : 1);
            QVERIFY2(built.ModelText().contains(definition.title), qPrintable(entry.command));
        }
    }

    // A form whose columns need more than the upright width, even with their headings at the
    // floor size, is laid out across, and there they fit.
    void wideFormsAreLandscape()
    {
        for (const TCatalogueEntry &entry : TReportCatalogue::Entries()) {
            if (entry.Has(GeneralPath))
                continue;
            const TReportDefinition definition = TCatalogueReport::Definition(entry, {});
            int widest = 0;
            for (const TReportPart &part : definition.parts) {
                QHash<int, int> lines;
                for (const TReportColumn &column : part.columns) {
                    const int floor = int(std::ceil(TReportFonts::TextWidth(
                                          TFontRole::ShrunkBold, column.heading.section(u' ', 0, 0))))
                                      + 2 * TReportEngine::CellPadding;
                    lines[column.line] += std::max(int(std::lround(column.widthMm * 10)), floor);
                }
                for (const int width : std::as_const(lines))
                    widest = std::max(widest, width);
            }
            const int columnWidth = definition.pageColumns == 2
                                        ? (TReportEngine::ContentWidth - TReportEngine::ColumnGap) / 2
                                        : TReportEngine::ContentWidth;
            QVERIFY2(definition.landscape == (widest > columnWidth),
                     qPrintable(u"%1: %2 of %3"_s.arg(entry.command).arg(widest).arg(columnWidth)));
            if (definition.landscape)
                QVERIFY2(widest <= TBuiltReport::PageHeight - 2 * TReportEngine::Margin,
                         qPrintable(entry.command));
        }
    }

    void exportFieldTexts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << QVariant(qint64(12)) << -1 << u"12"_s;
        QTest::newRow("scaled") << QVariant(12.5) << 2 << u"12.50"_s;
        QTest::newRow("shortest") << QVariant(0.1 + 0.2) << -1 << u"0.3"_s;
        QTest::newRow("decimal comma text") << QVariant(u"12,50"_s) << -1 << u"12.50"_s;
        QTest::newRow("date") << QVariant(QDate(2026, 3, 5)) << -1 << u"5.3.2026"_s;
        QTest::newRow("null") << QVariant() << -1 << QString();
    }
    void exportFieldTexts()
    {
        QFETCH(QVariant, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(TDataExports::FieldText(value, decimals), text);
    }

    void exportFiles()
    {
        QTemporaryDir dir;
        TDataExports exports;
        // No line, no file.
        QCOMPARE(exports.Export({{u"a"_s}, {}}, dir.filePath(u"empty.csv"_s), u','), QString());
        QVERIFY(!QFile::exists(dir.filePath(u"empty.csv"_s)));
        // A character CP1250 lacks stops the export before anything is written.
        const QString refused = exports.Export({{u"a"_s}, {{u"Łódź ☺"_s}}}, dir.filePath(u"x.csv"_s), u',');
        QCOMPARE(refused, u"Text „Łódź ☺“ nelze zapsat v kódování CP1250; soubor nebyl vytvořen."_s);
        QVERIFY(!QFile::exists(dir.filePath(u"x.csv"_s)));
        exports.Headings = {u"Jméno"_s, u"Rodné číslo"_s};
        QCOMPARE(exports.Export({{u"a"_s, u"b"_s}, {{u"O\"Brien"_s, u""_s}}},
                                dir.filePath(u"h.csv"_s), u','),
                 QString());
        QFile file(dir.filePath(u"h.csv"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("Jm\xE9no,\"Rodn\xE9 \xE8\xEDslo\"\r\n\"O\"\"Brien\",\r\n"));
    }

    void joinedAndDateFields()
    {
        TReportDataSet set{{u"a"_s, u"b"_s, u"d"_s}, {{1, u"x"_s, QDate(2026, 3, 1)}, {2, {}, {}}}};
        AddJoinedField(set, u"ab"_s, {u"a"_s, u"B"_s}, u"/"_s);
        AddDateText(set, u"dt"_s, u"d"_s);
        QCOMPARE(set.Value(0, set.FieldIndex(u"ab"_s)).toString(), u"1/x"_s);
        QCOMPARE(set.Value(1, set.FieldIndex(u"ab"_s)).toString(), u"2/"_s);
        QCOMPARE(set.Value(0, set.FieldIndex(u"dt"_s)).toString(), u"1.3.2026"_s);
        QCOMPARE(set.Value(1, set.FieldIndex(u"dt"_s)).toString(), QString());
    }
};

QTEST_MAIN(TstCatalogueForms)
#include "tst_catalogueforms.moc"

/*
 * Tests parts built from fixed items instead of columns. Form defines a one-band-per-row part
 * followed by a part with a single item, and Rows supplies amounts and dates. Each test builds the
 * form, then checks the exact positions and texts of the placed items, how whole bands move to
 * later pages, or that zero rows print no band. Positions are in tenths of a millimetre, offset by
 * the 100-unit margin seen in the expected values.
 */
#include "reports/TReportEngine.h"

#include <QGuiApplication>
#include <QTest>

using namespace Qt::StringLiterals;

// Form-like parts: items at fixed places, one band per row, moved down the page band after
// band, and kept whole on a page.
class TstReportItems : public QObject
{
    Q_OBJECT

private:
    // The period, address, filter and footer are switched off, so only the title sits above the
    // bands.
    static TReportDefinition Form(double bandHeight)
    {
        TReportDefinition report;
        report.title = u"Doklad"_s;
        report.showPeriod = false;
        report.showAddress = false;
        report.showFilter = false;
        report.footer = TFooterKind::None;
        TReportPart part;
        part.dataSet = u"rows"_s;
        part.bandHeightMm = bandHeight;
        TReportItem label;
        label.text = u"Částka :"_s;
        label.bold = true;
        label.wMm = 30;
        TReportItem amount;
        amount.kind = TReportItem::Field;
        amount.field = u"Castka"_s;
        amount.type = TColumnType::Decimal;
        amount.format = u"0.00 Kč"_s;
        amount.align = TColumnAlign::Right;
        amount.xMm = 35;
        amount.yMm = 2.5;
        amount.wMm = 40;
        // The date copies the amount's placement and width, then takes its own field, type,
        // alignment and x.
        TReportItem date = amount;
        date.field = u"Datum"_s;
        date.type = TColumnType::Date;
        date.format.clear();
        date.align = TColumnAlign::Left;
        date.xMm = 80;
        TReportItem rule;
        rule.kind = TReportItem::Line;
        rule.yMm = 8;
        rule.wMm = 190;
        part.items << label << amount << date << rule;
        report.parts << part;
        // This part has no data set and a single item. It prints once, after the bands.
        TReportPart once;
        TReportItem sign;
        sign.text = u"Podpis :"_s;
        sign.xMm = 100;
        once.items << sign;
        once.bandHeightMm = 5;
        report.parts << once;
        return report;
    }

    static TReportDataSet Rows(int count)
    {
        TReportDataSet set{{u"Castka"_s, u"Datum"_s}, {}};
        for (int i = 0; i < count; ++i)
            set.rows << QVector<QVariant>{QVariant(1.005 + i), QVariant(QDate(2024, 3, 1 + i))};
        return set;
    }

private slots:
    void placesItemsPerRow()
    {
        const TBuiltReport built = TReportEngine::Build(Form(10), {{u"rows"_s, Rows(2)}}, {});
        QCOMPARE(built.pages.size(), 1);
        const QVector<TPageItem> &items = built.pages.at(0).items;
        QStringList body;
        for (const TPageItem &item : items)
            if (item.y > 200)
                body << u"%1 %2 %3 %4 |%5|"_s.arg(int(item.kind)).arg(item.x).arg(item.y).arg(item.w).arg(item.text);
        // The body items are the last ones on the page, so the first of them, the label, gives the
        // top of the first band.
        const int top = items.at(items.size() - body.size()).y;
        // The amount at 35 mm becomes 100 + 350 = 450 and sits 2.5 mm (25 units) down. The rule is
        // 80 units down. The second band starts 100 units, or 10 mm, lower. The signature follows
        // two bands, 200 units down.
        QCOMPARE(body, (QStringList{
                           u"0 100 %1 300 |Částka :|"_s.arg(top),
                           u"0 450 %1 400 |1,01 Kč|"_s.arg(top + 25),
                           u"0 900 %1 400 |1.3.2024|"_s.arg(top + 25),
                           u"1 100 %1 1900 ||"_s.arg(top + 80),
                           u"0 100 %1 300 |Částka :|"_s.arg(top + 100),
                           u"0 450 %1 400 |2,01 Kč|"_s.arg(top + 125),
                           u"0 900 %1 400 |2.3.2024|"_s.arg(top + 125),
                           u"1 100 %1 1900 ||"_s.arg(top + 180),
                           u"0 1100 %1 400 |Podpis :|"_s.arg(top + 200),
                       }));
        QCOMPARE(items.last().role, TFontRole::Normal);
        // The label is bold; the signature is not.
        QCOMPARE(items.at(items.size() - body.size()).role, TFontRole::Bold);
    }

    // A band never splits: the one that does not fit starts the next page.
    void bandsKeepWhole()
    {
        const TBuiltReport built = TReportEngine::Build(Form(100), {{u"rows"_s, Rows(5)}}, {});
        // Two bands of 100 mm fit under the header of an A4 page, a third does not.
        QCOMPARE(built.pages.size(), 3);
        // Counts the labels on each page, one label per band.
        QList<int> labels;
        for (const TReportPage &page : built.pages) {
            labels << 0;
            for (const TPageItem &item : page.items)
                labels.last() += item.text == u"Částka :"_s;
        }
        QCOMPARE(labels, (QList<int>{2, 2, 1}));
    }

    void noRowsNoBand()
    {
        const TBuiltReport built = TReportEngine::Build(Form(10), {{u"rows"_s, Rows(0)}}, {});
        // Even with no rows there is a first page, and none of its items is the band's label.
        for (const TPageItem &item : built.pages.at(0).items)
            QVERIFY(item.text != u"Částka :"_s);
    }
};

QTEST_MAIN(TstReportItems)
#include "tst_reportitems.moc"

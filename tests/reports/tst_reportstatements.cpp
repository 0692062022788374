#include "data/SqlRoutines.h"
#include "data/TADOQueryTorvik.h"
#include "data/TDbConnection.h"
#include "reports/TCatalogueReport.h"
#include "reports/TReportCatalogue.h"
#include "reports/TPagePainter.h"
#include "reports/TReportFonts.h"

#include "FixtureCanteen.h"
#include "GoldenText.h"
#include "TProgramDatabase.h"

#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

double Sum(const TReportDataSet &set, const QString &field)
{
    const int index = set.FieldIndex(field);
    double sum = 0;
    for (int r = 0; r < set.rows.size(); ++r)
        sum += set.Value(r, index).toDouble();
    return sum;
}

// The texts that run past their cell without showing that they were cut.
QStringList OverflowingTexts(const TBuiltReport &report)
{
    QStringList found;
    for (qsizetype p = 0; p < report.pages.size(); ++p)
        for (const TPageItem &item : report.pages.at(p).items)
            if (item.kind == TPageItem::Text && !item.text.endsWith(u"…"_s)
                && TReportFonts::TextWidth(item.role, item.text) > item.w + 0.5)
                found << u"page %1: |%2| in %3"_s.arg(p + 1).arg(item.text).arg(item.w);
    return found;
}

} // namespace

// Every statement of the report catalogue on the fixture canteen's March, its key figures
// against values computed by hand.
class TstReportStatements : public QObject
{
    Q_OBJECT

private:
    std::optional<TReportDataSet> Open(const QString &command, int statement, const QString &clause,
                                       bool bezDotace = false, int workingDays = 0)
    {
        const TCatalogueEntry *entry = TReportCatalogue::Find(command);
        if (!entry || statement >= entry->statements.size())
            return std::nullopt;
        return TReportCatalogue::Open(m_db.MainSetFile(), *entry, entry->statements.at(statement),
                                      {QDate(2026, 3, 1), QDate(2026, 3, 31), clause, workingDays},
                                      bezDotace);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        QVERIFY(ExecMulti(FixtureCanteen::BuffetTables() + FixtureCanteen::Rows()) >= 0);
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void everyStatementOpens()
    {
        for (const TCatalogueEntry &entry : TReportCatalogue::Entries()) {
            for (int i = 0; i < entry.statements.size(); ++i) {
                for (const bool bez : {false, true}) {
                    if (bez && !entry.statements.at(i).priced)
                        continue;
                    const std::optional<TReportDataSet> set = Open(entry.command, i, {}, bez, 22);
                    QVERIFY2(set, qPrintable(entry.command + u' ' + entry.statements.at(i).key));
                }
            }
        }
    }

    void keyFigures_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("statement");
        QTest::addColumn<QString>("clause");
        QTest::addColumn<bool>("bezDotace");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("sum");
        QTest::addColumn<int>("rows");

        QTest::newRow("meal counts by category") << u"pocty-kategorie"_s << 0 << QString() << false << u"kusu"_s << 7.0 << 4;
        QTest::newRow("meal counts, class B") << u"pocty-kategorie"_s << 0 << u"AND ts.trida_id IN (2)"_s << false << u"kusu"_s << 2.0 << 2;
        QTest::newRow("meal counts, point 2") << u"pocty-vydejny"_s << 0 << u"AND tobj.vydejna_id IN (2)"_s << false << u"kusu"_s << 2.0 << 1;
        QTest::newRow("meal counts by day") << u"pocty-dny"_s << 0 << QString() << false << u"kusu"_s << 7.0 << 3;
        QTest::newRow("course totals") << u"pocty-dny"_s << 1 << QString() << false << u"kusu"_s << 7.0 << 2;
        QTest::newRow("ordered") << u"jidla-objednana"_s << 0 << QString() << false << u"pocetchodu"_s << 7.0 << 4;
        QTest::newRow("dispensed") << u"jidla-odebrana"_s << 0 << QString() << false << u"pocetchodu"_s << 4.0 << 3;
        QTest::newRow("not dispensed") << u"jidla-neodebrana"_s << 1 << QString() << false << u"pocetchodu"_s << 3.0 << 2;
        QTest::newRow("contribution 1") << u"prispevek-1"_s << 0 << QString() << false << u"prispevek"_s << 105.0 << 4;
        QTest::newRow("price 1 pieces") << u"chody-cena-1"_s << 0 << QString() << false << u"cenaxks"_s << 75.0 + 70.0 << -1;
        QTest::newRow("price 2 pieces") << u"chody-cena-2"_s << 1 << QString() << false << u"cenaxks"_s << 90.0 << -1;
        QTest::newRow("tarmo amounts") << u"tarmo"_s << 0 << QString() << false << u"castka"_s << 235.0 << 3;
        QTest::newRow("subsidised meals") << u"kvs"_s << 0 << QString() << false << u"dotacena"_s << 145.0 << 2;
        QTest::newRow("subsidised contribution") << u"kvs"_s << 0 << QString() << false << u"prisp"_s << 80.0 << 2;
        QTest::newRow("duplicate symbols") << u"duplicita-vs"_s << 0 << QString() << false << u"stravnik_id"_s << 4.0 << 2;
        QTest::newRow("payments") << u"platby"_s << 0 << QString() << false << u"castka"_s << -90.0 << 8;
        QTest::newRow("meal payments") << u"platby"_s << 0 << u"AND tp.druhplatby_id IN (1)"_s << false << u"castka"_s << 70.0 << 3;
        QTest::newRow("payments, category 2") << u"platby"_s << 0 << u"AND ts.kategorie_id IN (2)"_s << false << u"castka"_s << 0.0 << 2;
        QTest::newRow("daily states") << u"denni-stavy"_s << 0 << QString() << false << u"stav"_s << -90.0 << 3;
        QTest::newRow("chips sold") << u"cipy-kvs"_s << 0 << QString() << false << u"kusu1"_s << 1.0 << 3;
        QTest::newRow("chips of zero") << u"cipy-kvs"_s << 0 << QString() << false << u"kusu3"_s << 1.0 << 3;
        QTest::newRow("chips at desk 2") << u"cipy-kvs"_s << 0 << u"WHERE t.pokladna_id IN (2)"_s << false << u"kusu3"_s << 1.0 << 1;
        QTest::newRow("overview") << u"prehled-zpusob-platby"_s << 0 << QString() << false << u"celkem"_s << 235.0 << -1;
        QTest::newRow("overview sums") << u"prehled-zpusob-platby"_s << 1 << QString() << false << u"celkem"_s << 235.0 << -1;
        QTest::newRow("overview tax") << u"prehled-zpusob-platby"_s << 2 << QString() << false << u"celkem"_s << 235.0 << 1;
        QTest::newRow("overview without subsidies") << u"prehled-zpusob-platby"_s << 2 << QString() << true << u"celkem"_s << 192.0 << 1;
        QTest::newRow("boarders per category") << u"podklady"_s << 0 << QString() << false << u"pocetk"_s << 3.0 << 2;
        QTest::newRow("boarders per class") << u"podklady"_s << 1 << QString() << false << u"pocett"_s << 3.0 << 2;
        QTest::newRow("all chips") << u"cipy-vse"_s << 0 << QString() << false << u"cipstav"_s << 3.0 << 3;
        QTest::newRow("chips held") << u"cipy-obsazene"_s << 0 << QString() << false << u"cipstav"_s << 2.0 << 2;
        QTest::newRow("free chips") << u"cipy-volne"_s << 0 << QString() << false << u"cipstav"_s << 1.0 << 1;
        QTest::newRow("buffet orders") << u"bufet-objednavky"_s << 0 << QString() << false << u"celcen"_s << 270.0 << 4;
        QTest::newRow("buffet storage") << u"bufet-objednavky"_s << 1 << QString() << false << u"celpcen"_s << 162.0 << 3;
        QTest::newRow("buffet takings") << u"bufet-trzby"_s << 1 << QString() << false << u"ccenac"_s << 270.0 << 3;
        QTest::newRow("buffet tax") << u"bufet-trzby"_s << 1 << QString() << false << u"dphc"_s << 6.39 + 9.52 + 4.79 << 3;
        QTest::newRow("buffet cash") << u"bufet-trzby"_s << 0 << u" and pol.zkonta = 0"_s << false << u"ccenac"_s << 90.0 << 2;
        QTest::newRow("buffet drinks") << u"bufet-trzby"_s << 1 << u"AND bs.id IN (1)"_s << false << u"ccenac"_s << 70.0 << 2;
        QTest::newRow("settlement deduction") << u"rast"_s << 0 << QString() << false << u"srazka"_s << 162.5 + 69.0 << 2;
        QTest::newRow("settlement over limit, reduced") << u"rast"_s << 0 << QString() << false << u"cenabuf5"_s << 137.5 << 2;
        QTest::newRow("settlement over limit, standard") << u"rast"_s << 0 << QString() << false << u"preslimit"_s << 22.5 << 2;
        // Items of March only, header lines left out: 100 + 250.50 - 80.25 + 40.
        QTest::newRow("bank statement items") << u"vypis"_s << 0 << QString() << false << u"castka"_s << 310.25 << 4;
        QTest::newRow("settlement, category 2") << u"rast"_s << 0 << u"AND kategorie_id IN (2)"_s << false << u"lim"_s << 20.0 << 1;
    }
    void keyFigures()
    {
        QFETCH(QString, command);
        QFETCH(int, statement);
        QFETCH(QString, clause);
        QFETCH(bool, bezDotace);
        QFETCH(QString, field);
        QFETCH(double, sum);
        QFETCH(int, rows);
        const std::optional<TReportDataSet> set = Open(command, statement, clause, bezDotace, 2);
        QVERIFY(set);
        QVERIFY2(set->FieldIndex(field) >= 0, qPrintable(set->fields.join(u',')));
        QCOMPARE(Sum(*set, field), sum);
        if (rows >= 0)
            QCOMPARE(set->rows.size(), rows);
    }

    void dailyStatesCarryTheOpeningState()
    {
        const std::optional<TReportDataSet> set = Open(u"denni-stavy"_s, 0, {});
        QVERIFY(set);
        QCOMPARE(set->rows.size(), 3);
        const auto value = [&](int row, const char16_t *field) {
            return set->Value(row, set->FieldIndex(QString::fromUtf16(field))).toDouble();
        };
        // February's 500 opens March; 100 meals and 50 chips on the 2nd, -30 and -50 on the 5th
        // (the 0 of the 5th was a transfer), chip 0, a hand-over of -200 and buffet 40 on the 6th.
        QCOMPARE(value(0, u"pocstav"), 500.0);
        QCOMPARE(value(0, u"strprijem"), 100.0);
        QCOMPARE(value(0, u"cipprijem"), 50.0);
        QCOMPARE(value(0, u"konstav"), 650.0);
        QCOMPARE(value(1, u"strvydej"), -30.0);
        QCOMPARE(value(1, u"cipvydej"), -50.0);
        QCOMPARE(value(2, u"pocstav"), 570.0);
        QCOMPARE(value(2, u"poklvydej"), -200.0);
        QCOMPARE(value(2, u"bufprijem"), 40.0);
        QCOMPARE(value(2, u"konstav"), 410.0);
    }

    void categoryOverviewEqualsTheClosure_data()
    {
        QTest::addColumn<bool>("bezDotace");
        QTest::newRow("with subsidies") << false;
        QTest::newRow("without subsidies") << true;
    }
    void categoryOverviewEqualsTheClosure()
    {
        QFETCH(bool, bezDotace);
        const std::optional<TReportDataSet> kateg = Open(u"prehled-kategorie"_s, 0, {}, bezDotace);
        const std::optional<TReportDataSet> closure = Open(u"uzaverka"_s, 0, {}, bezDotace);
        QVERIFY(kateg);
        QVERIFY(closure);
        // The closure summed per category: each boarder's figures once, the courses' rows all.
        QHash<QString, QList<double>> expected;
        QSet<qint64> seen;
        const auto c = [&](int r, const char16_t *f) {
            return closure->Value(r, closure->FieldIndex(QString::fromUtf16(f)));
        };
        for (int r = 0; r < closure->rows.size(); ++r) {
            QList<double> &e = expected[c(r, u"KategorieTxt").toString()];
            e.resize(5);
            e[0] += c(r, u"Objed1DPH").toDouble();
            if (!seen.contains(c(r, u"stravnik_id").toLongLong())) {
                seen << c(r, u"stravnik_id").toLongLong();
                e[1] += c(r, u"ZustatekKonta").toDouble();
                e[2] += c(r, u"objed1dphsum").toDouble();
                e[3] += c(r, u"Castka").toDouble();
                e[4] += c(r, u"zustatek").toDouble();
            }
        }
        QHash<QString, QList<double>> actual;
        const auto k = [&](int r, const char16_t *f) {
            return kateg->Value(r, kateg->FieldIndex(QString::fromUtf16(f)));
        };
        for (int r = 0; r < kateg->rows.size(); ++r) {
            QList<double> &a = actual[k(r, u"kategorietxt").toString()];
            a.resize(5);
            a[0] += k(r, u"objd").toDouble();
            a[1] = k(r, u"prevod").toDouble();
            a[2] = k(r, u"predpis").toDouble();
            a[3] = k(r, u"platba").toDouble();
            a[4] = k(r, u"zustatek").toDouble();
        }
        QCOMPARE(actual, expected);
        QCOMPARE(actual.size(), 2);
    }

    // Every report of the catalogue built on the fixture: its pages against a stored file, and
    // no text wider than its cell unless it ends in "…".
    void everyReportsPages_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("bezDotace");
        for (const TCatalogueEntry &entry : TReportCatalogue::Entries())
            if (!entry.Has(GeneralPath))
                QTest::newRow(qPrintable(entry.command)) << entry.command << false;
        QTest::newRow("uzaverka without subsidies") << u"uzaverka"_s << true;
        QTest::newRow("prehled-zpusob-platby without subsidies")
            << u"prehled-zpusob-platby"_s << true;
    }
    void everyReportsPages()
    {
        QFETCH(QString, command);
        QFETCH(bool, bezDotace);
        const TCatalogueEntry *entry = TReportCatalogue::Find(command);
        QVERIFY(entry);
        TReportBuilder builder({m_db.MainSetFile(), [bezDotace] { return bezDotace; }, nullptr});
        TReportTexts texts;
        texts.dateFrom = u"1.3.2026"_s;
        texts.dateTo = u"31.3.2026"_s;
        texts.address = u"Jídelna Zelená\nPolní 12\nHorní Ves 123 45"_s;
        texts.printed = QDateTime(QDate(2026, 4, 2), QTime(10, 15, 30));
        texts.version = u"Obrisk 1.0.0.0"_s;
        TCatalogueReport::TOptions options;
        options.calendar = command == u"uzaverka";
        const std::optional<TBuiltReport> built = TCatalogueReport::Build(
            builder, m_db.MainSetFile(), bezDotace, *entry,
            {QDate(2026, 3, 1), QDate(2026, 3, 31), {}, 2}, options, texts);
        QVERIFY(built);
        const QStringList overflowing = OverflowingTexts(*built);
        QVERIFY2(overflowing.isEmpty(), qPrintable(overflowing.join(u'\n')));
        QCOMPARE(built->title, entry->form == u"TqrJmenK" ? entry->choice : entry->title);
        const QString file =
            u"catalogue_"_s + command + (bezDotace ? u"_c1"_s : QString()) + u".txt"_s;
        const QString difference = CompareGolden(file, built->ModelText());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // Kept in the build folder to be looked at.
        QCOMPARE(TPagePainter::WritePdf(*built, QDir::currentPath() + u'/'
                                                    + QString(file).replace(u".txt"_s, u".pdf"_s)),
                 QString());
    }

    // Another seat writes an order between the report's two statements: the course totals
    // still agree with the days' details, both as they were when the report started.
    void reportReadsOneSnapshot()
    {
        const TCatalogueEntry *entry = TReportCatalogue::Find(u"pocty-dny"_s);
        QVERIFY(entry);
        const TReportValues march{QDate(2026, 3, 1), QDate(2026, 3, 31), {}, 0};
        TReportBuilder builder({m_db.MainSetFile(), {}, nullptr});
        int written = -1;
        double details = -1;
        double totals = -1;
        const QString insert = u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, "
                               "Kusu, KusuC1, KusuC2, VydanoKusu) VALUES (1, '2026-03-25', 1, 1, 5, 5, 0, 0)"_s;
        const std::optional<TBuiltReport> built = builder.Build(
            TReportDefinition{}, {}, {}, [&](QHash<QString, TReportDataSet> &) {
                const auto days = TReportCatalogue::Open(m_db.MainSetFile(), *entry,
                                                         entry->statements.at(0), march, false);
                std::unique_ptr<TDbConnection> other =
                    TDbConnection::ForCurrentThread()->CloneForThisThread();
                TADOQueryTorvik write;
                write.SetConnection(other.get());
                written = write.ExecText(insert);
                const auto courses = TReportCatalogue::Open(m_db.MainSetFile(), *entry,
                                                            entry->statements.at(1), march, false);
                if (!days || !courses)
                    return false;
                details = Sum(*days, u"kusu"_s);
                totals = Sum(*courses, u"kusu"_s);
                return true;
            });
        QVERIFY(built);
        QCOMPARE(written, 1);
        QCOMPARE(details, 7.0);
        QCOMPARE(totals, details);
        // The order is there for the next report.
        const auto after = TReportCatalogue::Open(m_db.MainSetFile(), *entry,
                                                  entry->statements.at(1), march, false);
        QVERIFY(after);
        QCOMPARE(Sum(*after, u"kusu"_s), 12.0);
        QVERIFY(ExecSQL(u"DELETE FROM tobjednavky WHERE Datum = '2026-03-25'"_s) >= 0);
    }

    void paymentsAndSettlementFigures()
    {
        TReportBuilder builder({m_db.MainSetFile(), {}, nullptr});
        QHash<QString, TReportDataSet> sets;
        const TReportValues march{QDate(2026, 3, 1), QDate(2026, 3, 31),
                                  u"AND tp.druhplatby_id IN (1)"_s, 2};
        QVERIFY(TCatalogueReport::Build(builder, m_db.MainSetFile(), false,
                                        *TReportCatalogue::Find(u"platby"_s), march, {}, {},
                                        &sets));
        // 100, -30 and 0 of the meal kind.
        const TReportDataSet sums = sets.value(u"PlatbySoucty"_s);
        QCOMPARE(sums.rows.size(), 3);
        QCOMPARE(sums.Value(0, 1).toDouble(), 100.0);
        QCOMPARE(sums.Value(1, 1).toDouble(), -30.0);
        QCOMPARE(sums.Value(2, 1).toDouble(), 70.0);

        QVERIFY(TCatalogueReport::Build(builder, m_db.MainSetFile(), false,
                                        *TReportCatalogue::Find(u"rast"_s),
                                        {QDate(2026, 3, 1), QDate(2026, 3, 31), {}, 2}, {}, {},
                                        &sets));
        const TReportDataSet settlement = sets.value(u"Vyuctovani"_s);
        QCOMPARE(settlement.rows.size(), 7);
        // "Celkem :": its four amounts add up to the goods at the limit, the goods above it and
        // those not subsidised: limits 50 + 20, above 100 + 37.5 + 22.5, not subsidised 40.
        double total = 0;
        for (int c = 2; c <= 5; ++c)
            total += settlement.Value(5, c).toDouble();
        QVERIFY2(qAbs(total - 270.0) < 1e-9, qPrintable(QString::number(total, 'f', 6)));
        QCOMPARE(settlement.Value(6, 2).toDouble(), 270.0);
    }

    // The statement's credit and debit lines and the pairing's group totals against the sums
    // of the items the reports were built from.
    void bankStatementTotals()
    {
        TReportBuilder builder({m_db.MainSetFile(), {}, nullptr});
        const TReportValues march{QDate(2026, 3, 1), QDate(2026, 3, 31), {}, 0};
        QHash<QString, TReportDataSet> sets;
        QVERIFY(TCatalogueReport::Build(builder, m_db.MainSetFile(), false,
                                        *TReportCatalogue::Find(u"vypis"_s), march, {}, {}, &sets));
        const TReportDataSet items = sets.value(u"VypisBanky"_s);
        const int amount = items.FieldIndex(u"castka"_s);
        const int state = items.FieldIndex(u"StavTxt"_s);
        const int boarder = items.FieldIndex(u"jm"_s);
        double credits = 0, debits = 0;
        for (int r = 0; r < items.rows.size(); ++r) {
            const double value = items.Value(r, amount).toDouble();
            (value > 0 ? credits : debits) += value;
            // Only a paired item names the boarder it paid.
            QCOMPARE(items.Value(r, boarder).toString().isEmpty(),
                     items.Value(r, state).toString() != u"Spárováno");
        }
        const TReportDataSet sums = sets.value(u"VypisSoucty"_s);
        QCOMPARE(sums.rows.size(), 3);
        QCOMPARE(sums.Value(0, 1).toDouble(), credits);
        QCOMPARE(sums.Value(1, 1).toDouble(), debits);
        QCOMPARE(sums.Value(2, 1).toDouble(), credits + debits);
        QCOMPARE(credits, 390.5);

        const std::optional<TBuiltReport> pairing =
            TCatalogueReport::Build(builder, m_db.MainSetFile(), false,
                                    *TReportCatalogue::Find(u"parovani"_s), march, {}, {}, &sets);
        QVERIFY(pairing);
        const TReportDataSet grouped = sets.value(u"VypisBanky"_s);
        QStringList groups;
        QHash<QString, double> groupSums;
        for (int r = 0; r < grouped.rows.size(); ++r) {
            const QString group = grouped.Value(r, grouped.FieldIndex(u"StavTxt"_s)).toString();
            if (!groups.contains(group))
                groups << group;
            else
                QCOMPARE(groups.last(), group); // a group's items stand together
            groupSums[group] += grouped.Value(r, grouped.FieldIndex(u"castka"_s)).toDouble();
        }
        QCOMPARE(groups, (QStringList{u"Spárované platby"_s, u"Nespárované platby"_s,
                                      u"Nezpracované platby"_s}));
        // The amount printed after each footer label, in the order of the pages.
        QStringList printed;
        const QStringList lines = pairing->ModelText().split(u'\n');
        for (int i = 0; i + 1 < lines.size(); ++i)
            if (lines.at(i).endsWith(u"|Celkem za skupinu :|"_s) || lines.at(i).endsWith(u"|Celkem :|"_s))
                printed << lines.at(i + 1).section(u'|', 1, 1);
        QStringList expected;
        double total = 0;
        for (const QString &group : std::as_const(groups)) {
            expected << QLocale(QLocale::Czech).toString(groupSums.value(group), 'f', 2);
            total += groupSums.value(group);
        }
        expected << QLocale(QLocale::Czech).toString(total, 'f', 2);
        QCOMPARE(printed, expected);
    }

private:
    TProgramDatabase m_db{u"reportstatements"_s};
};

QTEST_MAIN(TstReportStatements)
#include "tst_reportstatements.moc"

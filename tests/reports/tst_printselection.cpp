/*
 * Checks TPrintSelection, which holds the report filter lists with their ticks, the period and the
 * chosen report group. It also checks TReportCatalogue, which describes each report command.
 * Filled gives every list three items and picks March 2026, and Tick switches a list on and ticks
 * items by index. The tests cover several areas: the SQL clause built from ticks, extra clauses
 * for the balance limit and cash, the month and day pickers, captions and descriptions whose list
 * order depends on the group and the report's clause, and when ticks survive a list reload. The
 * catalogue test covers unique commands, lookup, paths, and the order and kind of statement
 * arguments.
 */
#include "reports/TPrintSelection.h"
#include "reports/TReportCatalogue.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

using L = TFilterList;
using G = TReportGroupKind;

// Lets QTest data columns and QFETCH carry the group enum.
Q_DECLARE_METATYPE(TReportGroupKind)

namespace {

// A selection with three items in each list (ids 1, 2, 3; texts "<caption> 1"…), March 2026.
TPrintSelection Filled()
{
    TPrintSelection s;
    for (int i = 0; i < FilterListCount; ++i) {
        const auto list = TFilterList(i);
        QVector<TPrintSelection::TItem> items;
        for (int id = 1; id <= 3; ++id)
            items << TPrintSelection::TItem{id, TPrintSelection::ListCaption(list) + u' '
                                                    + QString::number(id)};
        s.SetItems(list, items);
    }
    // Picking 10 March selects the whole month, 1 to 31 March.
    s.PickMonth(QDate(2026, 3, 10));
    return s;
}

void Tick(TPrintSelection &s, L list, std::initializer_list<int> indexes)
{
    s.SetSwitchedOn(list, true);
    for (int i : indexes)
        s.SetTicked(list, i, true);
}

} // namespace

class TstPrintSelection : public QObject
{
    Q_OBJECT

private slots:
    void clause_data()
    {
        QTest::addColumn<QString>("command");
        // For example, "1:0,1;0:2" switches list 1 on with indexes 0 and 1 ticked, and list 0 with
        // index 2 ticked. Index i stands for id i + 1, so "1:0,1" gives IN (1,2).
        QTest::addColumn<QString>("ticks"); // list:index,index;…
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing ticked") << u"pocty-kategorie"_s << QString() << QString();
        // A list that is switched on with nothing ticked adds nothing to the clause.
        QTest::newRow("switched on, nothing ticked")
            << u"pocty-kategorie"_s << u"1:"_s << QString();
        QTest::newRow("categories and a class, no blank between parts")
            << u"pocty-kategorie"_s << u"1:0,1;0:2"_s
            << u"AND ts.kategorie_id IN (1,2)AND ts.trida_id IN (3)"_s;
        // List 6 index 0 gives vydejna id 1 and list 2 index 1 gives skupina id 2. The parts
        // follow the report's order, not the order of the ticks.
        QTest::newRow("report order, not the tick order")
            << u"pocty-dny"_s << u"6:0;2:1"_s
            << u"AND ts.skupina_id IN (2)AND tobj.vydejna_id IN (1)"_s;
        // The platby report's clause names no list 5, so its tick is ignored.
        QTest::newRow("a list the report does not name") << u"platby"_s << u"5:0"_s << QString();
        // The cipy-kvs clause opens with WHERE rather than AND.
        QTest::newRow("where instead of and") << u"cipy-kvs"_s << u"9:1,2"_s
                                              << u"WHERE t.pokladna_id IN (2,3)"_s;
        QTest::newRow("name lists")
            << u"jidla-objednana"_s << u"10:2;5:0;0:0"_s
            << u"AND ts.trida_id IN (1)AND tobj.stravnik_id IN (3)AND tobj.chod_id IN (1)"_s;
        // A list that the group's mask disables still filters when it has ticks.
        QTest::newRow("disabled by the mask, still applies")
            << u"prehled-kategorie"_s << u"1:1"_s << u"AND sel1.kategorie_id IN (2)"_s;
        QTest::newRow("buffet group") << u"bufet-trzby"_s << u"11:0"_s << u"AND bs.id IN (1)"_s;
        QTest::newRow("report without a clause") << u"tarmo"_s << u"1:0"_s << QString();
    }
    void clause()
    {
        QFETCH(QString, command);
        QFETCH(QString, ticks);
        QFETCH(QString, expected);
        TPrintSelection s = Filled();
        for (const QString &part : ticks.split(u';', Qt::SkipEmptyParts)) {
            const QStringList listAndIndexes = part.split(u':');
            const auto list = TFilterList(listAndIndexes.at(0).toInt());
            s.SetSwitchedOn(list, true);
            for (const QString &i : listAndIndexes.at(1).split(u',', Qt::SkipEmptyParts))
                s.SetTicked(list, i.toInt(), true);
        }
        // The command must be in the catalogue for its clause template to be read.
        const TCatalogueEntry *entry = TReportCatalogue::Find(command);
        QVERIFY(entry);
        QCOMPARE(s.Clause(entry->clause), expected);
    }

    void extraClauses()
    {
        TPrintSelection s = Filled();
        Tick(s, L::Kategorie, {0});
        // The limit is built from a comparison operator and a number, and is then formatted into
        // the closure's balance condition.
        const auto limit = TBalanceLimit::Make(u">"_s, 100);
        QVERIFY(limit);
        QCOMPARE(TReportCatalogue::ReportClause(*TReportCatalogue::Find(u"uzaverka"_s), s, limit,
                                                false),
                 u"AND sel1.kategorie_id IN (1) AND (sel2.ZustatekKonta + "
                 "IFNULL(sel1.Objed1DPHSUM,0)*(-1) + sel1.Castka) > 100"_s);
        QCOMPARE(limit->Info(), u"Zůstatek > 100"_s);
        // Text that is not a recognised operator yields no limit.
        QVERIFY(!TBalanceLimit::Make(u"; DROP"_s, 0));
        // The limit belongs to the closure alone, the cash condition to the buffet takings.
        QCOMPARE(TReportCatalogue::ReportClause(*TReportCatalogue::Find(u"platby"_s), s, limit,
                                                true),
                 u"AND ts.kategorie_id IN (1)"_s);
        QCOMPARE(TReportCatalogue::ReportClause(*TReportCatalogue::Find(u"bufet-trzby"_s), s,
                                                limit, true),
                 u"AND ts.kategorie_id IN (1) and pol.zkonta = 0"_s);
    }

    void monthPicker_data()
    {
        QTest::addColumn<QDate>("picked");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // In a leap year, February ends on the 29th, while in 2026 it ends on the 28th.
        QTest::newRow("February of a leap year")
            << QDate(2024, 2, 15) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("February") << QDate(2026, 2, 15) << QDate(2026, 2, 1) << QDate(2026, 2, 28);
        QTest::newRow("December") << QDate(2026, 12, 31) << QDate(2026, 12, 1)
                                  << QDate(2026, 12, 31);
    }
    void monthPicker()
    {
        QFETCH(QDate, picked);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        TPrintSelection s;
        s.PickMonth(picked);
        // Picking a month keeps the picked day and sets the period to that whole month.
        QCOMPARE(s.Day(), picked);
        QCOMPARE(s.From(), from);
        QCOMPARE(s.To(), to);
    }

    void dayPickerAndTexts()
    {
        TPrintSelection s;
        // Picking a day sets both ends of the period to that day.
        s.PickDay(QDate(2026, 3, 1));
        QCOMPARE(s.From(), QDate(2026, 3, 1));
        QCOMPARE(s.To(), QDate(2026, 3, 1));
        QCOMPARE(s.RangeText(), u"1. března 2026 - 1. března 2026"_s);
        QCOMPARE(TPrintSelection::MonthText(QDate(2026, 3, 1)), u"březen 2026"_s);
        QCOMPARE(s.PeriodError(), QString());
        s.SetFrom(QDate(2026, 3, 2));
        // A from date after the to date makes PeriodError return a message; an ordered period
        // returns an empty string.
        QCOMPARE(s.PeriodError(), u"Datum od je pozdější než datum do."_s);
    }

    void captionSummary_data()
    {
        QTest::addColumn<TReportGroupKind>("group");
        QTest::addColumn<QString>("summary");
        // Ticked: class, category, payment kind, cash desk, boarder, buffet group.
        QTest::newRow("closure") << G::Uzaverka << u"(1.3.2026 - 31.3.2026, Třída, Kategorie)"_s;
        QTest::newRow("payments")
            << G::Platby << u"(1.3.2026 - 31.3.2026, Třída, Kategorie, Druh platby, Pokladna)"_s;
        QTest::newRow("name lists")
            << G::JmennePrehledy << u"(1.3.2026 - 31.3.2026, Třída, Kategorie, Strávník)"_s;
        QTest::newRow("buffet")
            << G::Bufet << u"(1.3.2026 - 31.3.2026, Třída, Kategorie, Strávník, Buf.skupina)"_s;
        QTest::newRow("chips: no list enabled") << G::Cipy << u"(1.3.2026 - 31.3.2026)"_s;
    }
    void captionSummary()
    {
        QFETCH(TReportGroupKind, group);
        QFETCH(QString, summary);
        TPrintSelection s = Filled();
        for (const L list : {L::Trida, L::Kategorie, L::DruhPlatby, L::Pokladny, L::Stravnici,
                             L::BufSkupiny})
            Tick(s, list, {0});
        // Switched on without ticks: not in the summary.
        s.SetSwitchedOn(L::Skupina, true);
        s.SetGroup(group);
        QCOMPARE(s.CaptionSummary(), summary);
        // The window caption and the filter caption share the summary, and the filter caption
        // starts with a blank.
        QCOMPARE(s.WindowCaption(), u"Tiskové sestavy - "_s + TPrintSelection::GroupCaption(group)
                                        + summary);
        QCOMPARE(s.FilterCaption(),
                 u" Filtrace sestavy - "_s + TPrintSelection::GroupCaption(group) + summary);
    }

    void descriptionFollowsTheReportsClause()
    {
        TPrintSelection s = Filled();
        // Indexes 0 and 2 give "Kategorie 1" and "Kategorie 3".
        Tick(s, L::Kategorie, {0, 2});
        Tick(s, L::ZpusobPlatby, {1});
        Tick(s, L::Pokladny, {0});
        Tick(s, L::Firmy, {0});
        Tick(s, L::Trida, {1});
        // Categories ticked while another group is chosen still describe the category overview,
        // whose group enables no list.
        s.SetGroup(G::PrehledStravy);
        QCOMPARE(s.FilterDescription(TReportCatalogue::Find(u"prehled-kategorie"_s)->clause),
                 u"Třída : \"Třída 2\"\nKategorie : \"Kategorie 1\",\"Kategorie 3\""_s);
        // Payments: description order (class, category, method, …, cash desk) not clause order.
        QCOMPARE(s.FilterDescription(TReportCatalogue::Find(u"platby"_s)->clause),
                 u"Třída : \"Třída 2\"\nKategorie : \"Kategorie 1\",\"Kategorie 3\"\n"
                 "Způsob platby : \"Způsob platby 2\"\nPokladna : \"Pokladny 1\""_s);
        QCOMPARE(s.FilterDescription(TReportCatalogue::Find(u"tarmo"_s)->clause), QString());
    }

    void descriptionOrderPutsCashDeskBeforeFirm()
    {
        // The two orders differ in where the firm and the cash desk go.
        const QVector<L> summary = TPrintSelection::SummaryOrder();
        const QVector<L> description = TPrintSelection::DescriptionOrder();
        QVERIFY(summary.indexOf(L::Firmy) < summary.indexOf(L::Pokladny));
        QVERIFY(description.indexOf(L::Pokladny) < description.indexOf(L::Firmy));
        // The description order names each list exactly once.
        QCOMPARE(QSet<L>(description.cbegin(), description.cend()).size(), FilterListCount);
    }

    void ticksSurviveAnUnchangedList()
    {
        TPrintSelection s = Filled();
        Tick(s, L::Chody, {1});
        const QVector<TPrintSelection::TItem> same = s.Items(L::Chody);
        // The same items again return false and keep the tick.
        QVERIFY(!s.SetItems(L::Chody, same));
        QVERIFY(s.IsTicked(L::Chody, 1));
        QVector<TPrintSelection::TItem> renamed = same;
        renamed[2].text = u"Večeře"_s;
        // A changed text counts as a new list, so SetItems returns true and the ticks are dropped.
        QVERIFY(s.SetItems(L::Chody, renamed));
        QVERIFY(!s.IsTicked(L::Chody, 1));
        QVector<TPrintSelection::TItem> otherIds = renamed;
        otherIds[0].id = 9;
        // A changed id is also a change.
        QVERIFY(s.SetItems(L::Chody, otherIds));
    }

    void catalogue()
    {
        QSet<QString> commands;
        for (const TCatalogueEntry &e : TReportCatalogue::Entries()) {
            QVERIFY2(!commands.contains(e.command), qPrintable(e.command));
            commands << e.command;
            // Find returns the address of the catalogue's own entry, not a copy.
            QCOMPARE(TReportCatalogue::Find(e.command), &e);
            // Entries on the general path have neither a form nor statements; every other entry
            // has both.
            QCOMPARE(e.form.isEmpty(), e.Has(GeneralPath));
            QCOMPARE(e.statements.isEmpty(), e.Has(GeneralPath));
        }
        QCOMPARE(commands.size(), 32);
        QVERIFY(TReportCatalogue::Find(u"vypis"_s) && TReportCatalogue::Find(u"parovani"_s));
        QVERIFY(!TReportCatalogue::Find(u"nic"_s));
        QCOMPARE(TReportCatalogue::OfGroup(G::Cipy).size(), 3);
        // A path joins group and report with "›", while a report outside any group shows its name
        // alone.
        QCOMPARE(TReportCatalogue::Find(u"cipy-volne"_s)->Path(), u"Čipy › Volné"_s);
        QCOMPARE(TReportCatalogue::Find(u"uzaverka"_s)->Path(), u"Uzávěrka"_s);

        // The category overview takes "to" before "from"; the texts of SQL go in as fragments.
        const TCatalogueEntry *kateg = TReportCatalogue::Find(u"prehled-kategorie"_s);
        // The input holds from, to, the clause and a number. For the category overview, the
        // statement takes three arguments: to, then from, then the clause as a fragment.
        const TFmtArgs args = TReportCatalogue::Arguments(
            *kateg, kateg->statements.first(),
            {QDate(2026, 3, 1), QDate(2026, 3, 31), u"AND x IN (1)"_s, 0});
        QCOMPARE(args.size(), 3);
        QCOMPARE(args.at(0).Text(), u"2026-03-31"_s);
        QCOMPARE(args.at(1).Text(), u"2026-03-01"_s);
        QVERIFY(args.at(2).IsFragment());
        const TCatalogueEntry *rast = TReportCatalogue::Find(u"rast"_s);
        QCOMPARE(rast->statements.first().section, u"SQLCommand"_s);
        const TFmtArgs rastArgs = TReportCatalogue::Arguments(
            *rast, rast->statements.first(), {QDate(2026, 3, 1), QDate(2026, 3, 31), {}, 22});
        QVERIFY(rastArgs.at(3).IsInteger());
        QCOMPARE(rastArgs.at(3).Integer(), 22);
        // PriceColumns selects the price-with-VAT column of the price level it is given.
        QVERIFY(TReportCatalogue::PriceColumns(2).contains(u"tcen.cena2dph as sazbadph,"_s));
        QVERIFY(TReportCatalogue::PriceColumns(1).contains(u"tcen.cena1dph as sazbadph,"_s));
    }
};

QTEST_GUILESS_MAIN(TstPrintSelection)
#include "tst_printselection.moc"

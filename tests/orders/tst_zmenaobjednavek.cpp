/*
 * Exercises TZmenaObjednavek, which moves orders between serving points and cancels them over a
 * filtered date range, on six orders created in initTestCase. refusals checks that bad arguments
 * leave tobjednavky untouched. moveAndCancel then runs a move, a category move, a cancel and a
 * fixed cancel in sequence, each on the rows the step before left. TFilter carries the range,
 * optional category and point lists and undispensedOnly. Its Condition turns a column and an id
 * list into an SQL fragment.
 */
#include "TProgramDatabase.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "orders/TZmenaObjednavek.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Moving and cancelling orders in bulk on a small canteen.
class TstZmenaObjednavek : public QObject
{
    Q_OBJECT

private:
    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }
    // "point/pieces/dispensed/source" of the order, or empty when it is gone.
    static QString Order(int id)
    {
        return Text(u"SELECT CONCAT(Vydejna_Id, '/', Kusu, '/', VydanoKusu, '/', ZdrojObj_Id) "
                    "FROM tobjednavky WHERE Objednavka_Id = %1"_s.arg(id));
    }
    // Only the range is set, so April's order 6 is always outside it.
    static TZmenaObjednavek::TFilter March()
    {
        TZmenaObjednavek::TFilter filter;
        filter.from = QDate(2026, 3, 1);
        filter.to = QDate(2026, 3, 31);
        return filter;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        // Boarder 3 has no tstravnici row and so no category; orders 2 and 3 each have one
        // dispensed piece; order 6 lies in April.
        QVERIFY(ExecMulti(QStringList{
            u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu) VALUES (1, 'Oběd', 'O', 1)"_s,
            u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt) VALUES (1, 'Žáci'), (2, 'Učitelé')"_s,
            u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, Cena1VcetneDPH, Cena2VcetneDPH) VALUES "
            "(1, 1, '2026-01-01', 30, 60), (2, 1, '2026-01-01', 35, 70)"_s,
            u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, PlatnostDo, Kategorie_Id) VALUES "
            "(1, '2026-01-01', NULL, 1), (2, '2026-01-01', NULL, 2)"_s,
            u"INSERT INTO tobjednavky (Objednavka_Id, Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu, VydanoKusu, ZdrojObj_Id) VALUES "
            "(1, 1, '2026-03-02', 1, 1, 2, 0, 1), (2, 1, '2026-03-02', 1, 2, 1, 1, 4), "
            "(3, 1, '2026-03-03', 1, 1, 1, 1, 1), (4, 2, '2026-03-02', 1, 1, 1, 0, 104), "
            "(5, 3, '2026-03-02', 1, 1, 1, 0, 1), (6, 1, '2026-04-01', 1, 1, 1, 0, 1)"_s}) >= 0);
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void refusals_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<QString>("message");
        QTest::newRow("no source") << 0 << 2 << false
                                   << u"Vyberte výdejnu, ze které a do které se objednávky převádějí."_s;
        QTest::newRow("no target") << 1 << 0 << false
                                   << u"Vyberte výdejnu, ze které a do které se objednávky převádějí."_s;
        QTest::newRow("the same point") << 2 << 2 << false
                                        << u"Výdejna, ze které a do které se převádí, musí být různá."_s;
        // reversed swaps the two dates, giving 31 March to 1 March.
        QTest::newRow("from after to") << 1 << 2 << true << u"Datum od nesmí být po datu do."_s;
    }
    void refusals()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, reversed);
        QFETCH(QString, message);
        TZmenaObjednavek::TFilter filter = March();
        if (reversed)
            std::swap(filter.from, filter.to);
        // Id, point and pieces of every order, joined, to show that the refusal changed nothing.
        const QString before = Text(u"SELECT GROUP_CONCAT(CONCAT(Objednavka_Id, Vydejna_Id, Kusu)) FROM tobjednavky"_s);
        const TZmenaObjednavek::TResult result = TZmenaObjednavek(m_db.MainSetFile()).Move(filter, from, to);
        QVERIFY(!result.ok);
        QCOMPARE(result.message, message);
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(CONCAT(Objednavka_Id, Vydejna_Id, Kusu)) FROM tobjednavky"_s), before);
    }

    void moveAndCancel()
    {
        TZmenaObjednavek changes(m_db.MainSetFile());
        // Undispensed, everybody's: 1 joins the lunch at point 2 (pieces and dispensed pieces
        // added, source 101) and goes; 4 keeps its source 104; boarder 3 without a period moves
        // too; the dispensed 3 and April's 6 stay.
        TZmenaObjednavek::TResult result = changes.Move(March(), 1, 2);
        QVERIFY2(result.ok, qPrintable(result.message));
        // Order 1 is merged into order 2 (same boarder, day and course, already at point 2);
        // orders 4 and 5 are moved.
        QCOMPARE(result.merged, 1);
        QCOMPARE(result.moved, 2);
        QCOMPARE(Order(1), QString());
        // 3 pieces = 2 + 1 and 1 dispensed = 0 + 1; the kept row's source is now 101.
        QCOMPARE(Order(2), u"2/3/1/101"_s);
        QCOMPARE(Order(3), u"1/1/1/1"_s);
        QCOMPARE(Order(4), u"2/1/0/104"_s);
        QCOMPARE(Order(5), u"2/1/0/101"_s);
        QCOMPARE(Order(6), u"1/1/0/1"_s);

        // Every order of category 1 at point 2, dispensed or not.
        TZmenaObjednavek::TFilter category = March();
        category.categories = {1};
        category.undispensedOnly = false;
        // From point 2 to 3, this time with dispensed orders too.
        result = changes.Move(category, 2, 3);
        QVERIFY2(result.ok, qPrintable(result.message));
        // Only order 2: order 4's boarder is in category 2, and order 5's boarder has no category.
        QCOMPARE(result.moved, 1);
        QCOMPARE(Order(2), u"3/3/1/101"_s);
        QCOMPARE(Order(4), u"2/1/0/104"_s);

        // Deleting the undispensed orders at point 2. The terminals of source 4 hold March's
        // first weeks: the boarders changed wait to be given them; source 5's hold nothing.
        QVERIFY(ExecSQL(u"INSERT INTO tzdrojeobj (ZdrojObj_Id, DataVT, Datum1, Datum2) VALUES "
                        "(4, 1, '2026-03-02', '2026-03-09'), (5, 0, '2026-03-02', '2026-03-09')"_s)
                == 2);
        TZmenaObjednavek::TFilter point = March();
        point.points = {2};
        // false deletes the rows instead of reducing their pieces.
        result = changes.Cancel(point, false);
        QVERIFY2(result.ok, qPrintable(result.message));
        // Orders 4 and 5, the undispensed ones still at point 2.
        QCOMPARE(result.deleted, 2);
        QCOMPARE(Order(4), QString());
        QCOMPARE(Order(5), QString());
        // Both changed boarders, 2 and 3, wait for source 4, whose DataVT is 1; source 5 gets
        // nobody.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(CONCAT(ZdrojObj_Id, ':', Stravnik_Id) ORDER BY "
                      "Stravnik_Id) FROM tterminalcekajici"_s),
                 u"4:2,4:3"_s);
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM tzdrojeobj WHERE ZdrojObj_Id IN (4, 5)"_s,
                                      u"DELETE FROM tterminalcekajici"_s})
                >= 0);

        // A fixed cancellation of category 1: what was not dispensed is cancelled, the rows stay.
        result = changes.Cancel(category, true);
        QVERIFY2(result.ok, qPrintable(result.message));
        // The filter still has categories {1} and undispensedOnly false. Order 2's 3 pieces drop
        // to its 1 dispensed; order 3 has nothing undispensed to cancel.
        QCOMPARE(result.changed, 1);
        QCOMPARE(Order(2), u"3/1/1/101"_s);
        QCOMPARE(Order(3), u"1/1/1/1"_s);
        QCOMPARE(Order(6), u"1/1/0/1"_s);
        // April's order 6 is left out of the split check.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tobjednavky WHERE KusuC1 + KusuC2 <> Kusu AND Datum < '2026-04-01'"_s), u"0"_s);
    }

    void conditions()
    {
        // An empty id list adds no condition at all.
        QCOMPARE(TZmenaObjednavek::TFilter::Condition(u"Trida_id"_s, {}), QString());
        // Otherwise the fragment starts with AND and ends with a space, so it can be appended to a
        // WHERE clause.
        QCOMPARE(TZmenaObjednavek::TFilter::Condition(u"Trida_id"_s, {3, 12}),
                 u"AND Trida_id IN (3,12) "_s);
    }

private:
    TProgramDatabase m_db{u"zmenaobjednavek"_s};
};

QTEST_MAIN(TstZmenaObjednavek)
#include "tst_zmenaobjednavek.moc"

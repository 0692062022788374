#include "data/SqlRoutines.h"
#include "data/TADOQueryTorvik.h"
#include "base/TGlobalStatus.h"
#include "data/TDbConnection.h"
#include "reports/forms/TqrUzaverkaV.h"

#include "GoldenText.h"
#include "TProgramDatabase.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TstClosureBuild : public QObject
{
    Q_OBJECT

private:
    // The account statement's four figures for the boarder and period.
    QList<double> Konto(int boarder, const QDate &first, const QDate &last, bool bezDotace)
    {
        TADOQueryTorvik query(nullptr, u"KontoSQL"_s);
        const TFmtArgs args = {boarder, boarder, first, last,  boarder, first, last,
                               boarder, boarder, first, first, boarder, first};
        if (!query.DataSQLOpen(m_mainSet, u"SQLCommand"_s, int(args.size()), args,
                               bezDotace ? u"KontoSQL_C1"_s : u"KontoSQL"_s)
            || !query.HasRecords())
            return {};
        return {query.Value(u"ZustatekKonta"_s).toDouble(), query.Value(u"Objed1DPH"_s).toDouble(),
                query.Value(u"Castka"_s).toDouble(), query.Value(u"Zustatek"_s).toDouble()};
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        m_mainSet = m_db.MainSetFile();
        // Boarder 5: a closing balance, a price change in the middle of March, an order outside
        // every period (15 February), a payment of a kind that does not move the account.
        // Boarder 6 orders on the same days; boarder 7 has only a period long ago and a payment
        // in March; boarder 8 has a period in March and nothing else.
        QVERIFY(ExecMulti(QStringList{
            u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu) VALUES (1, 'Oběd', 'O', 1), (2, 'Polévka', 'P', 2)"_s,
            u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt) VALUES (1, 'Zaměstnanci'), (2, 'Cizí')"_s,
            u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno) VALUES "
            "(5, 'Novák', 'Jan'), (6, 'Říha', 'Ondřej'), (7, 'Malá', 'Eva'), (8, 'Bílý', 'Petr')"_s,
            u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, PlatnostDo, Kategorie_Id, StravnikVarSymbol) VALUES "
            "(5, '2026-01-01', '2026-02-10', 1, '0012345'), (5, '2026-03-01', '0000-00-00', 1, '0012345'), "
            "(6, '2025-01-01', NULL, 2, '66'), (7, '2020-01-01', '2020-12-31', 1, '77'), "
            "(8, '2026-03-01', '2026-03-31', 2, '88')"_s,
            u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, PlatnostCenyDo, Cena1VcetneDPH, Cena2VcetneDPH) VALUES "
            "(1, 1, '2026-01-01', '2026-03-14', 30, 60), (1, 1, '2026-03-15', NULL, 35, 70), "
            "(1, 2, '2026-01-01', '0000-00-00', 10, 15), (2, 1, '2025-01-01', NULL, 1000, 1000)"_s,
            u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Kusu, KusuC1, KusuC2) VALUES "
            "(5, '2026-01-20', 1, 1, 1, 0), (5, '2026-01-21', 1, 2, 1, 1), (5, '2026-02-15', 1, 1, 1, 0), "
            "(5, '2026-03-10', 1, 1, 1, 0), (5, '2026-03-20', 1, 1, 1, 0), (5, '2026-03-20', 2, 2, 0, 2), "
            "(5, '2026-04-02', 1, 1, 0, 1), (5, '2026-04-03', 2, 1, 0, 0), "
            "(6, '2026-03-20', 1, 3, 3, 0), (6, '2026-01-20', 1, 1, 1, 0)"_s,
            u"INSERT INTO tuzaverka (Stravnik_Id, DatumUzaverky, ZustatekKontaUz) VALUES "
            "(5, '2026-01-31', 500), (6, '2026-01-31', 7777)"_s,
            u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp, DruhPlatbyKonto) VALUES "
            "(1, 'Stravné', 1, 1), (2, 'Záloha za čip', 2, 0)"_s,
            u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, Castka, DruhPlatby_Id) VALUES "
            "(5, '2026-01-10', 100, 1), (5, '2026-02-05', 200, 1), (5, '2026-02-06', 50, 2), "
            "(5, '2026-03-05', 300, 1), (5, '2026-04-01', -20, 1), (6, '2026-03-05', 999, 1), "
            "(7, '2026-03-07', 40, 1)"_s}) >= 0);
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void figuresEqualTheAccountStatement_data()
    {
        QTest::addColumn<bool>("bezDotace");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        for (const bool bez : {false, true}) {
            const QString option = bez ? u" without subsidies"_s : QString();
            QTest::newRow(qPrintable(u"January"_s + option)) << bez << QDate(2026, 1, 1) << QDate(2026, 1, 31);
            QTest::newRow(qPrintable(u"February"_s + option)) << bez << QDate(2026, 2, 1) << QDate(2026, 2, 28);
            QTest::newRow(qPrintable(u"March"_s + option)) << bez << QDate(2026, 3, 1) << QDate(2026, 3, 31);
            QTest::newRow(qPrintable(u"April"_s + option)) << bez << QDate(2026, 4, 1) << QDate(2026, 4, 30);
            QTest::newRow(qPrintable(u"January to April"_s + option)) << bez << QDate(2026, 1, 1) << QDate(2026, 4, 30);
        }
    }
    void figuresEqualTheAccountStatement()
    {
        QFETCH(bool, bezDotace);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        TReportBuilder builder({m_mainSet, [bezDotace] { return bezDotace; }, nullptr});
        const std::optional<TReportDataSet> closure = builder.Open(
            {u"Uzaverka"_s, u"Uzaverka"_s, {last, first, TSqlFragment{}}, true});
        QVERIFY(closure);
        QVERIFY(closure->rows.size() > 0);
        const int id = closure->FieldIndex(u"stravnik_id"_s);
        QHash<int, QList<double>> figures;
        QHash<int, double> prescribed;
        for (int r = 0; r < closure->rows.size(); ++r) {
            const int boarder = closure->Value(r, id).toInt();
            const QList<double> row{
                closure->Value(r, closure->FieldIndex(u"ZustatekKonta"_s)).toDouble(),
                closure->Value(r, closure->FieldIndex(u"objed1dphsum"_s)).toDouble(),
                closure->Value(r, closure->FieldIndex(u"Castka"_s)).toDouble(),
                closure->Value(r, closure->FieldIndex(u"zustatek"_s)).toDouble()};
            // The boarder's figures stand alike on each of his rows.
            if (figures.contains(boarder))
                QCOMPARE(figures.value(boarder), row);
            figures.insert(boarder, row);
            prescribed[boarder] += closure->Value(r, closure->FieldIndex(u"Objed1DPH"_s)).toDouble();
        }
        for (auto it = figures.cbegin(); it != figures.cend(); ++it) {
            QCOMPARE(it.value(), Konto(it.key(), first, last, bezDotace));
            QVERIFY(qAbs(prescribed.value(it.key()) - it.value().at(1)) < 0.005);
        }
        // Who appears: 5 and 6 have periods in every month; 7 from March on (a payment in it,
        // then a transfer); 8 only in March (his period).
        const bool march = first <= QDate(2026, 3, 31) && last >= QDate(2026, 3, 1);
        QVERIFY(figures.contains(5));
        QVERIFY(figures.contains(6));
        QCOMPARE(figures.contains(7), last >= QDate(2026, 3, 7));
        QCOMPARE(figures.contains(8), march);
    }

    void clauseAndBalanceLimit()
    {
        TReportBuilder builder({m_mainSet, {}, nullptr});
        const QString limit =
            u" AND (sel2.ZustatekKonta + IFNULL(sel1.Objed1DPHSUM,0)*(-1) + sel1.Castka) = 0"_s;
        const std::optional<TReportDataSet> zero = builder.Open(
            {u"Uzaverka"_s, u"Uzaverka"_s,
             {QDate(2026, 3, 31), QDate(2026, 3, 1), TSqlFragment{limit}}, true});
        QVERIFY(zero);
        QSet<int> boarders;
        for (int r = 0; r < zero->rows.size(); ++r) {
            boarders << zero->Value(r, zero->FieldIndex(u"stravnik_id"_s)).toInt();
            QCOMPARE(zero->Value(r, zero->FieldIndex(u"zustatek"_s)).toDouble(), 0.0);
        }
        QCOMPARE(boarders, (QSet<int>{8}));
        const std::optional<TReportDataSet> category = builder.Open(
            {u"Uzaverka"_s, u"Uzaverka"_s,
             {QDate(2026, 3, 31), QDate(2026, 3, 1), TSqlFragment{u"AND sel1.kategorie_id IN (2)"_s}},
             true});
        QVERIFY(category);
        boarders.clear();
        for (int r = 0; r < category->rows.size(); ++r)
            boarders << category->Value(r, category->FieldIndex(u"stravnik_id"_s)).toInt();
        QCOMPARE(boarders, (QSet<int>{6, 8}));
    }

    void buildsTheReportWithItsCalendar()
    {
        struct TTexts : TGlobalStatus::TMirror
        {
            QStringList shown;
            bool Mirrors() const override { return true; }
            void ShowStatusText(const QString &text) override { shown << text; }
        } texts_;
        TGlobalStatus status;
        status.Join(&texts_);
        TReportBuilder builder({m_mainSet, {}, &status});
        TReportTexts texts;
        texts.dateFrom = u"1.3.2026"_s;
        texts.dateTo = u"31.3.2026"_s;
        texts.printed = QDateTime(QDate(2026, 4, 1), QTime(7, 30));
        texts.version = u"Velimo - stravné (1.0.0.0)"_s;
        const std::optional<TBuiltReport> built =
            BuildClosure(builder, QDate(2026, 3, 1), QDate(2026, 3, 31), QString(), true, texts);
        QVERIFY(built);
        // The progress reached the status display, which is clear again at the end.
        QVERIFY2(texts_.shown.size() >= 3, qPrintable(texts_.shown.join(u'|')));
        QCOMPARE(texts_.shown.first(), u"Probíhá příprava sestavy"_s);
        QVERIFY2(texts_.shown.contains(u"Generování náhledu 100%"_s), qPrintable(texts_.shown.join(u'|')));
        QCOMPARE(texts_.shown.last(), QString());
        const QString model = built->ModelText();
        // Novák's lunch on the 10th and 20th, his two soups on the 20th ("P2").
        QVERIFY2(model.contains(u"|3.2026 - o,o,o,o,o,o,o,o,o,O,o,o,o,o,o,o,o,o,o,O,o,"_s),
                 qPrintable(model));
        QVERIFY(model.contains(u",P2,"_s));
        QVERIFY(model.contains(u"|Novák Jan|"_s));
        // No canteen row with provozovna = 1: the address prints as empty lines.
        QVERIFY(!model.contains(u"|Uzávěrka strávníků|\ntext 100 192"_s));
        // The whole page as the statements and the layout make it from the database.
        const QString differs = CompareGolden(u"uzaverka_db.txt"_s, model);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }

private:
    TProgramDatabase m_db{u"closurebuild"_s};
    QString m_mainSet;
};

QTEST_MAIN(TstClosureBuild)
#include "tst_closurebuild.moc"

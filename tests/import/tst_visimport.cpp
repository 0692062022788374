#include "TProgramDatabase.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "import/TVisImport.h"
#include "platform/OdbcInstaller.h"

#include <QFile>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The imports from the other canteen system: its database is a second database on the test
// server, reached through a data source of its own that the test adds to a private odbc.ini.
class TstVisImport : public QObject
{
    Q_OBJECT

private:
    TProgramDatabase m_db{u"visimport"_s};
    TTestDatabase m_vis{u"vissource"_s};
    QTemporaryDir m_odbc;

    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }

    TVisImport::TSettings Settings() const
    {
        TVisImport::TSettings settings;
        settings.mainSetFile = m_db.MainSetFile();
        settings.dataSource = u"velimo_vis"_s;
        settings.join[TVisImport::JOsobniCislo] = true;
        // Kinds in the source's order: OB, VE, XX; XX is linked to nothing.
        settings.links = {u"1"_s, u"2"_s, {}};
        settings.from = QDate(2026, 3, 1);
        settings.to = QDate(2026, 3, 10);
        return settings;
    }

    void Source(const QStringList &statements)
    {
        QSqlDatabase source = m_vis.Connection();
        QSqlQuery query(source);
        for (const QString &statement : statements)
            QVERIFY2(query.exec(statement), qPrintable(query.lastError().text() + u' ' + statement));
    }

    static QString Templates()
    {
        return Text(u"SELECT GROUP_CONCAT(Stravnik_Id, ':', CisloDne, ':', Chod_Id, ':', Kusu "
                    "ORDER BY Stravnik_Id, Chod_Id, CisloDne SEPARATOR ' ') FROM tsabl"_s);
    }

    static QString Orders()
    {
        return Text(u"SELECT GROUP_CONCAT(Stravnik_Id, ':', Datum, ':', Chod_Id, ':', Kusu, ':', "
                    "ZdrojObj_Id ORDER BY Datum, Stravnik_Id, Chod_Id SEPARATOR ' ') FROM tobjednavky"_s);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        QVERIFY2(m_vis.Open(), qPrintable(m_vis.ErrorText()));
        QVERIFY(QFile::copy(qEnvironmentVariable("ODBCINI"), m_odbc.filePath(u"odbc.ini"_s)));
        qputenv("ODBCINI", QFile::encodeName(m_odbc.filePath(u"odbc.ini"_s)));
        OdbcInstaller::SetScope(OdbcInstaller::TScope::UserOnly);
        const QString server = TTestDatabase::DataSourceFromEnvironment();
        QVERIFY(OdbcInstaller::WriteDataSource(
            u"velimo_vis"_s, u"MariaDB Unicode"_s,
            {{u"Server"_s, OdbcInstaller::Setting(server, u"SERVER"_s)},
             {u"Port"_s, OdbcInstaller::Setting(server, u"PORT"_s)},
             {u"User"_s, OdbcInstaller::Setting(server, u"UID"_s)},
             {u"Password"_s, OdbcInstaller::Setting(server, u"PWD"_s)},
             {u"Database"_s, m_vis.DatabaseName()},
             {u"CHARSET"_s, u"utf8mb4"_s}}));
        QVERIFY(TVisImport::DataSources().contains(u"velimo_vis"_s));

        Source({u"CREATE TABLE OBV_AKCE (druh VARCHAR(10), ev_cislo VARCHAR(20), tyden VARCHAR(14), "
               "datum_od DATE, datum_do DATE) DEFAULT CHARSET=utf8mb4"_s,
               u"CREATE TABLE OBJEDNAV (Datum DATE, ev_cislo VARCHAR(20), druh VARCHAR(10), "
               "datcas_obj DATETIME, Pocet INT, Misto_vyd INT) DEFAULT CHARSET=utf8mb4"_s,
               u"CREATE TABLE jidelnic (datum DATE, druh VARCHAR(10), nazev VARCHAR(60)) "
               "DEFAULT CHARSET=utf8mb4"_s,
               u"INSERT INTO OBV_AKCE (druh, ev_cislo, tyden) VALUES ('OB', '101', 'aanNL'), "
               "('VE', '101', 'L'), ('VE', '101', 'N'), ('VE', '999', 'A'), ('XX', '101', 'A'), "
               "('OB', '102', '')"_s,
               u"INSERT INTO OBJEDNAV VALUES ('2026-03-02', '101', 'OB', '2026-02-20 10:00', 1, 1), "
               "('2026-03-02', '101', 'OB', '2026-02-21 11:00', 2, 1), "
               "('2026-03-02', '101', 'OB', '2026-02-19 09:00', 5, 1), "
               "('2026-03-03', '101', 'OB', '2026-02-20 10:00', 0, 1), "
               "('2026-03-03', '999', 'OB', '2026-02-20 10:00', 1, 1), "
               "('2026-03-20', '101', 'OB', '2026-02-20 10:00', 1, 1), "
               "('2026-03-02', '101', 'VE', '2026-02-20 10:00', 1, 1)"_s,
               u"INSERT INTO jidelnic VALUES ('2026-03-02', 'OB', 'Guláš s knedlíkem'), "
               "('2026-03-02', 'VE', 'Chléb'), ('2026-03-02', 'XX', 'Nic')"_s});
        QStringList kinds;
        QString error;
        QVERIFY2(TVisImport::ReadKinds(u"velimo_vis"_s, kinds, error), qPrintable(error));
        QCOMPARE(kinds, (QStringList{u"OB"_s, u"VE"_s, u"XX"_s}));
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void init()
    {
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM tstravnici"_s, u"DELETE FROM tsabl"_s,
                    u"DELETE FROM tobjednavky"_s, u"DELETE FROM tchody"_s,
                    u"DROP TABLE IF EXISTS jidlo"_s, u"DELETE FROM rtr_sablony"_s,
                    u"INSERT INTO tchody (Chod_Id, ChodTxt, PoradiChodu) VALUES (1, 'Oběd', 1), "
                    "(2, 'Večeře', 2)"_s,
                    u"INSERT INTO tstravnici (Stravnik_Id, StravnikCis, EvCis) VALUES (1, 101, 'E1'), "
                    "(2, 102, 'X'), (3, 103, 'X')"_s,
                    u"INSERT INTO tsabl (Stravnik_Id, CisloDne, Kusu, Chod_Id, Vydejna_Id, ProDatum) "
                    "VALUES (2, 0, 0, 1, 1, '2026-03-01'), (2, 3, 1, 1, 1, NULL)"_s,
                    u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Kusu) VALUES "
                    "(2, '2026-03-05', 1, 1), (2, '2026-03-25', 1, 1)"_s})
                >= 0);
    }

    // A, A, N, N, L give days 1, 2 and 5 one piece and days 3 and 4 none; of two rows on one
    // cell the later wins; the day list stays, every other template row goes.
    void templates()
    {
        const TVisImport::TResult result = TVisImport::ImportTemplates(Settings());
        QVERIFY2(result.done, qPrintable(result.message));
        QCOMPARE(Templates(), u"1:1:1:1 1:2:1:1 1:3:1:0 1:4:1:0 1:5:1:1 1:1:2:0 2:0:1:0"_s);
        QCOMPARE(result.written, 6);
        QCOMPARE(result.merged, 1);
        QCOMPARE(result.unknownBoarders, 1);
        QCOMPARE(result.unlinked, 1);
    }

    // Nothing is written without a join field or a connection; a number two boarders share
    // leaves the row out.
    void refusals()
    {
        const QString before = Templates();
        TVisImport::TSettings settings = Settings();
        settings.join = {};
        TVisImport::TResult result = TVisImport::ImportTemplates(settings);
        QVERIFY(result.warning && !result.done);
        QCOMPARE(result.message, u"Vyberte spojovací pole..."_s);
        settings = Settings();
        settings.dataSource.clear();
        result = TVisImport::ImportOrders(settings);
        QCOMPARE(result.message, u"Vyberte připojení..."_s);
        QCOMPARE(Templates(), before);

        QVERIFY(ExecSQL(u"UPDATE tstravnici SET EvCis = '101' WHERE Stravnik_Id IN (1, 2)"_s) >= 0);
        settings = Settings();
        settings.join = {false, false, true};
        result = TVisImport::ImportTemplates(settings);
        QVERIFY2(result.done, qPrintable(result.message));
        QCOMPARE(result.written, 0);
        QCOMPARE(result.ambiguousBoarders, 4); // every row of number 101 with a pattern
    }

    // The latest version of an order counts, a zero count and an unknown boarder are skipped,
    // orders outside "Od :"–"Do :" stay untouched; with both kinds linked to one course, their
    // rows of one day add up on one order.
    void orders()
    {
        // Boarder 1 has a category with prices: his orders can be split.
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM tcenik"_s, u"DELETE FROM tkategorie"_s,
                    u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt) VALUES (1, 'Žáci')"_s,
                    u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, Cena1VcetneDPH, "
                    "Cena2VcetneDPH) VALUES (1, 1, '2026-01-01', 30, 60), "
                    "(1, 2, '2026-01-01', 25, 50)"_s,
                    u"UPDATE tstravnici SET Kategorie_Id = 1, PlatnostOd = '2026-01-01' WHERE "
                    "Stravnik_Id = 1"_s})
                >= 0);
        TVisImport::TResult result = TVisImport::ImportOrders(Settings());
        QVERIFY2(result.done, qPrintable(result.message));
        // Boarder 2's desk order of the range is not the import's own: it stays.
        QCOMPARE(Orders(), u"1:2026-03-02:1:2:23 1:2026-03-02:2:1:23 2:2026-03-05:1:1:1 "
                           "2:2026-03-25:1:1:1"_s);
        // Written orders are split at once: none is left charged at the full price.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(KusuC1 + KusuC2 = Kusu) FROM tobjednavky WHERE "
                      "Stravnik_Id = 1"_s),
                 u"1,1"_s);
        QCOMPARE(result.zeroCounts, 1);
        QCOMPARE(result.unknownBoarders, 1);
        QCOMPARE(result.merged, 0);

        TVisImport::TSettings settings = Settings();
        settings.links = {u"1"_s, u"1"_s};
        result = TVisImport::ImportOrders(settings);
        QVERIFY2(result.done, qPrintable(result.message));
        QCOMPARE(Orders(), u"1:2026-03-02:1:3:23 2:2026-03-05:1:1:1 2:2026-03-25:1:1:1"_s);
        QCOMPARE(result.merged, 1);
    }

    // What the import did not bring itself stays: a dispensed order of its own, a web order and
    // another system's order; the file's orders on their days and courses are left out, counted
    // and listed.
    void ordersKeepWhatOthersWrote()
    {
        QVERIFY(ExecSQL(u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Kusu, VydanoKusu, "
                        "ZdrojObj_Id) VALUES (1, '2026-03-02', 1, 1, 1, 23), "
                        "(1, '2026-03-02', 2, 1, 0, 3), (1, '2026-03-04', 1, 1, 0, 7)"_s)
                >= 0);
        const TVisImport::TResult result = TVisImport::ImportOrders(Settings());
        QVERIFY2(result.done, qPrintable(result.message));
        QCOMPARE(result.written, 0);
        QCOMPARE(result.conflicts, 2);
        QCOMPARE(result.conflictList,
                 (QStringList{u"strávník 1, 2.3.2026, chod 1"_s, u"strávník 1, 2.3.2026, chod 2"_s}));
        QCOMPARE(Orders(), u"1:2026-03-02:1:1:23 1:2026-03-02:2:1:3 1:2026-03-04:1:1:7 "
                           "2:2026-03-05:1:1:1 2:2026-03-25:1:1:1"_s);
    }

    // Orders cancelled in the other system go here too: a boarder whose every order of the
    // range is gone from the file (boarder 2) or left at zero pieces (boarder 3, also as the
    // latest version of an order) loses the import's orders of the range, as a boarder whose
    // orders the file replaces does; the dispensed one, the desk's and those outside the range
    // stay.
    void ordersCancelledThere()
    {
        Source(
            {u"INSERT INTO OBJEDNAV VALUES ('2026-04-02', '101', 'OB', '2026-03-20 10:00', 1, 1), "
             "('2026-04-02', '103', 'OB', '2026-03-20 10:00', 0, 1), "
             "('2026-04-03', '103', 'VE', '2026-03-20 10:00', 1, 1), "
             "('2026-04-03', '103', 'VE', '2026-03-21 10:00', 0, 1)"_s});
        const auto leaveSource = qScopeGuard(
            [this] { Source({u"DELETE FROM OBJEDNAV WHERE Datum >= '2026-04-01'"_s}); });
        QVERIFY(ExecSQL(u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Kusu, VydanoKusu, "
                        "ZdrojObj_Id) VALUES (1, '2026-04-02', 1, 2, 0, 23), "
                        "(3, '2026-04-02', 1, 1, 0, 23), (3, '2026-04-03', 2, 1, 0, 23), "
                        "(3, '2026-04-06', 1, 1, 1, 23), (2, '2026-04-06', 2, 1, 0, 23), "
                        "(2, '2026-04-07', 1, 1, 0, 1), (2, '2026-04-20', 1, 1, 0, 23)"_s)
                == 7);
        TVisImport::TSettings settings = Settings();
        settings.from = QDate(2026, 4, 1);
        settings.to = QDate(2026, 4, 10);
        const TVisImport::TResult result = TVisImport::ImportOrders(settings);
        QVERIFY2(result.done, qPrintable(result.message));
        QCOMPARE(result.written, 1);
        QCOMPARE(result.zeroCounts, 2);
        QCOMPARE(Orders(), u"2:2026-03-05:1:1:1 2:2026-03-25:1:1:1 1:2026-04-02:1:1:23 "
                           "3:2026-04-06:1:1:23 2:2026-04-07:1:1:1 2:2026-04-20:1:1:23"_s);
    }

    // Without the sibling program's table nothing happens; with it, a second import leaves the
    // range's menu once, in the order of rtr_sablony.
    void menu()
    {
        TVisImport::TResult result = TVisImport::ImportMenu(Settings());
        QVERIFY(result.warning);
        QCOMPARE(result.message, u"V databázi chybí tabulka jidlo."_s);
        QVERIFY(ExecMulti(QStringList{
                    u"CREATE TABLE jidlo (id INT AUTO_INCREMENT PRIMARY KEY, datum DATE, cid INT, "
                    "str VARCHAR(100), id_misto INT, schvaleno INT, poradi INT) DEFAULT CHARSET=utf8mb4"_s,
                    u"INSERT INTO rtr_sablony (variant, poradi_jid) VALUES (1, 3)"_s})
                >= 0);
        for (int run = 0; run < 2; ++run) {
            result = TVisImport::ImportMenu(Settings());
            QVERIFY2(result.done, qPrintable(result.message));
        }
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(datum, ':', cid, ':', str, ':', poradi ORDER BY cid) FROM jidlo"_s),
                 u"2026-03-02:1:Guláš s knedlíkem:3,2026-03-02:2:Chléb:0"_s);
    }

    // The allergens entered at the desk survive a second import of the same meal; those of a
    // meal the import renamed go with its row, none is left without its row.
    void menuKeepsAllergensOfMealsImportedAgain()
    {
        QVERIFY(ExecMulti(QStringList{
                    u"CREATE TABLE jidlo (id INT AUTO_INCREMENT PRIMARY KEY, datum DATE, cid INT, "
                    "str VARCHAR(100), id_misto INT, schvaleno INT, poradi INT) DEFAULT CHARSET=utf8mb4"_s,
                    u"DELETE FROM jidloalergeny"_s})
                >= 0);
        TVisImport::TResult result = TVisImport::ImportMenu(Settings());
        QVERIFY2(result.done, qPrintable(result.message));
        QVERIFY(ExecSQL(u"INSERT INTO jidloalergeny (JidloId, Alergen) SELECT j.id, a.n FROM jidlo j "
                        "JOIN (SELECT 1 AS n UNION SELECT 3 UNION SELECT 7) a"_s)
                == 6);
        Source({u"UPDATE jidelnic SET nazev = 'Chléb s máslem' WHERE druh = 'VE'"_s});
        result = TVisImport::ImportMenu(Settings());
        Source({u"UPDATE jidelnic SET nazev = 'Chléb' WHERE druh = 'VE'"_s});
        QVERIFY2(result.done, qPrintable(result.message));
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(j.str, ':', IFNULL((SELECT GROUP_CONCAT(a.Alergen "
                      "ORDER BY a.Alergen) FROM jidloalergeny a WHERE a.JidloId = j.id), '-') "
                      "ORDER BY j.cid SEPARATOR ' ') FROM jidlo j"_s),
                 u"Guláš s knedlíkem:1,3,7 Chléb s máslem:-"_s);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM jidloalergeny a LEFT JOIN jidlo j ON j.id = a.JidloId "
                      "WHERE j.id IS NULL"_s),
                 u"0"_s);
    }

    void links()
    {
        QVERIFY(TVisImport::SaveLinks({u"1"_s, {}, u"2"_s}));
        QCOMPARE(TVisImport::LoadLinks(), (QStringList{u"1"_s, {}, u"2"_s}));
        QVERIFY(TVisImport::SaveLinks({}));
        QCOMPARE(TVisImport::LoadLinks(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TstVisImport)
#include "tst_visimport.moc"

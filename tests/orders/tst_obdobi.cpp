#include "TProgramDatabase.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TNamedLock.h"
#include "data/TSQLFuncions.h"
#include "orders/TCanteenCalendar.h"
#include "orders/TObdobi.h"
#include "orders/TSablony.h"

#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

// The period writing-out of the boarders' week cells on a small canteen.
class TstObdobi : public QObject
{
    Q_OBJECT

private:
    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }
    static QString Pieces(int boarder)
    {
        return Text(u"SELECT GROUP_CONCAT(Kusu ORDER BY Datum SEPARATOR '') FROM tobjednavky "
                    "WHERE Stravnik_Id = %1 AND Datum BETWEEN '2026-03-02' AND '2026-03-13'"_s.arg(boarder));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        // Boarder 1: lunch Monday to Friday, two pieces in even weeks (cells 8 to 12), a
        // dispensed lunch on 2 March and an undispensed one of 3 on 3 March. Boarder 2: Monday,
        // Wednesday, Friday and a zero order on Tuesday, the same every week, valid to 10 March.
        // Boarder 3 has no cells and a lunch on 4 March.
        QVERIFY(ExecMulti(QStringList{
            u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu) VALUES (1, 'Oběd', 'O', 1)"_s,
            u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt) VALUES (1, 'Žáci')"_s,
            u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, Cena1VcetneDPH, Cena2VcetneDPH) VALUES (1, 1, '2026-01-01', 30, 60)"_s,
            u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, PlatnostDo, Kategorie_Id) VALUES "
            "(1, '2026-03-01', NULL, 1), (2, '2026-03-01', '2026-03-10', 1), (3, '2026-01-01', NULL, 1)"_s,
            u"INSERT INTO tsabl (Stravnik_Id, Chod_Id, Vydejna_Id, CisloDne, Kusu) VALUES "
            "(1, 1, 1, 1, 1), (1, 1, 1, 2, 1), (1, 1, 1, 3, 1), (1, 1, 1, 4, 1), (1, 1, 1, 5, 1), "
            "(1, 1, 1, 8, 2), (1, 1, 1, 9, 2), (1, 1, 1, 10, 2), (1, 1, 1, 11, 2), (1, 1, 1, 12, 2), "
            "(2, 1, 1, 1, 1), (2, 1, 1, 2, 0), (2, 1, 1, 3, 1), (2, 1, 1, 5, 1)"_s,
            u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu, VydanoKusu) VALUES "
            "(1, '2026-03-02', 1, 1, 5, 5), (1, '2026-03-03', 1, 1, 3, 0), (3, '2026-03-04', 1, 1, 1, 0)"_s})
                >= 0);
        // This canteen serves at weekends: every day of the range is in the day list.
        QVERIFY(TCanteenCalendar::WriteWeekendService(true));
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void dayList()
    {
        QCOMPARE(TObdobi::DayListStatements(QDate(2026, 3, 6), QDate(2026, 3, 9), true),
                 (QStringList{u"DELETE FROM tsabl WHERE CisloDne = 0"_s,
                              u"INSERT INTO tsabl (ProDatum) VALUES ('2026-03-06'),('2026-03-09')"_s}));
        QCOMPARE(TObdobi::DayListStatements(QDate(2026, 3, 9), QDate(2026, 3, 6), false),
                 QStringList{u"DELETE FROM tsabl WHERE CisloDne = 0"_s});
    }

    void writesThePeriod()
    {
        // 2 March starts the even week 10, 9 March the odd week 11.
        TObdobi obdobi(m_db.MainSetFile());
        TObdobi::TResult result = obdobi.WriteOut(false, QDate(2026, 3, 2), QDate(2026, 3, 13));
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(result.inserted, 14);
        QCOMPARE(Pieces(1), u"5322211111"_s);
        QCOMPARE(Pieces(2), u"101110"_s);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tsabl WHERE CisloDne = 0"_s), u"12"_s);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tobdobi WHERE DatumOd = '2026-03-02' AND DatumDo = '2026-03-13'"_s), u"1"_s);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tobjednavky WHERE KusuC1 + KusuC2 <> Kusu"_s), u"0"_s);

        // Deleting first: the undispensed orders of boarders with cells go, the dispensed one
        // and boarder 3's stay; the record is updated, not doubled.
        QVERIFY(ExecSQL(u"UPDATE tobdobi SET DT = '2000-01-01'"_s) >= 0);
        result = obdobi.WriteOut(true, QDate(2026, 3, 2), QDate(2026, 3, 13));
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(result.deleted, 15);
        QCOMPARE(result.inserted, 15);
        QCOMPARE(Pieces(1), u"5222211111"_s);
        QCOMPARE(Pieces(3), u"1"_s);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tobdobi"_s), u"1"_s);
        QCOMPARE(Text(u"SELECT DT > '2000-01-02' FROM tobdobi"_s), u"1"_s);
    }

    // The terminals hold the week of 9 March: every boarder with a chip waits to be given it
    // again, whatever the writing-out did to him.
    void writingOutReachesTheTerminals()
    {
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO tzdrojeobj (ZdrojObj_Id, DataVT, Datum1, Datum2) VALUES "
                    "(4, 1, '2026-03-09', '2026-03-16'), (5, 0, '2026-03-09', '2026-03-16')"_s,
                    u"UPDATE tstravnici SET Cip_Id = Stravnik_Id WHERE Stravnik_Id IN (1, 3)"_s})
                >= 0);
        const TObdobi::TResult result =
            TObdobi(m_db.MainSetFile()).WriteOut(true, QDate(2026, 3, 2), QDate(2026, 3, 13));
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(CONCAT(ZdrojObj_Id, ':', Stravnik_Id) ORDER BY "
                      "Stravnik_Id) FROM tterminalcekajici"_s),
                 u"4:1,4:3"_s);
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM tzdrojeobj"_s, u"DELETE FROM tterminalcekajici"_s,
                                      u"UPDATE tstravnici SET Cip_Id = NULL"_s})
                >= 0);
    }

    // Another seat writing out holds the lock: refused, its day list untouched.
    void secondRunIsRefused()
    {
        QSqlDatabase otherSeat = m_db.Connection();
        QSqlQuery lock(otherSeat);
        const QString name = TNamedLock::ServerName(u"velimo_templates"_s);
        QVERIFY(lock.exec(u"SELECT GET_LOCK(%1, 0)"_s.arg(name)) && lock.next()
                && lock.value(0).toInt() == 1);
        const TObdobi::TResult result =
            TObdobi(m_db.MainSetFile()).WriteOut(false, QDate(2026, 4, 1), QDate(2026, 4, 30));
        QVERIFY(!result.ok);
        QCOMPARE(result.message, TSablony::BusyMessage);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tsabl WHERE CisloDne = 0"_s), u"12"_s);
        QVERIFY(lock.exec(u"SELECT RELEASE_LOCK(%1)"_s.arg(name)));
    }

private:
    TProgramDatabase m_db{u"obdobi"_s};
};

QTEST_MAIN(TstObdobi)
#include "tst_obdobi.moc"

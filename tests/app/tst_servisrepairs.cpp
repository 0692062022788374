#include "TProgramDatabase.h"
#include "app/TServisRepairs.h"
#include "data/SqlRoutines.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

// The service editor's repairs on the program's tables: each changes exactly the rows it names,
// all in one go.
class TstServisRepairs : public QObject
{
    Q_OBJECT

private:
    QStringList Column(const QString &sql)
    {
        QSqlQuery query(m_db.Connection());
        QStringList values;
        if (!query.exec(sql))
            return {query.lastError().text()};
        while (query.next())
            values.append(query.value(0).toString());
        return values;
    }

    bool Exec(const QStringList &statements)
    {
        QSqlQuery query(m_db.Connection());
        for (const QString &s : statements) {
            if (!query.exec(s)) {
                qWarning() << query.lastError().text();
                return false;
            }
        }
        return true;
    }

private slots:
    void initTestCase() { QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText())); }

    void init()
    {
        QVERIFY(Exec({u"DELETE FROM tstravnici"_s, u"DELETE FROM tstravnicistat"_s,
                      u"DELETE FROM tcipy"_s}));
    }

    // Import day 2026-01-05. Adámek (1) was imported again under his symbol: the new period
    // goes, he stays. Malá (2) came in once more as a new person 3 with her symbol: person 3
    // goes with her chip. Zíka (4) was imported twice sharing chip 44 with his old period: the
    // chip stays. Dvořák (5) has an account number on the day: untouched.
    void duplicates()
    {
        QVERIFY(Exec({u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni) VALUES "
                      "(1, 'Adámek'), (2, 'Malá'), (3, 'Malá'), (4, 'Zíka'), (5, 'Dvořák')"_s,
                      u"INSERT INTO tcipy (Cip_Id, CipKod) VALUES (11, 'A1'), (33, 'A3'), (44, 'A4')"_s,
                      u"INSERT INTO tstravnici (Stravnici_Id, Stravnik_Id, PlatnostOd, "
                      "StravnikVarSymbol, StravnikCisloUctu, Cip_Id) VALUES "
                      "(10, 1, '2025-09-01', '100', NULL, 11), (11, 1, '2026-01-05', '100', NULL, 0), "
                      "(20, 2, '2025-09-01', '200', NULL, 0), (30, 3, '2026-01-05', '200', NULL, 33), "
                      "(40, 4, '2025-09-01', '400', NULL, 44), (41, 4, '2026-01-05', '400', NULL, 44), "
                      "(50, 5, '2025-09-01', '500', NULL, 0), (51, 5, '2026-01-05', '500', '123/0100', 0)"_s}));
        QString error;
        const QList<TServisRepairs::TDuplicate> found =
            TServisRepairs::Duplicates(QDate(2026, 1, 5), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(found.size(), 3);
        QCOMPARE(Column(u"SELECT COUNT(*) FROM tstravnici"_s), QStringList{u"8"_s});

        QCOMPARE(TServisRepairs::RemoveDuplicates(QDate(2026, 1, 5), &error), 3);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(Column(u"SELECT Stravnici_Id FROM tstravnici ORDER BY 1"_s),
                 (QStringList{u"10"_s, u"20"_s, u"40"_s, u"50"_s, u"51"_s}));
        QCOMPARE(Column(u"SELECT Stravnik_Id FROM tstravnicistat ORDER BY 1"_s),
                 (QStringList{u"1"_s, u"2"_s, u"4"_s, u"5"_s}));
        QCOMPARE(Column(u"SELECT Cip_Id FROM tcipy ORDER BY 1"_s), (QStringList{u"11"_s, u"44"_s}));
        // Nothing is left to do the second time.
        QCOMPARE(TServisRepairs::RemoveDuplicates(QDate(2026, 1, 5), &error), 0);
        QCOMPARE(TServisRepairs::RemoveDuplicates(QDate(), &error), -1);
    }

    // Code K1 is on chips 1 and 2; boarder 7 (two periods, chips 1 and 3) is the first holder:
    // he loses chip 1 only and keeps chip 3 on his other period.
    void chipRepair()
    {
        QVERIFY(Exec({u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni) VALUES (7, 'A'), (8, 'B')"_s,
                      u"INSERT INTO tcipy (Cip_Id, CipKod) VALUES (1, 'K1'), (2, 'K1'), (3, 'K3')"_s,
                      u"INSERT INTO tstravnici (Stravnici_Id, Stravnik_Id, PlatnostOd, Cip_Id) VALUES "
                      "(70, 7, '2025-09-01', 3), (71, 7, '2026-01-01', 1), (80, 8, '2026-01-01', 2)"_s}));
        QString error;
        const QList<TServisRepairs::TChipRepair> found = TServisRepairs::ChipRepairs(&error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().stravnikId, 7);
        QCOMPARE(found.first().cipId, 1);
        QCOMPARE(TServisRepairs::RepairChips(&error), 1);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(Column(u"SELECT CONCAT(Stravnici_Id, ':', Cip_Id) FROM tstravnici ORDER BY 1"_s),
                 (QStringList{u"70:3"_s, u"71:0"_s, u"80:2"_s}));
        QCOMPARE(Column(u"SELECT Cip_Id FROM tcipy ORDER BY 1"_s), (QStringList{u"2"_s, u"3"_s}));
        QCOMPARE(TServisRepairs::RepairChips(&error), 0);
    }

    void loginNames()
    {
        QVERIFY(Exec({u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikLoginName) VALUES "
                      "(1, 'jiří.Řezníček'), (2, 'novak'), (3, NULL)"_s}));
        QString error;
        const QList<TServisRepairs::TLoginName> found = TServisRepairs::LoginNames(&error);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().to, u"jiri.Reznicek"_s);
        QCOMPARE(TServisRepairs::FixLoginNames(&error), 1);
        QCOMPARE(Column(u"SELECT IFNULL(StravnikLoginName, '-') FROM tstravnicistat ORDER BY Stravnik_Id"_s),
                 (QStringList{u"jiri.Reznicek"_s, u"novak"_s, u"-"_s}));
    }

private:
    TProgramDatabase m_db{u"servisrepairs"_s};
};

QTEST_GUILESS_MAIN(TstServisRepairs)
#include "tst_servisrepairs.moc"

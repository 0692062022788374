#include "FixtureCanteen.h"

using namespace Qt::StringLiterals;

QStringList FixtureCanteen::BuffetTables()
{
    return {
        u"CREATE TABLE bufjidla (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, nazev VARCHAR(50), "
        "bufskup_id INT DEFAULT 0, dph INT DEFAULT 0, cena DOUBLE DEFAULT 0, pcena DOUBLE DEFAULT 0, "
        "dotovano SMALLINT DEFAULT 0) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci"_s,
        u"CREATE TABLE bufobj (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, datum DATE, "
        "stravnik_id INT DEFAULT 0, pokladna_id INT DEFAULT 0)"_s,
        u"CREATE TABLE bufobjpol (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, bufobj_id INT NOT NULL, "
        "bufjidla_id INT NOT NULL, mnozstvi DOUBLE DEFAULT 0, cena DOUBLE DEFAULT 0, "
        "pcena DOUBLE DEFAULT 0, dph INT DEFAULT 0, zkonta SMALLINT DEFAULT 0)"_s,
    };
}

QStringList FixtureCanteen::Rows()
{
    return {
        u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu, TypChodu) VALUES "
        "(1, 'Oběd', 'O', 1, 1), (2, 'Polévka', 'P', 2, 2), (3, 'Večeře', 'V', 3, 1)"_s,
        u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt) VALUES (1, 'Zaměstnanci'), (2, 'Studenti')"_s,
        u"INSERT INTO ttridy (Trida_Id, TridaTxt) VALUES (1, 'A'), (2, 'Sborovna')"_s,
        u"INSERT INTO tskupiny (Skupina_Id, SkupinaTxt) VALUES (1, 'Kuchyně')"_s,
        u"INSERT INTO tvydejny (Vydejna_Id, VydejnaTxt) VALUES (1, 'Hlavní'), (2, 'Výdejna Lipová')"_s,
        u"INSERT INTO tcipy (Cip_Id, CipKod, CipPoradCislo, CipStav) VALUES "
        "(1, '0000AB12', '101', 1), (2, '0000CD34', '102', 1), (3, '0000EF56', '103', 1)"_s,
        u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno, RodCislo) VALUES "
        "(1, 'Novák', 'Jan', '800101/1234'), (2, 'Říha', 'Ondřej', '810202/2345'), "
        "(3, 'Malá', 'Eva', '905303/3456')"_s,
        // Říha changes category on 16 March; Malá has no chip and Novák's variable symbol.
        u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, PlatnostDo, Kategorie_Id, Trida_Id, "
        "Skupina_Id, StravnikVarSymbol, StravnikCis, Cip_Id, ZpusobPlatbyMenu_Id) VALUES "
        "(1, '2026-01-01', '0000-00-00', 1, 1, 1, '111', 11, 1, 1), "
        "(2, '2026-01-01', '2026-03-15', 1, 2, 0, '222', 22, 2, 1), "
        "(2, '2026-03-16', NULL, 2, 2, 0, '222', 22, 2, 1), "
        "(3, '2026-03-01', '2026-03-31', 2, 1, 0, '111', 33, 0, 2)"_s,
        u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, PlatnostCenyDo, Cena1VcetneDPH, "
        "Cena1DPH, Cena1SazbaDPH, Cena2VcetneDPH, Cena2DPH, Cena2SazbaDPH, Prisp1VcetneDPH, "
        "Prisp2VcetneDPH) VALUES "
        "(1, 1, '2026-01-01', '2026-03-14', 30, 12, 3.21, 60, 12, 6.43, 20, 0), "
        "(1, 1, '2026-03-15', NULL, 35, 12, 3.75, 70, 12, 7.5, 25, 0), "
        "(1, 2, '2026-01-01', NULL, 10, 12, 1.07, 15, 12, 1.61, 5, 0), "
        "(2, 1, '2026-01-01', NULL, 40, 12, 4.29, 80, 12, 8.57, 10, 0), "
        "(2, 2, '2026-01-01', NULL, 12, 12, 1.29, 20, 12, 2.14, 0, 0)"_s,
        u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu, KusuC1, KusuC2, VydanoKusu) VALUES "
        "(1, '2026-03-10', 1, 1, 1, 1, 0, 1), (1, '2026-03-20', 1, 1, 2, 1, 1, 1), "
        "(1, '2026-03-20', 2, 2, 1, 1, 0, 0), (2, '2026-03-10', 1, 1, 1, 1, 0, 1), "
        "(2, '2026-03-20', 1, 1, 1, 1, 0, 0), (3, '2026-03-20', 2, 2, 1, 0, 1, 1), "
        "(3, '2026-04-02', 1, 1, 1, 0, 1, 0)"_s,
        u"INSERT INTO tzpusobplatby (ZpusobPlatby_Id, ZpusobPlatbyTxt, ZpusobPlabtyHotovost) VALUES "
        "(1, 'Hotově', 1), (2, 'Bankovní převod', 0)"_s,
        u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp, DruhPlatbyKonto) VALUES "
        "(1, 'Stravné', 1, 1), (2, 'Záloha za čip', 2, 0), (3, 'Bufet', 5, 0), (4, 'Odvody, příjmy', 4, 0), "
        "(5, 'Jiné', 9, 0)"_s,
        u"INSERT INTO bufpokladny (id, nazev) VALUES (1, 'Pokladna 1'), (2, 'Pokladna 2')"_s,
        u"INSERT INTO users (id, jmeno) VALUES (1, 'Správce')"_s,
        u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, CasPlatby, Castka, ZpusobPlatby_Id, DruhPlatby_Id, "
        "Pokladna_id, CisloDokladu, U_id, Poznamka) VALUES "
        "(1, '2026-02-10', '08:00', 500, 1, 1, 1, 'P0', 1, NULL), "
        "(1, '2026-03-02', '08:00', 100, 1, 1, 1, 'P1', 1, 'záloha'), "
        "(2, '2026-03-05', '09:00', -30, 1, 1, 2, 'P2', 1, 'vráceno'), "
        "(3, '2026-03-05', '10:00', 0, 2, 1, 1, 'P3', 1, NULL), "
        "(1, '2026-03-02', '08:05', 50, 1, 2, 1, 'C1', 1, NULL), "
        "(2, '2026-03-05', '09:05', -50, 1, 2, 1, 'C2', 1, NULL), "
        "(3, '2026-03-06', '10:05', 0, 1, 2, 2, 'C3', 1, NULL), "
        "(0, '2026-03-06', '18:00', -200, 1, 4, 1, 'O1', 1, 'odvod tržby'), "
        "(1, '2026-03-06', '12:00', 40, 1, 3, 1, 'B1', 1, NULL)"_s,
        // Two statements of March and one of April: a paired credit (Novák's P1), an unpaired
        // one, a debit and a credit not yet tried, and the statements' header lines (typ 0).
        u"INSERT INTO timportplatby (ImportPlatby_Id, Typ, VypisDatum, Datum, Castka, Ucet, "
        "KodBanky, VariabilniSymbol, Poznamka, StavImportu) VALUES "
        "(1, 0, '2026-03-02', '2026-03-02', 0, NULL, NULL, NULL, NULL, 0), "
        "(2, 1, '2026-03-02', '2026-03-02', 100, '19-2000145399', '0800', '111', "
        "'Stravné Novák', 1), "
        "(3, 1, '2026-03-02', '2026-03-01', 250.5, '2501234567', '2010', '999', "
        "'Stravné za březen a duben 2026', 2), "
        "(4, 0, '2026-03-09', '2026-03-09', 0, NULL, NULL, NULL, NULL, 0), "
        "(5, 1, '2026-03-09', '2026-03-06', -80.25, '1234567890123456', '0100', '', "
        "'Vrácení přeplatku stravného', 0), "
        "(6, 1, '2026-03-09', '2026-03-09', 40, '670100-221234567', '6210', '0000000222', "
        "NULL, 0), "
        "(7, 1, '2026-04-01', '2026-04-01', 500, '19-2000145399', '0800', '111', NULL, 0)"_s,
        u"UPDATE tplatby SET ImportPlatby_Id = 2 WHERE CisloDokladu = 'P1'"_s,
        u"INSERT INTO bufskup (id, nazev) VALUES (1, 'Nápoje'), (2, 'Jídlo')"_s,
        u"INSERT INTO bufjidla (id, nazev, bufskup_id, dph, cena, pcena, dotovano) VALUES "
        "(1, 'Káva', 1, 19, 20, 12, 0), (2, 'Bageta', 2, 5, 50, 30, 1), (3, 'Džus', 1, 19, 30, 18, 1)"_s,
        u"INSERT INTO bufobj (id, datum, stravnik_id, pokladna_id) VALUES "
        "(1, '2026-03-10', 1, 1), (2, '2026-03-11', 2, 1)"_s,
        u"INSERT INTO bufobjpol (bufobj_id, bufjidla_id, mnozstvi, cena, pcena, dph, zkonta) VALUES "
        "(1, 1, 2, 20, 12, 19, 0), (1, 2, 3, 50, 30, 5, 1), (2, 3, 1, 30, 18, 19, 1), "
        "(2, 2, 1, 50, 30, 5, 0)"_s,
        // The menu of the week of 9 March and a Monday of April; the unnamed row is no meal.
        u"INSERT INTO jidlo (datum, cid, str, id_misto, schvaleno, poradi) VALUES "
        "('2026-03-09', 2, 'Hovězí vývar s nudlemi', 1, 1, 0), "
        "('2026-03-09', 1, 'Svíčková na smetaně, houskový knedlík', 1, 1, 0), "
        "('2026-03-10', 1, 'Rizoto s kuřecím masem, okurka', 1, 1, 0), "
        "('2026-03-10', 2, '', 1, 1, 0), "
        "('2026-03-14', 3, 'Chléb s pomazánkou \"Máslo\"', 1, 1, 0), "
        "('2026-04-06', 1, 'Velikonoční nádivka', 1, 1, 0)"_s,
        u"INSERT INTO jidloalergeny (JidloId, Alergen) SELECT j.id, a.n FROM jidlo j JOIN "
        "(SELECT 1 AS n UNION SELECT 3 UNION SELECT 7 UNION SELECT 9) a "
        "WHERE j.str LIKE 'Svíčková%' OR (j.str LIKE 'Hovězí%' AND a.n IN (1, 3, 9)) "
        "OR (j.str LIKE 'Chléb%' AND a.n IN (1, 7))"_s,
    };
}

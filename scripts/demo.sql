-- A demo canteen of a primary school for trying the program out: categories, groups, classes,
-- courses, two serving points, this year's price list, sixty boarders with their periods,
-- variable symbols and chips, the orders of the current month and the month's payments, and the
-- menu with its allergens from the week before the month to the week after it.
-- Loaded by "scripts/run --demo" into a database whose tables exist and hold no boarders yet.

SET @month := DATE_FORMAT(CURDATE(), '%Y-%m-01');
SET @school_year := IF(MONTH(CURDATE()) >= 9, MAKEDATE(YEAR(CURDATE()), 1) + INTERVAL 8 MONTH,
                       MAKEDATE(YEAR(CURDATE()) - 1, 1) + INTERVAL 8 MONTH);

INSERT INTO tkategorie (Kategorie_Id, KategorieTxt, ZkrK, CisloKateg, VekOd, VekDo, PocetDot, DM, VelikostPorce) VALUES
  (1, 'Žáci 7–10 let', 'Z1', 1, 7, 10, 1, 0, 1),
  (2, 'Žáci 11–14 let', 'Z2', 2, 11, 14, 1, 0, 2),
  (3, 'Žáci od 15 let', 'Z3', 3, 15, 19, 1, 0, 3),
  (4, 'Zaměstnanci', 'ZAM', 4, 18, 99, 1, 0, 3),
  (5, 'Cizí strávníci', 'CIZ', 5, 0, 99, 0, 0, 3);

INSERT INTO tskupiny (Skupina_Id, SkupinaTxt, ZkrS) VALUES
  (1, '1. stupeň', '1S'), (2, '2. stupeň', '2S'), (3, 'Zaměstnanci', 'ZAM'), (4, 'Cizí', 'CIZ');

INSERT INTO ttridy (Trida_Id, TridaTxt, ZkrT) VALUES
  (1, '1.A', '1A'), (2, '2.A', '2A'), (3, '3.B', '3B'), (4, '4.A', '4A'), (5, '5.B', '5B'),
  (6, '6.A', '6A'), (7, '7.A', '7A'), (8, '8.B', '8B'), (9, '9.A', '9A'), (10, 'Sborovna', 'SB');

INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu, CisloChodu, SymbolTerminalu, VybranySymbol, TypChodu, ZobrazitChod, TiskChodu, PoradiNaJidelnicku) VALUES
  (1, 'Oběd 1', 'O1', 1, 1, 'O', 'A', 1, 1, 1, 1),
  (2, 'Oběd 2', 'O2', 2, 2, 'O', 'B', 1, 1, 2, 2),
  (3, 'Přesnídávka', 'PR', 3, 1, 'S', 'P', 2, 1, 3, 3),
  (4, 'Večeře', 'VE', 4, 1, 'V', 'C', 3, 0, 4, 4),
  (5, 'Polévka', 'PO', 0, 0, '', '', 4, 1, 0, 0);

INSERT INTO tvydejny (Vydejna_Id, VydejnaTxt) VALUES (2, 'Výdejna Lipová')
  ON DUPLICATE KEY UPDATE VydejnaTxt = VALUES(VydejnaTxt);

-- The canteen itself: its address heads the reports, its account pays and collects.
INSERT INTO dodavatel (nazev, ulice, obec, psc, ico, dico, cislo_uctu, kod_banky, nazev_banky, telefon, email, provozovna)
  VALUES ('Školní jídelna Lipová', 'Lipová 12', 'Kutná Hora', '28401', '70891234', '', '19-2000145399', '0800',
          'Česká spořitelna', '327 512 345', 'jidelna@lipova.example.cz', 1);

-- The school employs the staff and pays 20 Kč of each staff lunch; "Fakturace" bills it monthly.
INSERT INTO dodavatel (nazev, ulice, obec, psc, ico, dico, cislo_uctu, kod_banky, nazev_banky, telefon, email, provozovna, ss)
  VALUES ('Základní škola Lipová', 'Lipová 10', 'Kutná Hora', '28401', '70891200', '', '27-1928374650', '0100',
          'Komerční banka', '327 512 300', 'skola@lipova.example.cz', 0, 1);

-- Order templates: lunch 1 for everybody on working days, pupils also the Monday snack, the
-- staff lunch 2 on Fridays of odd weeks. "Kalendáře" › "Rozpis objednávek" writes them out.
INSERT INTO tsablony (SablonaTxt, TypSablony, Vlastnik_Id, Chod_Id, LichyTyden, SudyTyden) VALUES
  ('Obědy všem', 0, 0, 1, '11111--', ''),
  ('Přesnídávka 1. stupeň', 2, 1, 3, '1------', ''),
  ('Přesnídávka 2. stupeň', 2, 2, 3, '1------', ''),
  ('Páteční oběd 2 zaměstnanců', 1, 4, 2, '----1--', '-------');

-- The dispensing terminals of the dining hall, served through the router; the data are in the PC.
INSERT INTO tzdrojeobj (ZdrojObj_Id, ZdrojObjTxt, DataVT, TOData, TOCom, TODataC, TOComC)
  VALUES (4, 'Terminály jídelny', 0, 180, 15, 180, 15)
  ON DUPLICATE KEY UPDATE ZdrojObjTxt = VALUES(ZdrojObjTxt);

-- Every category orders both lunches; the pupils also the morning snack.
INSERT INTO tkategchody (Kategorie_Id, Chod_Id)
  SELECT k.Kategorie_Id, c.Chod_Id FROM tkategorie k JOIN tchody c
  WHERE c.Chod_Id IN (1, 2) OR (c.Chod_Id = 3 AND k.Kategorie_Id <= 3);

-- This year's prices: price 1 subsidised, price 2 full.
INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, PlatnostCenyDo, Cena1BezDPH, Cena1SazbaDPH, Cena1DPH, Cena1VcetneDPH,
                    Cena2BezDPH, Cena2SazbaDPH, Cena2DPH, Cena2VcetneDPH, DotChod, PocetKusu, PocetKusuDo)
  SELECT kc.Kategorie_Id, kc.Chod_Id, MAKEDATE(YEAR(CURDATE()), 1), MAKEDATE(YEAR(CURDATE()), 1) + INTERVAL 1 YEAR - INTERVAL 1 DAY,
         ROUND(p.cena / 1.12, 2), ROUND(p.cena - p.cena / 1.12, 2), 12, p.cena,
         ROUND(p.plna / 1.12, 2), ROUND(p.plna - p.plna / 1.12, 2), 12, p.plna,
         IF(kc.Kategorie_Id = 5, 0, 1), 0, 1
  FROM tkategchody kc
  JOIN (SELECT 1 AS k, 1 AS c, 29 AS cena, 78 AS plna UNION ALL SELECT 1, 2, 29, 78 UNION ALL SELECT 1, 3, 12, 25
        UNION ALL SELECT 2, 1, 32, 78 UNION ALL SELECT 2, 2, 32, 78 UNION ALL SELECT 2, 3, 14, 25
        UNION ALL SELECT 3, 1, 35, 78 UNION ALL SELECT 3, 2, 35, 78 UNION ALL SELECT 3, 3, 15, 25
        UNION ALL SELECT 4, 1, 45, 89 UNION ALL SELECT 4, 2, 45, 89
        UNION ALL SELECT 5, 1, 95, 95 UNION ALL SELECT 5, 2, 95, 95) p
    ON p.k = kc.Kategorie_Id AND p.c = kc.Chod_Id;

-- The school's contribution to the staff lunches, invoiced to it.
UPDATE tcenik SET Prisp1BezDPH = ROUND(20 / 1.12, 2), Prisp1SazbaDPH = ROUND(20 - 20 / 1.12, 2),
                  Prisp1DPH = 12, Prisp1VcetneDPH = 20,
                  FirmaP1 = (SELECT id FROM dodavatel WHERE nazev = 'Základní škola Lipová')
  WHERE Kategorie_Id = 4;

-- Sixty boarders: forty pupils, fifteen staff, five from outside.
INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno, DatumNarozeni, DefaultVydejna, DefVlastChodu_id)
  WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)
  SELECT i,
         IF(i % 2 = 1,
            ELT(1 + (i DIV 2) % 15, 'Novák', 'Svoboda', 'Novotný', 'Dvořák', 'Černý', 'Procházka', 'Kučera', 'Veselý',
                'Horák', 'Němec', 'Marek', 'Pokorný', 'Král', 'Růžička', 'Beneš'),
            ELT(1 + (i DIV 2) % 15, 'Nováková', 'Svobodová', 'Novotná', 'Dvořáková', 'Černá', 'Procházková', 'Kučerová',
                'Veselá', 'Horáková', 'Němcová', 'Marková', 'Pokorná', 'Králová', 'Růžičková', 'Benešová')),
         IF(i % 2 = 1,
            ELT(1 + i % 11, 'Jan', 'Petr', 'Tomáš', 'Jiří', 'Lukáš', 'Ondřej', 'Jakub', 'Matěj', 'Vojtěch', 'Šimon', 'David'),
            ELT(1 + i % 11, 'Eliška', 'Tereza', 'Anna', 'Adéla', 'Natálie', 'Karolína', 'Kristýna', 'Barbora', 'Klára', 'Žofie', 'Lucie')),
         IF(i <= 40, MAKEDATE(YEAR(CURDATE()) - 7 - (i - 1) DIV 5, 1) + INTERVAL (i * 37) % 360 DAY,
                     MAKEDATE(YEAR(CURDATE()) - 25 - i % 30, 1) + INTERVAL (i * 53) % 360 DAY),
         IF(i % 7 = 0, 2, 1), 1
  FROM n;

-- Forty-two chips: thirty-five handed out, one of them blocked; five in stock, one taken back
-- (still blocked, free to hand out again) and one reported lost. New chips go on from 0043.
INSERT INTO tcipy (Cip_Id, CipKod, CipPoradCislo, CipStav)
  WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 42)
  SELECT i, CONCAT('0A', LPAD(HEX(1000003 * i % 16777216), 6, '0')), LPAD(i, 4, '0'),
         CASE WHEN i = 13 OR i = 41 THEN 2 WHEN i = 42 THEN 3 WHEN i > 35 THEN 1 ELSE 0 END
  FROM n;
UPDATE tnastaveni SET NaslCislo = 43;

-- One period each since the start of the school year; a few ended or starting later. The
-- period's own serving point is left empty where the boarder's default is another one, as the
-- program never writes it: orders go to tstravnicistat.DefaultVydejna.
INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, PlatnostDo, StravnikCis, EvCis, StravnikVarSymbol, StravnikCisloUctu, StravnikKodBanky,
                        StravnikUliceCislo, StravnikMesto, StravnikPSC, StravnikEMail, Kategorie_Id, Skupina_Id, Trida_Id, Cip_Id,
                        ZpusobPlatbyMenu_Id, LimitKr, SimulaceKr, Vydejna_Id)
  SELECT s.Stravnik_Id,
         IF(s.Stravnik_Id = 58, @month + INTERVAL 10 DAY, @school_year),
         IF(s.Stravnik_Id = 59, @month - INTERVAL 1 DAY, NULL),
         5000 + s.Stravnik_Id, CONCAT('E', LPAD(s.Stravnik_Id, 4, '0')), CAST(20250000 + s.Stravnik_Id AS CHAR),
         IF(s.Stravnik_Id % 3 = 0, ELT(1 + s.Stravnik_Id % 4, '2000145399', '1234567899', '35-1234567899', '19-2000145399'), NULL),
         IF(s.Stravnik_Id % 3 = 0, ELT(1 + s.Stravnik_Id % 4, '0100', '0300', '0800', '2010'), NULL),
         CONCAT(ELT(1 + s.Stravnik_Id % 6, 'Lipová', 'Školní', 'Nádražní', 'Polní', 'Zahradní', 'Krátká'), ' ', 1 + s.Stravnik_Id * 3 % 120),
         ELT(1 + s.Stravnik_Id % 3, 'Kutná Hora', 'Čáslav', 'Zruč nad Sázavou'),
         ELT(1 + s.Stravnik_Id % 3, '28401', '28601', '28522'),
         CONCAT('stravnik', s.Stravnik_Id, '@example.cz'),
         CASE WHEN s.Stravnik_Id <= 20 THEN 1 WHEN s.Stravnik_Id <= 35 THEN 2 WHEN s.Stravnik_Id <= 40 THEN 3
              WHEN s.Stravnik_Id <= 55 THEN 4 ELSE 5 END,
         CASE WHEN s.Stravnik_Id <= 20 THEN 1 WHEN s.Stravnik_Id <= 40 THEN 2 WHEN s.Stravnik_Id <= 55 THEN 3 ELSE 4 END,
         IF(s.Stravnik_Id <= 40, 1 + (s.Stravnik_Id - 1) DIV 5 + ((s.Stravnik_Id - 1) DIV 5 >= 8), 10),
         IF(s.Stravnik_Id <= 35, s.Stravnik_Id, 0),
         IF(s.Stravnik_Id % 24 = 0, 5, IF(s.Stravnik_Id % 3 = 0, 4, 1)), 0, 0, IF(s.DefaultVydejna = 1, 1, NULL)
  FROM tstravnicistat s;

-- The school's holidays of the year, entered in "Kalendáře" › "Provozní kalendář": no meals
-- are written out for them. Autumn holidays on 29 and 30 October, Christmas from 23 December to
-- 2 January, the half-year holiday on the last Friday of January.
SET @january_end := @school_year + INTERVAL 5 MONTH - INTERVAL 1 DAY;
INSERT INTO provozniuzavreni (Datum, Duvod, Zapsal, Zapsano)
  WITH RECURSIVE d (day) AS (SELECT @school_year + INTERVAL 1 MONTH + INTERVAL 28 DAY
                             UNION ALL SELECT day + INTERVAL 1 DAY FROM d
                             WHERE day < @school_year + INTERVAL 4 MONTH + INTERVAL 1 DAY)
  SELECT d.day,
         IF(MONTH(d.day) = 10, 'Podzimní prázdniny', 'Vánoční prázdniny'),
         'Správce', @school_year + INTERVAL 9 HOUR
  FROM d
  WHERE d.day <= @school_year + INTERVAL 1 MONTH + INTERVAL 29 DAY
     OR d.day >= @school_year + INTERVAL 3 MONTH + INTERVAL 22 DAY
  UNION ALL
  SELECT @january_end - INTERVAL (WEEKDAY(@january_end) + 3) % 7 DAY, 'Pololetní prázdniny',
         'Správce', @school_year + INTERVAL 9 HOUR;

-- Easter Sunday of the month's year (the Gregorian computus): Good Friday and Easter Monday
-- are public holidays.
SET @y := YEAR(@month);
SET @a := @y % 19, @b := @y DIV 100, @c := @y % 100;
SET @h := (19 * @a + @b - @b DIV 4 - (@b - (@b + 8) DIV 25 + 1) DIV 3 + 15) % 30;
SET @l := (32 + 2 * (@b % 4) + 2 * (@c DIV 4) - @h - @c % 4) % 7;
SET @m := (@a + 11 * @h + 22 * @l) DIV 451;
SET @easter := MAKEDATE(@y, 1) + INTERVAL (@h + @l - 7 * @m + 114) DIV 31 - 1 MONTH
               + INTERVAL (@h + @l - 7 * @m + 114) % 31 DAY;

-- The month's orders: one lunch on every working day, pupils also the snack on Mondays; none on
-- public holidays and on the school's holidays.
CREATE TEMPORARY TABLE tmp_demo_zavreno (Datum DATE PRIMARY KEY)
  WITH RECURSIVE d (day) AS (SELECT @month UNION ALL SELECT day + INTERVAL 1 DAY FROM d WHERE day < LAST_DAY(@month))
  SELECT day AS Datum FROM d
  WHERE DATE_FORMAT(day, '%m-%d') IN ('01-01', '05-01', '05-08', '07-05', '07-06', '09-28', '10-28', '11-17',
                                      '12-24', '12-25', '12-26')
     OR day IN (@easter - INTERVAL 2 DAY, @easter + INTERVAL 1 DAY)
     OR day IN (SELECT Datum FROM provozniuzavreni);
INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu, KusuC1, KusuC2, VydanoKusu, ZdrojObj_Id, DatumObj, CasObj)
  WITH RECURSIVE d (day) AS (SELECT @month UNION ALL SELECT day + INTERVAL 1 DAY FROM d WHERE day < LAST_DAY(@month))
  SELECT t.Stravnik_Id, d.day, IF((t.Stravnik_Id + DAYOFMONTH(d.day)) % 3 = 0, 2, 1), st.DefaultVydejna, 1,
         IF(t.Kategorie_Id = 5, 0, 1), IF(t.Kategorie_Id = 5, 1, 0), IF(d.day < CURDATE(), 1, 0), 1, @month - INTERVAL 3 DAY, '10:00:00'
  FROM tstravnici t JOIN tstravnicistat st ON st.Stravnik_Id = t.Stravnik_Id JOIN d
  WHERE WEEKDAY(d.day) < 5 AND t.PlatnostOd <= d.day AND (t.PlatnostDo IS NULL OR t.PlatnostDo >= d.day)
    AND d.day NOT IN (SELECT Datum FROM tmp_demo_zavreno)
  UNION ALL
  SELECT t.Stravnik_Id, d.day, 3, st.DefaultVydejna, 1, 0, 1, IF(d.day < CURDATE(), 1, 0), 1, @month - INTERVAL 3 DAY, '10:00:00'
  FROM tstravnici t JOIN tstravnicistat st ON st.Stravnik_Id = t.Stravnik_Id JOIN d
  WHERE WEEKDAY(d.day) = 0 AND t.Kategorie_Id <= 3 AND t.PlatnostOd <= d.day AND (t.PlatnostDo IS NULL OR t.PlatnostDo >= d.day)
    AND d.day NOT IN (SELECT Datum FROM tmp_demo_zavreno);
DROP TEMPORARY TABLE tmp_demo_zavreno;

-- The month's payments: cash at the desk or by bank transfer, and a chip deposit for new chips.
INSERT INTO tplatby (Stravnik_Id, DatumPlatby, CasPlatby, Castka, ZpusobPlatby_Id, DruhPlatby_Id, CisloDokladu, Pokladna_id, U_id,
                     Poznamka, StavKonta, DZPL, CZPL, PRN)
  SELECT t.Stravnik_Id, @month + INTERVAL t.Stravnik_Id % 5 DAY, '07:45:00',
         CASE t.Kategorie_Id WHEN 1 THEN 600 WHEN 2 THEN 650 WHEN 3 THEN 700 WHEN 4 THEN 900 ELSE 1500 END,
         t.ZpusobPlatbyMenu_Id, 1, CONCAT('D', LPAD(t.Stravnik_Id, 5, '0')), 1, 1, 'Záloha na stravné', 0,
         @month + INTERVAL t.Stravnik_Id % 5 DAY, '07:45:00', 0
  FROM tstravnici t WHERE t.Stravnik_Id % 8 <> 0
  UNION ALL
  SELECT t.Stravnik_Id, @month, '08:00:00', 100, 1, 2, CONCAT('C', LPAD(t.Stravnik_Id, 5, '0')), 1, 1, 'Záloha za čip', 0,
         @month, '08:00:00', 0
  FROM tstravnici t WHERE t.Cip_Id > 30;

-- The receipt printed after a payment at the desk.
UPDATE tnastaveni SET UctenkaTxtPart1 = CONCAT(
  'Školní jídelna Lipová, Kutná Hora\r\nPříjmový doklad %CDOKL\r\nDatum: %DTPL\r\n',
  'Strávník: %SPR %SJM, VS %SVS\r\nDruh platby: %DPL, %ZPL\r\nČástka: %CSTKA Kč\r\n'),
  UctenkaTxtPart2 = 'Stav konta: %STKON Kč\r\nVystavil: %USR\r\n%KOPIE', UctenkaTxtPart3 = '';

-- The cash desk: a receipt into the desk at the start of the month and a hand-over at its middle
-- ("Platby" › "Platební deník").
INSERT INTO tplatby (Stravnik_Id, DatumPlatby, CasPlatby, Castka, ZpusobPlatby_Id, DruhPlatby_Id, CisloDokladu, Pokladna_id, U_id,
                     Poznamka, StavKonta, DZPL, CZPL, PRN)
  VALUES (0, @month, '07:00:00', 2000, 1, 4, '', 1, 1, 'Příjem do pokladny', 0, @month, '07:00:00', 0),
         (0, @month + INTERVAL 14 DAY, '14:00:00', -5000, 1, 4, '', 1, 1, 'Odvod z pokladny', 0,
          @month + INTERVAL 14 DAY, '14:00:00', 0);

-- Web ordering (velimo web): every boarder logs in as "stravnik<id>" with the password
-- "heslo<id>", and the web is an order source. They are written as an older program kept them,
-- in plain text; the structure upgrade (scripts/run runs "velimo setup --structure" after this
-- file) stores them as hashes, as it does for an old canteen's database.
UPDATE tstravnicistat SET StravnikLoginName = CONCAT('stravnik', Stravnik_Id),
                          StravnikPassword = CONCAT('heslo', Stravnik_Id);
-- A family with two children at the canteen: the parents log in with their address
-- "novakovi@example.cz" and the password "rodic-demo-1" (stored as its Argon2id hash, as the
-- program stores it), and see their children Petr Novák (1) and Klára Nováková (30); a balance
-- below 200 Kč is told once per fall.
INSERT INTO webrodice (Email, Heslo, Overeno, MezZustatku, OdberKlic, Zalozeno)
  VALUES ('novakovi@example.cz',
          '$argon2id$v=19$m=32768,t=2,p=1$8hgsh5KxMrAUc4nQUWT3TA$M3zTchiNpChPdnRqs0o2KMiXlj71aaKwZXM/3pb8V50',
          1, 200, SHA2(RAND(), 256), UNIX_TIMESTAMP() * 1000);
INSERT INTO webrodicedeti (Rodic_Id, Stravnik_Id)
  SELECT LAST_INSERT_ID(), Stravnik_Id FROM tstravnicistat WHERE Stravnik_Id IN (1, 30);
INSERT INTO tzdrojeobj (ZdrojObjTxt, Poradi)
  SELECT 'Internet', 9 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM tzdrojeobj WHERE ZdrojObjTxt = 'Internet');

-- The menu ("Provoz" › "Jídelníček", the web's order pages): a soup and two lunches on every
-- working day in a two-week rotation, the Monday snack, each with the numbers of its allergens.
-- The soup comes with both lunches, so it has no price and no orders of its own.
CREATE TEMPORARY TABLE demo_menu (Chod_Id INT, n INT, str VARCHAR(100), alergeny VARCHAR(40))
  CHARACTER SET utf8mb4 COLLATE utf8mb4_czech_ci;
INSERT INTO demo_menu VALUES
  (5, 0, 'Hovězí vývar s nudlemi', '1,3,9'), (5, 1, 'Čočková polévka', '1,9'),
  (5, 2, 'Zeleninová polévka s kroupami', '1,9'), (5, 3, 'Brokolicový krém', '1,7,9'),
  (5, 4, 'Rybí polévka', '1,4,7,9'), (5, 5, 'Gulášová polévka', '1,9'),
  (5, 6, 'Kulajda', '1,3,7,9'), (5, 7, 'Hrachová polévka', '1,9'),
  (5, 8, 'Dýňový krém', '7,9'), (5, 9, 'Bramboračka', '1,9'),
  (1, 0, 'Kuře na paprice, těstoviny', '1,3,7'), (1, 1, 'Vepřový guláš, houskový knedlík', '1,3,7,9'),
  (1, 2, 'Rizoto s kuřecím masem, sýr, okurka', '7,9'), (1, 3, 'Špagety po boloňsku, sýr', '1,3,7,9'),
  (1, 4, 'Rybí filé, bramborová kaše', '4,7'), (1, 5, 'Svíčková na smetaně, houskový knedlík', '1,3,7,9,10'),
  (1, 6, 'Kuřecí řízek, bramborový salát', '1,3,7,9,10'), (1, 7, 'Vepřová pečeně, zelí, knedlík', '1,3,7'),
  (1, 8, 'Hovězí maso, rajská omáčka, těstoviny', '1,3,7,9'), (1, 9, 'Smažený sýr, brambory, tatarská omáčka', '1,3,7,10'),
  (2, 0, 'Zapečené těstoviny se zeleninou', '1,3,7'), (2, 1, 'Čočka na kyselo, vejce, okurka', '1,3'),
  (2, 2, 'Palačinky s tvarohem a ovocem', '1,3,7'), (2, 3, 'Zeleninové karbanátky, brambory', '1,3,7,9'),
  (2, 4, 'Kuskus se zeleninou a cizrnou', '1,9'), (2, 5, 'Šunkofleky, okurka', '1,3,7'),
  (2, 6, 'Bramborové knedlíky s uzeným masem, zelí', '1,3'), (2, 7, 'Krupicová kaše s kakaem', '1,7'),
  (2, 8, 'Tofu na kari, rýže', '6,7'), (2, 9, 'Ovocné knedlíky s tvarohem', '1,3,7'),
  (3, 0, 'Chléb s pomazánkou z vajec, čaj', '1,3,7'), (3, 1, 'Rohlík s máslem a šunkou, kakao', '1,7');
INSERT INTO jidlo (datum, cid, str, id_misto, schvaleno, poradi)
  WITH RECURSIVE d (day) AS (
    SELECT @month - INTERVAL WEEKDAY(@month) DAY - INTERVAL 7 DAY
    UNION ALL SELECT day + INTERVAL 1 DAY FROM d WHERE day < LAST_DAY(@month) + INTERVAL 7 DAY)
  SELECT d.day, m.Chod_Id, m.str, 1, 1, m.Chod_Id
  FROM d JOIN demo_menu m
    ON (m.Chod_Id IN (1, 2, 5) AND m.n = (DATEDIFF(d.day, '2000-01-03') DIV 7 % 2 * 5 + WEEKDAY(d.day)))
    OR (m.Chod_Id = 3 AND WEEKDAY(d.day) = 0 AND m.n = DATEDIFF(d.day, '2000-01-03') DIV 7 % 2)
  WHERE WEEKDAY(d.day) < 5;
INSERT INTO jidloalergeny (JidloId, Alergen)
  WITH RECURSIVE a (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM a WHERE n < 14)
  SELECT j.id, a.n FROM jidlo j JOIN demo_menu m ON m.Chod_Id = j.cid AND m.str = j.str
  JOIN a ON FIND_IN_SET(a.n, m.alergeny);
DROP TEMPORARY TABLE demo_menu;

-- The payments of the period: DatumPlatby, cdokl (document number), Jm, tridatxt, kategorietxt,
-- druhplatbytxt, zpusobplatbytxt, Castka, Poznamka and jmeno (the operator who saved it), by date
-- and time. The boarder's class and category are those of his period covering the payment's day
-- (a NULL or zero end is open).
-- Arguments: 0 the first and 1 the last day (yyyy-mm-dd), 2 a clause ("AND …") over
-- tp.zpusobplatby_id, tp.druhplatby_id, ts.trida_id, ts.skupina_id, ts.kategorie_id, tp.pokladna_id.
WITH ts AS (
  SELECT Stravnici_Id, Stravnik_Id, Kategorie_Id, Trida_Id, Skupina_Id, StravnikVarSymbol, StravnikCis,
         Cip_Id, ZpusobPlatbyMenu_Id, Od,
         CAST(LEAST(Do, IFNULL(LEAD(Od) OVER (PARTITION BY Stravnik_Id ORDER BY Od, Stravnici_Id)
                               - INTERVAL 1 DAY, '9999-12-31')) AS DATE) AS Do
  FROM (
    SELECT Stravnici_Id, Stravnik_Id, Kategorie_Id, Trida_Id, Skupina_Id, StravnikVarSymbol, StravnikCis,
           Cip_Id, ZpusobPlatbyMenu_Id,
           CAST(IF(PlatnostOd IS NULL OR PlatnostOd = '0000-00-00', '1000-01-01', PlatnostOd) AS DATE) AS Od,
           CAST(IF(PlatnostDo IS NULL OR PlatnostDo = '0000-00-00', '9999-12-31', PlatnostDo) AS DATE) AS Do
    FROM tstravnici
  ) p
)
SELECT tp.DatumPlatby AS datumplatby, tp.CisloDokladu AS cdokl,
       CONCAT(s.StravnikPrijmeni, ' ', s.StravnikJmeno) AS jm, t.TridaTxt AS tridatxt,
       k.KategorieTxt AS kategorietxt, d.DruhPlatbyTxt AS druhplatbytxt,
       z.ZpusobPlatbyTxt AS zpusobplatbytxt, tp.Castka AS castka, tp.Poznamka AS poznamka,
       u.jmeno AS jmeno
FROM tplatby tp
LEFT JOIN ts ON ts.Stravnik_Id = tp.Stravnik_Id AND tp.DatumPlatby BETWEEN ts.Od AND ts.Do
LEFT JOIN tstravnicistat s ON s.Stravnik_Id = tp.Stravnik_Id
LEFT JOIN ttridy t ON t.Trida_Id = ts.Trida_Id
LEFT JOIN tkategorie k ON k.Kategorie_Id = ts.Kategorie_Id
LEFT JOIN tdruhplatby d ON d.DruhPlatby_Id = tp.DruhPlatby_Id
LEFT JOIN tzpusobplatby z ON z.ZpusobPlatby_Id = tp.ZpusobPlatby_Id
LEFT JOIN users u ON u.id = tp.U_id
WHERE tp.DatumPlatby BETWEEN '%0:s' AND '%1:s' %2:s
ORDER BY tp.DatumPlatby, tp.CasPlatby, tp.Platba_Id

-- Daily cash states: the payments of cash methods (ZpusobPlabtyHotovost = 1) narrowed by the
-- clause, a row per day of the period with movements: DatumPlatby, PocStav (all earlier such
-- payments), income (above zero) and expense (below zero, negative) by kind type: Str… meals (1),
-- Cip… chips (2), Buf… buffet (5), Pokl… cash desk (4), Ost… all others; Stav the day's total and
-- KonStav = PocStav + Stav. Amounts rounded to hellers.
-- Arguments: 0 the first and 1 the last day (yyyy-mm-dd), 2 a clause ("AND …") over
-- tplatby.zpusobplatby_id, tplatby.druhplatby_id, tplatby.pokladna_id.
SELECT x.datumplatby, ROUND(x.konstav - x.stav, 2) AS pocstav,
       ROUND(x.strprijem, 2) AS strprijem, ROUND(x.strvydej, 2) AS strvydej,
       ROUND(x.cipprijem, 2) AS cipprijem, ROUND(x.cipvydej, 2) AS cipvydej,
       ROUND(x.bufprijem, 2) AS bufprijem, ROUND(x.bufvydej, 2) AS bufvydej,
       ROUND(x.ostprijem, 2) AS ostprijem, ROUND(x.ostvydej, 2) AS ostvydej,
       ROUND(x.poklprijem, 2) AS poklprijem, ROUND(x.poklvydej, 2) AS poklvydej,
       ROUND(x.stav, 2) AS stav, ROUND(x.konstav, 2) AS konstav
FROM (
  SELECT m.datumplatby,
         SUM(IF(m.typ = 1 AND m.castka > 0, m.castka, 0)) AS strprijem,
         SUM(IF(m.typ = 1 AND m.castka < 0, m.castka, 0)) AS strvydej,
         SUM(IF(m.typ = 2 AND m.castka > 0, m.castka, 0)) AS cipprijem,
         SUM(IF(m.typ = 2 AND m.castka < 0, m.castka, 0)) AS cipvydej,
         SUM(IF(m.typ = 5 AND m.castka > 0, m.castka, 0)) AS bufprijem,
         SUM(IF(m.typ = 5 AND m.castka < 0, m.castka, 0)) AS bufvydej,
         SUM(IF(m.typ NOT IN (1, 2, 4, 5) AND m.castka > 0, m.castka, 0)) AS ostprijem,
         SUM(IF(m.typ NOT IN (1, 2, 4, 5) AND m.castka < 0, m.castka, 0)) AS ostvydej,
         SUM(IF(m.typ = 4 AND m.castka > 0, m.castka, 0)) AS poklprijem,
         SUM(IF(m.typ = 4 AND m.castka < 0, m.castka, 0)) AS poklvydej,
         SUM(m.castka) AS stav,
         SUM(SUM(m.castka)) OVER (ORDER BY m.datumplatby) AS konstav
  FROM (
    SELECT tplatby.DatumPlatby AS datumplatby, IFNULL(tplatby.Castka, 0) AS castka,
           IFNULL(d.DruhPlatbyTyp, 0) AS typ
    FROM tplatby
    JOIN tzpusobplatby z ON z.ZpusobPlatby_Id = tplatby.ZpusobPlatby_Id AND z.ZpusobPlabtyHotovost = 1
    LEFT JOIN tdruhplatby d ON d.DruhPlatby_Id = tplatby.DruhPlatby_Id
    WHERE tplatby.DatumPlatby <= '%1:s' %2:s
  ) m
  GROUP BY m.datumplatby
) x
WHERE x.datumplatby >= '%0:s'
ORDER BY x.datumplatby

-- Chips sold and bought back per day: the payments of chip deposit kinds (DruhPlatbyTyp = 2):
-- DatumPlatby, kusu1 the deposits above zero (sold), kusu2 those below zero (bought back), kusu3
-- those of zero, kusu4 = kusu1 - kusu2. The statement's own conditions stand in the join so that
-- the clause may begin with "WHERE".
-- Arguments: 0 the first and 1 the last day (yyyy-mm-dd), 2 a clause ("WHERE …") over t.pokladna_id.
SELECT t.DatumPlatby AS datumplatby, SUM(t.Castka > 0) AS kusu1, SUM(t.Castka < 0) AS kusu2,
       SUM(t.Castka = 0) AS kusu3, SUM(t.Castka > 0) - SUM(t.Castka < 0) AS kusu4
FROM tplatby t
JOIN tdruhplatby d ON d.DruhPlatby_Id = t.DruhPlatby_Id AND d.DruhPlatbyTyp = 2
 AND t.DatumPlatby BETWEEN '%0:s' AND '%1:s'
%2:s
GROUP BY t.DatumPlatby
ORDER BY t.DatumPlatby

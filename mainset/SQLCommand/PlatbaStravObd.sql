-- The boarder's payments dated in a period, by date (and time of entry).
-- Arguments: 0 the boarder, 1 the first and 2 the last day (yyyy-mm-dd).
SELECT pl.Platba_Id, pl.DatumPlatby, pl.Castka, z.ZpusobPlatbyTxt, d.DruhPlatbyTxt
FROM tplatby pl
LEFT JOIN tzpusobplatby z ON z.ZpusobPlatby_Id = pl.ZpusobPlatby_Id
LEFT JOIN tdruhplatby d ON d.DruhPlatby_Id = pl.DruhPlatby_Id
WHERE pl.Stravnik_Id = %0:d AND pl.DatumPlatby BETWEEN '%1:s' AND '%2:s'
ORDER BY pl.DatumPlatby, pl.CasPlatby, pl.Platba_Id

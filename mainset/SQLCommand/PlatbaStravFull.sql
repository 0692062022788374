-- All payments of the boarder, by date (and time of entry).
-- Argument: 0 the boarder.
SELECT pl.Platba_Id, pl.DatumPlatby, pl.Castka, z.ZpusobPlatbyTxt, d.DruhPlatbyTxt
FROM tplatby pl
LEFT JOIN tzpusobplatby z ON z.ZpusobPlatby_Id = pl.ZpusobPlatby_Id
LEFT JOIN tdruhplatby d ON d.DruhPlatby_Id = pl.DruhPlatby_Id
WHERE pl.Stravnik_Id = %0:d
ORDER BY pl.DatumPlatby, pl.CasPlatby, pl.Platba_Id

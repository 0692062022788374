-- Variable symbols used by more than one boarder: per validity period carrying such a symbol
-- Stravnik_id, Jm, StravnikVarSymbol, PlatnostOd, PlatnostDo, by symbol and name. Empty symbols
-- are not compared. No arguments.
SELECT v.Stravnik_Id AS stravnik_id, CONCAT(s.StravnikPrijmeni, ' ', s.StravnikJmeno) AS jm,
       v.StravnikVarSymbol AS stravnikvarsymbol, v.PlatnostOd AS platnostod, v.PlatnostDo AS platnostdo
FROM tstravnici v
JOIN tstravnicistat s ON s.Stravnik_Id = v.Stravnik_Id
WHERE v.StravnikVarSymbol IN (
  SELECT StravnikVarSymbol FROM tstravnici
  WHERE StravnikVarSymbol IS NOT NULL AND TRIM(StravnikVarSymbol) <> ''
  GROUP BY StravnikVarSymbol HAVING COUNT(DISTINCT Stravnik_Id) > 1)
ORDER BY v.StravnikVarSymbol, jm, v.Stravnik_Id, v.PlatnostOd

-- The imported bank statement items of the period: vypisdatum (the statement), datum (booked),
-- ucet (counter-account and bank code, "19-2000145399/0800"), vs, poznamka, castka, stav
-- (StavImportu: 0 not yet tried, 1 paired, 2 not paired) and jm, the boarder the item paid, by
-- statement and line; texts without the blanks of the fixed-width files. The statements' other
-- lines (typ 0) are no items.
-- The boarder is that of the item's latest payment and only while the item stands paired: an
-- undone pairing keeps its payment and reversal, but paid nobody.
-- Arguments: 0 the first and 1 the last statement day (yyyy-mm-dd).
SELECT i.ImportPlatby_Id AS importplatby_id, i.VypisDatum AS vypisdatum, i.Datum AS datum,
       CONCAT_WS('/', NULLIF(TRIM(i.Ucet), ''), NULLIF(TRIM(i.KodBanky), '')) AS ucet,
       TRIM(i.VariabilniSymbol) AS vs, TRIM(i.Poznamka) AS poznamka, i.Castka AS castka,
       i.StavImportu AS stav, CONCAT(s.StravnikPrijmeni, ' ', s.StravnikJmeno) AS jm
FROM timportplatby i
LEFT JOIN (SELECT ImportPlatby_Id, MAX(Platba_Id) AS Platba_Id FROM tplatby
           WHERE ImportPlatby_Id > 0 GROUP BY ImportPlatby_Id) lp
  ON lp.ImportPlatby_Id = i.ImportPlatby_Id AND i.StavImportu = 1
LEFT JOIN tplatby p ON p.Platba_Id = lp.Platba_Id
LEFT JOIN tstravnicistat s ON s.Stravnik_Id = p.Stravnik_Id
WHERE i.Typ = 1 AND i.VypisDatum BETWEEN '%0:s' AND '%1:s'
ORDER BY i.VypisDatum, i.ImportPlatby_Id

-- The chips: cipporadcislo, cipkod, cipstav and Strav, the boarder holding the chip in his latest
-- validity period that names it (empty when none does), by number.
-- Argument: 0 a condition ("where …") over ts.cip_id, empty for every chip.
SELECT c.CipPoradCislo AS cipporadcislo, c.CipKod AS cipkod, c.CipStav AS cipstav,
       CONCAT(s.StravnikPrijmeni, ' ', s.StravnikJmeno) AS strav
FROM tcipy c
LEFT JOIN (
  SELECT Cip_Id, Stravnik_Id,
         ROW_NUMBER() OVER (PARTITION BY Cip_Id ORDER BY PlatnostOd DESC, Stravnici_Id DESC) AS n
  FROM tstravnici WHERE Cip_Id <> 0
) ts ON ts.Cip_Id = c.Cip_Id AND ts.n = 1
LEFT JOIN tstravnicistat s ON s.Stravnik_Id = ts.Stravnik_Id
%0:s
ORDER BY LENGTH(c.CipPoradCislo), c.CipPoradCislo, c.Cip_Id

-- The receipt of one payment: exactly one row. The boarder is read from his validity period
-- covering the payment date, else from his latest one, so several periods never give several
-- rows. It carries every field the document template engine reads, so a receipt never shows a
-- value an earlier document left there. The web password is kept only as a hash: a receipt has
-- none to print.
-- Arguments: 0 the payment.
SELECT p.Platba_Id AS PlatbaID, p.DatumPlatby, p.CasPlatby, z.ZpusobPlatbyTxt, d.DruhPlatbyTxt,
       TRIM(CONCAT(IFNULL(ss.StravnikPrijmeni, ''), ' ', IFNULL(ss.StravnikJmeno, ''))) AS PriJmeno,
       p.Stravnik_Id, c.CipKod, c.CipPoradCislo, t.TridaTxt,
       CONCAT_WS('/', CONCAT_WS('-', NULLIF(s.StravnikPredcisli, ''),
                                NULLIF(s.StravnikCisloUctu, '')),
                 NULLIF(s.StravnikKodBanky, '')) AS Ucet,
       p.CisloDokladu, p.Castka, p.StavKonta, p.PRN,
       IFNULL(ss.StravnikJmeno, '') AS StravnikJmeno,
       IFNULL(ss.StravnikPrijmeni, '') AS StravnikPrijmeni,
       IFNULL(s.StravnikVarSymbol, '') AS StravnikVarSymbol,
       IFNULL(s.StravnikSpecSymbol, '') AS StravnikSpecSymbol,
       IFNULL(ss.StravnikLoginName, '') AS StravnikLoginName,
       '' AS StravnikPassword,
       dv.nazev, dv.ulice, dv.obec, dv.psc, dv.ico, dv.dico
FROM tplatby p
LEFT JOIN tzpusobplatby z ON z.ZpusobPlatby_Id = p.ZpusobPlatby_Id
LEFT JOIN tdruhplatby d ON d.DruhPlatby_Id = p.DruhPlatby_Id
LEFT JOIN tstravnicistat ss ON ss.Stravnik_Id = p.Stravnik_Id
LEFT JOIN tstravnici s ON s.Stravnici_Id = (
    SELECT s2.Stravnici_Id FROM tstravnici s2
    WHERE s2.Stravnik_Id = p.Stravnik_Id
    ORDER BY (s2.PlatnostOd <= p.DatumPlatby
              AND (s2.PlatnostDo IS NULL OR s2.PlatnostDo = '0000-00-00'
                   OR s2.PlatnostDo >= p.DatumPlatby)) DESC,
             s2.PlatnostOd DESC, s2.Stravnici_Id DESC
    LIMIT 1)
LEFT JOIN tcipy c ON c.Cip_Id = s.Cip_Id
LEFT JOIN ttridy t ON t.Trida_Id = s.Trida_Id
LEFT JOIN (SELECT nazev, ulice, obec, psc, ico, dico FROM dodavatel
           WHERE provozovna = 1 ORDER BY id LIMIT 1) dv ON 1 = 1
WHERE p.Platba_Id = %0:d

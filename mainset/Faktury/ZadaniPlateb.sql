-- Posting of an invoice: what is billed to the payer, one row per boarder with something billed
-- (Stravnik_Id, Castka); the ledger writes them as the invoice's payments.
-- Arguments: 0 the first and 1 the last day of the period (yyyy-mm-dd), 2 the payer
-- (dodavatel.id), 3 the category the invoice is limited to (0: every category).
-- An order is billed by the price row the account charges it by: the category of the boarder's
-- period that covers the order's day and the category's price row of the course valid that day
-- (overlapping periods and price rows end where the next one starts). Price 1 and contribution 1
-- go with KusuC1, price 2 and contribution 2 with KusuC2, the financial norm and the three
-- overheads with Kusu, each only where its firm column names the payer. Unit prices are rounded
-- to hellers first and summed as decimals, so the payment is the exact sum of the boarder's
-- lines on the invoice. Chip deposits are payments already and are not posted again.
-- The payment is booked with the first payment method of class 2 (invoice) and the first kind
-- of type 1 (meals), carries the invoice in Faktura_Id and its number in CisloDokladu.
-- The orders are read through (Stravnik_Id, Chod_Id, Datum) by stretches: one per boarder's
-- period and price row of the payer, cut to the invoice's period, joined by ranges (BETWEEN a
-- column and its copy) so that the server reads only the stretch's days.
SELECT b.Stravnik_Id, b.Castka
FROM (
  SELECT i.Stravnik_Id,
         SUM(o.KusuC1 * i.K1 + o.KusuC2 * i.K2 + o.Kusu * i.KK) AS Castka
  FROM (
    SELECT v.Stravnik_Id AS Stravnik_Id, v.Stravnik_Id AS SDo, pe.Chod_Id, pe.Chod_Id AS ChodDo,
           v.Kategorie_Id,
           CAST(GREATEST(pe.Od, v.Od, '%0:s') AS DATE) AS Od,
           CAST(LEAST(pe.Do, v.Do, '%1:s') AS DATE) AS Do,
           IF(pe.FirmaC1 = %2:d, pe.C1, 0) + IF(pe.FirmaP1 = %2:d, pe.P1, 0) AS K1,
           IF(pe.FirmaC2 = %2:d, pe.C2, 0) + IF(pe.FirmaP2 = %2:d, pe.P2, 0) AS K2,
           IF(pe.FirmaFN = %2:d, pe.FN, 0) + IF(pe.FirmaMR = %2:d, pe.MR, 0)
             + IF(pe.FirmaPR = %2:d, pe.PR, 0) + IF(pe.FirmaVN = %2:d, pe.VN, 0) AS KK
    FROM (
      SELECT Stravnik_Id, Kategorie_Id, Od,
             CAST(LEAST(Do, IFNULL(LEAD(Od) OVER (PARTITION BY Stravnik_Id ORDER BY Od, Stravnici_Id)
                                   - INTERVAL 1 DAY, '9999-12-31')) AS DATE) AS Do
      FROM (
        SELECT Stravnici_Id, Stravnik_Id, Kategorie_Id,
               CAST(IF(PlatnostOd IS NULL OR PlatnostOd = '0000-00-00', '1000-01-01', PlatnostOd) AS DATE) AS Od,
               CAST(IF(PlatnostDo IS NULL OR PlatnostDo = '0000-00-00', '9999-12-31', PlatnostDo) AS DATE) AS Do
        FROM tstravnici
      ) periods
    ) v
    JOIN (
      SELECT Kategorie_Id, Chod_Id, Od,
             CAST(LEAST(Do, IFNULL(LEAD(Od) OVER (PARTITION BY Kategorie_Id, Chod_Id ORDER BY Od, Cenik_Id)
                                   - INTERVAL 1 DAY, '9999-12-31')) AS DATE) AS Do,
             FirmaC1, FirmaC2, FirmaP1, FirmaP2, FirmaFN, FirmaMR, FirmaPR, FirmaVN,
             C1, C2, P1, P2, FN, MR, PR, VN
      FROM (
        SELECT c.Cenik_Id, c.Kategorie_Id, c.Chod_Id,
               CAST(IF(c.PlatnostCenyOd IS NULL OR c.PlatnostCenyOd = '0000-00-00', '1000-01-01', c.PlatnostCenyOd) AS DATE) AS Od,
               CAST(IF(c.PlatnostCenyDo IS NULL OR c.PlatnostCenyDo = '0000-00-00', '9999-12-31', c.PlatnostCenyDo) AS DATE) AS Do,
               c.FirmaC1, c.FirmaC2, c.FirmaP1, c.FirmaP2, c.FirmaFN, c.FirmaMR, c.FirmaPR, c.FirmaVN,
               ROUND(CAST(IFNULL(c.Cena1VcetneDPH, 0) AS DECIMAL(20, 6)), 2) AS C1,
               ROUND(CAST(IFNULL(c.Cena2VcetneDPH, 0) AS DECIMAL(20, 6)), 2) AS C2,
               ROUND(CAST(IFNULL(c.Prisp1VcetneDPH, 0) AS DECIMAL(20, 6)), 2) AS P1,
               ROUND(CAST(IFNULL(c.Prisp2VcetneDPH, 0) AS DECIMAL(20, 6)), 2) AS P2,
               ROUND(CAST(IFNULL(c.FNVcetneDPH, 0) AS DECIMAL(20, 6)), 2) AS FN,
               ROUND(CAST(IFNULL(c.MzdovaRezie, 0) AS DECIMAL(20, 6)), 2) AS MR,
               ROUND(CAST(IFNULL(c.ProvozniRezie, 0) AS DECIMAL(20, 6)), 2) AS PR,
               ROUND(CAST(IFNULL(c.VecneNaklady, 0) AS DECIMAL(20, 6)), 2) AS VN
        FROM tcenik c
      ) pricerows
    ) pe ON pe.Kategorie_Id = v.Kategorie_Id
    WHERE CAST(GREATEST(pe.Od, v.Od, '%0:s') AS DATE) <= CAST(LEAST(pe.Do, v.Do, '%1:s') AS DATE)
      AND (%3:d = 0 OR v.Kategorie_Id = %3:d)
      AND %2:d IN (pe.FirmaC1, pe.FirmaC2, pe.FirmaP1, pe.FirmaP2, pe.FirmaFN, pe.FirmaMR, pe.FirmaPR, pe.FirmaVN)
  ) i
  STRAIGHT_JOIN tobjednavky o
    ON o.Stravnik_Id BETWEEN i.Stravnik_Id AND i.SDo AND o.Chod_Id BETWEEN i.Chod_Id AND i.ChodDo
   AND o.Datum BETWEEN i.Od AND i.Do AND o.Kusu > 0
  GROUP BY i.Stravnik_Id
  HAVING Castka <> 0
) b

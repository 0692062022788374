-- The VAT recapitulation of an invoice from the lines stored when it was issued: the total per
-- VAT rate; the overheads and the chip deposits carry no VAT (sazba NULL). The VAT is the total
-- times rate / (100 + rate) rounded to hellers, the base the rest.
-- Arguments: 0 the invoice (tfaktury.Faktury_Id)
SELECT t.sazba, SUM(t.castka) AS celkem,
       IFNULL(ROUND(SUM(t.castka) * t.sazba / (100 + t.sazba), 2), 0) AS dph,
       SUM(t.castka) - IFNULL(ROUND(SUM(t.castka) * t.sazba / (100 + t.sazba), 2), 0) AS zaklad
FROM (
  SELECT r.sazbadph AS sazba, r.castka
  FROM tfakturyradky r
  WHERE r.faktura_id = %0:d AND r.druh IN (1, 3)
) t
GROUP BY t.sazba
ORDER BY t.sazba IS NULL, t.sazba

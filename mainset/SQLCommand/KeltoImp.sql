-- The orders of the boarders of one entitlement in its period (found as in "KeltoCnt"), in the
-- order the entitlement is used up: by date, course order, course, serving point, order.
-- Columns kusuc1, kusuc2, objednavka_id.
-- Arguments: 0 the first and 1 the last day (yyyy-mm-dd), 2 the symbol.
WITH s AS (
  SELECT DISTINCT Stravnik_Id FROM tstravnici
  WHERE TRIM(LEADING '0' FROM REPLACE(StravnikVarSymbol, ' ', '')) <> ''
    AND TRIM(LEADING '0' FROM REPLACE(StravnikVarSymbol, ' ', ''))
        = TRIM(LEADING '0' FROM REPLACE('%2:s', ' ', ''))
    AND (PlatnostOd IS NULL OR PlatnostOd = '0000-00-00' OR PlatnostOd <= '%1:s')
    AND (PlatnostDo IS NULL OR PlatnostDo = '0000-00-00' OR PlatnostDo >= '%0:s')
)
SELECT o.KusuC1 AS kusuc1, o.KusuC2 AS kusuc2, o.Objednavka_Id AS objednavka_id
FROM tobjednavky o
JOIN s ON s.Stravnik_Id = o.Stravnik_Id
LEFT JOIN tchody ch ON ch.Chod_Id = o.Chod_Id
WHERE o.Datum BETWEEN '%0:s' AND '%1:s' AND o.Kusu <> 0
ORDER BY o.Datum, ch.PoradiChodu, o.Chod_Id, o.Vydejna_Id, o.Objednavka_Id

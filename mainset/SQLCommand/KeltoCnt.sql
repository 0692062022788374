-- The subsidised pieces of the boarders of one entitlement in its period: Stravniku, how many
-- boarders have a validity period in the period with the symbol, and Kusuc1, their subsidised
-- pieces ordered in the period. Symbols compare without blanks and leading zeros, as the bank
-- pairing compares them; an empty one finds nobody.
-- Arguments: 0 the first and 1 the last day (yyyy-mm-dd), 2 the symbol.
WITH s AS (
  SELECT DISTINCT Stravnik_Id FROM tstravnici
  WHERE TRIM(LEADING '0' FROM REPLACE(StravnikVarSymbol, ' ', '')) <> ''
    AND TRIM(LEADING '0' FROM REPLACE(StravnikVarSymbol, ' ', ''))
        = TRIM(LEADING '0' FROM REPLACE('%2:s', ' ', ''))
    AND (PlatnostOd IS NULL OR PlatnostOd = '0000-00-00' OR PlatnostOd <= '%1:s')
    AND (PlatnostDo IS NULL OR PlatnostDo = '0000-00-00' OR PlatnostDo >= '%0:s')
)
SELECT (SELECT COUNT(*) FROM s) AS Stravniku,
       (SELECT IFNULL(SUM(o.KusuC1), 0) FROM tobjednavky o JOIN s ON s.Stravnik_Id = o.Stravnik_Id
        WHERE o.Datum BETWEEN '%0:s' AND '%1:s' AND o.Kusu <> 0) AS Kusuc1

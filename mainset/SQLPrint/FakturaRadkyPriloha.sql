-- The attachment of an invoice from the lines stored when it was issued: per boarder, course
-- and category the pieces and the amount, then one line per chip deposit.
-- Arguments: 0 the invoice (tfaktury.Faktury_Id), 1 the invoice number, 2 the name of the
-- chip-deposit kind
SELECT * FROM (
SELECT 1 AS poradi, r.stravnik_id, r.stravnikjmeno AS stravjm, r.chodtxt, r.kategorietxt,
       CAST(r.kusu AS SIGNED) AS kusu, r.castka AS platbacelkem, '%1:s' AS fakturacislo
FROM tfakturyradky r
WHERE r.faktura_id = %0:d AND r.druh = 2
UNION ALL
SELECT 2, r.stravnik_id, r.stravnikjmeno, '%2:s', r.kategorietxt, NULL, r.castka, '%1:s'
FROM tfakturyradky r
WHERE r.faktura_id = %0:d AND r.druh = 3
) radky
ORDER BY poradi, stravjm, stravnik_id, chodtxt, kategorietxt

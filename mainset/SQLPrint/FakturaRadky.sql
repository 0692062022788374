-- The lines of an invoice from the lines stored when it was issued: per course, category,
-- component, unit price and VAT rate; then one line of the chip deposits.
-- Arguments: 0 the invoice (tfaktury.Faktury_Id), 1 the name of the chip-deposit kind
SELECT * FROM (
SELECT 1 AS poradi, r.chod_id, r.chodtxt, r.kategorie_id, r.kategorietxt, r.slozka,
       r.cena, r.sazbadph AS sazba, CAST(SUM(r.kusu) AS SIGNED) AS kusu, SUM(r.castka) AS castka
FROM tfakturyradky r
WHERE r.faktura_id = %0:d AND r.druh = 1
GROUP BY r.chod_id, r.chodtxt, r.kategorie_id, r.kategorietxt, r.slozka, r.cena, r.sazbadph
UNION ALL
SELECT 2, 0, '%1:s', 0, '', 0, NULL, NULL, CAST(SUM(r.kusu) AS SIGNED), SUM(r.castka)
FROM tfakturyradky r
WHERE r.faktura_id = %0:d AND r.druh = 3
HAVING COUNT(*) > 0
) radky
ORDER BY poradi, chodtxt, kategorietxt, slozka, cena

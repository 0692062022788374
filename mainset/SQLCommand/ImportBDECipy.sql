-- The predecessor program's chip stock for the import of the free chips: the chip code (Idnum),
-- its number (Num) and its state letter (S), every code once. 0 is the temporary table the
-- import loaded the chip table (IdNum) into.
SELECT Idnum, MIN(Num) AS Num, MIN(S) AS S
FROM %0:s
WHERE Idnum IS NOT NULL AND Idnum <> ''
GROUP BY Idnum
ORDER BY Idnum

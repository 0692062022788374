-- The hand-over row of a hand-over document.
-- Arguments: 0 the row.
SELECT Platba_Id AS PlatbaID, DatumPlatby, CasPlatby, Castka
FROM tplatby
WHERE Platba_Id = %0:d

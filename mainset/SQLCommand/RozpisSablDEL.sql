-- Before a period is written out again: the orders of the range of the boarders that have week
-- cells, only those with nothing dispensed (dispensed orders are history), so a boarder without
-- cells keeps what he ordered by hand.
-- Arguments: 0 the first and 1 the last day (yyyy-mm-dd), 2 a further condition on o beginning
-- with "AND ", or empty.
DELETE o FROM tobjednavky o
WHERE o.Datum BETWEEN '%0:s' AND '%1:s' AND o.VydanoKusu = 0
  AND o.Stravnik_Id IN (SELECT Stravnik_Id FROM tsabl WHERE CisloDne > 0 AND Stravnik_Id IS NOT NULL) %2:s

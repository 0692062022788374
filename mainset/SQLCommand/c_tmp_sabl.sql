-- Scratch table of the period writing-out, the session's own: the boarders' courses that have
-- week cells for an even week (day numbers 8 to 14); the others use days 1 to 7 every week.
DROP TEMPORARY TABLE IF EXISTS tmp_sabl_sude;
CREATE TEMPORARY TABLE tmp_sabl_sude (PRIMARY KEY (Stravnik_Id, Chod_Id))
  SELECT DISTINCT Stravnik_Id, Chod_Id FROM tsabl WHERE CisloDne BETWEEN 8 AND 14 AND Stravnik_Id IS NOT NULL AND Chod_Id IS NOT NULL

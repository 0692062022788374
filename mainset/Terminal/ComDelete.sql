-- Removes the boarder's orders of the given courses in the two weeks the terminals answered for,
-- at every serving point: the answer holds all of them.
-- Arguments: 0 and 1 the first and last day of week 1, 2 and 3 those of week 2, 4 the boarder,
-- 5 the course ids separated by commas.
delete from tobjednavky
where stravnik_id = %4:d and chod_id in (%5:s)
  and (datum between '%0:s' and '%1:s' or datum between '%2:s' and '%3:s')

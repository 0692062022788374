-- Records one order the terminals answer with and the database lacks.
-- Arguments: 0 the boarder, 1 the day, 2 the course, 3 the pieces ordered, 4 the pieces
-- dispensed, 5 the ordering source, 6 the serving point.
-- A row another seat wrote meanwhile keeps its pieces: the terminal only says the course is
-- ordered (or dispensed), never how many pieces.
insert into tobjednavky (stravnik_id, datum, chod_id, vydejna_id, kusu, vydanokusu, zdrojobj_id,
                         datumobj, casobj)
values (%0:d, '%1:s', %2:d, %6:d, %3:d, %4:d, %5:d, current_date(), current_time())
on duplicate key update kusu = greatest(kusu, values(kusu)),
                        vydanokusu = greatest(vydanokusu, values(vydanokusu))

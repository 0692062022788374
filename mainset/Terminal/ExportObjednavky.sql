-- The orders the terminals are given: those of the courses with a terminal symbol on the days of
-- the two weeks, in one pass over the date range, by boarder, day and the courses' order.
-- Arguments: 0 and 1 the first and last day of week 1, 2 and 3 those of week 2 (yyyy-mm-dd);
-- 4 "and o.stravnik_id = N" for one boarder, empty for every boarder.
-- The day value: the course's number while ordered, its selected symbol once dispensed, 0 for
-- a zero order; kusu the pieces, which the record cannot carry beyond one.
select o.stravnik_id as Stravnik_id, o.datum as Datum,
       upper(ch.symbolterminalu) as SymbolTerminalu,
       case when o.vydanokusu > 0 and ifnull(ch.vybranysymbol, '') <> '' then ch.vybranysymbol
            when o.kusu > 0 then cast(ch.cislochodu as char)
            else '0' end as symbol,
       o.kusu as kusu
from tobjednavky o
join tchody ch on ch.chod_id = o.chod_id
 and upper(ch.symbolterminalu) in ('O', 'S', 'V', 'SV', 'DS', 'R')
where o.datum between '%0:s' and '%3:s' and (o.datum <= '%1:s' or o.datum >= '%2:s') %4:s
order by o.stravnik_id, o.datum, ch.poradichodu, o.chod_id

-- The chip code of the boarder (column CipKod) that the terminals know him by.
-- Argument: 0 the boarder.
-- The chip of his latest validity period that has one; a blocked, lost, broken or damaged chip
-- is not his code any more.
select c.cipkod as cipkod
from tstravnici ts join tcipy c on c.cip_id = ts.cip_id
where ts.stravnik_id = %0:d and ifnull(ts.cip_id, 0) > 0 and c.cipstav not in (2, 3, 4, 5)
order by ts.platnostod desc, ts.stravnici_id desc
limit 1

-- The days on which a boarder's period, a price or an account closing starts or ends, as day
-- numbers (TO_DAYS), ascending: between two of them every boarder's category, every course's
-- price and the side of his closing an order falls on stay the same, so that the orders of such
-- a stretch can be summed before they are priced.
-- Arguments: 0 "and stravnik_id = N" for one boarder, empty for every boarder.
select distinct to_days(d) as Den from (
  select platnostod as d from tstravnici where 1 = 1 %0:s
  union all select platnostdo + interval 1 day from tstravnici where 1 = 1 %0:s
  union all select platnostcenyod from tcenik
  union all select platnostcenydo + interval 1 day from tcenik
  union all select datumuzaverky + interval 1 day from tuzaverka where 1 = 1 %0:s
) z
where d is not null and d > '1000-01-01' and d < '9999-12-31'
order by 1

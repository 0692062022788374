-- The boarders the terminals are given, one row each: those with a chip in a validity period
-- that overlaps the two weeks, with the chip of the latest such period, name, category, portion
-- and account balance.
-- Arguments: 0 the first day of week 1, 1 the last day of week 2 (yyyy-mm-dd); for one boarder
-- 2 "and ts.stravnik_id = N" and 3 "and stravnik_id = N" (both empty for every boarder); 4 the
-- stretch of an order's day, an INTERVAL() over the days ExportZlomy gives (0 when it gives
-- none).
-- A blocked, lost, broken or damaged chip is sent as 00000000 so that the terminals refuse it.
-- The balance is that of the account statement Konto for every boarder at once: the latest
-- closing balance, the account payments after it, less the ordered meals after it priced by
-- the split (pieces the split does not cover yet at price 2). The meals are summed per boarder,
-- course and stretch in one pass over the orders, and only those sums are priced: within a
-- stretch neither the category, nor the price, nor the side of the closing changes.
-- The program runs it with the server's split materialization off: working the sums out again
-- for every boarder made the export of a whole canteen take many minutes.
with
closing as (
  select stravnik_id, datumuzaverky as d, zustatekkontauz as z from (
    select stravnik_id, datumuzaverky, zustatekkontauz,
           row_number() over (partition by stravnik_id order by datumuzaverky desc, uzaverka_id desc) as n
    from tuzaverka where datumuzaverky is not null %3:s
  ) c where n = 1
),
periods as (
  select stravnik_id, kategorie_id, od,
         cast(least(do, ifnull(lead(od) over (partition by stravnik_id order by od, stravnici_id)
                               - interval 1 day, '9999-12-31')) as date) as do
  from (
    select stravnici_id, stravnik_id, kategorie_id,
           cast(if(platnostod is null or platnostod = '0000-00-00', '1000-01-01', platnostod) as date) as od,
           cast(if(platnostdo is null or platnostdo = '0000-00-00', '9999-12-31', platnostdo) as date) as do
    from tstravnici where 1 = 1 %3:s
  ) p
),
prices as (
  select kategorie_id, chod_id, cena1, cena2, od,
         cast(least(do, ifnull(lead(od) over (partition by kategorie_id, chod_id order by od, cenik_id)
                               - interval 1 day, '9999-12-31')) as date) as do
  from (
    select c.cenik_id, c.kategorie_id, c.chod_id,
           ifnull(c.cena1vcetnedph, 0) as cena1, ifnull(c.cena2vcetnedph, 0) as cena2,
           cast(if(c.platnostcenyod is null or c.platnostcenyod = '0000-00-00', '1000-01-01',
                   c.platnostcenyod) as date) as od,
           cast(if(c.platnostcenydo is null or c.platnostcenydo = '0000-00-00', '9999-12-31',
                   c.platnostcenydo) as date) as do
    from tcenik c join tkategorie k on k.kategorie_id = c.kategorie_id
  ) r
),
ordered as (
  select stravnik_id, chod_id, min(datum) as datum,
         sum(kusu) as kusu, sum(least(kusuc1, kusu)) as kusuc1
  from tobjednavky where 1 = 1 %3:s
  group by stravnik_id, chod_id, %4:s
),
spent as (
  select o.stravnik_id, sum(o.kusuc1 * pr.cena1 + (o.kusu - o.kusuc1) * pr.cena2) as s
  from ordered o
  join periods pe on pe.stravnik_id = o.stravnik_id and o.datum between pe.od and pe.do
  join prices pr on pr.kategorie_id = pe.kategorie_id and pr.chod_id = o.chod_id
   and o.datum between pr.od and pr.do
  left join closing cl on cl.stravnik_id = o.stravnik_id
  where o.datum > ifnull(cl.d, '0001-01-01')
  group by o.stravnik_id
),
paid as (
  select pl.stravnik_id, sum(pl.castka) as s
  from (select stravnik_id, datumplatby, castka, druhplatby_id from tplatby where 1 = 1 %3:s) pl
  join tdruhplatby d on d.druhplatby_id = pl.druhplatby_id and d.druhplatbykonto = 1
  left join closing cl on cl.stravnik_id = pl.stravnik_id
  where pl.datumplatby > ifnull(cl.d, '0001-01-01')
  group by pl.stravnik_id
),
boarders as (
  select stravnik_id, kategorie_id, cip_id from (
    select ts.stravnik_id, ts.kategorie_id, ts.cip_id,
           row_number() over (partition by ts.stravnik_id order by ts.platnostod desc, ts.stravnici_id desc) as n
    from tstravnici ts
    where ifnull(ts.cip_id, 0) > 0
      and (ts.platnostod is null or ts.platnostod = '0000-00-00' or ts.platnostod <= '%1:s')
      and (ts.platnostdo is null or ts.platnostdo = '0000-00-00' or ts.platnostdo >= '%0:s') %2:s
  ) b where n = 1
)
select b.stravnik_id as Stravnik_id,
       if(b.stravnik_id > 9999, cast(b.stravnik_id as char), lpad(b.stravnik_id, 4, '0')) as strid,
       round(ifnull(cl.z, 0) + ifnull(pd.s, 0) - ifnull(sp.s, 0), 2) as ZustatekKonta,
       ifnull(k.cislokateg, 0) as CisloKateg,
       concat(ifnull(s.stravnikprijmeni, ''), ' ', ifnull(s.stravnikjmeno, '')) as jmenot,
       if(c.cipstav in (2, 3, 4, 5), '00000000', c.cipkod) as CipKod,
       cast(ifnull(k.velikostporce, 0) as char) as velikostporce
from boarders b
join tstravnicistat s on s.stravnik_id = b.stravnik_id
join tcipy c on c.cip_id = b.cip_id
left join tkategorie k on k.kategorie_id = b.kategorie_id
left join closing cl on cl.stravnik_id = b.stravnik_id
left join paid pd on pd.stravnik_id = b.stravnik_id
left join spent sp on sp.stravnik_id = b.stravnik_id
order by b.stravnik_id

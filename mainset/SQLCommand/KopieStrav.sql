-- A new validity period copied from another one, starting on a given day.
-- Arguments: 0 the copied period (stravnici_id), 1 the new period's first day (yyyy-mm-dd),
-- 2 whether the chip moves to the copy (1) or stays (0).
-- The copy keeps the copied period's end when that lies on or after its start, else it is open.
-- The copied period ends the day before the copy starts when it would reach into it. A copy that
-- starts by today takes the copied period's chip (a chip belongs to one period); one that starts
-- later leaves it where it is, since the terminals know only the chip of today's period.
-- The statements run in one transaction, in this order, each checked.
insert into tstravnici (stravnik_id, platnostod, platnostdo, stravnikcis, evcis, stravnikvarsymbol,
  stravnikspecsymbol, stravnikpredcisli, stravnikcisloUctu, stravnikkodbanky, stravnikulicecislo,
  stravnikmesto, stravnikpsc, stravnikgsm, stravnikemail, kategorie_id, skupina_id, trida_id,
  firma_id, cip_id, zpusobplatbymenu_id, zpusobplatbybufet_id, zpusobplatbyubytovani_id, limitkr,
  simulacekr, hromadny, vydejna_id)
select stravnik_id, '%1:s',
  if(platnostdo is not null and platnostdo <> '0000-00-00' and platnostdo >= '%1:s', platnostdo, null),
  stravnikcis, evcis, stravnikvarsymbol, stravnikspecsymbol, stravnikpredcisli, stravnikcislouctu,
  stravnikkodbanky, stravnikulicecislo, stravnikmesto, stravnikpsc, stravnikgsm, stravnikemail,
  kategorie_id, skupina_id, trida_id, firma_id, if(%2:d = 1, cip_id, 0), zpusobplatbymenu_id,
  zpusobplatbybufet_id, zpusobplatbyubytovani_id, limitkr, simulacekr, hromadny, vydejna_id
from tstravnici where stravnici_id = %0:d;
update tstravnici set platnostdo = date_sub('%1:s', interval 1 day)
where stravnici_id = %0:d and platnostod < '%1:s'
  and (platnostdo is null or platnostdo = '0000-00-00' or platnostdo >= '%1:s');
update tstravnici set cip_id = 0 where stravnici_id = %0:d and %2:d = 1

-- The boarders a row of a delimited import matches: the period valid on the day with its person
-- and chip (a period without a chip still matches).
-- Arguments: 0 the day (yyyy-mm-dd), 1 the condition (parts beginning with " and ").
select ts.stravnici_id, ts.stravnik_id, ts.platnostod, tc.cipkod, ifnull(ts.cip_id, 0) as cip_id,
  tc.cipporadcislo, tss.stravnikjmeno, tss.stravnikprijmeni, ts.kategorie_id, ts.skupina_id,
  ts.trida_id, ts.stravnikvarsymbol, ts.zpusobplatbymenu_id, ts.evcis, ts.stravnikulicecislo,
  ts.stravnikpsc, ts.stravnikmesto, ts.stravnikgsm, ts.stravnikcislouctu, ts.stravnikpredcisli,
  ts.stravnikspecsymbol
from tstravnici as ts
  join tstravnicistat as tss on tss.stravnik_id = ts.stravnik_id
  left join tcipy as tc on tc.cip_id = ts.cip_id and ts.cip_id <> 0
where ts.platnostod <= '%0:s'
  and (ts.platnostdo is null or ts.platnostdo = '0000-00-00' or ts.platnostdo >= '%0:s') %1:s
order by ts.stravnici_id

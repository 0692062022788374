-- A copy of a validity period starting on a given day, for an import that changes the boarder's
-- category, group or class from that day on. The copy keeps the copied period's end and takes
-- over its chip; the caller then ends the copied period the day before and frees its chip.
-- Arguments: 0 the copy's first day (yyyy-mm-dd), 1 the copied period (stravnici_id).
insert into tstravnici (stravnik_id, platnostod, platnostdo, stravnikcis, evcis, stravnikvarsymbol,
  stravnikspecsymbol, stravnikpredcisli, stravnikcislouctu, stravnikkodbanky, stravnikulicecislo,
  stravnikmesto, stravnikpsc, stravnikgsm, stravnikemail, kategorie_id, skupina_id, trida_id,
  firma_id, cip_id, zpusobplatbymenu_id, zpusobplatbybufet_id, zpusobplatbyubytovani_id, limitkr,
  simulacekr, hromadny, vydejna_id)
select stravnik_id, '%0:s', platnostdo, stravnikcis, evcis, stravnikvarsymbol, stravnikspecsymbol,
  stravnikpredcisli, stravnikcislouctu, stravnikkodbanky, stravnikulicecislo, stravnikmesto,
  stravnikpsc, stravnikgsm, stravnikemail, kategorie_id, skupina_id, trida_id, firma_id, cip_id,
  zpusobplatbymenu_id, zpusobplatbybufet_id, zpusobplatbyubytovani_id, limitkr, simulacekr,
  hromadny, vydejna_id
from tstravnici where stravnici_id = %1:d

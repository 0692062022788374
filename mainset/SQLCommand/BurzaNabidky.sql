-- The offers of the meal exchange on one day, oldest first, with the names of the boarder who
-- offers and the one who took, the course, the serving point and its end of serving (an offer
-- closes then). An offer is valid while its order is still the offering boarder's and not
-- dispensed (the desk may cancel it, a terminal may dispense it after all). Argument: 0 the day
-- (yyyy-mm-dd).
SELECT b.burza_id, b.objednavka_id, b.stravnik_id, b.datum, b.chod_id, b.vydejna_id, b.kusu,
 b.stav, b.prijemce_id, b.nabidnuto, b.ukonceno,
 CONCAT_WS(' ', d.stravnikprijmeni, d.stravnikjmeno) AS darce,
 CONCAT_WS(' ', p.stravnikprijmeni, p.stravnikjmeno) AS prijemce,
 c.chodtxt, v.vydejnatxt, CAST(v.konecvydeje AS CHAR) AS konecvydeje,
 IF(o.objednavka_id IS NOT NULL AND o.stravnik_id = b.stravnik_id AND o.kusu > 0
  AND o.vydanokusu = 0, 1, 0) AS platna
FROM tburza b
LEFT JOIN tobjednavky o ON o.objednavka_id = b.objednavka_id
LEFT JOIN tstravnicistat d ON d.stravnik_id = b.stravnik_id
LEFT JOIN tstravnicistat p ON p.stravnik_id = b.prijemce_id
LEFT JOIN tchody c ON c.chod_id = b.chod_id
LEFT JOIN tvydejny v ON v.vydejna_id = b.vydejna_id
WHERE b.datum = '%0:s'
ORDER BY b.burza_id

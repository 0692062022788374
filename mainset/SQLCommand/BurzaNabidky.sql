-- The offers of the meal exchange on one day, oldest first, with the names of the boarder who
-- offers and the one who took, the course, the serving point and its end of serving (an offer
-- closes then). Argument: 0 the day (yyyy-mm-dd).
SELECT b.burza_id, b.objednavka_id, b.stravnik_id, b.datum, b.chod_id, b.vydejna_id, b.kusu,
 b.stav, b.prijemce_id, b.nabidnuto, b.ukonceno,
 CONCAT_WS(' ', d.stravnikprijmeni, d.stravnikjmeno) AS darce,
 CONCAT_WS(' ', p.stravnikprijmeni, p.stravnikjmeno) AS prijemce,
 c.chodtxt, v.vydejnatxt, CAST(v.konecvydeje AS CHAR) AS konecvydeje
FROM tburza b
LEFT JOIN tstravnicistat d ON d.stravnik_id = b.stravnik_id
LEFT JOIN tstravnicistat p ON p.stravnik_id = b.prijemce_id
LEFT JOIN tchody c ON c.chod_id = b.chod_id
LEFT JOIN tvydejny v ON v.vydejna_id = b.vydejna_id
WHERE b.datum = '%0:s'
ORDER BY b.burza_id

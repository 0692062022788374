-- Hands an offered order to the boarder who took it: he eats it at his own serving point and
-- is charged for it, the boarder who offered it has it no more. Only an undispensed order that
-- is still the offering boarder's moves, so no row changed means the offer no longer holds.
-- Burza 2 marks an order taken over the exchange. The split prices it again at once.
-- Arguments: 0 the order, 1 the boarder who offered, 2 the one who takes, 3 his serving point,
-- 4 the moment of the take (canteen's clock).
UPDATE tobjednavky SET stravnik_id = %2:d, vydejna_id = %3:d, burza = 2,
 burzadatumcas = '%4:s', kusuc1 = 0, kusuc2 = 0
WHERE objednavka_id = %0:d AND stravnik_id = %1:d AND vydanokusu = 0 AND kusu > 0

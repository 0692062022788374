-- One cash-desk row: money received into a desk or handed over out of it, without a boarder.
-- Arguments: 0 the time (hh:mm:ss), 1 the date (yyyy-mm-dd), 2 the signed amount with a decimal
-- point, 3 the operation name (kept as the note), 4 the cash desk, 5 the operator.
-- The row takes the first cash method (class 1) and the first kind of type 4, so it counts in
-- the cash total and in no boarder account; the moment of writing comes from the server clock.
INSERT INTO tplatby (Stravnik_Id, DatumPlatby, CasPlatby, Castka, ZpusobPlatby_Id,
                     DruhPlatby_Id, CisloDokladu, Pokladna_id, U_id, Poznamka, DZPL, CZPL)
SELECT 0, '%1:s', '%0:s', '%2:s',
       IFNULL((SELECT MIN(ZpusobPlatby_Id) FROM tzpusobplatby WHERE ZpusobPlabtyHotovost = 1), 0),
       IFNULL((SELECT MIN(DruhPlatby_Id) FROM tdruhplatby WHERE DruhPlatbyTyp = 4), 0),
       '', %4:d, %5:d, '%3:s', CURDATE(), CURTIME()

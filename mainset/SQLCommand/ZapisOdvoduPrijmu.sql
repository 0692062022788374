-- The booking of a cash-desk row: money received into a desk or handed over out of it, without
-- a boarder. The row takes the first cash method (class 1) and the first kind of type 4, so it
-- counts in the cash total and in no boarder account; the ledger writes it with the operation's
-- name as its note.
SELECT IFNULL((SELECT MIN(ZpusobPlatby_Id) FROM tzpusobplatby WHERE ZpusobPlabtyHotovost = 1), 0)
         AS ZpusobPlatby_Id,
       IFNULL((SELECT MIN(DruhPlatby_Id) FROM tdruhplatby WHERE DruhPlatbyTyp = 4), 0)
         AS DruhPlatby_Id

-- The source documents of payments written before the ledger recorded them (Doklad = 0), read
-- from the links they carry. Run by the ledger (TLedger::ClassifySources) after every structure
-- upgrade, so it also classifies rows another program wrote meanwhile. Statements end with a
-- semicolon at the end of a line.
-- Kinds: 1 desk, 2 bank statement item, 3 invoice, 4 credit note, 5 payroll booking,
-- 8 desk movement (hand-over, money put in).
UPDATE tplatby SET Doklad = 8, Doklad_Id = 0 WHERE Doklad = 0 AND Stravnik_Id = 0;
UPDATE tplatby SET Doklad = 2, Doklad_Id = ImportPlatby_Id WHERE Doklad = 0 AND ImportPlatby_Id > 0;
UPDATE tplatby p SET p.Doklad = IF(EXISTS (SELECT 1 FROM tfakturyradky r WHERE r.Faktura_Id = p.Faktura_Id AND r.Druh = 0 AND r.Puvodni_Id > 0), 4, 3), p.Doklad_Id = p.Faktura_Id WHERE p.Doklad = 0 AND p.Faktura_Id > 0;
UPDATE tplatby p JOIN tsrazkyradky r ON r.Platba_Id = p.Platba_Id SET p.Doklad = 5, p.Doklad_Id = r.Srazka_Id WHERE p.Doklad = 0;
UPDATE tplatby SET Doklad = 1 WHERE Doklad = 0;

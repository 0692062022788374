#tsrazkyradky
CREATE TABLE `%0:s` (
  `SrazkaRadek_Id` int(11) NOT NULL AUTO_INCREMENT,
  `Srazka_Id` int(11) NOT NULL,
  `Stravnik_Id` int(11) NOT NULL,
  `Platba_Id` int(11) DEFAULT NULL,
  `StravnikVarSymbol` varchar(10) DEFAULT NULL,
  `StravJm` varchar(60) DEFAULT NULL,
  `Castka` decimal(12,2) NOT NULL DEFAULT 0.00,
  PRIMARY KEY (`SrazkaRadek_Id`),
  KEY `ixSrazka` (`Srazka_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/

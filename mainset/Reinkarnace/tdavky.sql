#tdavky
CREATE TABLE `%0:s` (
  `Davka_Id` int(11) NOT NULL AUTO_INCREMENT,
  `Typ` smallint(6) NOT NULL DEFAULT 0,
  `Datum` date DEFAULT NULL,
  `DatumSplatnosti` date DEFAULT NULL,
  `Soubor` varchar(250) DEFAULT NULL,
  `Pocet` int(11) NOT NULL DEFAULT 0,
  `Castka` decimal(12,2) NOT NULL DEFAULT 0.00,
  `Stav` smallint(6) NOT NULL DEFAULT 0,
  `U_id` int(11) DEFAULT NULL,
  `DT` datetime DEFAULT NULL,
  PRIMARY KEY (`Davka_Id`),
  KEY `ixStav` (`Stav`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/

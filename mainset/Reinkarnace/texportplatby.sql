#texportplatby
CREATE TABLE `%0:s` (
  `ExportPlatby_Id` int(11) NOT NULL AUTO_INCREMENT,
  `Typ` smallint(6) NOT NULL DEFAULT 0,
  `Stravnik_Id` int(11) DEFAULT NULL,
  `Datum` date DEFAULT NULL,
  `DatumSplatnosti` date DEFAULT NULL,
  `Castka` double DEFAULT 0,
  `Ucet` varchar(20) DEFAULT NULL,
  `KodBanky` varchar(4) DEFAULT NULL,
  `VSymbol` varchar(10) DEFAULT NULL,
  `SSymbol` varchar(10) DEFAULT NULL,
  `Soubor` varchar(250) DEFAULT NULL,
  `U_id` int(11) DEFAULT NULL,
  `DT` datetime DEFAULT NULL,
  PRIMARY KEY (`ExportPlatby_Id`),
  KEY `ixStravnik` (`Stravnik_Id`),
  KEY `ixDatum` (`Datum`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
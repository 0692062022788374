#tsrazky
CREATE TABLE `%0:s` (
  `Srazka_Id` int(11) NOT NULL AUTO_INCREMENT,
  `Obdobi` date NOT NULL,
  `DatumOd` date DEFAULT NULL,
  `DatumDo` date DEFAULT NULL,
  `DatumPlatby` date DEFAULT NULL,
  `ZpusobPlatby_Id` int(11) NOT NULL DEFAULT 0,
  `DruhPlatby_Id` int(11) NOT NULL DEFAULT 0,
  `Zdroj` smallint(6) NOT NULL DEFAULT 0,
  `Format` smallint(6) NOT NULL DEFAULT -1,
  `Kategorie_Id` int(11) NOT NULL DEFAULT 0,
  `Skupina_Id` int(11) NOT NULL DEFAULT 0,
  `Pocet` int(11) NOT NULL DEFAULT 0,
  `Castka` decimal(12,2) NOT NULL DEFAULT 0.00,
  `Soubor` varchar(250) DEFAULT NULL,
  `Platna` tinyint(4) DEFAULT 1,
  `Zruseno` datetime DEFAULT NULL,
  `U_id` int(11) DEFAULT NULL,
  `DT` datetime DEFAULT NULL,
  PRIMARY KEY (`Srazka_Id`),
  UNIQUE KEY `ixObdobi` (`Obdobi`,`ZpusobPlatby_Id`,`DruhPlatby_Id`,`Platna`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/

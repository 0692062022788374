#timportstrav
CREATE TABLE `%0:s` (
  `ImportStrav_Id` int(11) NOT NULL AUTO_INCREMENT,
  `StravnikCis` int(11) DEFAULT NULL,
  `EvCis` varchar(20) DEFAULT NULL,
  `StravnikPrijmeni` varchar(25) DEFAULT NULL,
  `StravnikJmeno` varchar(25) DEFAULT NULL,
  `DatumNarozeni` date DEFAULT NULL,
  `StravnikVarSymbol` varchar(10) DEFAULT NULL,
  `CipKod` varchar(10) DEFAULT NULL,
  `CipPoradCislo` varchar(8) DEFAULT NULL,
  `Kategorie_Id` smallint(6) DEFAULT 0,
  `Skupina_Id` smallint(6) DEFAULT 0,
  `Trida_Id` smallint(6) DEFAULT 0,
  `ZpusobPlatbyMenu_Id` smallint(6) DEFAULT 0,
  `PlatnostOd` date DEFAULT NULL,
  `Stravnik_Id` int(11) DEFAULT NULL,
  `StavImportu` smallint(6) NOT NULL DEFAULT 0,
  `DT` datetime DEFAULT NULL,
  PRIMARY KEY (`ImportStrav_Id`),
  KEY `ixStav` (`StavImportu`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
#tcipy
CREATE TABLE `%0:s` (
  `Cip_Id` int(11) NOT NULL AUTO_INCREMENT,
  `CipKod` varchar(10) DEFAULT NULL,
  `CipPoradCislo` varchar(8) DEFAULT NULL,
  `CipStav` smallint(6) DEFAULT 1,
  `CipPoznamka` varchar(250) DEFAULT NULL,
  PRIMARY KEY (`Cip_Id`),
  KEY `ixKod` (`CipKod`),
  KEY `ixPoradCislo` (`CipPoradCislo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
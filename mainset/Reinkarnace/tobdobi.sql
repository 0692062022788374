#tobdobi
CREATE TABLE `%0:s` (
  `Obdobi_Id` int(11) NOT NULL AUTO_INCREMENT,
  `DatumOd` date NOT NULL,
  `DatumDo` date NOT NULL,
  `DT` datetime DEFAULT NULL,
  PRIMARY KEY (`Obdobi_Id`),
  UNIQUE KEY `ixObdobi` (`DatumOd`,`DatumDo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
#timport
CREATE TABLE `%0:s` (
  `Import_id` int(11) NOT NULL AUTO_INCREMENT,
  `StravnikVarSymbol` varchar(10) DEFAULT NULL,
  `Pocet` int(11) DEFAULT 0,
  `DatumOd` date DEFAULT NULL,
  `DatumDo` date DEFAULT NULL,
  PRIMARY KEY (`Import_id`),
  KEY `ixObdobi` (`DatumOd`,`DatumDo`),
  KEY `ixVarSymbol` (`StravnikVarSymbol`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
#tkalendar
CREATE TABLE `%0:s` (
  `Kalendar_Id` int(11) NOT NULL AUTO_INCREMENT,
  `Datum` date NOT NULL,
  `Vydejna_Id` int(11) NOT NULL DEFAULT 0,
  `TypDne` smallint(6) NOT NULL DEFAULT 0,
  `Popis` varchar(50) DEFAULT NULL,
  PRIMARY KEY (`Kalendar_Id`),
  UNIQUE KEY `ixDen` (`Datum`,`Vydejna_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
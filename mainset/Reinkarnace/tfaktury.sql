#tfaktury
CREATE TABLE `%0:s` (
  `Faktury_Id` int(11) NOT NULL AUTO_INCREMENT,
  `FakturaCislo` varchar(20) DEFAULT NULL,
  `DatumVystaveni` date DEFAULT NULL,
  `DatumPlneni` date DEFAULT NULL,
  `DatumSplatnosti` date DEFAULT NULL,
  `DatumOd` date DEFAULT NULL,
  `DatumDo` date DEFAULT NULL,
  `FirmaPlatce_Id` int(11) DEFAULT 0,
  `FirmaVystavitel_Id` int(11) DEFAULT 0,
  `KategorieID` int(11) DEFAULT 0,
  `ZpusobPlatby` varchar(30) DEFAULT NULL,
  `VSymbol` varchar(10) DEFAULT NULL,
  `CSymbol` varchar(10) DEFAULT NULL,
  `Zahlavi` varchar(250) DEFAULT NULL,
  `Zapati` varchar(250) DEFAULT NULL,
  PRIMARY KEY (`Faktury_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
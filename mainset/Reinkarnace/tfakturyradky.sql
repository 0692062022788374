#tfakturyradky
CREATE TABLE `%0:s` (
  `Radek_Id` int(11) NOT NULL AUTO_INCREMENT,
  `Faktura_Id` int(11) NOT NULL DEFAULT 0,
  `Druh` int(11) NOT NULL DEFAULT 0,
  `Stav` int(11) NOT NULL DEFAULT 0,
  `Puvodni_Id` int(11) NOT NULL DEFAULT 0,
  `Prepocet` int(11) NOT NULL DEFAULT 0,
  `Stravnik_Id` int(11) NOT NULL DEFAULT 0,
  `StravnikJmeno` varchar(100) DEFAULT NULL,
  `Chod_Id` int(11) NOT NULL DEFAULT 0,
  `ChodTxt` varchar(100) DEFAULT NULL,
  `Kategorie_Id` int(11) NOT NULL DEFAULT 0,
  `KategorieTxt` varchar(100) DEFAULT NULL,
  `Slozka` int(11) NOT NULL DEFAULT 0,
  `Kusu` int(11) DEFAULT NULL,
  `Cena` decimal(14,2) DEFAULT NULL,
  `SazbaDPH` int(11) DEFAULT NULL,
  `Castka` decimal(14,2) NOT NULL DEFAULT 0.00,
  PRIMARY KEY (`Radek_Id`),
  KEY `ixFaktura` (`Faktura_Id`,`Druh`),
  KEY `ixPuvodni` (`Puvodni_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
#tdavkyradky
CREATE TABLE `%0:s` (
  `DavkaRadek_Id` int(11) NOT NULL AUTO_INCREMENT,
  `Davka_Id` int(11) NOT NULL,
  `Stravnik_Id` int(11) NOT NULL,
  `Castka` decimal(12,2) NOT NULL DEFAULT 0.00,
  `VSymbol` varchar(10) DEFAULT NULL,
  `SSymbol` varchar(10) DEFAULT NULL,
  `Ucet` varchar(30) DEFAULT NULL,
  `KodBanky` varchar(4) DEFAULT NULL,
  `Platba_Id` int(11) DEFAULT NULL,
  PRIMARY KEY (`DavkaRadek_Id`),
  KEY `ixDavka` (`Davka_Id`),
  KEY `ixStravnik` (`Stravnik_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/

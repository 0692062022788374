#tcipylog
CREATE TABLE `%0:s` (
  `CipyLog_Id` int(11) NOT NULL AUTO_INCREMENT,
  `Kod1` varchar(20) DEFAULT NULL,
  `Kod2` varchar(20) DEFAULT NULL,
  `U_id` int(11) DEFAULT NULL,
  `Popis` varchar(250) DEFAULT NULL,
  `Stravnik_Id` int(11) DEFAULT NULL,
  `Cip_Id` int(11) DEFAULT NULL,
  `DT` datetime DEFAULT NULL,
  PRIMARY KEY (`CipyLog_Id`),
  KEY `ixStravnik` (`Stravnik_Id`),
  KEY `ixCip` (`Cip_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
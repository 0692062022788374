#tchodylog
CREATE TABLE `%0:s` (
  `ChodyLog_Id` int(11) NOT NULL AUTO_INCREMENT,
  `Stravnik_Id` int(11) DEFAULT NULL,
  `Chod_Id` int(11) DEFAULT NULL,
  `Vydejna_Id` int(11) DEFAULT NULL,
  `Datum` date DEFAULT NULL,
  `Kusu` int(11) DEFAULT NULL,
  `ZdrojObj_Id` int(11) DEFAULT NULL,
  `U_id` int(11) DEFAULT NULL,
  `Popis` varchar(250) DEFAULT NULL,
  `DT` datetime DEFAULT NULL,
  PRIMARY KEY (`ChodyLog_Id`),
  KEY `ixStravnik` (`Stravnik_Id`,`Datum`),
  KEY `ixDT` (`DT`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
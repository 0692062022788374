#tstravnicistat
CREATE TABLE `%0:s` (
  `Stravnik_Id` int(11) NOT NULL AUTO_INCREMENT,
  `StravnikPrijmeni` varchar(25) DEFAULT NULL,
  `StravnikJmeno` varchar(25) DEFAULT NULL,
  `DatumNarozeni` date DEFAULT NULL,
  `RodCislo` varchar(20) DEFAULT NULL,
  `StravnikLoginName` varchar(30) DEFAULT NULL,
  `StravnikPassword` varchar(255) DEFAULT NULL,
  `StravnikOtazka_Id` smallint(6) DEFAULT 0,
  `StravnikOdpoved` varchar(30) DEFAULT NULL,
  `StravnikPoznamka` varchar(250) DEFAULT NULL,
  `DefaultVydejna` int(11) DEFAULT 1,
  `DefVlastChodu_id` int(11) DEFAULT 1,
  `FixVyd` smallint(6) DEFAULT 0,
  `InkMin` double DEFAULT NULL,
  `InkMax` double DEFAULT NULL,
  `roles` varchar(100) DEFAULT NULL,
  `zmenenyUdaje` smallint(6) DEFAULT 0,
  PRIMARY KEY (`Stravnik_Id`),
  KEY `ixJmeno` (`StravnikPrijmeni`,`StravnikJmeno`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
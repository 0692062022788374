#tburza
CREATE TABLE `%0:s` (
  `Burza_Id` int(11) NOT NULL AUTO_INCREMENT,
  `Objednavka_Id` int(11) NOT NULL,
  `Stravnik_Id` int(11) NOT NULL,
  `Datum` date NOT NULL,
  `Chod_Id` int(11) NOT NULL,
  `Vydejna_Id` int(11) NOT NULL DEFAULT 1,
  `Kusu` int(11) NOT NULL DEFAULT 1,
  `Stav` tinyint(4) NOT NULL DEFAULT 0,
  `Prijemce_Id` int(11) DEFAULT NULL,
  `PrijemceVydejna_Id` int(11) DEFAULT NULL,
  `Nabidnuto` datetime NOT NULL,
  `NabidlKdo` varchar(50) DEFAULT NULL,
  `Ukonceno` datetime DEFAULT NULL,
  `UkoncilKdo` varchar(50) DEFAULT NULL,
  PRIMARY KEY (`Burza_Id`),
  KEY `ixDatum` (`Datum`,`Stav`),
  KEY `ixObjednavka` (`Objednavka_Id`,`Stav`),
  KEY `ixStravnik` (`Stravnik_Id`,`Datum`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
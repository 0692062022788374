#weboznameni
CREATE TABLE `%0:s` (
  `Oznameni_Id` int(11) NOT NULL AUTO_INCREMENT,
  `Rodic_Id` int(11) NOT NULL,
  `Stravnik_Id` int(11) NOT NULL DEFAULT 0,
  `Druh` tinyint(4) NOT NULL,
  `Adresa` varchar(254) NOT NULL,
  `Predmet` varchar(255) NOT NULL,
  `Telo` text NOT NULL,
  `Stav` tinyint(4) NOT NULL DEFAULT 0,
  `Pokusu` int(11) NOT NULL DEFAULT 0,
  `Dalsi` bigint(20) NOT NULL,
  `Vznik` bigint(20) NOT NULL,
  `Odeslano` bigint(20) DEFAULT NULL,
  `Chyba` varchar(500) DEFAULT NULL,
  PRIMARY KEY (`Oznameni_Id`),
  KEY `Cekajici` (`Stav`,`Dalsi`),
  KEY `Rodic_Id` (`Rodic_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
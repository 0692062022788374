#tpovelyio
CREATE TABLE `%0:s` (
  `PovelyIO_Id` int(11) NOT NULL AUTO_INCREMENT,
  `Vysledek` int(11) NOT NULL DEFAULT 0,
  `PozadavekTyp` int(11) NOT NULL DEFAULT 0,
  `Stravnik_Id` int(11) NOT NULL DEFAULT 0,
  `Priorita` int(11) NOT NULL DEFAULT 1,
  `TermId` int(11) NOT NULL DEFAULT 0,
  `Datum1` date DEFAULT NULL,
  `Datum2` date DEFAULT NULL,
  `DatumPozadavku` date DEFAULT NULL,
  `CasPozadavku` time DEFAULT NULL,
  `DatumTerm` date DEFAULT NULL,
  `CasTerm` time DEFAULT NULL,
  PRIMARY KEY (`PovelyIO_Id`),
  KEY `ixVysledek` (`Vysledek`,`TermId`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
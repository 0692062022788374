#tterminalcekajici
CREATE TABLE `%0:s` (
  `ZdrojObj_Id` int(11) NOT NULL,
  `Stravnik_Id` int(11) NOT NULL,
  `Od` datetime(6) DEFAULT NULL,
  PRIMARY KEY (`ZdrojObj_Id`,`Stravnik_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
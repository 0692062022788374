#webrodicedeti
CREATE TABLE `%0:s` (
  `Rodic_Id` int(11) NOT NULL,
  `Stravnik_Id` int(11) NOT NULL,
  `PodMezi` tinyint(4) NOT NULL DEFAULT 0,
  PRIMARY KEY (`Rodic_Id`,`Stravnik_Id`),
  KEY `Stravnik_Id` (`Stravnik_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
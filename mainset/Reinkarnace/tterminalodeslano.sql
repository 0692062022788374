#tterminalodeslano
CREATE TABLE `%0:s` (
  `ZdrojObj_Id` int(11) NOT NULL,
  `Stravnik_Id` int(11) NOT NULL,
  `Radek` char(1) NOT NULL,
  `Data` varchar(42) NOT NULL DEFAULT '',
  PRIMARY KEY (`ZdrojObj_Id`,`Stravnik_Id`,`Radek`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
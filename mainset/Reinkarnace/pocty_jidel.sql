#pocty_jidel
CREATE TABLE `%0:s` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `Datum` date NOT NULL,
  `Chod_Id` int(11) NOT NULL DEFAULT 0,
  `Vydejna_Id` int(11) NOT NULL DEFAULT 0,
  `Kategorie_Id` int(11) NOT NULL DEFAULT 0,
  `Kusu` int(11) NOT NULL DEFAULT 0,
  `VydanoKusu` int(11) NOT NULL DEFAULT 0,
  PRIMARY KEY (`id`),
  KEY `ixDatum` (`Datum`,`Chod_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
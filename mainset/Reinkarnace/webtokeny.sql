#webtokeny
CREATE TABLE `%0:s` (
  `Klic` char(64) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
  `Rodic_Id` int(11) NOT NULL,
  `Ucel` tinyint(4) NOT NULL,
  `Plati` bigint(20) NOT NULL,
  `Pouzito` tinyint(4) NOT NULL DEFAULT 0,
  PRIMARY KEY (`Klic`),
  KEY `Rodic_Id` (`Rodic_Id`,`Ucel`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
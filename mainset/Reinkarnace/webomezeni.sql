#webomezeni
CREATE TABLE `%0:s` (
  `Druh` tinyint(4) NOT NULL,
  `Klic` varchar(100) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
  `Neuspechu` int(11) NOT NULL,
  `Posledni` bigint(20) NOT NULL,
  PRIMARY KEY (`Druh`,`Klic`),
  KEY `Posledni` (`Druh`,`Posledni`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/

#provozniuzavreni
CREATE TABLE `%0:s` (
  `Datum` date NOT NULL,
  `Duvod` varchar(100) NOT NULL,
  `Zapsal` varchar(50) DEFAULT NULL,
  `Zapsano` datetime DEFAULT NULL,
  PRIMARY KEY (`Datum`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/

#newver
CREATE TABLE `%0:s` (
  `NewVer_id` int(11) NOT NULL AUTO_INCREMENT,
  `Zkr` varchar(10) DEFAULT NULL,
  `DT` datetime DEFAULT NULL,
  `Verze` varchar(20) DEFAULT NULL,
  `BLB` longblob DEFAULT NULL,
  PRIMARY KEY (`NewVer_id`),
  KEY `ixZkr` (`Zkr`,`DT`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
#ttridy
CREATE TABLE `%0:s` (
  `Trida_Id` int(11) NOT NULL AUTO_INCREMENT,
  `TridaTxt` varchar(30) DEFAULT NULL,
  `ZkrT` varchar(4) DEFAULT NULL,
  `PovysTrid_Id` int(11) DEFAULT NULL,
  `TridDo` varchar(11) DEFAULT NULL,
  PRIMARY KEY (`Trida_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
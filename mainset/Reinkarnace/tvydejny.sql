#tvydejny
CREATE TABLE `%0:s` (
  `Vydejna_Id` int(11) NOT NULL AUTO_INCREMENT,
  `VydejnaTxt` varchar(30) DEFAULT NULL,
  `KonecVydeje` time NOT NULL DEFAULT '14:00:00',
  PRIMARY KEY (`Vydejna_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
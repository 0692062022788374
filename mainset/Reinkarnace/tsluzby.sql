#tsluzby
CREATE TABLE `%0:s` (
  `Sluzba_Id` int(11) NOT NULL AUTO_INCREMENT,
  `SluzbaTxt` varchar(30) DEFAULT NULL,
  PRIMARY KEY (`Sluzba_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
#tuzaverka
CREATE TABLE `%0:s` (
  `Uzaverka_Id` int(11) NOT NULL AUTO_INCREMENT,
  `Stravnik_Id` int(11) NOT NULL DEFAULT 0,
  `DatumUzaverky` date DEFAULT NULL,
  `ZustatekKontaUz` double DEFAULT 0,
  PRIMARY KEY (`Uzaverka_Id`),
  KEY `ixStravnik` (`Stravnik_Id`,`DatumUzaverky`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
#tsablony
CREATE TABLE `%0:s` (
  `Sablony_Id` int(11) NOT NULL AUTO_INCREMENT,
  `SablonaTxt` varchar(30) DEFAULT NULL,
  `TypSablony` smallint(6) NOT NULL DEFAULT 0,
  `Vlastnik_Id` int(11) NOT NULL DEFAULT 0,
  `Chod_Id` int(11) DEFAULT NULL,
  `LichyTyden` varchar(7) DEFAULT NULL,
  `SudyTyden` varchar(7) DEFAULT NULL,
  PRIMARY KEY (`Sablony_Id`),
  KEY `ixVlastnik` (`TypSablony`,`Vlastnik_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
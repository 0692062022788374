#tpravidla
CREATE TABLE `%0:s` (
  `Pravidla_Id` int(11) NOT NULL AUTO_INCREMENT,
  `PravidloTxt` varchar(50) DEFAULT NULL,
  `Chod_Id` int(11) NOT NULL DEFAULT 0,
  `Vydejna_Id` int(11) NOT NULL DEFAULT 0,
  `DnuPredem` int(11) NOT NULL DEFAULT 0,
  `CasDo` time DEFAULT NULL,
  `Aktivni` smallint(6) NOT NULL DEFAULT 1,
  PRIMARY KEY (`Pravidla_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
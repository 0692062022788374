#tkategorie
CREATE TABLE `%0:s` (
  `Kategorie_Id` int(11) NOT NULL AUTO_INCREMENT,
  `KategorieTxt` varchar(30) DEFAULT NULL,
  `ZkrK` varchar(4) DEFAULT NULL,
  `CisloKateg` int(11) DEFAULT 0,
  `VekOd` int(11) DEFAULT NULL,
  `VekDo` int(11) DEFAULT NULL,
  `PocetDot` smallint(5) unsigned DEFAULT 0,
  `DM` smallint(5) unsigned DEFAULT 0,
  `VelikostPorce` smallint(5) unsigned DEFAULT 0,
  `KategDo` varchar(11) DEFAULT NULL,
  `FirmaCipy_Id` int(11) DEFAULT 0,
  PRIMARY KEY (`Kategorie_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
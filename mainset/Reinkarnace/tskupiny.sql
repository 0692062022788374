#tskupiny
CREATE TABLE `%0:s` (
  `Skupina_Id` smallint(5) unsigned NOT NULL AUTO_INCREMENT,
  `SkupinaTxt` varchar(30) DEFAULT NULL,
  `ZkrS` varchar(4) DEFAULT NULL,
  `PovysSkup_Id` smallint(5) unsigned DEFAULT NULL,
  `SkupDo` varchar(11) DEFAULT NULL,
  PRIMARY KEY (`Skupina_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
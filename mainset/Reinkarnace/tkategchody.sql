#tkategchody
CREATE TABLE `%0:s` (
  `KategChody_id` int(11) NOT NULL AUTO_INCREMENT,
  `Kategorie_Id` int(11) DEFAULT NULL,
  `Chod_Id` int(11) DEFAULT NULL,
  PRIMARY KEY (`KategChody_id`),
  KEY `ixKategorie` (`Kategorie_Id`,`Chod_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
#tdruhplatby
CREATE TABLE `%0:s` (
  `DruhPlatby_Id` smallint(6) NOT NULL AUTO_INCREMENT,
  `DruhPlatbyTxt` varchar(30) DEFAULT NULL,
  `DruhPlatbyPopis` varchar(250) DEFAULT NULL,
  `DruhPlatbyTyp` smallint(5) unsigned DEFAULT 0,
  `DruhPlatbyKonto` smallint(5) unsigned DEFAULT 0,
  PRIMARY KEY (`DruhPlatby_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
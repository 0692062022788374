#tgenerator
CREATE TABLE `%0:s` (
  `Generator_Id` int(11) NOT NULL AUTO_INCREMENT,
  `GeneratorTxt` varchar(30) DEFAULT NULL,
  `NextNum` int(11) NOT NULL DEFAULT 1,
  `FormatStr` varchar(100) DEFAULT NULL,
  PRIMARY KEY (`Generator_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
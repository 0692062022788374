#tzdrojeobj
CREATE TABLE `%0:s` (
  `ZdrojObj_Id` int(11) NOT NULL AUTO_INCREMENT,
  `ZdrojObjTxt` varchar(30) DEFAULT NULL,
  `ZdrojColor` int(11) DEFAULT 0,
  `Poradi` int(11) DEFAULT 0,
  `gr` int(11) DEFAULT 0,
  `DataVT` smallint(6) NOT NULL DEFAULT 0,
  `Datum1` date DEFAULT NULL,
  `Datum2` date DEFAULT NULL,
  `TOData` int(11) DEFAULT 180,
  `TOCom` int(11) DEFAULT 15,
  `TODataC` int(11) DEFAULT 180,
  `TOComC` int(11) DEFAULT 15,
  PRIMARY KEY (`ZdrojObj_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
#tsabl
CREATE TABLE `%0:s` (
  `Sabl_id` int(11) NOT NULL AUTO_INCREMENT,
  `Stravnik_Id` int(11) DEFAULT NULL,
  `CisloDne` int(11) NOT NULL DEFAULT 0,
  `Chod_Id` int(11) DEFAULT NULL,
  `Vydejna_Id` int(11) DEFAULT NULL,
  `Kusu` int(11) DEFAULT NULL,
  `ProDatum` date DEFAULT NULL,
  PRIMARY KEY (`Sabl_id`),
  UNIQUE KEY `ixSablona` (`Stravnik_Id`,`Chod_Id`,`Vydejna_Id`,`CisloDne`),
  KEY `ixDen` (`CisloDne`,`ProDatum`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
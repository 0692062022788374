#tvlastchodu
CREATE TABLE `%0:s` (
  `VlastChodu_Id` int(11) NOT NULL AUTO_INCREMENT,
  `VlastChoduTxt` varchar(30) DEFAULT NULL,
  PRIMARY KEY (`VlastChodu_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
#tbanky
CREATE TABLE `%0:s` (
  `Banka_Id` int(11) NOT NULL AUTO_INCREMENT,
  `KodBanky` varchar(4) DEFAULT NULL,
  `BankaTxt` varchar(50) DEFAULT NULL,
  PRIMARY KEY (`Banka_Id`),
  KEY `ixKod` (`KodBanky`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
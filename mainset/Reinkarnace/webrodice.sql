#webrodice
CREATE TABLE `%0:s` (
  `Rodic_Id` int(11) NOT NULL AUTO_INCREMENT,
  `Email` varchar(254) NOT NULL,
  `Heslo` varchar(255) NOT NULL DEFAULT '',
  `Overeno` tinyint(4) NOT NULL DEFAULT 0,
  `MezZustatku` decimal(10,2) NOT NULL DEFAULT 100.00,
  `OdberPlatby` tinyint(4) NOT NULL DEFAULT 1,
  `OdberZustatku` tinyint(4) NOT NULL DEFAULT 1,
  `OdberZruseni` tinyint(4) NOT NULL DEFAULT 1,
  `OdberKlic` char(64) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
  `Zalozeno` bigint(20) NOT NULL,
  PRIMARY KEY (`Rodic_Id`),
  UNIQUE KEY `Email` (`Email`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
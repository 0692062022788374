#websezeni
CREATE TABLE `%0:s` (
  `Token` char(64) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
  `Stravnik_Id` int(11) NOT NULL,
  `Rodic_Id` int(11) NOT NULL DEFAULT 0,
  `Csrf` char(64) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
  `Otisk` char(64) CHARACTER SET ascii COLLATE ascii_bin NOT NULL DEFAULT '',
  `Naposledy` bigint(20) NOT NULL,
  `Oznameni` varchar(500) DEFAULT NULL,
  PRIMARY KEY (`Token`),
  KEY `Stravnik_Id` (`Stravnik_Id`),
  KEY `Rodic_Id` (`Rodic_Id`),
  KEY `Naposledy` (`Naposledy`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/

#jidlo
CREATE TABLE `%0:s` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `datum` date DEFAULT NULL,
  `cid` int(11) DEFAULT NULL,
  `str` varchar(255) DEFAULT NULL,
  `id_misto` int(11) DEFAULT NULL,
  `schvaleno` int(11) DEFAULT NULL,
  `poradi` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `ixDatum` (`datum`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/

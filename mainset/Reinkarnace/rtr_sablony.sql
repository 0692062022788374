#rtr_sablony
CREATE TABLE `%0:s` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `variant` int(11) NOT NULL DEFAULT 0,
  `poradi_jid` int(11) NOT NULL DEFAULT 0,
  `nazev` varchar(30) DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `ixVariant` (`variant`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
#ulog
CREATE TABLE `%0:s` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `prog` varchar(10) DEFAULT NULL,
  `text` text DEFAULT NULL,
  `ident` varchar(10) DEFAULT NULL,
  `datum` date DEFAULT NULL,
  `cas` time DEFAULT NULL,
  `u_id` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `ixDatum` (`datum`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/